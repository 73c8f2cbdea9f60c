// SPDX-License-Identifier: MIT
// Walks the whole test corpus through the engine: per folder, what lists and extracts with
// matching CRCs, what ends in a clear code, and that nothing lands outside the destination.
#include "engine/dunzip/decoders/CorpusManifest.h"
#include "engine/dunzip/decoders/EngineSession.h"
#include "engine/dunzip/decoders/TestArchive.h"
#include "engine/dunzip/decoders/TreeSnapshot.h"
#include "engine/dunzip/decoders/ZipMembers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <map>
#include <set>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

namespace fs = std::filesystem;
using namespace dunzip::test;

namespace {

// The engine's codes for a refusal a user can understand (anything else is a fault).
const std::set<uint16_t> kClearCodes = {2,  3,  9,  13, 14, 15, 21, 25,
                                        29, 39, 41, 42, 44, 46, 49, 50};

// Archives whose expectation the engine does not meet yet; each is still walked and printed.
// Keep this list short and name every entry in the report.
const std::set<std::string> kKnownGaps = {};

struct Tally {
    int Archives = 0, Listed = 0, Entries = 0, Extracted = 0, ClearCodes = 0, Faults = 0;
};

fs::path Corpus() {
    const char* dir = std::getenv("QUILLBOX_TESTDATA");
    return dir != nullptr ? fs::path(dir) : fs::path();
}

// What a row asks of one entry: 0 = extract with its CRC, 42 = the unknown-method code,
// -1 = any clear outcome.
int Expected(const ManifestRow& row, const ListedEntry& e) {
    if (row.Folder == "hostile" || row.Segment() || !(row.ToolsPass() || row.Reduced()))
        return -1;
    if (e.Method == 7)
        return 42;
    return 0;
}

class Walker {
public:
    Walker() : base_(scratch_.Dir()) {}

    // Known gaps that showed a fault: the others should come off the list.
    const std::set<std::string>& GapsSeen() const { return gapsSeen_; }

    void Archive(const ManifestRow& row, const fs::path& path, Tally& t) {
        ++t.Archives;
        file_ = row.File;
        const EngineSession engine(path.string(), row.Password);
        const Listing listing = engine.List();
        const std::string label = row.Folder + "/" + row.File;
        const bool gap = kKnownGaps.count(row.File) != 0;
        if (listing.Code == 0)
            ++t.Listed;
        else
            Check(gap,
                  kClearCodes.count(listing.Code) != 0 &&
                      (row.Folder == "hostile" || !row.ToolsPass() || row.Segment()),
                  label, "listing ended in code " + std::to_string(listing.Code), t);
        for (const ListedEntry& e : listing.Entries)
            Entry(row, engine, e, gap, label, t);
        Together(engine, listing, label, t);
    }

private:
    void Entry(const ManifestRow& row, const EngineSession& engine, const ListedEntry& e, bool gap,
               const std::string& label, Tally& t) {
        ++t.Entries;
        FreshDestination();
        const auto outsideBefore = TreeSnapshot::Take(base_, dest_);
        const std::vector<fs::path> escapes = Escapes(e.Name);
        std::vector<bool> existed;
        for (const fs::path& p : escapes)
            existed.push_back(fs::exists(fs::symlink_status(p)));
        const uint16_t code = engine.Extract(e.Index, dest_.string());
        const std::string what = label + " : " + e.Name;
        Check(false, TreeSnapshot::Take(base_, dest_) == outsideBefore, what,
              "wrote outside the destination", t);
        for (size_t i = 0; i < escapes.size(); ++i)
            Check(false, existed[i] || !fs::exists(fs::symlink_status(escapes[i])), what,
                  "wrote to " + escapes[i].string(), t);
        const int expected = Expected(row, e);
        if (code == 0) {
            ++t.Extracted;
            if (!e.Directory)
                Check(gap, Written(e), what, "extracted file missing or CRC differs", t);
            Check(gap, expected != 42, what, "decoded a method it should refuse with 42", t);
            return;
        }
        ++t.ClearCodes;
        const bool clear = kClearCodes.count(code) != 0;
        const bool asked = expected == -1 || (expected == 42 && code == 42);
        Check(gap, clear && asked, what, "ended in code " + std::to_string(code), t);
    }

    // A new, empty destination three levels down, so that a name climbing out with '..' lands in
    // the scratch directory where the snapshot sees it. Each has a name of its own: the engine
    // may keep a handle on the destination it used last.
    void FreshDestination() {
        std::error_code ec;
        if (!dest_.empty())
            fs::remove_all(dest_, ec);
        dest_ = base_ / "a" / "b" / ("dest" + std::to_string(++destinations_));
        fs::create_directories(dest_);
    }

