// SPDX-License-Identifier: MIT
// The engine's one bound on the descriptors it holds, and how it is shared out.
#include "DescriptorBudget.h"

#include <gtest/gtest.h>

namespace {

using dunzip::DescriptorBudget;

TEST(DescriptorBudget, LeavesMostOfTheOpenFileLimitToTheRestAndSharesItOut) {
    const struct {
        rlim_t Soft;
        size_t Total, Ahead, Directories;
    } cases[] = {{4, 2, 1, 1},
                 {64, 8, 4, 4},
                 {256, 32, 16, 16},
                 {1024, 128, 64, 64},
                 {2048, 256, 64, 192},
                 {20000, 256, 64, 192},
                 {RLIM_INFINITY, 256, 64, 192}};
    for (const auto& c : cases) {
        const DescriptorBudget budget(c.Soft);
        EXPECT_EQ(budget.Total, c.Total) << c.Soft;
        EXPECT_EQ(budget.Ahead, c.Ahead) << c.Soft;
        EXPECT_EQ(budget.Directories, c.Directories) << c.Soft;
    }
}

} // namespace
