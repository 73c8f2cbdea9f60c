// SPDX-License-Identifier: MIT
// Throughput of our own decoders (MB/s of output) on a few MB each, deflate64 against 7z, and
// the engine's deflate (ISA-L) against zlib's, the tests' reference.
#include "../tests/engine/dunzip/decoders/ZipMembers.h"
#include "../tests/engine/dunzip/decoders/ZlibInflate.h"

#include "decoders/DecoderFactory.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <lzma.h>
#include <random>
#include <string>
#include <unistd.h>
#include <zlib.h>
#include <zstd.h>

namespace fs = std::filesystem;
using dunzip::test::ZipMember;
using dunzip::test::ZipMembers;

namespace {

// Feeds a member's compressed bytes to a decoder from memory, so no disk time enters the figures.
// Read copies at most cap bytes and moves the position on; once the data is used up it returns 0,
// and it has no error result.
class Memory : public dunzip::ByteSource {
public:
    explicit Memory(const std::vector<uint8_t>& data) : data_(data) {}
    int64_t Read(uint8_t* buf, size_t cap) override {
        const size_t n = std::min(cap, data_.size() - pos_);
        std::memcpy(buf, data_.data() + pos_, n);
        pos_ += n;
        return static_cast<int64_t>(n);
    }

private:
    // A reference, not a copy: the vector passed in must outlive this object. Throughput keeps to
    // that by building each source on the member it was given.
    const std::vector<uint8_t>& data_;
    size_t pos_ = 0;
};

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Decodes the member over and over until at least 16 MB came out; MB/s of output, or -1. With
// zlib, deflate goes through zlib's inflate instead of the engine's.
double Throughput(const ZipMember& m, bool zlib = false) {
    dunzip::DecodeParams p{m.Method, m.Flags, m.CompressedSize, m.UncompressedSize};
    std::vector<uint8_t> out(1 << 16);
    uint64_t total = 0;
    const auto start = std::chrono::steady_clock::now();
    // Tested only between whole decodes, so the last pass always runs to the end of the member and
    // the total may go past 16 MiB.
    while (total < (16u << 20)) {
        // Source and decoder are both used up by a pass, so each pass builds new ones; their
        // set-up therefore counts in the measured time, which weighs more on small members.
        Memory source(m.Raw);
        std::unique_ptr<dunzip::Decoder> decoder =
            zlib ? std::make_unique<dunzip::test::ZlibInflate>(p, source)
                 : dunzip::DecoderFactory::Make(p, source);
        // Read gives the number of bytes produced, 0 at the end of the member and a negative value
        // on an error, which gives up the whole measurement.
        for (int64_t got; (got = decoder->Read(out.data(), out.size())) != 0;) {
            if (got < 0)
                return -1;
            total += static_cast<uint64_t>(got);
        }
    }
    // The loop's limit is in binary units but the rate is decimal: 16,777,216 bytes in 0.1 s print
    // as 167.8 MB/s.
    return static_cast<double>(total) / 1e6 / Seconds(start);
}

// Text-like data with repeats near and far, as a large document or binary would have.
std::vector<uint8_t> Sample(size_t size) {
    // The fixed seed, with the generator's raw output used instead of a distribution, makes the
    // same bytes on every run, so figures from different runs are comparable.
    std::mt19937 rng(5);
    std::vector<uint8_t> out;
    const char* words[] = {"archive ", "manager ", "entry ", "window ", "\r\n", "0x1F "};
    while (out.size() < size) {
        // Three draws in four append a word; the fourth appends a far copy, or a single random
        // byte while the buffer is still short.
        if (rng() % 4 != 0) {
            for (const char* w = words[rng() % 6]; *w != 0; ++w)
                out.push_back(static_cast<uint8_t>(*w));
        } else if (out.size() > 70000) {
            // Distances run from 1 to 65000, and the test for more than 70000 bytes keeps them
            // inside the buffer. Many lie beyond deflate's 32 KiB window but within the 64 KiB one
            // of deflate64.
            const size_t back = 1 + rng() % 65000;
            // The buffer grows with each push, so the distance stays constant and a short one
            // overlaps its own output: with back = 1 the last byte is repeated 30 times.
            for (int i = 0; i < 30; ++i)
                out.push_back(out[out.size() - back]);
        } else {
            out.push_back(static_cast<uint8_t>(rng()));
        }
    }
    // The last word or copy may run past the requested size, so the excess is cut off.
    out.resize(size);
    return out;
}

// Wraps a bare compressed stream as a zip member, so that Throughput can treat it like one loaded
// from an archive. size is the decoded length; the compressed length is taken from raw before raw
// is moved away.
ZipMember Member(uint16_t method, uint16_t flags, std::vector<uint8_t> raw, size_t size) {
    ZipMember m;
    m.Method = method;
    m.Flags = flags;
    m.CompressedSize = raw.size();
    m.UncompressedSize = size;
    m.Raw = std::move(raw);
    return m;
}

// A decoding error shows up as -1.0 MB/s in the row; it does not stop the run.
void Report(const char* what, const ZipMember& m, bool zlib = false) {
    std::printf("%-44s %9.1f MB/s  (%llu bytes, method %u)\n", what, Throughput(m, zlib),
                static_cast<unsigned long long>(m.UncompressedSize), m.Method);
}

// The largest member of the given method in a corpus archive.
bool FromCorpus(const fs::path& corpus, const char* archive, uint16_t method, ZipMember& out) {
    bool found = false;
    // out's size is compared only once a match has been stored, so its initial content does not
    // matter. Of equally large members the first wins, and out stays untouched when none matches.
    for (ZipMember& m : ZipMembers::Load((corpus / archive).string()))
        if (m.Method == method && (!found || m.UncompressedSize > out.UncompressedSize)) {
            out = std::move(m);
            found = true;
        }
    return found;
}

void Legacy(const fs::path& corpus) {
    const struct {
        const char* Label;
        const char* Archive;
        uint16_t Method;
    } cases[] = {
        {"shrink (PKZIP 0.80)", "legacy/d2-pkz080-shrink.zip", 1},
        {"reduce factor 1 (PKZIP 0.90)", "legacy/d2-pkz90-reduce1.zip", 2},
        {"reduce factor 2 (PKZIP 0.90)", "legacy/d2-pkz90-reduce2.zip", 3},
        {"reduce factor 3 (PKZIP 0.90)", "legacy/d2-pkz90-reduce3.zip", 4},
        {"reduce factor 4 (PKZIP 0.90)", "legacy/d2-pkz90-reduce4.zip", 5},
        {"implode 4K, 2 trees (PKZIP 1.10)", "legacy/d2-pkz110-shrink-implode.zip", 6},
        {"implode 8K, 3 trees", "legacy/cc-implode-lorem.zip", 6},
    };
    for (const auto& c : cases) {
        ZipMember m;
        if (FromCorpus(corpus, c.Archive, c.Method, m))
            Report(c.Label, m);
        else
            std::printf("%-44s skipped: %s not found\n", c.Label, c.Archive);
    }
}

// Deflate64 and LZMA through archives 7z writes; the deflate64 one is also timed with 7z itself.
void SevenZip(const std::vector<uint8_t>& data) {
    // A writable array, because mkdtemp replaces the X's in place.
    char tmpl[] = "/tmp/qbx-bench-XXXXXX";
    if (mkdtemp(tmpl) == nullptr)
        return;
    const fs::path dir = tmpl;
    {
        // Closed before 7z starts, so that the buffered bytes have reached the file it reads.
        FILE* f = std::fopen((dir / "data.bin").c_str(), "wb");
        std::fwrite(data.data(), 1, data.size(), f);
        std::fclose(f);
    }
    // Each command runs inside the temporary folder, so data.bin is stored under its bare name and
    // the archives land beside it.
    const std::string cd = "cd " + dir.string() + " && ";
    for (const auto& [label, option] : {std::pair{"deflate64 (7z -mm=Deflate64)", "Deflate64"},
                                        std::pair{"LZMA (7z -mm=LZMA)", "LZMA"}}) {
        const std::string zip = std::string(option) + ".zip";
        if (std::system(
                (cd + "7z a -tzip -mm=" + option + " " + zip + " data.bin >/dev/null").c_str()) !=
            0) {
            std::printf("%-44s skipped: 7z failed\n", label);
            continue;
        }
        const std::vector<ZipMember> members = ZipMembers::Load((dir / zip).string());
        // The archive was made from data.bin alone, so its first member is the sample.
        Report(label, members.at(0));
        if (std::strcmp(option, "Deflate64") != 0)
            continue;
        // 7z t decodes without writing files, which keeps the comparison to decoding; four rounds
        // over the 8 MiB sample make about 33.6 MB of output.
        const auto start = std::chrono::steady_clock::now();
        const int rounds = 4;
        for (int i = 0; i < rounds; ++i)
            if (std::system((cd + "7z t " + zip + " >/dev/null").c_str()) != 0)
                return;
        std::printf("%-44s %9.1f MB/s  (7z t, same archive, process start included)\n",
                    "deflate64 by 7z", data.size() * rounds / 1e6 / Seconds(start));
    }
    fs::remove_all(dir);
}

// Compresses in a single call; an empty result means failure, which Libraries checks for. The
// negative window bits leave out the zlib header and trailer, as zip's method 8 requires.
std::vector<uint8_t> RawDeflate(const std::vector<uint8_t>& data) {
    z_stream zs{};
    std::vector<uint8_t> out;
    if (deflateInit2(&zs, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return out;
    // deflateBound needs the initialised stream, as the bound depends on its settings. With that
    // much room one Z_FINISH call can complete the stream.
    out.resize(deflateBound(&zs, static_cast<uLong>(data.size())));
    zs.next_in = const_cast<Bytef*>(data.data());
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    const bool ok = deflate(&zs, Z_FINISH) == Z_STREAM_END;
    out.resize(ok ? zs.total_out : 0);
    deflateEnd(&zs);
    return out;
}

// Each row compresses the sample in memory and then times only the decoding. Both deflate rows get
// the same compressed bytes, so they differ only in the decoder. An encoder that fails just drops
// its rows.
void Libraries(const std::vector<uint8_t>& data) {
    const std::vector<uint8_t> deflated = RawDeflate(data);
    if (!deflated.empty()) {
        Report("deflate (the engine's, ISA-L; zlib level 6)", Member(8, 0, deflated, data.size()));
        Report("deflate (zlib's inflate, the reference)", Member(8, 0, deflated, data.size()),
               true);
    }
    std::vector<uint8_t> xz(data.size() + 65536);
    // liblzma takes this as the position to start writing at and advances it, so it must begin at
    // 0; afterwards it is the compressed size.
    size_t used = 0;
    if (lzma_easy_buffer_encode(6, LZMA_CHECK_CRC64, nullptr, data.data(), data.size(), xz.data(),
                                &used, xz.size()) == LZMA_OK) {
        xz.resize(used);
        Report("xz (liblzma, preset 6)", Member(95, 0, xz, data.size()));
    }
    std::vector<uint8_t> zst(ZSTD_compressBound(data.size()));
    const size_t n = ZSTD_compress(zst.data(), zst.size(), data.data(), data.size(), 3);
    // ZSTD_compress returns either a size or an error code in the same size_t, so this test must
    // come before the resize.
    if (!ZSTD_isError(n)) {
        zst.resize(n);
        Report("zstd (libzstd, level 3)", Member(93, 0, zst, data.size()));
    }
}

} // namespace

int main(int argc, char** argv) {
    const char* env = std::getenv("QUILLBOX_TESTDATA");
    // The first argument wins over the environment variable; without either, the path is built
    // from where this source was compiled.
    const fs::path corpus = argc > 1 ? fs::path(argv[1])
                            : env    ? fs::path(env)
                                     : fs::path(__FILE__).parent_path() / "../../shared/testdata";
    std::printf("Own decoders, output throughput (each decoded until 16 MB came out)\n");
    Legacy(corpus);
    // At 8 MiB, two passes give exactly the 16 MiB at which Throughput stops.
    const std::vector<uint8_t> data = Sample(8u << 20);
    SevenZip(data);
    Libraries(data);
    return 0;
}
