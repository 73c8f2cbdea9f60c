// SPDX-License-Identifier: MIT
// The PPMd variant I (revision 1) context model: predicts each byte from the bytes before it.
//
// Words used here and in the other Ppmd files:
//   symbol       a byte value 0..255 (the encoder's end mark is an escape from the order-0
//   context). context      a node of the model's tree for one run of preceding bytes, at most the
//   model's
//                order long; it holds the states of the symbols seen after that run.
//   order        how many preceding bytes a context stands for; the root, order 0, holds all 256.
//   suffix       the context one byte shorter (its order less one); the root has none.
//   state        one symbol of a context: the symbol, its frequency (a count; past 124 the
//                context's counts are halved, which is rescaling) and its successor.
//   successor    what comes after a state's symbol: the context one order longer, or, until that
//                context is made, the offset in the text area where the symbols that followed it
//                are (so the context can be made from them later).
//   total        a context's total frequency: its states' frequencies plus its escape count.
//   escape       the coded event "none of this context's symbols": decoding goes on in the suffix,
//                with the symbols already tried excluded (masked), until one codes the symbol.
//   single-state (binary) context
//                a context that has seen one symbol; it keeps that state in its own record and
//                codes "this symbol or escape" with a probability learnt across such contexts.
//   SEE          secondary escape estimation: escape counts learnt across contexts of a kind
//                (symbol counts, totals, flags) instead of each context's own (PpmdEstimator).
//   flags        bits of a context: 0x08 some symbol is 0x40 or above, 0x10 the symbol that led
//                to the context was, 0x04 the context was rescaled.
//   coded state  the state of the symbol just decoded, in the context that coded it.
//   longest and coding context
//                the context of the longest run at this point in the data, and the one the
//                current symbol is being coded in (its suffixes after escapes).
//   orders short how many orders the longest context is below the model's order, after a
//                restart or when there is no longer context yet.
//   run length   counts the symbols coded with no escape by a single-state context or by a
//                context's first state, from a start below zero to which an escape resets it;
//                while it is below zero, single-state contexts use estimates of their own.
//   text area    the low end of the heap, where the decoded symbols are written for successors
//                that point into it.
//   unit         12 bytes, the heap's allocation grain: a context takes one, two states share one.
//   size class   (index) one of 38 block sizes of 1..128 units, each with its free list.
//   restoration  what happens when the heap is full: restart the model, or cut the tree down.
#include "decoders/PpmdModel.h"

#include <algorithm>

