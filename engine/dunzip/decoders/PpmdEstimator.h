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
    // An escape estimate (one SEE cell): a sum of escape counts kept scaled by 2^shift; each time
    // untilDoubling runs out the sum and the shift go up by one bit, until the shift is 7.
    struct See {
        uint16_t scaledSum;
        uint8_t shift;
        uint8_t untilDoubling;
    };

    PpmdEstimator();
    // Back to the initial estimates, as when the model restarts.
    void Reset();
    // The probability (out of 2^14) that a single-state context codes its symbol. freq is that
    // state's count, suffixLastIndex its suffix's symbol count - 1, extra the last-was-likely bit
    // (0 or 1) plus the context's flags plus 0x20 while the run length is below zero.
    uint16_t& Binary(unsigned freq, unsigned suffixLastIndex, unsigned extra);
    // The estimate for escaping from a context of lastIndex + 1 symbols and totalFreq in all, with
    // a suffix of suffixLastIndex + 1 symbols and flags, after excludedLastIndex + 1 symbols were
    // excluded; escapeFreq is set to the escape count to code with.
    See& Escape(unsigned lastIndex, unsigned totalFreq, unsigned suffixLastIndex,
                unsigned excludedLastIndex, unsigned flags, uint32_t& escapeFreq);
    // After a symbol was coded below an escape estimate.
    static void Hit(See& see);

private:
    std::array<uint8_t, 260> countRow_{};     // a symbol count (or frequency) - 1 to its row
    std::array<uint8_t, 256> suffixColumn_{}; // a suffix's last index to a column of binaryProbs_
    std::array<std::array<uint16_t, 64>, 25> binaryProbs_{}; // single-state contexts' probabilities
    std::array<std::array<See, 32>, 24> escapes_{};          // the SEE cells
    See rootEscape_{}; // the order-0 context's, which is never learnt
};

} // namespace dunzip
