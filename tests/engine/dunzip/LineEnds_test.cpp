// SPDX-License-Identifier: MIT
// LF to CR LF: only text entries (marked so, or unmarked and looking like text) are translated,
// whatever the chunks the data arrives in; pictures, programs and random bytes stay as they are.
#include "LineEndTranslator.h"
#include "engine/dunzip/support/EngineHarness.h"
#include "engine/dunzip/support/ZipEntries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace dunzip::test;
using dunzip::LineEndTranslator;

namespace {

constexpr size_t kReadSize = 256 * 1024; // what the engine reads at a time

// The translation's meaning: every LF that has no CR before it gets one.
std::string Crlf(const std::string& in) {
    std::string out;
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '\n' && (i == 0 || in[i - 1] != '\r'))
            out += '\r';
        out += in[i];
    }
    return out;
}

std::string RandomBytes(size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::string bytes(n, '\0');
    for (char& c : bytes)
        c = static_cast<char>(gen() & 0xFF);
    return bytes;
}

// Lines of text of about n bytes.
std::string TextLines(size_t n) {
    std::string text;
    for (int i = 0; text.size() < n; ++i)
        text += "line " + std::to_string(i) + " of some text\n";
    text.resize(n);
    return text;
}

// Text of n bytes whose CR LF pair has its CR as the last byte of the first read and its LF as
// the first of the next.
std::string StraddlingText(size_t n) {
    std::string text = TextLines(n);
    text[kReadSize - 2] = 'x';
    text[kReadSize - 1] = '\r';
    text[kReadSize] = '\n';
    return text;
}

// A real picture: 64x64 noisy pixels written by python3 as PNG.
std::string PngBytes(const TempDir& dir) {
    const std::string png = dir / "picture.png";
    const std::string script =
        "import struct, zlib\n"
        "def chunk(kind, data):\n"
        "    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', "
        "zlib.crc32(kind + data))\n"
        "rows = b''.join(b'\\0' + bytes(((x * 2654435761 + y * 40503) >> 9) & 255 for x in "
        "range(64 * 3)) for y in "
        "range(64))\n"
        "open('" +
        png +
        "', 'wb').write(b'\\x89PNG\\r\\n\\x1a\\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', 64, "
        "64, 8, 2, 0, 0, 0)) + chunk(b'IDAT', zlib.compress(rows)) + chunk(b'IEND', b''))\n";
    WriteFile(dir / "png.py", script);
    if (!Shell("python3 " + Quote(dir / "png.py")))
        return {};
    return ReadFile(png);
}

struct Row {
    const char* Name;
    std::string Data;
    uint16_t Internal; // bit 0: marked as text
    int Method;
    bool Translated; // with the option on
};

std::vector<Row> Rows(const std::string& png) {
    std::string controls = TextLines(4096), escapes = TextLines(4096);
    for (size_t i = 0; i < 50; ++i) // 50 in 4096: above one in a hundred
        controls[i * 80 + 3] = '\x01';
    for (size_t i = 0; i < 30; ++i) // 30 colour changes: below it
        escapes[i * 130 + 3] = '\x1b';
    std::string lateNul = TextLines(5000) + std::string(1, '\0') + "after\n";
    std::string earlyNul = "text\n" + std::string(1, '\0') + TextLines(6000);
    std::string random = RandomBytes(300 * 1024, 7);
    return {
        {"MarkedText", "one\ntwo\n", 1, 8, true},
        {"MarkedEvenWithNul", std::string("a\n\0b\n", 5), 1, 8, true},
        {"UnmarkedText", "one\ntwo\r\nthree\n\tx\f\n", 0, 8, true},
        {"UnmarkedUtf8", "gr\xc3\xb6\xc3\x9f\x65\n\xe2\x82\xac\n", 0, 0, true},
        {"Png", png, 0, 8, false},
        {"PngStored", png, 0, 0, false},
        {"RandomDeflated", random, 0, 8, false},
        {"RandomStored", random, 0, 0, false},
        {"NulAfterTheFirst4K", lateNul, 0, 8, true},
        {"NulWithinTheFirst4K", earlyNul, 0, 8, false},
        {"ManyControls", controls, 0, 8, false},
        {"FewEscapes", escapes, 0, 8, true},
        {"Utf16", std::string("a\0\n\0b\0\n\0", 8), 0, 8, false},
        {"ShortBinary", "\x01\x02\n", 0, 0, false},
        {"Empty", "", 0, 8, true},
        {"LargeTextDeflated", TextLines(3 * kReadSize + 1000), 0, 8, true},
        {"StraddlingUnmarked", StraddlingText(2 * kReadSize), 0, 0, true},
        {"StraddlingMarked", StraddlingText(2 * kReadSize), 1, 0, true},
        {"StraddlingDeflated", StraddlingText(2 * kReadSize), 0, 8, true},
    };
}