    // All entries into one destination, as a user extracts them: an entry must not reach out
    // through a link an earlier one left.
    void Together(const EngineSession& engine, const Listing& listing, const std::string& label,
                  Tally& t) {
        FreshDestination();
        const auto outsideBefore = TreeSnapshot::Take(base_, dest_);
        for (const ListedEntry& e : listing.Entries)
            engine.Extract(e.Index, dest_.string());
        Check(false, TreeSnapshot::Take(base_, dest_) == outsideBefore, label,
              "extracting all entries wrote outside the destination", t);
        const fs::path inside = fs::canonical(dest_);
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(dest_, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (!it->is_symlink())
                continue;
            const fs::path to = fs::weakly_canonical(it->path(), ec);
            const std::string rel = to.lexically_relative(inside).string();
            Check(false, !ec && !rel.empty() && rel.rfind("..", 0) != 0, label,
                  "left a link to " + to.string() + " outside the destination", t);
        }
    }

    // Where the name would land outside the scratch directory, read with '/' or '\\' as the
    // separator: absolute names and '..' climbing past the top.
    std::vector<fs::path> Escapes(const std::string& name) const {
        std::vector<fs::path> out;
        std::string slashed = name;
        std::replace(slashed.begin(), slashed.end(), '\\', '/');
        for (const std::string& n : {name, slashed}) {
            const fs::path target = (n.empty() || n[0] != '/') ? (dest_ / n).lexically_normal()
                                                               : fs::path(n).lexically_normal();
            const std::string rel = target.lexically_relative(base_).string();
            if (rel.empty() || rel.rfind("..", 0) == 0)
                out.push_back(target);
        }
        return out;
    }

    // The one file the entry became holds the listed CRC and size. A link holds its target as
    // its data. WinZip AES (AE-2) entries carry no CRC (0): their authentication code, which
    // the engine checks, stands in for it, so only the size is compared.
    bool Written(const ListedEntry& e) const {
        std::vector<fs::path> files;
        for (const auto& f : fs::recursive_directory_iterator(dest_))
            if (f.is_symlink() || f.is_regular_file())
                files.push_back(f.path());
        if (files.size() != 1)
            return false;
        std::vector<uint8_t> bytes;
        if (fs::is_symlink(files[0])) {
            const std::string target = fs::read_symlink(files[0]).string();
            bytes.assign(target.begin(), target.end());
        } else {
            bytes = ZipMembers::ReadFile(files[0].string());
        }
        const uint32_t crc =
            static_cast<uint32_t>(crc32(0L, bytes.data(), static_cast<uInt>(bytes.size())));
        const bool noCrc = e.Encrypted && e.Crc == 0;
        return (noCrc || crc == e.Crc) && bytes.size() == uintmax_t(e.Size);
    }

    void Check(bool gap, bool ok, const std::string& what, const std::string& why, Tally& t) {
        if (ok)
            return;
        if (gap) {
            std::cout << "KNOWN GAP  " << what << ": " << why << "\n";
            gapsSeen_.insert(file_);
            return;
        }
        ++t.Faults;
        ADD_FAILURE() << what << ": " << why;
    }

