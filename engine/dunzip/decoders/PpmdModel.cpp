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
    : PpmdRecords(heap), pruner_(heap, maxOrder), maxOrder_(maxOrder), cutOff_(cutOff) {
    Restart();
}

void PpmdModel::Restart() {
    heap_.Reset();
    orderFall_ = maxOrder_;
    runLength_ = initRL_ =
        static_cast<uint32_t>(-static_cast<int32_t>(std::min(maxOrder_, 12u)) - 1);
    prevSuccess_ = 0;
    heap_.hiUnit -= PpmdHeap::kUnit;
    const uint32_t mc = heap_.hiUnit;
    const uint32_t stats = heap_.loUnit;
    heap_.loUnit += 128 * PpmdHeap::kUnit;
    maxContext_ = minContext_ = mc;
    foundState_ = stats;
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
    int symbol = LastIndex(minContext_) != 0 ? DecodeFirst(rc) : DecodeBinary(rc);
    if (symbol == kEscaped)
        symbol = DecodeMasked(rc);
    return broken_ || heap_.Broken() ? kDamaged : symbol;
}

int PpmdModel::DecodeBinary(PpmdRangeDecoder& rc) {
    const uint32_t one = OnlyState(minContext_);
    uint16_t& prob =
        estimator_.Binary(Freq(one), LastIndex(Suffix(minContext_)),
                          prevSuccess_ + Flags(minContext_) + ((runLength_ >> 26) & 0x20));
    if (rc.BinaryThreshold() < prob) {
        rc.Decode(0, prob);
        prob = static_cast<uint16_t>(prob + (1u << kIntBits) - ((prob + 32u) >> kPeriodBits));
        foundState_ = one;
        const uint8_t symbol = Symbol(one);
        UpdateBin();
        return symbol;
    }
    rc.Decode(prob, kBinScale - prob);
    prob = static_cast<uint16_t>(prob - ((prob + 32u) >> kPeriodBits));
    initEsc_ = kExpEscape[prob >> 10];
    masked_.fill(0);
    masked_[Symbol(one)] = 1;
    prevSuccess_ = 0;
    return kEscaped;
}

int PpmdModel::DecodeFirst(PpmdRangeDecoder& rc) {
    uint32_t s = States(minContext_);
    const unsigned total = TotalFreq(minContext_);
    const uint32_t count = rc.Threshold(total);
    uint32_t hi = Freq(s);
    if (count < hi) {
        rc.Decode(0, hi);
        foundState_ = s;
        const uint8_t symbol = Symbol(s);
        Update1First();
        return symbol;
    }
    prevSuccess_ = 0;
    for (unsigned i = LastIndex(minContext_); i > 0; --i) {
        s += kStateSize;
        hi += Freq(s);
        if (hi > count) {
            rc.Decode(hi - Freq(s), Freq(s));
            foundState_ = s;
            const uint8_t symbol = Symbol(s);
            Update1();
            return symbol;
        }
    }
    if (count >= total)
        return kDamaged;
    rc.Decode(hi, total - hi);
    masked_.fill(0);
    for (uint32_t t = States(minContext_); t <= s; t += kStateSize)
        masked_[Symbol(t)] = 1;
    return kEscaped;
}

// Escapes to ever shorter contexts until one codes a symbol not yet excluded.
int PpmdModel::DecodeMasked(PpmdRangeDecoder& rc) {
    std::array<uint32_t, 256> ps;
    for (;;) {
        const unsigned numMasked = LastIndex(minContext_);
        do {
            ++orderFall_;
            if (Suffix(minContext_) == 0)
                return kEndMark;
            minContext_ = Suffix(minContext_);
        } while (LastIndex(minContext_) == numMasked && !heap_.Broken());
        if (LastIndex(minContext_) < numMasked)
            return kDamaged;
        uint32_t hi = 0;
        const unsigned n = Unmasked(LastIndex(minContext_) - numMasked, ps, hi);
        uint32_t freqSum = 0;
        const uint32_t mc = minContext_;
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
            foundState_ = ps[k];
            const uint8_t symbol = Symbol(ps[k]);
            Update2();
            return symbol;
        }
        if (count >= freqSum)
            return kDamaged;
        rc.Decode(hi, freqSum - hi);
        see.summ = static_cast<uint16_t>(see.summ + freqSum);
        for (unsigned k = 0; k < n; ++k)
            masked_[Symbol(ps[k])] = 1;
    }
}

