// SPDX-License-Identifier: MIT
// Shrinks a PPMd model: halves a context's counts, undoes a half-made update, cuts the tree.
#include "decoders/PpmdPruner.h"

namespace dunzip {

namespace {
// Shrinks contexts in place in the heap, following offsets instead of pointers. UndoAdded and
// Soften climb suffix links from one context to a stop, CutDown recurses from the root through
// successors, and Rescale works on a single context. MakeSingle and Refresh do the shared
// rebuilding, and both read the symbol count or states that the caller has already brought up to
// date. Units are 12 bytes and hold two states, so a stored count of n (n + 1 states) takes (n +
// 2) >> 1 units.
constexpr uint32_t kState = 6;
// Used here only as a third, 41, the cap on the frequency DropZeros gives a lone surviving state.
constexpr unsigned kMaxFreq = 124;
// Single-state contexts up to this order stay even when they lead nowhere.
constexpr unsigned kKeepOrder = 9;
// A bound on cutting rounds that a sound model never reaches.
constexpr int kMaxRounds = 1024;
} // namespace

// The symbol to take back is the last state, so lowering the count drops it. Each context visited
// must hold at least two states.
uint32_t PpmdPruner::UndoAdded(uint32_t maxContext, uint32_t stop) {
    uint32_t c = maxContext;
    for (; c != stop && c != 0 && !heap_.Broken(); c = heap_.U32(c + 8)) {
        const unsigned ns = heap_.U8(c) - 1u;
        heap_.SetU8(c, static_cast<uint8_t>(ns));
        if (ns == 0) {
            const uint32_t stats = heap_.U32(c + 4);
            // The state copied into the context overwrites the states offset at c + 4, so stats is
            // read beforehand. The suffix at c + 8 survives and the walk can go on.
            MakeSingle(c, stats);
            heap_.SpecialFreeUnit(stats);
        } else {
            // Old units are worked out from the count before the decrement: going from 3 states to
            // 2, ns is 1 and (1 + 3) >> 1 gives 2 units. Scale 0 leaves the sum as it was, so the
            // dropped state's frequency passes to the escape share.
            Refresh(c, (ns + 3) >> 1, 0);
        }
    }
    return c;
}

void PpmdPruner::Soften(uint32_t c, uint32_t stop) {
    for (; c != stop && c != 0 && !heap_.Broken(); c = heap_.U32(c + 8)) {
        const unsigned ns = heap_.U8(c);
        if (ns == 0) {
            const unsigned f = heap_.U8(c + 3);
            // Halves rounding up, so 5 becomes 3 and 1 stays 1.
            heap_.SetU8(c + 3, static_cast<uint8_t>(f - (f >> 1)));
            continue;
        }
        const unsigned summ = (heap_.U16(c + 2) + 4u) & 0xFFFF;
        heap_.SetU16(c + 2, static_cast<uint16_t>(summ));
        // With 4 states (ns = 3) the limit is 140: a sum of 137 has just become 141, so the
        // frequencies are halved.
        if (summ > 128 + 4 * ns)
            Refresh(c, (ns + 2) >> 1, 1);
    }
}

void PpmdPruner::CutDown(uint32_t root) {
    int rounds = 0;
    do {
        // A round clears the links to contexts it frees, and the next round can then drop the
        // states holding those cleared links, so repeated rounds eat further up the tree.
        CutOff(root, 0);
        heap_.ExpandTextArea();
    } while (heap_.UsedMemory() > 3 * (heap_.Size() >> 2) && ++rounds < kMaxRounds &&
             !heap_.Broken());
}

// Cuts the branch under ctx (of the given order); returns ctx, or 0 when it went entirely.
uint32_t PpmdPruner::CutOff(uint32_t ctx, unsigned order) {
    if (heap_.U8(ctx) != 0)
        return CutStates(ctx, order);
    const uint32_t s = ctx + 2;
    // A successor at or above unitsStart is a context; a lower one, 0 included, leads to none.
    if (heap_.U32(s + 2) >= heap_.unitsStart) {
        const uint32_t next = order < maxOrder_ ? CutOff(heap_.U32(s + 2), order + 1) : 0;
        heap_.SetU32(s + 2, next);
        // A low-order context whose child went in this round stays with successor 0. A later round
        // finds that 0 below unitsStart and frees the context.
        if (next != 0 || order <= kKeepOrder)
            return ctx;
    }
    heap_.SpecialFreeUnit(ctx);
    return 0;
}

uint32_t PpmdPruner::CutStates(uint32_t ctx, unsigned order) {
    const unsigned units = (heap_.U8(ctx) + 2u) >> 1;
    const uint32_t stats = heap_.MoveUnitsUp(heap_.U32(ctx + 4), units);
    heap_.SetU32(ctx + 4, stats);
    // Signed, because it reaches -1 when every state is dropped.
    int last = heap_.U8(ctx);
    // States that lead into the text (now reset) go to the end and are dropped.
    for (int j = last; j >= 0 && !heap_.Broken(); --j) {
        const uint32_t s = stats + kState * static_cast<uint32_t>(j);
        const uint32_t succ = heap_.U32(s + 2);
        if (succ < heap_.unitsStart) {
            // The state swapped in from the end has already been visited, as j runs downwards, so
            // none is missed or cut twice.
            const uint32_t s2 = stats + kState * static_cast<uint32_t>(last--);
            heap_.SetU32(s + 2, 0);
            uint8_t a[kState], b[kState];
            for (uint32_t k = 0; k < kState; ++k) {
                a[k] = heap_.U8(s + k);
                b[k] = heap_.U8(s2 + k);
            }
            for (uint32_t k = 0; k < kState; ++k) {
                heap_.SetU8(s + k, b[k]);
                heap_.SetU8(s2 + k, a[k]);
            }
        } else {
            heap_.SetU32(s + 2, order < maxOrder_ ? CutOff(succ, order + 1) : 0);
        }
    }
    // The order-0 context keeps all its states, even those whose successor is now 0.
    if (last == heap_.U8(ctx) || order == 0)
        return ctx;
    heap_.SetU8(ctx, static_cast<uint8_t>(last));
    if (last < 0) {
        heap_.FreeUnits(stats, units);
        heap_.SpecialFreeUnit(ctx);
        return 0;
    }
    if (last == 0) {
        // Must come before FreeUnits, since it still reads the states.
        MakeSingle(ctx, stats);
        heap_.FreeUnits(stats, units);
    } else {
        Refresh(ctx, units, heap_.U16(ctx + 2) > 16u * static_cast<unsigned>(last) ? 1 : 0);
    }
    return ctx;
}

void PpmdPruner::MakeSingle(uint32_t ctx, uint32_t stats) {
    const uint8_t flags =
        static_cast<uint8_t>((heap_.U8(ctx + 1) & 0x10) + (heap_.U8(stats) >= 0x40 ? 0x08 : 0));
    heap_.SetU8(ctx + 1, flags);
    heap_.Copy(ctx + 2, stats, kState);
    // Gives 5 for a frequency of 30 and 1 for a frequency of 1, so it never falls to 0.
    heap_.SetU8(ctx + 3, static_cast<uint8_t>((heap_.U8(ctx + 3) + 11u) >> 3));
}

void PpmdPruner::Refresh(uint32_t ctx, unsigned oldUnits, unsigned scale) {
    unsigned i = heap_.U8(ctx);
    // A single-state context has part of its state at ctx + 4, not an offset to states.
    if (i == 0)
        return;
    uint32_t s = heap_.ShrinkUnits(heap_.U32(ctx + 4), oldUnits, (i + 2) >> 1);
    heap_.SetU32(ctx + 4, s);
    unsigned flags =
        (heap_.U8(ctx + 1) & (0x10u + 0x04u * scale)) + (heap_.U8(s) >= 0x40 ? 0x08u : 0u);
    // What remains of the sum after taking off every state's old frequency is the escape share.
    // Frequencies 5 and 2 with a sum of 10 leave 3; at scale 1 they become 3 and 1, the escape 2,
    // and the new sum 6.
    unsigned escFreq = heap_.U16(ctx + 2) - heap_.U8(s + 1);
    unsigned f = (heap_.U8(s + 1) + scale) >> scale;
    heap_.SetU8(s + 1, static_cast<uint8_t>(f));
    unsigned sumFreq = f & 0xFF;
    do {
        s += kState;
        escFreq -= heap_.U8(s + 1);
        f = (heap_.U8(s + 1) + scale) >> scale;
        heap_.SetU8(s + 1, static_cast<uint8_t>(f));
        sumFreq += f & 0xFF;
        flags |= heap_.U8(s) >= 0x40 ? 0x08u : 0u;
    } while (--i != 0 && !heap_.Broken());
    heap_.SetU16(ctx + 2, static_cast<uint16_t>(sumFreq + ((escFreq + scale) >> scale)));
    heap_.SetU8(ctx + 1, static_cast<uint8_t>(flags));
}

uint32_t PpmdPruner::Rescale(uint32_t mc, uint32_t found, unsigned adder) {
    const uint32_t stats = heap_.U32(mc + 4);
    // From here found no longer points to the found state, which now sits at stats.
    MoveDown(found, stats);
    uint32_t s = stats;
    unsigned escFreq = heap_.U16(mc + 2) - heap_.U8(s + 1);
    unsigned f = (((heap_.U8(s + 1) + 4u) & 0xFF) + adder) >> 1;
    heap_.SetU8(s + 1, static_cast<uint8_t>(f));
    unsigned sumFreq = f;
    for (unsigned i = heap_.U8(mc); i > 0 && !heap_.Broken(); --i) {
        s += kState;
        escFreq -= heap_.U8(s + 1);
        // With adder 0 a frequency of 1 becomes 0 and is dropped later; with adder 1 it stays 1.
        f = (heap_.U8(s + 1) + adder) >> 1;
        heap_.SetU8(s + 1, static_cast<uint8_t>(f));
        sumFreq += f;
        // One insertion sort step, in descending order. The strict comparison leaves equal
        // frequencies in their order.
        if (f > heap_.U8(s - kState + 1)) {
            uint32_t at = s;
            do
                at -= kState;
            while (at != stats && f > heap_.U8(at - kState + 1));
            MoveDown(s, at);
        }
    }
    return DropZeros(mc, s, escFreq, sumFreq);
}

// Moves the state at s down to position at (at <= s), shifting the states in between up by one.
void PpmdPruner::MoveDown(uint32_t s, uint32_t at) {
    uint8_t moving[kState];
    for (uint32_t k = 0; k < kState; ++k)
        moving[k] = heap_.U8(s + k);
    // Runs from the top down so that each state is copied before it is overwritten.
    for (; s != at && !heap_.Broken(); s -= kState)
        heap_.Copy(s, s - kState, kState);
    for (uint32_t k = 0; k < kState; ++k)
        heap_.SetU8(at + k, moving[k]);
}

uint32_t PpmdPruner::DropZeros(uint32_t mc, uint32_t last, unsigned escFreq, unsigned sumFreq) {
    const uint32_t stats = heap_.U32(mc + 4);
    // The states are sorted, so zeros can only be at the end. The count below stops short of the
    // first state, which is always kept.
    if (heap_.U8(last + 1) == 0) {
        const unsigned numStats = heap_.U8(mc);
        unsigned zeros = 0;
        uint32_t s = last;
        do
            ++zeros;
        while ((s -= kState) > stats && heap_.U8(s + 1) == 0);
        // Each dropped symbol adds one to the escape share.
        escFreq += zeros;
        const unsigned left = numStats - zeros;
        heap_.SetU8(mc, static_cast<uint8_t>(left));
        if (left == 0) {
            // One state left: it moves into the context, its frequency scaled by the escapes.
            const unsigned freq =
                escFreq != 0 ? (2 * heap_.U8(stats + 1) + escFreq - 1) / escFreq : 1;
            const uint8_t symbol = heap_.U8(stats);
            heap_.SetU8(mc + 1, static_cast<uint8_t>((heap_.U8(mc + 1) & 0x10) +
                                                     (symbol >= 0x40 ? 0x08 : 0)));
            heap_.Copy(mc + 2, stats, kState);
            // A frequency of 10 with an escape share of 3 gives (20 + 3 - 1) / 3 = 7.
            heap_.SetU8(mc + 3, static_cast<uint8_t>(freq < kMaxFreq / 3 ? freq : kMaxFreq / 3));
            heap_.InsertNode(stats, heap_.IndexOf((numStats + 2) >> 1));
            return mc + 2;
        }
        const unsigned n0 = (numStats + 2) >> 1, n1 = (left + 2) >> 1;
        if (n0 != n1)
            heap_.SetU32(mc + 4, heap_.ShrinkUnits(stats, n0, n1));
        // The dropped symbols may have been the only ones of 0x40 or more, so the flag is worked
        // out again from those kept.
        uint8_t flags = heap_.U8(mc + 1) & static_cast<uint8_t>(~0x08);
        const uint32_t kept = heap_.U32(mc + 4);
        for (unsigned i = 0; i <= left; ++i)
            flags |= heap_.U8(kept + i * kState) >= 0x40 ? 0x08 : 0;
        heap_.SetU8(mc + 1, flags);
    }
    heap_.SetU16(mc + 2, static_cast<uint16_t>(sumFreq + escFreq - (escFreq >> 1)));
    heap_.SetU8(mc + 1, heap_.U8(mc + 1) | 0x04);
    // Read afresh because shrinking may have moved the states.
    return heap_.U32(mc + 4);
}

} // namespace dunzip
