// SPDX-License-Identifier: MIT
// Shrinks a PPMd model: halves a context's counts, undoes a half-made update, cuts the tree.
#include "decoders/PpmdPruner.h"

namespace dunzip {

namespace {
// Edits context records in the heap in place so that a model takes less room or carries smaller
// counts. UndoAdded and Soften follow suffix links towards a stopping context, CutDown recurses
// from the root through successors, and Rescale treats one context. A context with several states
// keeps them in a separate block, and its total exceeds their summed frequencies by the escape
// count; a lone state sits in the context itself. When a count falls to one, the survivor is
// therefore copied in before its block is freed.
constexpr unsigned kMaxFreq = 124;
// Single-state contexts up to this order stay even when they lead nowhere.
constexpr unsigned kKeepOrder = 9;
// A bound on cutting rounds that a sound model never reaches.
constexpr int kMaxRounds = 1024;
} // namespace

// Each context on the path must hold at least two states, or the last index would wrap. Returns
// where the walk ended.
uint32_t PpmdPruner::UndoAdded(uint32_t longest, uint32_t stop) {
    uint32_t ctx = longest;
    for (; ctx != stop && ctx != 0 && !heap_.Broken(); ctx = Suffix(ctx)) {
        const unsigned lastIndex = LastIndex(ctx) - 1u;
        SetLastIndex(ctx, lastIndex);
        if (lastIndex == 0) {
            const uint32_t states = States(ctx);
            MakeSingle(ctx, states);
            heap_.SpecialFreeUnit(states);
        } else {
            // The index is already lowered, so adding 3 gives the old unit count: going from five
            // states to four passes (3 + 3) >> 1 = 3, and Refresh shrinks to 2. The removed
            // state's frequency stays in the total and so becomes escape count.
            Refresh(ctx, (lastIndex + 3) >> 1, 0);
        }
    }
    return ctx;
}

void PpmdPruner::Soften(uint32_t ctx, uint32_t stop) {
    for (; ctx != stop && ctx != 0 && !heap_.Broken(); ctx = Suffix(ctx)) {
        const unsigned lastIndex = LastIndex(ctx);
        if (lastIndex == 0) {
            const uint32_t only = OnlyState(ctx);
            const unsigned freq = Freq(only);
            // Rounds up: 5 becomes 3, and 1 stays 1.
            SetFreq(only, freq - (freq >> 1));
            continue;
        }
        const unsigned total = (TotalFreq(ctx) + 4u) & 0xFFFF;
        SetTotalFreq(ctx, total);
        // With last index 3 the limit is 140, so a total of 137 rises to 141 and is halved.
        if (total > 128 + 4 * lastIndex)
            Refresh(ctx, (lastIndex + 2) >> 1, 1);
    }
}

// A branch cut in one round leaves a zero successor, and the next round drops the state holding
// it, so repeated rounds eat inwards from the leaves.
void PpmdPruner::CutDown(uint32_t root) {
    int rounds = 0;
    do {
        CutOff(root, 0);
        heap_.ExpandTextArea();
    } while (heap_.UsedMemory() > 3 * (heap_.Size() >> 2) && ++rounds < kMaxRounds &&
             !heap_.Broken());
}

// Cuts the branch under ctx (of the given order); returns ctx, or 0 when it went entirely.
uint32_t PpmdPruner::CutOff(uint32_t ctx, unsigned order) {
    if (LastIndex(ctx) != 0)
        return CutStates(ctx, order);
    const uint32_t only = OnlyState(ctx);
    // Below unitsStart there is no context to follow, and this one is freed whatever its order. A
    // link zeroed here spares a low-order context only until the next round.
    if (Successor(only) >= heap_.unitsStart) {
        const uint32_t next = order < maxOrder_ ? CutOff(Successor(only), order + 1) : 0;
        SetSuccessor(only, next);
        if (next != 0 || order <= kKeepOrder)
            return ctx;
    }
    heap_.SpecialFreeUnit(ctx);
    return 0;
}

uint32_t PpmdPruner::CutStates(uint32_t ctx, unsigned order) {
    const unsigned units = (LastIndex(ctx) + 2u) >> 1;
    const uint32_t states = heap_.MoveUnitsUp(States(ctx), units);
    SetStates(ctx, states);
    int last = static_cast<int>(LastIndex(ctx));
    // States that lead into the text (now reset) go to the end and are dropped.
    for (int j = last; j >= 0 && !heap_.Broken(); --j) {
        const uint32_t state = states + kStateSize * static_cast<uint32_t>(j);
        const uint32_t successor = Successor(state);
        if (successor < heap_.unitsStart) {
            // Walking downwards means the state swapped into slot j has already been visited.
            const uint32_t dropped = states + kStateSize * static_cast<uint32_t>(last--);
            SetSuccessor(state, 0);
            SwapStates(state, dropped);
        } else {
            SetSuccessor(state, order < maxOrder_ ? CutOff(successor, order + 1) : 0);
        }
    }
    // The root keeps all its states, even those just given a zero successor.
    if (last == static_cast<int>(LastIndex(ctx)) || order == 0)
        return ctx;
    SetLastIndex(ctx, static_cast<unsigned>(last));
    if (last < 0) {
        heap_.FreeUnits(states, units);
        heap_.SpecialFreeUnit(ctx);
        return 0;
    }
    if (last == 0) {
        MakeSingle(ctx, states);
        heap_.FreeUnits(states, units);
    } else {
        // units still counts the block before the cut. With last index 3, a total of 49 is halved
        // and 48 is not.
        Refresh(ctx, units, TotalFreq(ctx) > 16u * static_cast<unsigned>(last) ? 1 : 0);
    }
    return ctx;
}

void PpmdPruner::MakeSingle(uint32_t ctx, uint32_t states) {
    SetFlags(ctx, (Flags(ctx) & kHighLead) + HighFlag(Symbol(states), kHighSymbol));
    const uint32_t only = OnlyState(ctx);
    heap_.Copy(only, states, kStateSize);
    // Never yields zero: 1 gives 1, and 124 gives 16.
    SetFreq(only, (Freq(only) + 11u) >> 3);
}

void PpmdPruner::Refresh(uint32_t ctx, unsigned oldUnits, unsigned scale) {
    unsigned left = LastIndex(ctx);
    if (left == 0)
        return;
    uint32_t state = heap_.ShrinkUnits(States(ctx), oldUnits, (left + 2) >> 1);
    SetStates(ctx, state);
    unsigned flags =
        (Flags(ctx) & (kHighLead + kRescaled * scale)) + HighFlag(Symbol(state), kHighSymbol);
    // Subtracting every state's old frequency leaves the escape count, which is scaled apart from
    // them.
    unsigned escapeFreq = TotalFreq(ctx) - Freq(state);
    unsigned freq = (Freq(state) + scale) >> scale;
    SetFreq(state, freq);
    unsigned freqSum = freq & 0xFF;
    do {
        state += kStateSize;
        escapeFreq -= Freq(state);
        freq = (Freq(state) + scale) >> scale;
        SetFreq(state, freq);
        freqSum += freq & 0xFF;
        flags |= HighFlag(Symbol(state), kHighSymbol);
    } while (--left != 0 && !heap_.Broken());
    SetTotalFreq(ctx, freqSum + ((escapeFreq + scale) >> scale));
    SetFlags(ctx, flags);
}

// An adder of 1 rounds halves up, so no state vanishes; with 0, a frequency of 1 becomes 0 and
// DropZeros removes the state.
uint32_t PpmdPruner::Rescale(uint32_t ctx, uint32_t coded, unsigned adder) {
    const uint32_t states = States(ctx);
    MoveDown(coded, states);
    uint32_t state = states;
    unsigned escapeFreq = TotalFreq(ctx) - Freq(state);
    unsigned freq = (((Freq(state) + 4u) & 0xFF) + adder) >> 1;
    SetFreq(state, freq);
    unsigned freqSum = freq;
    for (unsigned left = LastIndex(ctx); left > 0 && !heap_.Broken(); --left) {
        state += kStateSize;
        escapeFreq -= Freq(state);
        freq = (Freq(state) + adder) >> 1;
        SetFreq(state, freq);
        freqSum += freq;
        // Insertion keeps frequencies descending, with ties in their old order, so zeros gather at
        // the end, where DropZeros looks.
        if (freq > Freq(state - kStateSize)) {
            uint32_t at = state;
            do
                at -= kStateSize;
            while (at != states && freq > Freq(at - kStateSize));
            MoveDown(state, at);
        }
    }
    return DropZeros(ctx, state, escapeFreq, freqSum);
}

// Moves the state at state down to position at (at <= state), shifting the states in between up
// by one.
void PpmdPruner::MoveDown(uint32_t state, uint32_t at) {
    uint8_t moving[kStateSize];
    for (uint32_t k = 0; k < kStateSize; ++k)
        moving[k] = heap_.U8(state + k);
    for (; state != at && !heap_.Broken(); state -= kStateSize)
        heap_.Copy(state, state - kStateSize, kStateSize);
    for (uint32_t k = 0; k < kStateSize; ++k)
        heap_.SetU8(at + k, moving[k]);
}

uint32_t PpmdPruner::DropZeros(uint32_t ctx, uint32_t last, unsigned escapeFreq, unsigned freqSum) {
    const uint32_t states = States(ctx);
    if (Freq(last) == 0) {
        const unsigned lastIndex = LastIndex(ctx);
        unsigned zeros = 0;
        uint32_t state = last;
        do
            ++zeros;
        while ((state -= kStateSize) > states && Freq(state) == 0);
        // Each dropped state adds one to the escape count.
        escapeFreq += zeros;
        const unsigned left = lastIndex - zeros;
        SetLastIndex(ctx, left);
        if (left == 0) {
            // One state left: it moves into the context, its frequency scaled by the escapes.
            const unsigned freq =
                escapeFreq != 0 ? (2 * Freq(states) + escapeFreq - 1) / escapeFreq : 1;
            const uint8_t symbol = Symbol(states);
            SetFlags(ctx, (Flags(ctx) & kHighLead) + HighFlag(symbol, kHighSymbol));
            heap_.Copy(OnlyState(ctx), states, kStateSize);
            // A frequency of 20 with escape count 4 gives (40 + 3) / 4 = 10; the cap is 41.
            SetFreq(OnlyState(ctx), freq < kMaxFreq / 3 ? freq : kMaxFreq / 3);
            heap_.PushFree(states, heap_.IndexOf((lastIndex + 2) >> 1));
            return OnlyState(ctx);
        }
        const unsigned oldUnits = (lastIndex + 2) >> 1, newUnits = (left + 2) >> 1;
        if (oldUnits != newUnits)
            SetStates(ctx, heap_.ShrinkUnits(states, oldUnits, newUnits));
        // A dropped symbol may have been the only one setting this flag, so it is rebuilt from
        // those left.
        uint8_t flags = Flags(ctx) & static_cast<uint8_t>(~kHighSymbol);
        const uint32_t kept = States(ctx);
        for (unsigned index = 0; index <= left; ++index)
            flags |= HighFlag(Symbol(kept + index * kStateSize), kHighSymbol);
        SetFlags(ctx, flags);
    }
    // Halves the escape count rounding up, so 5 adds 3.
    SetTotalFreq(ctx, freqSum + escapeFreq - (escapeFreq >> 1));
    SetFlags(ctx, Flags(ctx) | kRescaled);
    // The block may have moved, so callers must go on from this offset, not the one they passed
    // in.
    return States(ctx);
}

} // namespace dunzip
