// SPDX-License-Identifier: MIT
// Stored, deflate and bzip2 through our decoders (the path of AE-2 entries), on streams made here
// by zlib and libbz2: whole streams decode byte for byte, cut or mis-sized ones end in their code.
#include "engine/dunzip/decoders/DecodeResult.h"

#include <gtest/gtest.h>

#include <bzlib.h>
#include <random>
#include <string>
#include <zlib.h>

using dunzip::DecodeParams;
using dunzip::test::DecodeResult;

namespace {

// Words and noise: compressible, yet more than one 64K input buffer and one bzip2 block.
std::vector<uint8_t> Sample(size_t size) {
    std::mt19937 rng(7);
    const char* words[] = {"stored ", "deflate ", "bzip2 ", "block ", "\n"};
    std::vector<uint8_t> out;
    while (out.size() < size) {
        if (rng() % 4 != 0) {
            for (const char* w = words[rng() % 5]; *w != 0; ++w)
                out.push_back(static_cast<uint8_t>(*w));
        } else {
            for (int i = 0; i < 16; ++i)
                out.push_back(static_cast<uint8_t>(rng()));
        }
    }
    out.resize(size);
    return out;
}

std::vector<uint8_t> RawDeflate(const std::vector<uint8_t>& data) {
    z_stream zs{};
    EXPECT_EQ(deflateInit2(&zs, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::vector<uint8_t> out(deflateBound(&zs, static_cast<uLong>(data.size())));
    zs.next_in = const_cast<Bytef*>(data.data());
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

std::vector<uint8_t> Bzip2(const std::vector<uint8_t>& data) {
    std::vector<char> out(data.size() + data.size() / 100 + 600);
    unsigned size = static_cast<unsigned>(out.size());
    std::vector<char> in(data.begin(), data.end());
    EXPECT_EQ(BZ2_bzBuffToBuffCompress(out.data(), &size, in.data(),
                                       static_cast<unsigned>(in.size()), 1, 0, 0),
              BZ_OK);
    return {out.begin(), out.begin() + size};
}

struct MethodCase {
    const char* Name;
    uint16_t Method;
    std::vector<uint8_t> (*Encode)(const std::vector<uint8_t>&);
    // The code when the data holds more than declared: stored data has no end of its own,
    // so its declared size is where it ends.
    uint16_t OverDeclared;
};

std::vector<uint8_t> Stored(const std::vector<uint8_t>& data) {
    return data;
}

class ClassicMethods : public testing::TestWithParam<MethodCase> {
protected:
    void SetUp() override {
        data_ = Sample(300000);
        raw_ = GetParam().Encode(data_);
    }
    DecodeParams Params(uint64_t size) const {
        return DecodeParams{GetParam().Method, 0, raw_.size(), size};
    }
    std::vector<uint8_t> data_;
    std::vector<uint8_t> raw_;
};

TEST_P(ClassicMethods, DecodeByteForByteWhateverTheChunks) {
    for (const auto& [in, out] : {std::pair<size_t, size_t>{1, 1}, {97, 4096}, {65536, 300000}}) {
        const DecodeResult r = DecodeResult::Run(Params(data_.size()), raw_, in, out);
        ASSERT_TRUE(r.Made);
        EXPECT_EQ(r.Error, 0) << "chunks " << in << "/" << out;
        EXPECT_TRUE(r.Bytes == data_) << "chunks " << in << "/" << out;
    }
}

TEST_P(ClassicMethods, CutStreamIsAnUnexpectedEnd) {
    for (const size_t keep : {size_t{0}, size_t{1}, raw_.size() / 2, raw_.size() - 1}) {
        const std::vector<uint8_t> cut(raw_.begin(), raw_.begin() + keep);
        EXPECT_EQ(DecodeResult::Run(Params(data_.size()), cut).Error, 2) << "kept " << keep;
    }
}

TEST_P(ClassicMethods, MoreDataThanDeclaredNeverComesOut) {
    const size_t declared = data_.size() / 2;
    const DecodeResult r = DecodeResult::Run(Params(declared), raw_);
    EXPECT_EQ(r.Error, GetParam().OverDeclared);
    EXPECT_LE(r.Bytes.size(), declared);
}

INSTANTIATE_TEST_SUITE_P(Methods, ClassicMethods,
                         testing::Values(MethodCase{"Stored", 0, Stored, 0},
                                         MethodCase{"Deflate", 8, RawDeflate, 3},
                                         MethodCase{"Bzip2", 12, Bzip2, 3}),
                         [](const auto& info) { return std::string(info.param.Name); });

// The streaming libraries' own end counts too: a stream that ends short of the declared size.
TEST(ClassicMethodsEnd, StreamShorterThanDeclaredIsMalformed) {
    const std::vector<uint8_t> data = Sample(5000);
    for (const MethodCase& c : {MethodCase{"Deflate", 8, RawDeflate, 3}, {"Bzip2", 12, Bzip2, 3}}) {
        const std::vector<uint8_t> raw = c.Encode(data);
        const DecodeParams p{c.Method, 0, raw.size(), data.size() + 1};
        EXPECT_EQ(DecodeResult::Run(p, raw).Error, 3) << c.Name;
    }
}

// Shrink raises its code size by a control code (256, then 1) from 9 bits up to 13; a stream that
// asks for a 14th bit is malformed.
class ShrinkBits {
public:
    void Put(uint32_t value, int bits) { // lowest bit first
        for (int i = 0; i < bits; ++i) {
            if (used_ % 8 == 0)
                out_.push_back(0);
            out_.back() |= static_cast<uint8_t>(((value >> i) & 1) << (used_++ % 8));
        }
    }
    std::vector<uint8_t> Bytes() const { return out_; }

private:
    std::vector<uint8_t> out_;
    int used_ = 0;
};

struct RaiseCase {
    int Raises;
    uint16_t Error;
};

class ShrinkCodeSize : public testing::TestWithParam<RaiseCase> {};

TEST_P(ShrinkCodeSize, ThirteenBitsAtMost) {
    ShrinkBits bits;
    int size = 9;
    bits.Put('a', size);
    for (int i = 0; i < GetParam().Raises; ++i) {
        bits.Put(256, size);
        bits.Put(1, size);
        ++size;
    }
    bits.Put('b', size);
    const DecodeParams p{1, 0, bits.Bytes().size(), 2};
    const DecodeResult r = DecodeResult::Run(p, bits.Bytes());
    EXPECT_EQ(r.Error, GetParam().Error);
    if (GetParam().Error == 0) {
        EXPECT_EQ(std::string(r.Bytes.begin(), r.Bytes.end()), "ab");
    }
}

INSTANTIATE_TEST_SUITE_P(Raises, ShrinkCodeSize,
                         testing::Values(RaiseCase{0, 0}, RaiseCase{4, 0}, RaiseCase{5, 3},
                                         RaiseCase{6, 3}),
                         [](const auto& info) {
                             return "Raised" + std::to_string(info.param.Raises) + "Times";
                         });

} // namespace