namespace dunzip {

namespace {
constexpr unsigned kMaxFreq = 124;
constexpr unsigned kIntBits = 7, kPeriodBits = 7, kBinScale = 1u << 14;
constexpr uint8_t kExpEscape[16] = {25, 14, 9, 7, 5, 5, 4, 4, 4, 3, 3, 3, 2, 2, 2, 2};
} // namespace

PpmdModel::PpmdModel(PpmdHeap& heap, unsigned maxOrder, bool cutOff)
    : PpmdRecords(heap), pruner_(heap, maxOrder), maxOrder_(maxOrder), cutOffWhenFull_(cutOff) {
    Restart();
}

void PpmdModel::Restart() {
    heap_.Reset();
    ordersShort_ = maxOrder_;
    runLength_ = runStart_ =
        static_cast<uint32_t>(-static_cast<int32_t>(std::min(maxOrder_, 12u)) - 1);
    lastWasLikely_ = 0;
    heap_.hiUnit -= PpmdHeap::kUnit;
    const uint32_t mc = heap_.hiUnit;
    const uint32_t stats = heap_.loUnit;
    heap_.loUnit += 128 * PpmdHeap::kUnit;
    longestContext_ = codingContext_ = mc;
    codedState_ = stats;
    SetLastIndex(mc, 255);
    SetFlags(mc, 0);
    SetTotalFreq(mc, 257);
    SetStates(mc, stats);
    SetSuffix(mc, 0);
    for (unsigned s = 0; s < 256; ++s)
        WriteState(stats + s * kStateSize, {static_cast<uint8_t>(s), 1, 0});
    estimator_.Reset();
}

void PpmdModel::SwapStates(uint32_t a, uint32_t b) {
    const State t = ReadState(a);
    WriteState(a, ReadState(b));
    WriteState(b, t);
}

// The state of symbol among c's states; a sound model always has it.
uint32_t PpmdModel::FindSymbol(uint32_t c, uint8_t symbol) const {
    const uint32_t stats = States(c);
    const unsigned n = LastIndex(c) + 1;
    for (unsigned i = 0; i < n; ++i)
        if (Symbol(stats + i * kStateSize) == symbol)
            return stats + i * kStateSize;
    const_cast<PpmdModel*>(this)->broken_ = true;
    return stats;
}

int PpmdModel::DecodeSymbol(PpmdRangeDecoder& rc) {
    int symbol = LastIndex(codingContext_) != 0 ? DecodeMultiState(rc) : DecodeSingleState(rc);
    if (symbol == kEscaped)
        symbol = DecodeAfterEscape(rc);
    return broken_ || heap_.Broken() ? kDamaged : symbol;
}

int PpmdModel::DecodeSingleState(PpmdRangeDecoder& rc) {
    const uint32_t one = OnlyState(codingContext_);
    uint16_t& prob =
        estimator_.Binary(Freq(one), LastIndex(Suffix(codingContext_)),
                          lastWasLikely_ + Flags(codingContext_) + ((runLength_ >> 26) & 0x20));
    if (rc.BinaryThreshold() < prob) {
        rc.Decode(0, prob);
        prob = static_cast<uint16_t>(prob + (1u << kIntBits) - ((prob + 32u) >> kPeriodBits));
        codedState_ = one;
        const uint8_t symbol = Symbol(one);
        UpdateSingleState();
        return symbol;
    }
    rc.Decode(prob, kBinScale - prob);
    prob = static_cast<uint16_t>(prob - ((prob + 32u) >> kPeriodBits));
    binaryEscape_ = kExpEscape[prob >> 10];
    excluded_.fill(0);
    excluded_[Symbol(one)] = 1;
    lastWasLikely_ = 0;
    return kEscaped;
}

int PpmdModel::DecodeMultiState(PpmdRangeDecoder& rc) {
    uint32_t s = States(codingContext_);
    const unsigned total = TotalFreq(codingContext_);
    const uint32_t count = rc.Threshold(total);
    uint32_t hi = Freq(s);
    if (count < hi) {
        rc.Decode(0, hi);
        codedState_ = s;
        const uint8_t symbol = Symbol(s);
        UpdateFirstState();
        return symbol;
    }
    lastWasLikely_ = 0;
    for (unsigned i = LastIndex(codingContext_); i > 0; --i) {
        s += kStateSize;
        hi += Freq(s);
        if (hi > count) {
            rc.Decode(hi - Freq(s), Freq(s));
            codedState_ = s;
            const uint8_t symbol = Symbol(s);
            UpdateLaterState();
            return symbol;
        }
    }
    if (count >= total)
        return kDamaged;
    rc.Decode(hi, total - hi);
    excluded_.fill(0);
    for (uint32_t t = States(codingContext_); t <= s; t += kStateSize)
        excluded_[Symbol(t)] = 1;
    return kEscaped;
}

// Escapes to ever shorter contexts until one codes a symbol not yet excluded.
int PpmdModel::DecodeAfterEscape(PpmdRangeDecoder& rc) {
    std::array<uint32_t, 256> ps;
    for (;;) {
        const unsigned numMasked = LastIndex(codingContext_);
        do {
            ++ordersShort_;
            if (Suffix(codingContext_) == 0)
                return kEndMark;
            codingContext_ = Suffix(codingContext_);
        } while (LastIndex(codingContext_) == numMasked && !heap_.Broken());
        if (LastIndex(codingContext_) < numMasked)
            return kDamaged;
        uint32_t hi = 0;
        const unsigned n = CollectCandidates(LastIndex(codingContext_) - numMasked, ps, hi);
        uint32_t freqSum = 0;
        const uint32_t mc = codingContext_;
        PpmdEstimator::See& see = estimator_.Escape(
            LastIndex(mc), TotalFreq(mc), LastIndex(Suffix(mc)), numMasked, Flags(mc), freqSum);
        freqSum += hi;
        const uint32_t count = rc.Threshold(freqSum);
        if (count < hi) {
            unsigned k = 0;
            uint32_t acc = Freq(ps[0]);
            while (acc <= count && k + 1 < n)
                acc += Freq(ps[++k]);
            rc.Decode(acc - Freq(ps[k]), Freq(ps[k]));
            PpmdEstimator::Hit(see);
            codedState_ = ps[k];
            const uint8_t symbol = Symbol(ps[k]);
            UpdateAfterEscape();
            return symbol;
        }
        if (count >= freqSum)
            return kDamaged;
        rc.Decode(hi, freqSum - hi);
        see.summ = static_cast<uint16_t>(see.summ + freqSum);
        for (unsigned k = 0; k < n; ++k)
            excluded_[Symbol(ps[k])] = 1;
    }
}

// Collects the first want states of codingContext_ not yet excluded, and the sum of their counts.
unsigned PpmdModel::CollectCandidates(unsigned want, std::array<uint32_t, 256>& ps,
                                      uint32_t& hi) const {
    unsigned n = 0;
    uint32_t s = States(codingContext_);
    for (unsigned i = 0; i <= LastIndex(codingContext_) && n < want; ++i, s += kStateSize)
        if (!excluded_[Symbol(s)]) {
            ps[n++] = s;
            hi += Freq(s);
        }
    return n;
}

void PpmdModel::UpdateLaterState() {
    uint32_t s = codedState_;
    SetFreq(s, Freq(s) + 4u);
    SetTotalFreq(codingContext_, TotalFreq(codingContext_) + 4);
    if (Freq(s) > Freq(s - kStateSize)) {
        SwapStates(s, s - kStateSize);
        codedState_ = s -= kStateSize;
        if (Freq(s) > kMaxFreq)
            Rescale();
    }
    MoveToSuccessor();
}

void PpmdModel::UpdateFirstState() {
    const unsigned freq = Freq(codedState_), summ = TotalFreq(codingContext_);
    lastWasLikely_ = 2 * freq >= summ ? 1 : 0;
    runLength_ += lastWasLikely_;
    SetTotalFreq(codingContext_, summ + 4);
    SetFreq(codedState_, freq + 4);
    if (freq + 4 > kMaxFreq)
        Rescale();
    MoveToSuccessor();
}

void PpmdModel::UpdateAfterEscape() {
    SetTotalFreq(codingContext_, TotalFreq(codingContext_) + 4);
    const unsigned freq = Freq(codedState_) + 4u;
    SetFreq(codedState_, freq);
    if (freq > kMaxFreq)
        Rescale();
    runLength_ = runStart_;
    UpdateModel();
    codingContext_ = longestContext_;
}

void PpmdModel::UpdateSingleState() {
    const unsigned freq = Freq(codedState_);
    SetFreq(codedState_, freq + (freq < 196 ? 1 : 0));
    lastWasLikely_ = 1;
    ++runLength_;
    MoveToSuccessor();
}

void PpmdModel::MoveToSuccessor() {
    const uint32_t c = Successor(codedState_);
    if (ordersShort_ == 0 && c >= heap_.unitsStart) {
        codingContext_ = longestContext_ = c;
    } else {
        UpdateModel();
        codingContext_ = longestContext_;
    }
}

void PpmdModel::Rescale() {
    codedState_ = pruner_.Rescale(codingContext_, codedState_, ordersShort_ != 0 ? 1 : 0);
}

// Adds the symbol just coded to the contexts that lacked it and grows the tree by one order.
void PpmdModel::UpdateModel() {
    uint32_t fSuccessor = Successor(codedState_);
    const unsigned fFreq = Freq(codedState_);
    const uint8_t fSymbol = Symbol(codedState_);
    const uint32_t s = CreditInSuffix();
    const uint32_t c = longestContext_;
    if (ordersShort_ == 0 && fSuccessor != 0) {
        const uint32_t cs = CreateSuccessors(true, s, codingContext_);
        SetSuccessor(codedState_, cs);
        if (cs == 0)
            RestoreModel(c);
        else
            longestContext_ = cs;
        return;
    }
    heap_.SetU8(heap_.text++, fSymbol);
    uint32_t successor = heap_.text;
    if (heap_.text >= heap_.unitsStart)
        return RestoreModel(c);
    if (fSuccessor == 0 || fSuccessor < heap_.unitsStart) {
        fSuccessor = fSuccessor == 0 ? ReduceOrder(s, codingContext_)
                                     : CreateSuccessors(false, s, codingContext_);
        if (fSuccessor == 0)
            return RestoreModel(c);
    }
    if (--ordersShort_ == 0) {
        successor = fSuccessor;
        heap_.text -= longestContext_ != codingContext_ ? 1 : 0;
    }
    const unsigned ns = LastIndex(codingContext_);
    const unsigned s0 = TotalFreq(codingContext_) - ns - fFreq;
    for (uint32_t at = c; at != codingContext_; at = Suffix(at)) {
        if (at == 0 || broken_ || !AddSymbol(at, ns, s0, successor, fSymbol, fFreq))
            return RestoreModel(at);
    }
    longestContext_ = codingContext_ = fSuccessor;
}

// Credits the symbol just coded in the suffix of codingContext_; gives its state there, or 0.
uint32_t PpmdModel::CreditInSuffix() {
    if (Freq(codedState_) >= kMaxFreq / 4 || Suffix(codingContext_) == 0)
        return 0;
    const uint32_t c = Suffix(codingContext_);
    if (LastIndex(c) == 0) {
        const uint32_t s = OnlyState(c);
        if (Freq(s) < 32)
            SetFreq(s, Freq(s) + 1u);
        return s;
    }
    uint32_t s = States(c);
    if (Symbol(s) != Symbol(codedState_)) {
        s = FindSymbol(c, Symbol(codedState_));
        if (s != States(c) && Freq(s) >= Freq(s - kStateSize)) {
            SwapStates(s, s - kStateSize);
            s -= kStateSize;
        }
    }
    if (Freq(s) < kMaxFreq - 9) {
        SetFreq(s, Freq(s) + 2u);
        SetTotalFreq(c, TotalFreq(c) + 2);
    }
    return s;
}

// Appends the coded symbol to context c; false when memory ran out.
bool PpmdModel::AddSymbol(uint32_t c, unsigned ns, unsigned s0, uint32_t successor, uint8_t fSymbol,
                          unsigned fFreq) {
    const unsigned ns1 = LastIndex(c);
    if (ns1 != 0) {
        if (!MakeRoomForState(c, ns1))
            return false;
        SetTotalFreq(c, TotalFreq(c) + (3 * ns1 + 1 < ns ? 1 : 0));
    } else {
        const uint32_t s2 = heap_.AllocUnits(0);
        if (s2 == 0)
            return false;
        WriteState(s2, ReadState(OnlyState(c)));
        SetStates(c, s2);
        const unsigned f = Freq(s2) < kMaxFreq / 4 - 1 ? Freq(s2) * 2u : kMaxFreq - 4;
        SetFreq(s2, f);
        SetTotalFreq(c, f + binaryEscape_ + (ns > 2 ? 1 : 0));
    }
    uint32_t cf = 2 * fFreq * (TotalFreq(c) + 6);
    const uint32_t sf = s0 + TotalFreq(c);
    if (cf < 6 * sf) {
        cf = 1 + (cf > sf ? 1 : 0) + (cf >= 4 * sf ? 1 : 0);
        SetTotalFreq(c, TotalFreq(c) + 4);
    } else {
        cf = 4 + (cf > 9 * sf ? 1 : 0) + (cf > 12 * sf ? 1 : 0) + (cf > 15 * sf ? 1 : 0);
        SetTotalFreq(c, TotalFreq(c) + cf);
    }
    WriteState(States(c) + (ns1 + 1) * kStateSize, {fSymbol, static_cast<uint8_t>(cf), successor});
    SetFlags(c, Flags(c) | HighFlag(fSymbol, kHighSymbol));
    SetLastIndex(c, ns1 + 1);
    return true;
}

// Makes room for one more state in c, which has ns1 + 1; false when memory ran out.
bool PpmdModel::MakeRoomForState(uint32_t c, unsigned ns1) {
    if ((ns1 & 1) == 0)
        return true; // the last unit still has room for a state
    const unsigned oldUnits = (ns1 + 1) >> 1;
    const unsigned i = heap_.IndexOf(oldUnits);
    if (i == heap_.IndexOf(oldUnits + 1))
        return true; // the block's size class already holds one unit more
    const uint32_t block = heap_.AllocUnits(i + 1);
    if (block == 0)
        return false;
    const uint32_t old = States(c);
    heap_.Copy(block, old, oldUnits * PpmdHeap::kUnit);
    heap_.InsertNode(old, i);
    SetStates(c, block);
    return true;
}

// Makes the chain of single-state contexts that continue the coded state's branch; returns its
// deepest context, or 0 when memory ran out.
uint32_t PpmdModel::CreateSuccessors(bool skip, uint32_t s1, uint32_t c) {
    const uint32_t upBranch = Successor(codedState_);
    StateStack ps;
    unsigned n = 0;
    if (!skip)
        ps[n++] = codedState_;
    c = WalkToBranch(upBranch, s1, c, ps, n);
    if (n == 0 || broken_)
        return broken_ ? 0 : c;
    State up{heap_.U8(upBranch), 0, upBranch + 1};
    const uint8_t flags = static_cast<uint8_t>(HighFlag(Symbol(codedState_), kHighLead) +
                                               HighFlag(up.symbol, kHighSymbol));
    if (LastIndex(c) == 0) {
        up.freq = Freq(OnlyState(c));
    } else {
        const uint32_t s = FindSymbol(c, up.symbol);
        const uint32_t cf = Freq(s) - 1u;
        const uint32_t s0 = TotalFreq(c) - LastIndex(c) - cf;
        if (s0 == 0) {
            broken_ = true;
            return 0;
        }
        up.freq = static_cast<uint8_t>(
            1 + (2 * cf <= s0 ? (5 * cf > s0 ? 1 : 0) : (cf + 2 * s0 - 3) / s0));
    }
    do {
        const uint32_t c1 = heap_.AllocContext();
        if (c1 == 0)
            return 0;
        SetLastIndex(c1, 0);
        SetFlags(c1, flags);
        WriteState(OnlyState(c1), up);
        SetSuffix(c1, c);
        SetSuccessor(ps[--n], c1);
        c = c1;
    } while (n != 0);
    return c;
}

// Walks up from c, crediting the coded symbol in each suffix (s1 is its state in the first),
// and stacks in ps the states that still lead to upBranch; gives the context to grow from.
uint32_t PpmdModel::WalkToBranch(uint32_t upBranch, uint32_t s1, uint32_t c, StateStack& ps,
                                 unsigned& n) {
    const uint8_t fSymbol = Symbol(codedState_);
    while (Suffix(c) != 0) {
        c = Suffix(c);
        uint32_t s = s1;
        if (s1 != 0) {
            s1 = 0;
        } else if (LastIndex(c) != 0) {
            s = FindSymbol(c, fSymbol);
            if (Freq(s) < kMaxFreq - 9) {
                SetFreq(s, Freq(s) + 1u);
                SetTotalFreq(c, TotalFreq(c) + 1);
            }
        } else {
            s = OnlyState(c);
            SetFreq(s, Freq(s) + (LastIndex(Suffix(c)) == 0 && Freq(s) < 24 ? 1u : 0u));
        }
        if (Successor(s) != upBranch)
            return Successor(s);
        if (n == ps.size() || broken_) {
            broken_ = true;
            return 0;
        }
        ps[n++] = s;
    }
    return c;
}

// For a coded state with no successor yet: points it and its suffixes' states at the text, then
// finds or makes the context that follows.
uint32_t PpmdModel::ReduceOrder(uint32_t s1, uint32_t c) {
    const uint32_t c1 = c;
    const uint32_t upBranch = heap_.text;
    const uint8_t fSymbol = Symbol(codedState_);
    SetSuccessor(codedState_, upBranch);
    ++ordersShort_;
    uint32_t s = 0;
    for (unsigned steps = 0;; ++steps) {
        if (steps > kMaxOrder + 1 || broken_) {
            broken_ = true;
            return 0;
        }
        if (s1 != 0) {
            c = Suffix(c);
            s = s1;
            s1 = 0;
        } else {
            if (Suffix(c) == 0)
                return c;
            c = Suffix(c);
            s = CreditOnBranch(c, fSymbol);
        }
        if (Successor(s) != 0)
            break;
        SetSuccessor(s, upBranch);
        ++ordersShort_;
    }
    if (Successor(s) <= upBranch) {
        const uint32_t found = codedState_;
        codedState_ = s;
        SetSuccessor(s, CreateSuccessors(false, 0, c));
        codedState_ = found;
    }
    if (ordersShort_ == 1 && c1 == longestContext_) {
        SetSuccessor(codedState_, Successor(s));
        --heap_.text;
    }
    return Successor(s);
}

// Credits symbol in context c as a branch is reduced; gives its state there.
uint32_t PpmdModel::CreditOnBranch(uint32_t c, uint8_t symbol) {
    if (LastIndex(c) == 0) {
        const uint32_t s = OnlyState(c);
        SetFreq(s, Freq(s) + (Freq(s) < 32 ? 1u : 0u));
        return s;
    }
    const uint32_t s = FindSymbol(c, symbol);
    if (Freq(s) < kMaxFreq - 9) {
        SetFreq(s, Freq(s) + 2u);
        SetTotalFreq(c, TotalFreq(c) + 2);
    }
    return s;
}

// Memory ran out while updating: restart, or cut the model down when so configured and it is
// still worth keeping.
void PpmdModel::RestoreModel(uint32_t c1) {
    heap_.text = heap_.TextStart();
    const uint32_t c = pruner_.UndoAdded(longestContext_, c1);
    pruner_.Soften(c, codingContext_);
    if (!cutOffWhenFull_ || heap_.UsedMemory() < (heap_.Size() >> 1)) {
        Restart();
        return;
    }
    for (unsigned steps = 0; Suffix(longestContext_) != 0 && steps <= kMaxOrder + 1; ++steps)
        longestContext_ = Suffix(longestContext_);
    pruner_.CutDown(longestContext_);
    heap_.glueCount = 0;
    ordersShort_ = maxOrder_;
}

} // namespace dunzip
