// SPDX-License-Identifier: MIT
// Method 98, PPMd: ZIP's variant I revision 1 behind a two-byte header of order, memory, restore.
#include "decoders/PpmdDecoder.h"

namespace dunzip {

namespace {
constexpr unsigned kRestart = 0, kCutOff = 1;
} // namespace

PpmdDecoder::PpmdDecoder(const DecodeParams& params, ByteSource& raw)
    : raw_(raw), left_(params.UncompressedSize), rc_(raw) {}

int64_t PpmdDecoder::Read(uint8_t* out, size_t cap) {
    if (error_ != code::Ok)
        return -1;
    if (!model_ && !Start())
        return -1;
    size_t n = 0;
    while (n < cap && left_ > 0) {
        const int symbol = model_->DecodeSymbol(rc_);
        if (rc_.PastEnd() || rc_.ReadFailed())
            return Fail(code::UnexpectedEnd);
        if (symbol < 0) // an end mark before the stated size is as malformed as damage
            return Fail(code::BadStructure);
        out[n++] = static_cast<uint8_t>(symbol);
        --left_;
    }
    if (left_ == 0 && !finished_ && !Finish())
        return -1;
    return static_cast<int64_t>(n);
}

bool PpmdDecoder::Start() {
    uint8_t header[2];
    for (size_t got = 0; got < sizeof header;) {
        const int64_t r = raw_.Read(header + got, sizeof header - got);
        if (r <= 0) {
            Fail(code::UnexpectedEnd);
            return false;
        }
        got += static_cast<size_t>(r);
    }
    const unsigned word = header[0] | (header[1] << 8);
    const unsigned order = (word & 0xF) + 1;
    const uint32_t memory = (((word >> 4) & 0xFF) + 1) << 20;
    const unsigned restore = word >> 12;
    if (order < PpmdModel::kMinOrder || memory > kMaxMemory ||
        (restore != kRestart && restore != kCutOff)) {
        Fail(code::BadStructure);
        return false;
    }
    if (!rc_.Start()) {
        Fail(code::UnexpectedEnd);
        return false;
    }
    if (!heap_.Reserve(memory)) {
        Fail(code::OutOfMemory);
        return false;
    }
    model_ = std::make_unique<PpmdModel>(heap_, order, restore == kCutOff);
    return true;
}

// After the last symbol the data may hold the end mark, then must be over, with the coder where
// the encoder's flush left it (which also catches an end mark cut off whole).
bool PpmdDecoder::Finish() {
    finished_ = true;
    if (!rc_.AtEnd()) {
        const int symbol = model_->DecodeSymbol(rc_);
        if (rc_.PastEnd()) {
            Fail(code::UnexpectedEnd);
            return false;
        }
        if (symbol != PpmdModel::kEndMark || !rc_.AtEnd()) {
            Fail(code::BadStructure);
            return false;
        }
    }
    if (!rc_.Settled()) {
        Fail(code::UnexpectedEnd);
        return false;
    }
    if (rc_.ReadFailed()) {
        Fail(code::UnexpectedEnd);
        return false;
    }
    return true;
}

} // namespace dunzip
