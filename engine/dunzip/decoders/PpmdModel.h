// SPDX-License-Identifier: MIT
// The PPMd variant I (revision 1) context model: predicts each byte from the bytes before it.
#pragma once

#include "decoders/PpmdEstimator.h"
#include "decoders/PpmdHeap.h"
#include "decoders/PpmdPruner.h"
#include "decoders/PpmdRangeDecoder.h"

#include <array>
#include <cstdint>

namespace dunzip {

// Decoding must mirror the encoder's model step for step, so every rule below (frequency updates,
// escape estimation, the contexts made and how the model is restored when its memory is full) is
// the algorithm's own and none is to be "improved". Records live in a PpmdHeap by offset:
// a state is 6 bytes (symbol, frequency, successor); a context 12 (symbol count - 1, flags, sum of
// frequencies, states, suffix), its one state held in place when it has a single symbol.
class PpmdModel {
public:
    static constexpr unsigned kMinOrder = 2, kMaxOrder = 16;
    static constexpr int kEndMark = -1, kDamaged = -2;

    // Takes ownership of nothing; heap must have its memory reserved and outlive the model.
    PpmdModel(PpmdHeap& heap, unsigned maxOrder, bool cutOff);

    // The next symbol (0..255), kEndMark for the encoder's end mark, or kDamaged.
    int DecodeSymbol(PpmdRangeDecoder& rc);

private:
    struct State {
        uint8_t symbol;
        uint8_t freq;
        uint32_t successor;
    };

    // Record fields.
    uint8_t Sym(uint32_t s) const { return heap_.U8(s); }
    uint8_t Freq(uint32_t s) const { return heap_.U8(s + 1); }
    uint32_t Succ(uint32_t s) const { return heap_.U32(s + 2); }
    void SetFreq(uint32_t s, unsigned f) { heap_.SetU8(s + 1, static_cast<uint8_t>(f)); }
    void SetSucc(uint32_t s, uint32_t v) { heap_.SetU32(s + 2, v); }
    unsigned NumStats(uint32_t c) const { return heap_.U8(c); }
    uint8_t Flags(uint32_t c) const { return heap_.U8(c + 1); }
    unsigned SummFreq(uint32_t c) const { return heap_.U16(c + 2); }
    void SetSummFreq(uint32_t c, unsigned v) { heap_.SetU16(c + 2, static_cast<uint16_t>(v)); }
    uint32_t Stats(uint32_t c) const { return heap_.U32(c + 4); }
    uint32_t Suffix(uint32_t c) const { return heap_.U32(c + 8); }
    static uint32_t OneState(uint32_t c) { return c + 2; }
    State ReadState(uint32_t s) const { return {Sym(s), Freq(s), Succ(s)}; }
    void WriteState(uint32_t s, const State& st);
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

    PpmdHeap& heap_;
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
