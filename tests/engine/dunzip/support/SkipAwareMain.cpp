// SPDX-License-Identifier: MIT
// The engine tests' main: a run that passed but skipped cases says so to CTest.
#include <gtest/gtest.h>

namespace {
// The exit status CTest is told means "skipped" (SKIP_RETURN_CODE in tests/CMakeLists.txt).
constexpr int kSkipped = 77;
} // namespace

// The only cases that skip are those reading the external corpus, which may be absent: then the
// program shows as skipped in CTest's summary instead of as a plain pass. A failure still fails.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    if (result == 0 && testing::UnitTest::GetInstance()->skipped_test_count() > 0)
        return kSkipped;
    return result;
}
