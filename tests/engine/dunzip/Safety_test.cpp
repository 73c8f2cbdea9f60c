// SPDX-License-Identifier: MIT
// No entry writes outside the destination: absolute names, ".." parts and links.
#include "engine/dunzip/support/EngineHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

using namespace dunzip::test;

namespace {

// Extracts every entry of zip into root/dest and returns the codes by entry name.
std::map<std::string, uint16_t> ExtractAll(EngineHarness& engine, const std::string& zip,
                                           const std::string& dest) {
    std::vector<Item> items;
    // A helper that returns a value can't use ASSERT_EQ, so a failed listing is recorded here and
    // the loop still runs over whatever was listed.
    EXPECT_EQ(engine.List(zip, items), 0);
    std::map<std::string, uint16_t> codes;
    // Entries go out in listing order, so a link extracted early is already in place for those
    // after it. Two entries with the same stored name share one slot, which keeps the later code.
    for (const Item& item : items)
        codes[item.StoredName] = engine.Extract(zip, item.Index, dest);
    return codes;
}

// Matches the start of the text, not the whole name: a kind 12 message about "hop-escape" also
// counts as one for "hop". Ask only for names that begin no other warned name, or clear the
// messages first.
bool Warned(const EngineHarness& engine, const std::string& name) {
    for (const Message& m : engine.OfKind(12)) {
        if (m.Text.rfind(name, 0) == 0)
            return true;
    }
    return false;
}

} // namespace

TEST(Safety, EscapingNamesAndLinksAreSkippedWithAWarning) {
    TempDir dir;
    ASSERT_TRUE(Craft("slip", dir / "s.zip"));
    EngineHarness engine;
    // The destination sits two levels down so that a climb would still land where Tree can see it:
    // "../evil.txt" would become deep/evil.txt.
    const auto codes = ExtractAll(engine, dir / "s.zip", dir / "deep/dest");
    for (const char* name : {"../evil.txt", "/abs/evil.txt", "a/../../evil2.txt", "outside-link",
                             "abs-link", "hop-escape"}) {
        // at() throws for a name that was not listed, so an entry lost from the archive fails the
        // test instead of passing as code 0.
        EXPECT_EQ(codes.at(name), 49) << name;
        EXPECT_TRUE(Warned(engine, name)) << name;
    }
    EXPECT_EQ(codes.at("good.txt"), 0);
    EXPECT_EQ(codes.at("inside-link"), 0);
    EXPECT_EQ(codes.at("sub/up-link"), 0);
    EXPECT_EQ(codes.at("hop"), 0);
    // The comparison starts at the temporary root and is exact, so one stray file beside dest or
    // deep fails it, as does a missing link.
    EXPECT_EQ(Tree(dir.Path()),
              (std::vector<std::string>{"deep", "deep/dest", "deep/dest/good.txt", "deep/dest/hop",
                                        "deep/dest/inside-link", "deep/dest/sub",
                                        "deep/dest/sub/up-link", "s.zip"}));
    // The read goes through the link, so its target must resolve to a file and not merely exist as
    // a name.
    EXPECT_EQ(ReadFile(dir / "deep/dest/sub/up-link"), "good");
}

// Code 0 means the link is made, 49 that it is refused with a warning and leaves nothing on disk.
struct LinkCase {
    const char* Name;
    uint16_t Code;
};

class ClimbingLinks : public ::testing::TestWithParam<LinkCase> {};

