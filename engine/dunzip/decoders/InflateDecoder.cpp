// SPDX-License-Identifier: MIT
// Method 8, deflate: raw deflate through ISA-L's streaming inflate.
#include "decoders/InflateDecoder.h"

#include <algorithm>
#include <cstdint>

namespace dunzip {

InflateDecoder::InflateDecoder(const DecodeParams& params, ByteSource& raw)
    : LibraryDecoder(params, raw), state_(std::make_unique<inflate_state>()) {
    isal_inflate_init(state_.get());
    state_->crc_flag = ISAL_DEFLATE; // the entry's CRC is checked by the caller, over all methods
}

LibraryDecoder::Step InflateDecoder::Decode(Buffers& io, bool inputEnded) {
    inflate_state& s = *state_;
    // ISA-L counts in 32 bits; a larger buffer is simply used in part.
    const auto inRoom = static_cast<uint32_t>(std::min<size_t>(io.InLeft, UINT32_MAX));
    const auto outRoom = static_cast<uint32_t>(std::min<size_t>(io.OutLeft, UINT32_MAX));
    s.next_in = const_cast<uint8_t*>(io.In); // ISA-L only reads through next_in
    s.avail_in = inRoom;
    s.next_out = io.Out;
    s.avail_out = outRoom;
    const int rc = isal_inflate(&s);
    const uint32_t used = inRoom - s.avail_in, made = outRoom - s.avail_out;
    io.In += used;
    io.InLeft -= used;
    io.Out += made;
    io.OutLeft -= made;
    if (rc < 0)
        return Step::Malformed;
    if (s.block_state == ISAL_BLOCK_FINISH)
        return Step::Ended;
    // With no more input to come, a call that neither took nor made anything finds the stream
    // cut short.
    if (inputEnded && made == 0 && used == 0)
        return Step::Starved;
    return Step::Going;
}

uint64_t InflateDecoder::Held() const {
    // ISA-L reads ahead into a bit buffer of its own: the whole bytes still in it were taken
    // from the input but not decoded.
    return static_cast<uint64_t>(state_->read_in_length > 0 ? state_->read_in_length / 8 : 0);
}

} // namespace dunzip