// Collects the first want states of minContext_ not yet excluded, and the sum of their counts.
unsigned PpmdModel::Unmasked(unsigned want, std::array<uint32_t, 256>& ps, uint32_t& hi) const {
    unsigned n = 0;
    uint32_t s = States(minContext_);
    for (unsigned i = 0; i <= LastIndex(minContext_) && n < want; ++i, s += kStateSize)
        if (!masked_[Symbol(s)]) {
            ps[n++] = s;
            hi += Freq(s);
        }
    return n;
}

void PpmdModel::Update1() {
    uint32_t s = foundState_;
    SetFreq(s, Freq(s) + 4u);
    SetTotalFreq(minContext_, TotalFreq(minContext_) + 4);
    if (Freq(s) > Freq(s - kStateSize)) {
        SwapStates(s, s - kStateSize);
        foundState_ = s -= kStateSize;
        if (Freq(s) > kMaxFreq)
            Rescale();
    }
    NextContext();
}

void PpmdModel::Update1First() {
    const unsigned freq = Freq(foundState_), summ = TotalFreq(minContext_);
    prevSuccess_ = 2 * freq >= summ ? 1 : 0;
    runLength_ += prevSuccess_;
    SetTotalFreq(minContext_, summ + 4);
    SetFreq(foundState_, freq + 4);
    if (freq + 4 > kMaxFreq)
        Rescale();
    NextContext();
}

void PpmdModel::Update2() {
    SetTotalFreq(minContext_, TotalFreq(minContext_) + 4);
    const unsigned freq = Freq(foundState_) + 4u;
    SetFreq(foundState_, freq);
    if (freq > kMaxFreq)
        Rescale();
    runLength_ = initRL_;
    UpdateModel();
    minContext_ = maxContext_;
}

void PpmdModel::UpdateBin() {
    const unsigned freq = Freq(foundState_);
    SetFreq(foundState_, freq + (freq < 196 ? 1 : 0));
    prevSuccess_ = 1;
    ++runLength_;
    NextContext();
}

void PpmdModel::NextContext() {
    const uint32_t c = Successor(foundState_);
    if (orderFall_ == 0 && c >= heap_.unitsStart) {
        minContext_ = maxContext_ = c;
    } else {
        UpdateModel();
        minContext_ = maxContext_;
    }
}

void PpmdModel::Rescale() {
    foundState_ = pruner_.Rescale(minContext_, foundState_, orderFall_ != 0 ? 1 : 0);
}

// Adds the symbol just coded to the contexts that lacked it and grows the tree by one order.
void PpmdModel::UpdateModel() {
    uint32_t fSuccessor = Successor(foundState_);
    const unsigned fFreq = Freq(foundState_);
    const uint8_t fSymbol = Symbol(foundState_);
    const uint32_t s = BumpSuffix();
    const uint32_t c = maxContext_;
    if (orderFall_ == 0 && fSuccessor != 0) {
        const uint32_t cs = CreateSuccessors(true, s, minContext_);
        SetSuccessor(foundState_, cs);
        if (cs == 0)
            RestoreModel(c);
        else
            maxContext_ = cs;
        return;
    }
    heap_.SetU8(heap_.text++, fSymbol);
    uint32_t successor = heap_.text;
    if (heap_.text >= heap_.unitsStart)
        return RestoreModel(c);
    if (fSuccessor == 0 || fSuccessor < heap_.unitsStart) {
        fSuccessor =
            fSuccessor == 0 ? ReduceOrder(s, minContext_) : CreateSuccessors(false, s, minContext_);
        if (fSuccessor == 0)
            return RestoreModel(c);
    }
    if (--orderFall_ == 0) {
        successor = fSuccessor;
        heap_.text -= maxContext_ != minContext_ ? 1 : 0;
    }
    const unsigned ns = LastIndex(minContext_);
    const unsigned s0 = TotalFreq(minContext_) - ns - fFreq;
    for (uint32_t at = c; at != minContext_; at = Suffix(at)) {
        if (at == 0 || broken_ || !AddSymbol(at, ns, s0, successor, fSymbol, fFreq))
            return RestoreModel(at);
    }
    maxContext_ = minContext_ = fSuccessor;
}

