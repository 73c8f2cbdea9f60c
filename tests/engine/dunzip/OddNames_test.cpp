// SPDX-License-Identifier: MIT
// Names that are faulty or unsafe: faulty UTF-8 is mended and keeps the other entries
// reachable; NUL bytes and parts made only of dots and blanks are refused with a warning.
#include "engine/dunzip/support/EngineHarness.h"

#include <gtest/gtest.h>

#include <map>

using namespace dunzip::test;

namespace {

const std::string kFffd = "\xEF\xBF\xBD";

class OddNames : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Craft("oddnames", dir_ / "o.zip"));
        ASSERT_EQ(engine_.List(dir_ / "o.zip", items_), 0);
        ASSERT_EQ(items_.size(), 12u);
    }
    // The code of extracting the entry listed as name (by its index) into out.
    uint16_t Extract(const std::string& name) {
        for (const Item& item : items_) {
            if (item.StoredName == name)
                return engine_.Extract(dir_ / "o.zip", item.Index, dir_ / "out");
        }
        ADD_FAILURE() << "not listed: " << name;
        return 0xFFFF;
    }
    bool Warned(const std::string& name) const {
        for (const Message& m : engine_.OfKind(12)) {
            if (m.Text.rfind(name + "\n", 0) == 0)
                return true;
        }
        return false;
    }

    TempDir dir_;
    EngineHarness engine_;
    std::vector<Item> items_;
};

TEST_F(OddNames, FaultyUtf8IsMendedAndEveryEntryStaysReachable) {
    EXPECT_EQ(items_[0].StoredName, "good.txt");
    // Each fault is one replacement character: a stray byte, or a sequence that breaks off.
    EXPECT_EQ(items_[1].StoredName, "bad-" + kFffd + kFffd + ".txt");
    EXPECT_EQ(items_[2].StoredName, "half-\xC3\xA4" + kFffd + ".txt");
    EXPECT_EQ(items_[11].StoredName, "last.txt");
    for (const char* name : {"good.txt", "last.txt"})
        EXPECT_EQ(Extract(name), 0) << name;
    EXPECT_EQ(Extract(items_[1].StoredName), 0);
    EXPECT_EQ(Extract(items_[2].StoredName), 0);
    // The mended name is the file's name; its data is what was stored under the faulty one.
    EXPECT_EQ(ReadFile(dir_ / "out/bad-" + kFffd + kFffd + ".txt"), "entry 1");
    EXPECT_EQ(ReadFile(dir_ / "out/last.txt"), "entry 11");
}

TEST_F(OddNames, ValidUtf8FromAnOsXHostWithoutTheFlagListsAsUtf8) {
    EXPECT_EQ(items_[3].StoredName, "osx-\xC3\xA4\xC3\x9F.txt");
    EXPECT_EQ(Extract(items_[3].StoredName), 0);
    EXPECT_TRUE(Exists(dir_ / "out/osx-\xC3\xA4\xC3\x9F.txt"));
}

struct NameCase {
    uint32_t Index;      // of the entry in the archive
    uint16_t Code;       // of extracting it
    const char* Written; // the file it makes below the destination, or null
};

class NameSafety : public OddNames, public ::testing::WithParamInterface<NameCase> {};

TEST_P(NameSafety, UnsafeNamesAreRefusedWithAWarning) {
    const NameCase& c = GetParam();
    // How a NUL byte is listed is the listing's business: the entry is found by its index.
    const std::string& name = items_.at(c.Index).StoredName;
    EXPECT_EQ(Extract(name), c.Code) << name;
    EXPECT_EQ(Warned(name), c.Code == 49) << name;
    if (c.Written != nullptr) {
        EXPECT_EQ(Tree(dir_ / "out").back(), c.Written);
    } else {
        EXPECT_FALSE(Exists(dir_ / "out"));
    }
}

// The entries "nul-\0.txt", "...", ". .", " " and "dir/ ../file.txt", then dots beside other
// characters, which make ordinary names: "dots.../.hidden" and "...x".
INSTANTIATE_TEST_SUITE_P(
    Names, NameSafety,
    ::testing::Values(NameCase{4, 49, nullptr}, NameCase{5, 49, nullptr}, NameCase{6, 49, nullptr},
                      NameCase{7, 49, nullptr}, NameCase{8, 49, nullptr},
                      NameCase{9, 0, "dots.../.hidden"}, NameCase{10, 0, "...x"}),
    [](const auto& info) { return "Entry" + std::to_string(info.param.Index); });

} // namespace
