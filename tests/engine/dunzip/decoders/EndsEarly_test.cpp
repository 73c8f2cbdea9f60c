// SPDX-License-Identifier: MIT
// LZMA, xz and zstd entries whose stream ends, whole and with the CRC of what it holds, before
// the size the entry states: damaged, never a shorter file.
#include "engine/dunzip/decoders/EngineSession.h"
#include "engine/dunzip/decoders/HandZip.h"
#include "engine/dunzip/decoders/TestArchive.h"
#include "engine/dunzip/decoders/ZipMembers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <lzma.h>
#include <string>
#include <zstd.h>

using namespace dunzip::test;

namespace {

std::vector<uint8_t> Text() {
    std::string s;
    for (int i = 0; i < 4000; ++i)
        s += "record " + std::to_string(i * 31 % 997) + " ends where its stream ends\n";
    return {s.begin(), s.end()};
}

std::vector<uint8_t> Xz(const std::vector<uint8_t>& data) {
    std::vector<uint8_t> out(data.size() + 4096);
    size_t used = 0;
    EXPECT_EQ(lzma_easy_buffer_encode(6, LZMA_CHECK_CRC64, nullptr, data.data(), data.size(),
                                      out.data(), &used, out.size()),
              LZMA_OK);
    out.resize(used);
    return out;
}

std::vector<uint8_t> Zstd(const std::vector<uint8_t>& data) {
    std::vector<uint8_t> out(ZSTD_compressBound(data.size()));
    const size_t n = ZSTD_compress(out.data(), out.size(), data.data(), data.size(), 3);
    EXPECT_FALSE(ZSTD_isError(n));
    out.resize(ZSTD_isError(n) ? 0 : n);
    return out;
}

// LZMA as ZIP stores it: version 9.20, the properties' size and the properties, then the raw
// stream with its end marker (flag bit 1). The .lzma form has the same properties followed by
// an 8-byte size, which ZIP leaves out.
std::vector<uint8_t> Lzma(const std::vector<uint8_t>& data) {
    lzma_options_lzma options;
    lzma_lzma_preset(&options, 6);
    lzma_stream strm = LZMA_STREAM_INIT;
    EXPECT_EQ(lzma_alone_encoder(&strm, &options), LZMA_OK);
    std::vector<uint8_t> alone(data.size() + 4096);
    strm.next_in = data.data();
    strm.avail_in = data.size();
    strm.next_out = alone.data();
    strm.avail_out = alone.size();
    EXPECT_EQ(lzma_code(&strm, LZMA_FINISH), LZMA_STREAM_END);
    alone.resize(alone.size() - strm.avail_out);
    lzma_end(&strm);
    std::vector<uint8_t> out = {9, 20, 5, 0};
    out.insert(out.end(), alone.begin(), alone.begin() + 5);
    out.insert(out.end(), alone.begin() + 13, alone.end());
    return out;
}

struct EarlyCase {
    const char* Name;
    uint16_t Method, Flags;
    std::vector<uint8_t> (*Encode)(const std::vector<uint8_t>&);
};

class EndsEarly : public testing::TestWithParam<EarlyCase> {};

TEST_P(EndsEarly, IsDamagedAndLeavesNoFile) {
    TestArchive dir;
    const std::vector<uint8_t> text = Text();
    const std::vector<uint8_t> raw = GetParam().Encode(text);
    const uint16_t method = GetParam().Method, flags = GetParam().Flags;
    // As stated, the same stream extracts: only the claimed size makes the difference.
    dir.Write("whole.zip", HandZip::Make("DATA.TXT", method, flags, raw, text));
    dir.Write("early.zip", HandZip::Make("DATA.TXT", method, flags, raw, text, text.size() + 512));
    const std::string good = (dir.Dir() / "good").string(), out = (dir.Dir() / "out").string();
    std::filesystem::create_directories(good);
    std::filesystem::create_directories(out);
    ASSERT_EQ(EngineSession((dir.Dir() / "whole.zip").string()).Extract(0, good), 0);
    ASSERT_TRUE(ZipMembers::ReadFile(good + "/DATA.TXT") == text);
    EXPECT_EQ(EngineSession((dir.Dir() / "early.zip").string()).Extract(0, out), 3);
    EXPECT_TRUE(std::filesystem::is_empty(out));
}

INSTANTIATE_TEST_SUITE_P(Methods, EndsEarly,
                         testing::Values(EarlyCase{"Lzma", 14, 2, Lzma}, EarlyCase{"Xz", 95, 0, Xz},
                                         EarlyCase{"Zstd", 93, 0, Zstd}),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
