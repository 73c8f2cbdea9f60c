// SPDX-License-Identifier: MIT
// The PPMd variant I (revision 1) context model: predicts each byte from the bytes before it.
#pragma once

#include "decoders/PpmdEstimator.h"
#include "decoders/PpmdHeap.h"
#include "decoders/PpmdPruner.h"
#include "decoders/PpmdRangeDecoder.h"
#include "decoders/PpmdRecords.h"

#include <array>
#include <cstdint>

namespace dunzip {

// Decoding must mirror the encoder's model step for step, so every rule below (frequency updates,
// escape estimation, the contexts made and how the model is restored when its memory is full) is
// the algorithm's own and none is to be "improved". Records live in a PpmdHeap by offset, laid out
// as PpmdRecords says.
class PpmdModel : private PpmdRecords {
public:
    static constexpr unsigned kMinOrder = 2, kMaxOrder = 16;
    static constexpr int kEndMark = -1, kDamaged = -2;

    // Takes ownership of nothing; heap must have its memory reserved and outlive the model.
    PpmdModel(PpmdHeap& heap, unsigned maxOrder, bool cutOff);

    // The next symbol (0..255), kEndMark for the encoder's end mark, or kDamaged.
    int DecodeSymbol(PpmdRangeDecoder& rc);

private:
    void SwapStates(uint32_t a, uint32_t b);
    uint32_t FindSymbol(uint32_t c, uint8_t symbol) const;

    static constexpr int kEscaped = -3;

    int DecodeBinary(PpmdRangeDecoder& rc);
    int DecodeFirst(PpmdRangeDecoder& rc);
    int DecodeMasked(PpmdRangeDecoder& rc);
    unsigned Unmasked(unsigned want, std::array<uint32_t, 256>& ps, uint32_t& hi) const;

    void Update1();
    void Update1First();
    void Update2();
    void UpdateBin();
    void NextContext();
    void Rescale();

    void UpdateModel();
    uint32_t BumpSuffix();
    bool AddSymbol(uint32_t c, unsigned ns, unsigned s0, uint32_t successor, uint8_t fSymbol,
                   unsigned fFreq);
    using Chain = std::array<uint32_t, kMaxOrder + 1>;
    uint32_t CreateSuccessors(bool skip, uint32_t s1, uint32_t c);
    uint32_t WalkToBranch(uint32_t upBranch, uint32_t s1, uint32_t c, Chain& ps, unsigned& n);
    uint32_t Credit(uint32_t c, uint8_t symbol);
    bool Grow(uint32_t c, unsigned ns1);
    uint32_t ReduceOrder(uint32_t s1, uint32_t c);
    void RestoreModel(uint32_t c1);
    void Restart();

    PpmdPruner pruner_;
    unsigned maxOrder_;
    uint32_t maxContext_ = 0, minContext_ = 0;
    unsigned orderFall_ = 0;
    bool cutOff_;
    bool broken_ = false;
    uint32_t foundState_ = 0;
    unsigned initEsc_ = 0, prevSuccess_ = 0;
    uint32_t runLength_ = 0, initRL_ = 0; // signed counts kept in two's complement
    std::array<uint8_t, 256> masked_{};
    PpmdEstimator estimator_;
};

} // namespace dunzip