// Credits the symbol just coded in the suffix of minContext_; gives its state there, or 0.
uint32_t PpmdModel::BumpSuffix() {
    if (Freq(foundState_) >= kMaxFreq / 4 || Suffix(minContext_) == 0)
        return 0;
    const uint32_t c = Suffix(minContext_);
    if (LastIndex(c) == 0) {
        const uint32_t s = OnlyState(c);
        if (Freq(s) < 32)
            SetFreq(s, Freq(s) + 1u);
        return s;
    }
    uint32_t s = States(c);
    if (Symbol(s) != Symbol(foundState_)) {
        s = FindSymbol(c, Symbol(foundState_));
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
        if (!Grow(c, ns1))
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
        SetTotalFreq(c, f + initEsc_ + (ns > 2 ? 1 : 0));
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
bool PpmdModel::Grow(uint32_t c, unsigned ns1) {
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

// Makes the chain of single-state contexts that continue the found state's branch; returns its
// deepest context, or 0 when memory ran out.
uint32_t PpmdModel::CreateSuccessors(bool skip, uint32_t s1, uint32_t c) {
    const uint32_t upBranch = Successor(foundState_);
    Chain ps;
    unsigned n = 0;
    if (!skip)
        ps[n++] = foundState_;
    c = WalkToBranch(upBranch, s1, c, ps, n);
    if (n == 0 || broken_)
        return broken_ ? 0 : c;
    State up{heap_.U8(upBranch), 0, upBranch + 1};
    const uint8_t flags = static_cast<uint8_t>(HighFlag(Symbol(foundState_), kHighLead) +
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

// Walks up from c, crediting the found symbol in each suffix (s1 is its state in the first),
// and stacks in ps the states that still lead to upBranch; gives the context to grow from.
uint32_t PpmdModel::WalkToBranch(uint32_t upBranch, uint32_t s1, uint32_t c, Chain& ps,
                                 unsigned& n) {
    const uint8_t fSymbol = Symbol(foundState_);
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

// For a found state with no successor yet: points it and its suffixes' states at the text, then
// finds or makes the context that follows.
uint32_t PpmdModel::ReduceOrder(uint32_t s1, uint32_t c) {
    const uint32_t c1 = c;
    const uint32_t upBranch = heap_.text;
    const uint8_t fSymbol = Symbol(foundState_);
    SetSuccessor(foundState_, upBranch);
    ++orderFall_;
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
            s = Credit(c, fSymbol);
        }
        if (Successor(s) != 0)
            break;
        SetSuccessor(s, upBranch);
        ++orderFall_;
    }
    if (Successor(s) <= upBranch) {
        const uint32_t found = foundState_;
        foundState_ = s;
        SetSuccessor(s, CreateSuccessors(false, 0, c));
        foundState_ = found;
    }
    if (orderFall_ == 1 && c1 == maxContext_) {
        SetSuccessor(foundState_, Successor(s));
        --heap_.text;
    }
    return Successor(s);
}

// Credits symbol in context c as a branch is reduced; gives its state there.
uint32_t PpmdModel::Credit(uint32_t c, uint8_t symbol) {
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
    const uint32_t c = pruner_.UndoAdded(maxContext_, c1);
    pruner_.Soften(c, minContext_);
    if (!cutOff_ || heap_.UsedMemory() < (heap_.Size() >> 1)) {
        Restart();
        return;
    }
    for (unsigned steps = 0; Suffix(maxContext_) != 0 && steps <= kMaxOrder + 1; ++steps)
        maxContext_ = Suffix(maxContext_);
    pruner_.CutDown(maxContext_);
    heap_.glueCount = 0;
    orderFall_ = maxOrder_;
}

} // namespace dunzip