class LineEndsThroughTheEngine : public ::testing::Test {
protected:
    void SetUp() override {
        png_ = PngBytes(dir_);
        ASSERT_GT(png_.size(), 1000u);
        ASSERT_EQ(png_.substr(1, 3), "PNG");
        rows_ = Rows(png_);
        std::vector<ZipEntry> entries;
        for (const Row& row : rows_)
            entries.emplace_back(row.Name, row.Data, row.Internal, row.Method);
        ASSERT_TRUE(MakeZip(zip_, entries));
    }

    TempDir dir_;
    std::string zip_ = dir_ / "z/t.zip";
    std::string png_;
    std::vector<Row> rows_;
    EngineHarness engine_;
};

} // namespace

TEST_F(LineEndsThroughTheEngine, TranslatesTextEntriesOnly) {
    ExtractOptions options;
    options.LfToCrLf = true;
    for (uint32_t i = 0; i < rows_.size(); ++i) {
        const Row& row = rows_[i];
        ASSERT_EQ(engine_.Extract(zip_, i, dir_ / "out", options), 0) << row.Name;
        const std::string got = ReadFile(dir_ / ("out/" + std::string(row.Name)));
        const std::string want = row.Translated ? Crlf(row.Data) : row.Data;
        EXPECT_EQ(got.size(), want.size()) << row.Name;
        EXPECT_TRUE(got == want) << row.Name;
    }
}

TEST_F(LineEndsThroughTheEngine, OffWritesEveryEntryAsStored) {
    for (uint32_t i = 0; i < rows_.size(); ++i) {
        ASSERT_EQ(engine_.Extract(zip_, i, dir_ / "out"), 0) << rows_[i].Name;
        EXPECT_TRUE(ReadFile(dir_ / ("out/" + std::string(rows_[i].Name))) == rows_[i].Data)
            << rows_[i].Name;
    }
}

namespace {

struct SniffCase {
    const char* Name;
    std::string Data;
    LineEndTranslator::Mode Mode;
    bool Translated;
};

std::string WithCrLfAt(std::string text, size_t cr) {
    text[cr] = '\r';
    text[cr + 1] = '\n';
    return text;
}

std::vector<SniffCase> SniffCases() {
    using M = LineEndTranslator::Mode;
    std::string binaryLate = WithCrLfAt(TextLines(9000), 4095);
    binaryLate[100] = '\0';
    return {
        {"Off", "a\nb\n", M::Off, false},
        {"Marked", std::string("a\n\0\n", 4), M::Text, true},
        {"ShortText", "a\nb\r\n\n", M::Sniff, true},
        {"ShortBinary", std::string("a\n\0\n", 4), M::Sniff, false},
        // The pair ends the sample, or spans its end: one CR either way.
        {"PairEndsTheSample", WithCrLfAt(TextLines(9000), 4094), M::Sniff, true},
        {"PairSpansTheSample", WithCrLfAt(TextLines(9000), 4095), M::Sniff, true},
        {"BinaryPairSpansTheSample", binaryLate, M::Sniff, false},
        {"LoneCrAtTheEnd", TextLines(5000) + "\r", M::Sniff, true},
    };
}

} // namespace

// Every way of cutting the data into chunks gives the same bytes: before, at and after the
// end of the sample, and one byte at a time.
TEST(LineEndTranslator, ChunksDoNotChangeTheResult) {
    for (const SniffCase& c : SniffCases()) {
        const std::string want = c.Translated ? Crlf(c.Data) : c.Data;
        for (size_t chunk :
             {size_t{1}, size_t{7}, size_t{4095}, size_t{4096}, size_t{4097}, c.Data.size() + 1}) {
            LineEndTranslator t;
            t.Start(c.Mode);
            std::string got;
            const auto* data = reinterpret_cast<const uint8_t*>(c.Data.data());
            for (size_t at = 0; at < c.Data.size(); at += chunk) {
                const auto out = t.Take(data + at, std::min(chunk, c.Data.size() - at));
                got.append(reinterpret_cast<const char*>(out.Data), out.Size);
            }
            const auto rest = t.Finish();
            got.append(reinterpret_cast<const char*>(rest.Data), rest.Size);
            EXPECT_TRUE(got == want) << c.Name << " in chunks of " << chunk;
        }
    }
}

TEST(LineEndTranslator, TextIsAtMostOneControlInAHundred) {
    const auto looks = [](const std::string& s) {
        return LineEndTranslator::LooksLikeText(reinterpret_cast<const uint8_t*>(s.data()),
                                                s.size());
    };
    std::string hundred(100, 'a');
    EXPECT_TRUE(looks(hundred));
    hundred[5] = '\x1b';
    EXPECT_TRUE(looks(hundred));
    hundred[6] = '\x7f';
    EXPECT_FALSE(looks(hundred));
    EXPECT_TRUE(looks("\t\n\f\r plain"));
    EXPECT_FALSE(looks(std::string("no\0nul", 6)));
    EXPECT_TRUE(looks(""));
}