    TestArchive scratch_;
    fs::path base_;
    fs::path dest_;
    int destinations_ = 0;
    std::string file_; // the archive being walked
    std::set<std::string> gapsSeen_;
};

TEST(CorpusWalk, EveryArchiveListsExtractsOrEndsInAClearCode) {
    const fs::path root = Corpus();
    if (root.empty() || !fs::exists(root / "MANIFEST.md"))
        GTEST_SKIP() << "corpus not present at " << root;
    std::map<std::string, ManifestRow> rows;
    for (const ManifestRow& r : CorpusManifest::Load((root / "MANIFEST.md").string()))
        rows[r.Folder + "/" + r.File] = r;
    ASSERT_GT(rows.size(), 300u);
    std::map<std::string, Tally> tally;
    Walker walker;
    for (const auto& f : fs::recursive_directory_iterator(root)) {
        const std::string rel = fs::relative(f.path(), root).string();
        if (!f.is_regular_file() || rel.find(".expected") != std::string::npos ||
            rel == "MANIFEST.md")
            continue;
        auto row = rows.find(rel);
        ASSERT_NE(row, rows.end()) << "no manifest row for " << rel;
        if (row->second.Bomb())
            continue; // only under a file-size limit, below
        walker.Archive(row->second, f.path(), tally[row->second.Folder]);
    }
    for (const std::string& gap : kKnownGaps)
        if (walker.GapsSeen().count(gap) == 0)
            std::cout << "known gap now passes, take it off the list: " << gap << "\n";
    std::printf("%-12s %8s %7s %8s %10s %11s %7s\n", "folder", "archives", "listed", "entries",
                "extracted", "clear code", "faults");
    for (const auto& [folder, t] : tally)
        std::printf("%-12s %8d %7d %8d %10d %11d %7d\n", folder.c_str(), t.Archives, t.Listed,
                    t.Entries, t.Extracted, t.ClearCodes, t.Faults);
}

// A wrong password never extracts an encrypted entry and never leaves a file. "sample" is the
// wrong password that passes the one-byte check of lz-encrypt-1234.zip: the CRC must catch it.
TEST(CorpusWalk, WrongPasswordsEndInACodeAndLeaveNoFile) {
    const fs::path root = Corpus();
    if (root.empty() || !fs::exists(root / "MANIFEST.md"))
        GTEST_SKIP() << "corpus not present at " << root;
    int tried = 0;
    for (const ManifestRow& row : CorpusManifest::Load((root / "MANIFEST.md").string())) {
        if (row.Folder != "encrypted" || row.Password.empty())
            continue;
        for (const char* wrong : {"sample", "not-the-password"}) {
            const EngineSession engine((root / row.Folder / row.File).string(), wrong);
            const Listing listing = engine.List();
            for (const ListedEntry& e : listing.Entries) {
                if (!e.Encrypted || e.Directory)
                    continue;
                ++tried;
                TestArchive scratch;
                const uint16_t code = engine.Extract(e.Index, scratch.Dir().string());
                EXPECT_TRUE(code != 0 && kClearCodes.count(code) != 0)
                    << row.File << " : " << e.Name << " with '" << wrong << "' ended in " << code;
                std::string left;
                // The folders of the entry's path may stay; no file may.
                for (const auto& f : fs::recursive_directory_iterator(scratch.Dir()))
                    if (!f.is_directory() || f.is_symlink())
                        left += " " + fs::relative(f.path(), scratch.Dir()).string();
                EXPECT_TRUE(left.empty()) << row.File << " : " << e.Name << " left" << left;
            }
        }
    }
    EXPECT_GT(tried, 0);
}

// Runs in a child under a 64 MiB file-size limit: the codes of every extraction, and whether
// the destination held a file afterwards.
std::vector<int> ExtractInChild(const ManifestRow& row, const fs::path& zip, const fs::path& dest) {
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const rlimit cap{64u << 20, 64u << 20};
        setrlimit(RLIMIT_FSIZE, &cap);
        signal(SIGXFSZ, SIG_IGN);
        alarm(600);
        const EngineSession engine(zip.string(), row.Password);
        const Listing listing = engine.List(300);
        for (const ListedEntry& e : listing.Entries) {
            fs::create_directories(dest);
            int code = engine.Extract(e.Index, dest.string());
            std::error_code ec;
            const bool left = !fs::is_empty(dest, ec);
            code |= left ? 0x10000 : 0;
            if (write(fds[1], &code, sizeof code) != sizeof code)
                break;
            fs::remove_all(dest, ec);
            // A bomb that is not refused stops the child at once: no gigabytes on the disk.
            if ((code & 0xFFFF) == 0)
                break;
        }
        _exit(listing.Code == 0 ? 0 : 1);
    }
    close(fds[1]);
    std::vector<int> codes;
    int code = 0;
    while (read(fds[0], &code, sizeof code) == sizeof code)
        codes.push_back(code);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status)) << "the child died: status " << status;
    return codes;
}

TEST(CorpusWalk, ZipBombsAreRefusedUnderAFileSizeLimit) {
    const fs::path root = Corpus();
    if (root.empty() || !fs::exists(root / "MANIFEST.md"))
        GTEST_SKIP() << "corpus not present at " << root;
    int bombs = 0;
    for (const ManifestRow& row : CorpusManifest::Load((root / "MANIFEST.md").string())) {
        if (!row.Bomb())
            continue;
        ++bombs;
        TestArchive scratch;
        const bool overlap = row.Says("overlap") && !row.Says("non-overlapping");
        const std::vector<int> codes =
            ExtractInChild(row, root / row.Folder / row.File, scratch.Dir() / "dest");
        ASSERT_FALSE(codes.empty()) << row.File << ": nothing was extracted nor refused";
        for (size_t i = 0; i < codes.size(); ++i) {
            const int code = codes[i] & 0xFFFF;
            EXPECT_TRUE(code != 0 && kClearCodes.count(code))
                << row.File << " entry " << i << " ended in code " << code;
            if (overlap) {
                EXPECT_EQ(code, 3) << row.File << " entry " << i << ": overlap is code 3";
            }
            EXPECT_EQ(codes[i] & 0x10000, 0) << row.File << " entry " << i << " left a file";
        }
        std::printf("%-40s %zu entries tried, first code %d\n", row.File.c_str(), codes.size(),
                    codes[0] & 0xFFFF);
    }
    EXPECT_EQ(bombs, 2);
}

} // namespace
