// SPDX-License-Identifier: MIT
// PPMd's adaptive estimates: of a single-state context's symbol, and of escaping from a context.
#include "decoders/PpmdEstimator.h"

#include <algorithm>

namespace dunzip {

namespace {
constexpr unsigned kPeriodBits = 7, kBinScale = 1u << 14;
constexpr uint16_t kInitBinEsc[8] = {0x3CDD, 0x1F3F, 0x59BF, 0x48F3,
                                     0x64A1, 0x5ABC, 0x6632, 0x6051};
} // namespace

PpmdEstimator::PpmdEstimator() {
    // Symbol counts to rows: one row each up to 4, then rows covering ever more counts.
    ns2BinIndex_[0] = 0;
    ns2BinIndex_[1] = 2;
    std::fill(ns2BinIndex_.begin() + 2, ns2BinIndex_.begin() + 11, uint8_t{4});
    std::fill(ns2BinIndex_.begin() + 11, ns2BinIndex_.end(), uint8_t{6});
    unsigned i = 0;
    for (; i < 5; ++i)
        ns2Index_[i] = static_cast<uint8_t>(i);
    for (unsigned m = i, k = 1; i < 260; ++i) {
        ns2Index_[i] = static_cast<uint8_t>(m);
        if (--k == 0)
            k = ++m - 4;
    }
    dummySee_ = {0, kPeriodBits, 64};
    Reset();
}

void PpmdEstimator::Reset() {
    // Each row starts from the estimate for the largest count it covers.
    unsigned n = 0;
    for (unsigned row = 0; row < binSumm_.size(); ++row) {
        while (ns2Index_[n] == row)
            ++n;
        for (unsigned k = 0; k < 8; ++k)
            for (unsigned m = 0; m < 64; m += 8)
                binSumm_[row][k + m] = static_cast<uint16_t>(kBinScale - kInitBinEsc[k] / (n + 1));
    }
    n = 0;
    for (unsigned row = 0; row < see_.size(); ++row) {
        while (ns2Index_[n + 3] == row + 3)
            ++n;
        for (See& see : see_[row])
            see = {static_cast<uint16_t>((2 * n + 5) << (kPeriodBits - 4)), kPeriodBits - 4, 7};
    }
}

uint16_t& PpmdEstimator::Binary(unsigned freq, unsigned suffixStats, unsigned extra) {
    const unsigned row = ns2Index_[std::clamp(freq, 1u, 256u) - 1u];
    return binSumm_[std::min<unsigned>(row, binSumm_.size() - 1)]
                   [(ns2BinIndex_[suffixStats & 0xFF] + extra) & 63];
}

PpmdEstimator::See& PpmdEstimator::Escape(unsigned numStats, unsigned summFreq,
                                          unsigned suffixStats, unsigned numMasked, unsigned flags,
                                          uint32_t& escFreq) {
    if (numStats == 0xFF) { // the order-0 context: escaping it ends the data
        escFreq = 1;
        return dummySee_;
    }
    const unsigned column = (summFreq > 11 * (numStats + 1) ? 1u : 0u) +
                            (2 * numStats < suffixStats + numMasked ? 2u : 0u) + flags;
    See& see = see_[ns2Index_[numStats + 2] - 3u][column & 31];
    const unsigned r = see.summ >> see.shift;
    see.summ = static_cast<uint16_t>(see.summ - r);
    escFreq = r + (r == 0 ? 1 : 0);
    return see;
}

void PpmdEstimator::Hit(See& see) {
    if (see.shift < kPeriodBits && --see.count == 0) {
        see.summ = static_cast<uint16_t>(see.summ << 1);
        see.count = static_cast<uint8_t>(3u << see.shift++);
    }
}

} // namespace dunzip
