// SPDX-License-Identifier: MIT
// PPMd's adaptive estimates: of a single-state context's symbol, and of escaping from a context.
#pragma once

#include <array>
#include <cstdint>

namespace dunzip {

// Both are secondary estimates learnt across contexts of a kind (by symbol counts, frequencies,
// flags), so their tables and their indexing live here, apart from the context tree.
class PpmdEstimator {
public:
    // An escape estimate: a sum of escape counts kept scaled by 2^shift, re-scaled every count.
    struct See {
        uint16_t summ;
        uint8_t shift;
        uint8_t count;
    };

    PpmdEstimator();
    // Back to the initial estimates, as when the model restarts.
    void Reset();
    // The probability (out of 2^14) that a single-state context codes its symbol. freq is that
    // state's count, suffixStats its suffix's symbol count - 1, extra the previous success (0 or
    // 1) plus the context's flags plus 0x20 within a run.
    uint16_t& Binary(unsigned freq, unsigned suffixStats, unsigned extra);
    // The estimate for escaping from a context of numStats + 1 symbols and summFreq in all, with
    // suffix of suffixStats + 1 symbols and flags, after numMasked + 1 symbols were excluded;
    // escFreq is set to the escape count to code with.
    See& Escape(unsigned numStats, unsigned summFreq, unsigned suffixStats, unsigned numMasked,
                unsigned flags, uint32_t& escFreq);
    // After a symbol was coded below an escape estimate.
    static void Hit(See& see);

private:
    std::array<uint8_t, 260> ns2Index_{};
    std::array<uint8_t, 256> ns2BinIndex_{};
    std::array<std::array<uint16_t, 64>, 25> binSumm_{};
    std::array<std::array<See, 32>, 24> see_{};
    See dummySee_{};
};

} // namespace dunzip
