// SPDX-License-Identifier: MIT
// Our decoders on the real archives of the corpus: every member they handle decodes to its CRC.
#include "engine/dunzip/decoders/DecodeResult.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <set>

namespace fs = std::filesystem;
using dunzip::test::DecodeResult;
using dunzip::test::ZipMember;
using dunzip::test::ZipMembers;

namespace {

const std::set<uint16_t> kOwnMethods = {1, 2, 3, 4, 5, 6, 9, 14, 93, 95, 98};

fs::path Corpus() {
    const char* dir = std::getenv("QUILLBOX_TESTDATA");
    return dir != nullptr ? fs::path(dir) : fs::path();
}

struct CorpusCase {
    const char* Archive;
    int Members; // how many members our decoders must handle
};

class CorpusMembers : public testing::TestWithParam<CorpusCase> {};

std::string CaseName(const testing::TestParamInfo<CorpusCase>& info) {
    std::string name = fs::path(info.param.Archive).stem().string();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

TEST_P(CorpusMembers, DecodeToTheirCrc) {
    const fs::path path = Corpus() / GetParam().Archive;
    if (Corpus().empty() || !fs::exists(path))
        GTEST_SKIP() << "corpus not present: " << path;
    int handled = 0;
    for (const ZipMember& m : ZipMembers::Load(path.string())) {
        if (kOwnMethods.count(m.Method) == 0 || (m.Flags & 1) != 0)
            continue;
        ++handled;
        const DecodeResult r = DecodeResult::Run(m);
        ASSERT_TRUE(r.Made) << m.Name;
        EXPECT_EQ(r.Error, 0) << m.Name << " method " << m.Method;
        EXPECT_EQ(r.Bytes.size(), m.UncompressedSize) << m.Name;
        EXPECT_EQ(r.Crc(), m.Crc) << m.Name << " method " << m.Method;
    }
    EXPECT_EQ(handled, GetParam().Members);
}

// Where the corpus keeps an entry's original: NAME.expected/, matched without regard to case;
// the real PKZIP sets share the originals kept beside d2-pkz90-reduce1.zip.
fs::path Original(const fs::path& archive, const std::string& member) {
    std::vector<fs::path> dirs = {archive.string() + ".expected"};
    if (archive.filename().string().rfind("d2-pkz", 0) == 0)
        dirs.push_back(archive.parent_path() / "d2-pkz90-reduce1.zip.expected");
    auto lower = [](std::string s) {
        for (char& c : s)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    for (const fs::path& dir : dirs) {
        if (!fs::is_directory(dir))
            continue;
        for (const auto& f : fs::directory_iterator(dir))
            if (lower(f.path().filename().string()) == lower(member))
                return f.path();
    }
    return {};
}

// Members whose original the corpus keeps decode to it exactly.
class LegacyOriginals : public testing::TestWithParam<const char*> {};

TEST_P(LegacyOriginals, MembersDecodeToTheirOriginals) {
    const fs::path path = Corpus() / "legacy" / GetParam();
    if (Corpus().empty() || !fs::exists(path))
        GTEST_SKIP() << "corpus not present: " << path;
    int compared = 0;
    for (const ZipMember& m : ZipMembers::Load(path.string())) {
        const fs::path original = Original(path, m.Name);
        if (kOwnMethods.count(m.Method) == 0 || original.empty())
            continue;
        ++compared;
        EXPECT_TRUE(DecodeResult::Run(m).Bytes == ZipMembers::ReadFile(original.string()))
            << m.Name;
    }
    EXPECT_GT(compared, 0);
}

INSTANTIATE_TEST_SUITE_P(Kept, LegacyOriginals,
                         testing::Values("d2-hwimplode-8k-3trees.zip", "d2-hwreduce4.zip",
                                         "d2-hwshrink.zip", "d2-pkz080-shrink.zip",
                                         "d2-pkz110-shrink-implode.zip", "d2-pkz90-reduce1.zip",
                                         "d2-pkz90-reduce2.zip", "d2-pkz90-reduce3.zip",
                                         "d2-pkz90-reduce4.zip", "sc-shrink.zip",
                                         "zr-implode-8k-3trees.zip", "zr-reduce4.zip",
                                         "zr-shrink.zip"));

INSTANTIATE_TEST_SUITE_P(
    Legacy, CorpusMembers,
    testing::Values(
        CorpusCase{"legacy/cc-implode-4k-2trees.zip", 1},
        CorpusCase{"legacy/cc-implode-8k-3trees.zip", 1},
        CorpusCase{"legacy/cc-implode-lorem.zip", 1},
        CorpusCase{"legacy/cc-moby-imploded.zip", 135}, CorpusCase{"legacy/cc-shrunk.zip", 2},
        CorpusCase{"legacy/d2-hwimplode-8k-3trees.zip", 3},
        CorpusCase{"legacy/d2-hwreduce4.zip", 2}, CorpusCase{"legacy/d2-hwshrink.zip", 3},
        CorpusCase{"legacy/d2-implode-8k-3trees-5files.zip", 5},
        CorpusCase{"legacy/d2-pkz080-shrink.zip", 8},
        CorpusCase{"legacy/d2-pkz110-shrink-implode.zip", 8},
        CorpusCase{"legacy/d2-pkz90-reduce1.zip", 8}, CorpusCase{"legacy/d2-pkz90-reduce2.zip", 8},
        CorpusCase{"legacy/d2-pkz90-reduce3.zip", 8}, CorpusCase{"legacy/d2-pkz90-reduce4.zip", 8},
        CorpusCase{"legacy/sc-implode.zip", 2}, CorpusCase{"legacy/sc-reduce1.zip", 3},
        CorpusCase{"legacy/sc-reduce2.zip", 3}, CorpusCase{"legacy/sc-reduce3.zip", 3},
        CorpusCase{"legacy/sc-reduce4.zip", 3}, CorpusCase{"legacy/sc-shrink.zip", 2},
        CorpusCase{"legacy/zr-implode-8k-3trees.zip", 1}, CorpusCase{"legacy/zr-reduce4.zip", 1},
        CorpusCase{"legacy/zr-shrink.zip", 1}),
    CaseName);

INSTANTIATE_TEST_SUITE_P(
    Modern, CorpusMembers,
    testing::Values(
        CorpusCase{"modern/cc-deflate64-compress380.zip", 1},
        CorpusCase{"modern/cc-deflate64-lorem.zip", 1},
        CorpusCase{"modern/cc-deflate64-readbeyond.zip", 1},
        CorpusCase{"modern/sc-deflate64.zip", 3}, CorpusCase{"modern/cc-xz.zip", 1},
        CorpusCase{"modern/cc-zstd.zip", 5}, CorpusCase{"modern/la-7z_lzma.zip", 2},
        CorpusCase{"modern/la-lzma.zipx", 1}, CorpusCase{"modern/la-lzma_multi.zipx", 3},
        CorpusCase{"modern/la-xz_multi.zipx", 3}, CorpusCase{"modern/la-zstd.zipx", 1},
        CorpusCase{"modern/la-zstd_multi.zipx", 3}, CorpusCase{"modern/lz-lzma-no-eos.zip", 1},
        CorpusCase{"modern/lz-testfile-lzma.zip", 1}, CorpusCase{"modern/lz-testfile-xz.zip", 1},
        CorpusCase{"modern/lz-testfile-zstd.zip", 1}, CorpusCase{"modern/sc-lzma.zip", 3},
        CorpusCase{"modern/sc-xz.zipx", 3}, CorpusCase{"modern/sc-zstd.zipx", 3},
        CorpusCase{"modern/zr-xz.zip", 1}),
    CaseName);

INSTANTIATE_TEST_SUITE_P(Ppmd, CorpusMembers,
                         testing::Values(CorpusCase{"modern/zr-ppmd.zip", 1},
                                         CorpusCase{"modern/sc-ppmd.zip", 3},
                                         CorpusCase{"modern/la-ppmd8.zipx", 1}),
                         CaseName);

} // namespace
