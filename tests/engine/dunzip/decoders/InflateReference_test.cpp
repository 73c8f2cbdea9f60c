// SPDX-License-Identifier: MIT
// The engine's inflate against zlib's, the reference: the corpus's deflated members and streams
// made here give the same bytes, and cut or damaged streams the same outcome; the CRC-32 of
// entry data matches zlib's however the data is split.
#include "engine/dunzip/decoders/CorpusManifest.h"
#include "engine/dunzip/decoders/MemorySource.h"
#include "engine/dunzip/decoders/ZipMembers.h"
#include "engine/dunzip/decoders/ZlibInflate.h"

#include "Crc32.h"
#include "decoders/DecoderFactory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <zlib.h>

namespace fs = std::filesystem;
using dunzip::DecodeParams;
using dunzip::Decoder;
using dunzip::test::CorpusManifest;
using dunzip::test::ManifestRow;
using dunzip::test::MemorySource;
using dunzip::test::ZipMember;
using dunzip::test::ZipMembers;
using dunzip::test::ZlibInflate;
using Bytes = std::vector<uint8_t>;

namespace {

constexpr uint16_t kDeflate = 8;

struct Outcome {
    Bytes Out;
    uint16_t Error = 0;
    uint64_t After = 0; // bytes after the stream's end: taken but unused, or never read
    bool operator==(const Outcome&) const = default;
};

Outcome Drain(Decoder& d, const MemorySource& source, size_t outChunk) {
    Outcome o;
    Bytes buf(outChunk);
    for (;;) {
        const int64_t n = d.Read(buf.data(), buf.size());
        if (n < 0) {
            o.Error = d.Error();
            return o;
        }
        if (n == 0) {
            o.After = d.Unused() + source.Left();
            return o;
        }
        o.Out.insert(o.Out.end(), buf.begin(), buf.begin() + n);
    }
}

// The engine's decoder for method 8 and the zlib reference, each over the same bytes.
std::pair<Outcome, Outcome> Both(const Bytes& raw, uint64_t size, size_t inChunk = 4096,
                                 size_t outChunk = 7000) {
    const DecodeParams p{kDeflate, 0, raw.size(), size};
    MemorySource ours(raw, inChunk), theirs(raw, inChunk);
    auto engine = dunzip::DecoderFactory::Make(p, ours);
    ZlibInflate reference(p, theirs);
    return {Drain(*engine, ours, outChunk), Drain(reference, theirs, outChunk)};
}

Bytes Sample(size_t size, unsigned seed) {
    std::mt19937 rng(seed);
    const char* words[] = {"inflate ", "window ", "length ", "distance ", "\n"};
    Bytes out;
    while (out.size() < size) {
        if (rng() % 5 != 0) {
            for (const char* w = words[rng() % 5]; *w != 0; ++w)
                out.push_back(static_cast<uint8_t>(*w));
        } else {
            for (int i = 0; i < 24; ++i)
                out.push_back(static_cast<uint8_t>(rng()));
        }
    }
    out.resize(size);
    return out;
}

// Raw deflate of data by zlib at level with strategy; flushEvery > 0 cuts the stream into
// blocks with full flushes (stored empty blocks and byte alignment between them).
Bytes Deflate(const Bytes& data, int level, int strategy, size_t flushEvery = 0) {
    z_stream zs{};
    EXPECT_EQ(deflateInit2(&zs, level, Z_DEFLATED, -MAX_WBITS, 8, strategy), Z_OK);
    Bytes out(deflateBound(&zs, static_cast<uLong>(data.size())) + data.size() / 8 + 64);
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    size_t at = 0;
    do {
        const size_t n =
            flushEvery == 0 ? data.size() - at : std::min(flushEvery, data.size() - at);
        zs.next_in = const_cast<Bytef*>(data.data() + at);
        zs.avail_in = static_cast<uInt>(n);
        at += n;
        const int flush = at == data.size() ? Z_FINISH : Z_FULL_FLUSH;
        EXPECT_NE(deflate(&zs, flush), Z_STREAM_ERROR);
    } while (at < data.size());
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

struct StreamCase {
    const char* Name;
    size_t Size;
    int Level;
    int Strategy;
    size_t FlushEvery;
};

class InflateStreams : public testing::TestWithParam<StreamCase> {
protected:
    void SetUp() override {
        const StreamCase& c = GetParam();
        data_ = Sample(c.Size, static_cast<unsigned>(c.Size + c.Level));
        raw_ = Deflate(data_, c.Level, c.Strategy, c.FlushEvery);
    }
    Bytes data_, raw_;
};

TEST_P(InflateStreams, SameBytesAsZlibWhateverTheChunks) {
    for (const auto& [in, out] : {std::pair<size_t, size_t>{1, 1}, {3, 65536}, {65536, 333}}) {
        const auto [ours, ref] = Both(raw_, data_.size(), in, out);
        EXPECT_EQ(ref.Error, 0) << "chunks " << in << "/" << out;
        EXPECT_TRUE(ref.Out == data_);
        EXPECT_TRUE(ours == ref) << "chunks " << in << "/" << out << ": error " << ours.Error
                                 << " after " << ours.Out.size() << " bytes";
    }
}

// Cut anywhere, the stream is an unexpected end for both; bytes after its end are seen by both,
// so that the caller knows the data does not end where the stream does.
TEST_P(InflateStreams, CutOrOverlongLikeZlib) {
    // Every cut in the first blocks (their headers), then cuts spread over the rest.
    for (size_t keep = 0; keep < raw_.size(); keep += keep < 3000 ? 1 : 1 + raw_.size() / 37) {
        const Bytes cut(raw_.begin(), raw_.begin() + static_cast<ptrdiff_t>(keep));
        const auto [ours, ref] = Both(cut, data_.size());
        EXPECT_EQ(ref.Error, 2) << "kept " << keep;
        EXPECT_EQ(ours.Error, ref.Error) << "kept " << keep;
    }
    Bytes longer = raw_;
    longer.insert(longer.end(), {0x11, 0x22, 0x33, 0x44, 0x55});
    for (const size_t chunk : {size_t{1}, size_t{4096}}) {
        const auto [ours, ref] = Both(longer, data_.size(), chunk, chunk);
        EXPECT_EQ(ref.Error, 0);
        EXPECT_EQ(ref.After, 5u);
        EXPECT_TRUE(ours == ref) << "error " << ours.Error << ", after " << ours.After;
    }
}

TEST_P(InflateStreams, DeclaredSizeHoldsLikeZlib) {
    for (const uint64_t size :
         {uint64_t{0}, uint64_t(data_.size() / 2), uint64_t(data_.size() + 1)}) {
        const auto [ours, ref] = Both(raw_, size);
        EXPECT_EQ(ours.Error, ref.Error) << "declared " << size;
        EXPECT_EQ(ours.Error, size == data_.size() ? 0 : 3) << "declared " << size;
        EXPECT_LE(ours.Out.size(), size);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Streams, InflateStreams,
    testing::Values(StreamCase{"Empty", 0, 6, Z_DEFAULT_STRATEGY, 0},
                    StreamCase{"OneByte", 1, 6, Z_DEFAULT_STRATEGY, 0},
                    StreamCase{"StoredBlocks", 200000, 0, Z_DEFAULT_STRATEGY, 0},
                    StreamCase{"Fastest", 300000, 1, Z_DEFAULT_STRATEGY, 0},
                    StreamCase{"Best", 300000, 9, Z_DEFAULT_STRATEGY, 0},
                    StreamCase{"FixedCodes", 100000, 6, Z_FIXED, 0},
                    StreamCase{"HuffmanOnly", 100000, 6, Z_HUFFMAN_ONLY, 0},
                    StreamCase{"Runs", 100000, 6, Z_RLE, 0},
                    StreamCase{"FullFlushes", 150000, 6, Z_DEFAULT_STRATEGY, 9000}),
    [](const auto& info) { return std::string(info.param.Name); });

// Damage anywhere in a stream: a byte changed gives zlib's outcome, whatever it is (what came out
// before a failure is thrown away, so only a success must match byte for byte).
TEST(InflateDamage, ChangedBytesEndAsZlibEnds) {
    const Bytes data = Sample(60000, 3);
    std::mt19937 rng(11);
    for (const int strategy : {Z_DEFAULT_STRATEGY, Z_FIXED}) {
        const Bytes raw = Deflate(data, 6, strategy);
        for (int trial = 0; trial < 400; ++trial) {
            Bytes bad = raw;
            const size_t at = rng() % std::min<size_t>(bad.size(), trial < 200 ? 64 : bad.size());
            bad[at] ^= static_cast<uint8_t>(1u << (rng() % 8));
            const auto [ours, ref] = Both(bad, data.size());
            EXPECT_EQ(ours.Error, ref.Error) << "byte " << at << " of " << raw.size();
            EXPECT_TRUE(ref.Error != 0 || ours.Out == ref.Out) << "byte " << at;
        }
    }
}

// Blocks of a kind that does not exist, and a distance before the start of the output.
TEST(InflateDamage, MalformedByConstructionLikeZlib) {
    const Bytes reservedType = {0x07, 0x00};        // final block of type 3
    const Bytes farBack = {0x63, 0x00, 0x02, 0x00}; // fixed codes: match before the start
    const Bytes badStoredLength = {0x01, 0x05, 0x00, 0x00, 0x00}; // LEN and NLEN disagree
    for (const Bytes& raw : {reservedType, farBack, badStoredLength}) {
        const auto [ours, ref] = Both(raw, 10);
        EXPECT_EQ(ref.Error, 3);
        EXPECT_EQ(ours.Error, ref.Error);
    }
}

fs::path Corpus() {
    const char* dir = std::getenv("QUILLBOX_TESTDATA");
    return dir != nullptr ? fs::path(dir) : fs::path();
}

// Every plain deflated member of the corpus, damaged ones included, ends as zlib ends it (zip
// bombs aside: their gigabytes would only make the test slow).
TEST(InflateCorpus, EveryDeflatedMemberLikeZlib) {
    const auto rows = CorpusManifest::Load((Corpus() / "MANIFEST.md").string());
    if (rows.empty())
        GTEST_SKIP() << "corpus not present";
    int members = 0;
    for (const ManifestRow& row : rows) {
        if (row.Bomb())
            continue;
        const fs::path path = Corpus() / row.Folder / row.File;
        for (const ZipMember& m : ZipMembers::Load(path.string())) {
            if (m.Method != kDeflate || (m.Flags & 1) != 0)
                continue;
            ++members;
            const auto [ours, ref] = Both(m.Raw, m.UncompressedSize);
            EXPECT_EQ(ours.Error, ref.Error) << path << ": " << m.Name;
            EXPECT_TRUE(ref.Error != 0 || ours.Out == ref.Out) << path << ": " << m.Name;
        }
    }
    EXPECT_GT(members, 100);
}

TEST(EntryCrc, MatchesZlibOverAnySplit) {
    const Bytes data = Sample(100000, 5);
    std::mt19937 rng(2);
    for (int trial = 0; trial < 20; ++trial) {
        uint32_t ours = 0;
        for (size_t at = 0; at < data.size();) {
            const size_t n = std::min<size_t>(data.size() - at, rng() % (trial < 10 ? 17 : 9000));
            ours = dunzip::Crc32::Update(ours, data.data() + at, n);
            at += n;
        }
        EXPECT_EQ(ours, crc32(0L, data.data(), static_cast<uInt>(data.size())));
    }
    EXPECT_EQ(dunzip::Crc32::Update(0, data.data(), 0), 0u);
}

} // namespace