// A link's target is judged from the link's own directory, and ".." after a name is never
// taken for a step back (that name may itself be a link).
TEST_P(ClimbingLinks, OnlyThoseThatStayInsideAreMade) {
    TempDir dir;
    ASSERT_TRUE(Craft("links", dir / "l.zip"));
    EngineHarness engine;
    const auto codes = ExtractAll(engine, dir / "l.zip", dir / "dest");
    const LinkCase& c = GetParam();
    EXPECT_EQ(codes.at(c.Name), c.Code);
    EXPECT_EQ(Warned(engine, c.Name), c.Code == 49);
    struct stat st {};
    // lstat looks at the link itself; stat would follow it and report a dangling link as not made.
    const bool made = lstat((dir / "dest/" + c.Name).c_str(), &st) == 0;
    EXPECT_EQ(made, c.Code == 0);
    if (made) {
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        EXPECT_EQ(ReadFile(dir / "dest/" + c.Name), "x");
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, ClimbingLinks,
                         ::testing::Values(LinkCase{"up", 49}, LinkCase{"a/b/l", 49},
                                           LinkCase{"a/b/out", 49}, LinkCase{"a/b/in", 0},
                                           LinkCase{"a/b/down", 49}),
                         [](const auto& info) {
                             // Test names allow only letters, digits and underscores, so "a/b/l"
                             // becomes "a_b_l".
                             std::string name = info.param.Name;
                             std::replace(name.begin(), name.end(), '/', '_');
                             return name;
                         });

TEST(Safety, ALinkAlreadyInTheDestinationIsNeverFollowed) {
    TempDir dir;
    WriteFile(dir / "src/sub/file.txt", "payload");
    ASSERT_TRUE(Shell("cd " + Quote(dir / "src") + " && zip -q -r ../z.zip sub/file.txt"));
    // The two keep files bring their directories into being, which the symlink below needs. Were
    // dest/sub followed, the payload would show up as elsewhere/file.txt.
    WriteFile(dir / "elsewhere/keep", "");
    WriteFile(dir / "dest/keep", "");
    ASSERT_EQ(symlink((dir / "elsewhere").c_str(), (dir / "dest/sub").c_str()), 0);
    EngineHarness engine;
    EXPECT_EQ(engine.Extract(dir / "z.zip", 0, dir / "dest"), 49);
    EXPECT_TRUE(Warned(engine, "sub/file.txt"));
    EXPECT_EQ(Tree(dir / "elsewhere"), std::vector<std::string>{"keep"});
}

TEST(Safety, CorpusSlipArchivesStayInside) {
    const std::string data = TestData();
    if (data.empty())
        GTEST_SKIP() << "QUILLBOX_TESTDATA not present";
    for (const char* name :
         {"snyk-zip-slip.zip", "go-symlink.zip", "cc-unix-symlinks.zip", "zr-symlink.zip",
          "dn-badzipfiles_nameRooted.zip", "sc-evil-backslash-traversal.zip",
          "dn-compat_backslashes_FromWindows.zip"}) {
        TempDir dir;
        EngineHarness engine;
        // The codes are dropped on purpose: an archive may be refused in part or extracted whole,
        // as long as it lists and nothing lands outside dest.
        ExtractAll(engine, data + "/hostile/" + name, dir / "dest");
        for (const std::string& path : Tree(dir.Path()))
            EXPECT_TRUE(path == "dest" || path.rfind("dest/", 0) == 0) << name << ": " << path;
    }
}

// Without directories nothing but the file name is written, so only the file name is judged:
// a climbing directory part is dropped with the rest; absolute names and links stay refused.
TEST(Safety, WithoutDirectoriesOnlyTheFileNameIsJudged) {
    TempDir dir;
    ASSERT_TRUE(Craft("slip", dir / "s.zip"));
    // zipfile stores these names as given. "up/.." has ".." as its last part, and "../../" has no
    // file name at all.
    WriteFile(dir / "dots.py", "import sys, zipfile\n"
                               "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                               "    z.writestr('up/..', b'dots')\n"
                               "    z.writestr('../../', b'')\n");
    ASSERT_TRUE(Shell("python3 " + Quote(dir / "dots.py") + " " + Quote(dir / "d.zip")));
    struct Case {
        const char* Zip;
        const char* Name;
        uint16_t Code;
    };
    // "sub/up-link" is refused here although the same entry is extracted with code 0 when
    // directories are kept.
    const Case cases[] = {
        {"s.zip", "good.txt", 0},       {"s.zip", "../evil.txt", 0},
        {"s.zip", "/abs/evil.txt", 49}, {"s.zip", "a/../../evil2.txt", 0},
        {"s.zip", "outside-link", 49},  {"s.zip", "abs-link", 49},
        {"s.zip", "sub/up-link", 49},   {"s.zip", "hop-escape", 49},
        {"d.zip", "up/..", 49},         {"d.zip", "../../", 49}, // a directory: nothing to make
    };
    for (const char* zip : {"s.zip", "d.zip"}) {
        EngineHarness engine;
        std::vector<Item> items;
        ASSERT_EQ(engine.List(dir / zip, items), 0);
        ExtractOptions options;
        options.NoDirs = true;
        for (const Item& item : items) {
            const auto c = std::find_if(std::begin(cases), std::end(cases), [&](const Case& k) {
                return k.Zip == std::string(zip) && k.Name == item.StoredName;
            });
            // Entries without a row, such as "inside-link", are not extracted, so flat holds just
            // the files of the rows with code 0.
            if (c == std::end(cases))
                continue;
            // Warned searches all messages gathered so far, so each entry starts from an empty
            // list.
            engine.Messages.clear();
            EXPECT_EQ(engine.Extract(dir / zip, item.Index, dir / "flat", options), c->Code)
                << c->Name;
            // A refused file is told; a directory left out is not.
            EXPECT_EQ(Warned(engine, c->Name), c->Code == 49 && item.StoredName != "../../")
                << c->Name;
        }
    }
    // Both archives share flat, and each climbing name is cut to its last part:
    // "a/../../evil2.txt" lands as evil2.txt.
    EXPECT_EQ(Tree(dir / "flat"), (std::vector<std::string>{"evil.txt", "evil2.txt", "good.txt"}));
    EXPECT_EQ(ReadFile(dir / "flat/evil.txt"), "evil");
}
