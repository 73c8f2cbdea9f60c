// SPDX-License-Identifier: MIT
// The PPMd model's records in its heap: where a state's and a context's fields lie, read by name.
#pragma once

#include "decoders/PpmdHeap.h"

#include <cstdint>

namespace dunzip {

// Records are named by their offset in the heap. A state is 6 bytes: symbol, frequency, successor.
// A context is 12: the index of its last state (its symbol count - 1), its flags, its total
// frequency, the offset of its states (an array in units of their own) and its suffix. A
// single-state context holds its only state in place of the total and the states' offset.
// The model and its pruner share these accessors; neither keeps anything here but the heap.
class PpmdRecords {
public:
    static constexpr uint32_t kStateSize = 6;
    // Context flags.
    static constexpr uint8_t kRescaled = 0x04;   // its counts were halved
    static constexpr uint8_t kHighSymbol = 0x08; // one of its symbols is 0x40 or above
    static constexpr uint8_t kHighLead = 0x10;   // the symbol that led to it is 0x40 or above

    struct State {
        uint8_t symbol;
        uint8_t freq;
        uint32_t successor;
    };

    // kHighSymbol or kHighLead (flag) when symbol is 0x40 or above, else 0.
    static uint8_t HighFlag(uint8_t symbol, uint8_t flag) { return symbol >= 0x40 ? flag : 0; }

protected:
    explicit PpmdRecords(PpmdHeap& heap) : heap_(heap) {}

    uint8_t Symbol(uint32_t state) const { return heap_.U8(state + kSymbolAt); }
    uint8_t Freq(uint32_t state) const { return heap_.U8(state + kFreqAt); }
    uint32_t Successor(uint32_t state) const { return heap_.U32(state + kSuccessorAt); }
    void SetFreq(uint32_t state, unsigned f) {
        heap_.SetU8(state + kFreqAt, static_cast<uint8_t>(f));
    }
    void SetSuccessor(uint32_t state, uint32_t v) { heap_.SetU32(state + kSuccessorAt, v); }
    State ReadState(uint32_t state) const { return {Symbol(state), Freq(state), Successor(state)}; }
    void WriteState(uint32_t state, const State& st) {
        heap_.SetU8(state + kSymbolAt, st.symbol);
        heap_.SetU8(state + kFreqAt, st.freq);
        heap_.SetU32(state + kSuccessorAt, st.successor);
    }
    void SwapStates(uint32_t a, uint32_t b) {
        const State held = ReadState(a);
        WriteState(a, ReadState(b));
        WriteState(b, held);
    }

    unsigned LastIndex(uint32_t ctx) const { return heap_.U8(ctx + kLastIndexAt); }
    void SetLastIndex(uint32_t ctx, unsigned v) {
        heap_.SetU8(ctx + kLastIndexAt, static_cast<uint8_t>(v));
    }
    uint8_t Flags(uint32_t ctx) const { return heap_.U8(ctx + kFlagsAt); }
    void SetFlags(uint32_t ctx, unsigned v) {
        heap_.SetU8(ctx + kFlagsAt, static_cast<uint8_t>(v));
    }
    unsigned TotalFreq(uint32_t ctx) const { return heap_.U16(ctx + kTotalFreqAt); }
    void SetTotalFreq(uint32_t ctx, unsigned v) {
        heap_.SetU16(ctx + kTotalFreqAt, static_cast<uint16_t>(v));
    }
    uint32_t States(uint32_t ctx) const { return heap_.U32(ctx + kStatesAt); }
    void SetStates(uint32_t ctx, uint32_t v) { heap_.SetU32(ctx + kStatesAt, v); }
    uint32_t Suffix(uint32_t ctx) const { return heap_.U32(ctx + kSuffixAt); }
    void SetSuffix(uint32_t ctx, uint32_t v) { heap_.SetU32(ctx + kSuffixAt, v); }
    static uint32_t OnlyState(uint32_t ctx) { return ctx + kOnlyStateAt; }

    PpmdHeap& heap_;

private:
    static constexpr uint32_t kSymbolAt = 0, kFreqAt = 1, kSuccessorAt = 2;
    static constexpr uint32_t kLastIndexAt = 0, kFlagsAt = 1, kTotalFreqAt = 2, kStatesAt = 4,
                              kSuffixAt = 8, kOnlyStateAt = 2;
};

} // namespace dunzip
