// SPDX-License-Identifier: MIT
// The smart folder rule on tables of names, and the numbered names of a clash.
#include "shell/SmartFolder.h"

#include <gtest/gtest.h>

namespace {

using K = SmartFolder::Kind;

// Feeds lists of written names to SmartFolder and compares the kind and name it chooses, then
// checks the helpers that flatten stored names, number a clashing name and cut an archive name to
// its stem. The rule runs as one parameterised suite over a table of rows; the archive name is the
// same for all rows, so a wrapped result has one expected name. The remaining tests call static
// functions directly and share no state.
struct RuleCase {
    const char* Name;
    QStringList Written;
    K Kind;
    QString Target;
};

class Rule : public testing::TestWithParam<RuleCase> {};

TEST_P(Rule, ChoosesWhatIsMadeBesideTheArchive) {
    const SmartFolder smart =
        SmartFolder::Decide(QStringLiteral("Photos 2024.zip"), GetParam().Written);
    EXPECT_EQ(smart.What(), GetParam().Kind);
    EXPECT_EQ(smart.Name(), GetParam().Target);
}

// The target of each Wrap row: the archive name without ".zip", spelled out here and not taken
// from Stem().
const QString kStem = QStringLiteral("Photos 2024");

// A shared first part gives Folder: "proj/a.c" and "proj/sub/" both start with "proj". A trailing
// slash alone tells a folder from a file, so "empty/" is Folder and "notes.txt" is File. Absolute
// names and ".", ".." or empty parts give Wrap even where the first parts agree.
INSTANTIATE_TEST_SUITE_P(
    Names, Rule,
    testing::Values(
        RuleCase{"OneFolderWithItsEntry", {"proj/", "proj/a.c", "proj/sub/b.c"}, K::Folder, "proj"},
        RuleCase{"OneFolderWithoutItsEntry", {"proj/a.c", "proj/sub/"}, K::Folder, "proj"},
        RuleCase{"AnEmptyFolderAlone", {"empty/"}, K::Folder, "empty"},
        RuleCase{"OneFile", {"notes.txt"}, K::File, "notes.txt"},
        RuleCase{"OneFileTwice", {"notes.txt", "notes.txt"}, K::File, "notes.txt"},
        RuleCase{"LooseFiles", {"a.txt", "b.txt"}, K::Wrap, kStem},
        RuleCase{"AFolderAndAFile", {"proj/a.c", "README"}, K::Wrap, kStem},
        RuleCase{"TwoFolders", {"a/x", "b/y"}, K::Wrap, kStem},
        RuleCase{"AFileNamedAsTheFolder", {"proj", "proj/a.c"}, K::Folder, "proj"},
        RuleCase{"NothingWritten", {}, K::Wrap, kStem},
        RuleCase{"AnAbsoluteName", {"/etc/passwd"}, K::Wrap, kStem},
        RuleCase{"AParentStep", {"proj/../../x", "proj/a"}, K::Wrap, kStem},
        RuleCase{"ADotFolder", {"./a", "./b"}, K::Wrap, kStem},
        RuleCase{"AnEmptyPart", {"proj//a"}, K::Wrap, kStem}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(SmartFolderNames, WithoutRestoreOnlyTheFilesLastPartsAreWritten) {
    const QStringList stored{"proj/", "proj/a.c", "proj/sub/b.c"};
    // With true the list comes back unchanged, folder entry included. With false "proj/" has no
    // last part and drops out.
    EXPECT_EQ(SmartFolder::WrittenNames(stored, true), stored);
    EXPECT_EQ(SmartFolder::WrittenNames(stored, false), (QStringList{"a.c", "b.c"}));
    // Flattened, one folder's two files are loose files.
    EXPECT_EQ(SmartFolder::Decide("p.zip", SmartFolder::WrittenNames(stored, false)).What(),
              K::Wrap);
    EXPECT_EQ(SmartFolder::Decide("p.zip", SmartFolder::WrittenNames({"d/one.txt"}, false)).Name(),
              "one.txt");
}

struct NumberCase {
    QString Name;
    int N;
    bool File;
    QString Expected;
};

TEST(SmartFolderNames, AClashIsNumberedBeforeAFilesExtension) {
    // Number 1 leaves the name alone; the suffix starts at 2. The flag decides whether a dot
    // counts: "v1.2" as a folder becomes "v1.2 (3)", while a file is split at its last dot, unless
    // that dot comes first.
    const NumberCase cases[] = {
        {"proj", 1, false, "proj"},
        {"proj", 2, false, "proj (2)"},
        {"v1.2", 3, false, "v1.2 (3)"},
        {"notes.txt", 2, true, "notes (2).txt"},
        {"a.tar.gz", 2, true, "a.tar (2).gz"},
        {".bashrc", 2, true, ".bashrc (2)"},
        {"README", 10, true, "README (10)"},
    };
    for (const NumberCase& c : cases)
        EXPECT_EQ(SmartFolder::Numbered(c.Name, c.N, c.File), c.Expected) << c.Name.toStdString();
}

TEST(SmartFolderNames, TheStemDropsTheLastExtensionOnly) {
    EXPECT_EQ(SmartFolder::Stem("Photos 2024.zip"), "Photos 2024");
    EXPECT_EQ(SmartFolder::Stem("backup.tar.zip"), "backup.tar");
    EXPECT_EQ(SmartFolder::Stem("noextension"), "noextension");
    // A leading dot starts no extension, so the stem is not left empty.
    EXPECT_EQ(SmartFolder::Stem(".zip"), ".zip");
}

} // namespace
