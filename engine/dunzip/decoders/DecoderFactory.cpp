// SPDX-License-Identifier: MIT
// Makes the decoder of an entry's method by its number.
#include "decoders/DecoderFactory.h"

#include "decoders/Bunzip2Decoder.h"
#include "decoders/Deflate64Decoder.h"
#include "decoders/ImplodeDecoder.h"
#include "decoders/InflateDecoder.h"
#include "decoders/LzmaDecoder.h"
#include "decoders/PpmdDecoder.h"
#include "decoders/ReduceDecoder.h"
#include "decoders/ShrinkDecoder.h"
#include "decoders/StoredDecoder.h"
#include "decoders/XzDecoder.h"
#include "decoders/ZstdDecoder.h"

namespace dunzip {

namespace {

// ZIP method numbers.
constexpr uint16_t kStored = 0, kShrink = 1, kReduce1 = 2, kReduce2 = 3, kReduce3 = 4, kReduce4 = 5,
                   kImplode = 6, kDeflate = 8, kDeflate64 = 9, kBzip2 = 12, kLzma = 14, kZstd = 93,
                   kXz = 95, kPpmd = 98;

} // namespace

// Picks the class by params.Method alone and passes params and raw on unchanged; nothing is read
// from raw here. A non-null result can already hold a failure: Bunzip2Decoder, for one, sets
// code::OutOfMemory in its constructor when libbz2 cannot start, so Error() matters even before
// any output.
std::unique_ptr<Decoder> DecoderFactory::Make(const DecodeParams& params, ByteSource& raw) {
    switch (params.Method) {
    case kStored:
        return std::make_unique<StoredDecoder>(params, raw);
    case kShrink:
        return std::make_unique<ShrinkDecoder>(params, raw);
    // The four reduce numbers share one class, which can tell them apart only by the Method in its
    // params.
    case kReduce1:
    case kReduce2:
    case kReduce3:
    case kReduce4:
        return std::make_unique<ReduceDecoder>(params, raw);
    case kImplode:
        return std::make_unique<ImplodeDecoder>(params, raw);
    case kDeflate:
        return std::make_unique<InflateDecoder>(params, raw);
    case kDeflate64:
        return std::make_unique<Deflate64Decoder>(params, raw);
    case kBzip2:
        return std::make_unique<Bunzip2Decoder>(params, raw);
    case kLzma:
        return std::make_unique<LzmaDecoder>(params, raw);
    case kZstd:
        return std::make_unique<ZstdDecoder>(params, raw);
    case kXz:
        return std::make_unique<XzDecoder>(params, raw);
    case kPpmd:
        return std::make_unique<PpmdDecoder>(params, raw);
    // Numbers without a case, such as 7 or 10, end here. No Decoder exists to carry an error code
    // then, so the caller has to test for null before using the result.
    default:
        return nullptr;
    }
}

} // namespace dunzip
