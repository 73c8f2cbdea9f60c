// SPDX-License-Identifier: MIT
// PPMd's adaptive estimates: of a single-state context's symbol, and of escaping from a context.
#include "decoders/PpmdEstimator.h"

#include <algorithm>

namespace dunzip {

namespace {
constexpr unsigned kAdaptBits = 7, kBinaryScale = 1u << 14;
constexpr uint16_t kBinaryEscapeStart[8] = {0x3CDD, 0x1F3F, 0x59BF, 0x48F3,
                                            0x64A1, 0x5ABC, 0x6632, 0x6051};
} // namespace

PpmdEstimator::PpmdEstimator() {
    // Symbol counts to rows: one row each up to 4, then rows covering ever more counts.
    suffixColumn_[0] = 0;
    suffixColumn_[1] = 2;
    std::fill(suffixColumn_.begin() + 2, suffixColumn_.begin() + 11, uint8_t{4});
    std::fill(suffixColumn_.begin() + 11, suffixColumn_.end(), uint8_t{6});
    unsigned i = 0;
    for (; i < 5; ++i)
        countRow_[i] = static_cast<uint8_t>(i);
    // Row m covers m - 4 indexes: 5 goes to row 5, 6 and 7 to row 6, 8 to 10 to row 7.
    for (unsigned m = i, k = 1; i < 260; ++i) {
        countRow_[i] = static_cast<uint8_t>(m);
        if (--k == 0)
            k = ++m - 4;
    }
    // At shift 7 Hit leaves this cell alone, and Escape answers 1 for it without reading its sum.
    rootEscape_ = {0, kAdaptBits, 64};
    Reset();
}

void PpmdEstimator::Reset() {
    // Each row starts from the estimate for the largest count it covers.
    unsigned n = 0;
    for (unsigned row = 0; row < binaryProbs_.size(); ++row) {
        // Indexes are frequency - 1, so n stops at the row's largest frequency: 8 for row 6, where
        // k = 0 starts at 16384 - 15581 / 9 = 14653.
        while (countRow_[n] == row)
            ++n;
        for (unsigned k = 0; k < 8; ++k)
            for (unsigned m = 0; m < 64; m += 8)
                binaryProbs_[row][k + m] =
                    static_cast<uint16_t>(kBinaryScale - kBinaryEscapeStart[k] / (n + 1));
    }
    n = 0;
    for (unsigned row = 0; row < escapes_.size(); ++row) {
        while (countRow_[n + 3] == row + 3)
            ++n;
        for (See& see : escapes_[row])
            see = {static_cast<uint16_t>((2 * n + 5) << (kAdaptBits - 4)), kAdaptBits - 4, 7};
    }
}

// Returns the cell itself, which the model adjusts in place after coding.
uint16_t& PpmdEstimator::Binary(unsigned freq, unsigned suffixLastIndex, unsigned extra) {
    const unsigned row = countRow_[std::clamp(freq, 1u, 256u) - 1u];
    return binaryProbs_[std::min<unsigned>(row, binaryProbs_.size() - 1)]
                       [(suffixColumn_[suffixLastIndex & 0xFF] + extra) & 63];
}

PpmdEstimator::See& PpmdEstimator::Escape(unsigned lastIndex, unsigned totalFreq,
                                          unsigned suffixLastIndex, unsigned excludedLastIndex,
                                          unsigned flags, uint32_t& escapeFreq) {
    if (lastIndex == 0xFF) { // the order-0 context: escaping it ends the data
        escapeFreq = 1;
        return rootEscape_;
    }
    const unsigned column = (totalFreq > 11 * (lastIndex + 1) ? 1u : 0u) +
                            (2 * lastIndex < suffixLastIndex + excludedLastIndex ? 2u : 0u) + flags;
    // lastIndex must be at least 1: 1 gives row 0, and 254 gives 26 - 3 = 23, the last row.
    See& see = escapes_[countRow_[lastIndex + 2] - 3u][column & 31];
    // The estimate is taken out here, and the caller adds the coding total back only on an escape,
    // so symbols coded without one lower it. From 56 at shift 3, r is 7 and 49 stays.
    const unsigned r = see.scaledSum >> see.shift;
    see.scaledSum = static_cast<uint16_t>(see.scaledSum - r);
    // A count of 0 would leave the escape no range to be coded in.
    escapeFreq = r + (r == 0 ? 1 : 0);
    return see;
}

void PpmdEstimator::Hit(See& see) {
    if (see.shift < kAdaptBits && --see.untilDoubling == 0) {
        // Doubling the sum along with the shift keeps the estimate but slows its change. The waits
        // run 7, 24, 48, 96, 192, which fits uint8_t.
        see.scaledSum = static_cast<uint16_t>(see.scaledSum << 1);
        see.untilDoubling = static_cast<uint8_t>(3u << see.shift++);
    }
}

} // namespace dunzip
