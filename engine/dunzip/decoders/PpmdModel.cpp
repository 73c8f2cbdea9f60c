// SPDX-License-Identifier: MIT
// The PPMd variant I (revision 1) context model: predicts each byte from the bytes before it.
//
// Words used here and in the other Ppmd files:
//   symbol       a byte value 0..255; the encoder's end mark is an escape from the root.
//   context      a node of the model's tree for one run of preceding bytes, at most the model's
//                order long; it holds the states of the symbols seen after that run.
//   order        how many preceding bytes a context stands for; the root, order 0, holds all 256.
//   suffix       the context one byte shorter (its order less one); the root has none.
//   state        one symbol of a context: the symbol, its frequency (a count; past 124 the
//                context's counts are halved, which is rescaling) and its successor.
//   successor    what comes after a state's symbol: the context one order longer, or, until that
//                context is made, the offset in the text area where the symbols that followed it
//                are (so the context can be made from them later).
//   total        a context's total frequency: its states' frequencies plus its escape count.
//   last index   a context's symbol count - 1, as its record keeps it (so 0 is a single-state
//                context and 255 the root); PpmdRecords lays the records out.
//   escape       the coded event "none of this context's symbols": decoding goes on in the suffix,
//                with the symbols already tried excluded (masked), until one codes the symbol.
//   single-state (binary) context
//                a context that has seen one symbol; it keeps that state in its own record and
//                codes "this symbol or escape" with a probability learnt across such contexts.
//   SEE          secondary escape estimation: escape counts learnt across contexts of a kind
//                (symbol counts, totals, flags) instead of each context's own (PpmdEstimator).
//   flags        bits of a context: some symbol is 0x40 or above (kHighSymbol), the symbol that
//                led to the context was (kHighLead), the context was rescaled (kRescaled).
//   coded state  the state of the symbol just decoded, in the context that coded it.
//   longest and coding context
//                the context of the longest run at this point in the data, and the one the
//                current symbol is being coded in (its suffixes after escapes).
//   orders short how far the model stands below its full order: the order itself at a restart,
//                raised by each escape, lowered as longer contexts are made; at 0 a coded
//                state's successor context is taken as it stands.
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
constexpr unsigned kBinaryStepBits = 7, kAdaptBits = 7, kBinaryScale = 1u << 14;
constexpr uint8_t kBinaryEscapeInit[16] = {25, 14, 9, 7, 5, 5, 4, 4, 4, 3, 3, 3, 2, 2, 2, 2};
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
    heap_.gapHigh -= PpmdHeap::kUnit;
    const uint32_t root = heap_.gapHigh;
    const uint32_t rootStates = heap_.gapLow;
    heap_.gapLow += 128 * PpmdHeap::kUnit;
    longestContext_ = codingContext_ = root;
    codedState_ = rootStates;
    SetLastIndex(root, 255);
    SetFlags(root, 0);
    SetTotalFreq(root, 257);
    SetStates(root, rootStates);
    SetSuffix(root, 0);
    for (unsigned symbol = 0; symbol < 256; ++symbol)
        WriteState(rootStates + symbol * kStateSize, {static_cast<uint8_t>(symbol), 1, 0});
    estimator_.Reset();
}

// The state of symbol among ctx's states; a sound model always has it.
uint32_t PpmdModel::FindSymbol(uint32_t ctx, uint8_t symbol) const {
    const uint32_t states = States(ctx);
    const unsigned count = LastIndex(ctx) + 1;
    for (unsigned index = 0; index < count; ++index)
        if (Symbol(states + index * kStateSize) == symbol)
            return states + index * kStateSize;
    const_cast<PpmdModel*>(this)->broken_ = true;
    return states;
}

int PpmdModel::DecodeSymbol(PpmdRangeDecoder& rc) {
    int symbol = LastIndex(codingContext_) != 0 ? DecodeMultiState(rc) : DecodeSingleState(rc);
    if (symbol == kEscaped)
        symbol = DecodeAfterEscape(rc);
    return broken_ || heap_.Broken() ? kDamaged : symbol;
}

int PpmdModel::DecodeSingleState(PpmdRangeDecoder& rc) {
    const uint32_t state = OnlyState(codingContext_);
    uint16_t& prob =
        estimator_.Binary(Freq(state), LastIndex(Suffix(codingContext_)),
                          lastWasLikely_ + Flags(codingContext_) + ((runLength_ >> 26) & 0x20));
    if (rc.BinaryThreshold() < prob) {
        rc.Decode(0, prob);
        prob = static_cast<uint16_t>(prob + (1u << kBinaryStepBits) - ((prob + 32u) >> kAdaptBits));
        codedState_ = state;
        const uint8_t symbol = Symbol(state);
        UpdateSingleState();
        return symbol;
    }
    rc.Decode(prob, kBinaryScale - prob);
    prob = static_cast<uint16_t>(prob - ((prob + 32u) >> kAdaptBits));
    binaryEscape_ = kBinaryEscapeInit[prob >> 10];
    excluded_.fill(0);
    excluded_[Symbol(state)] = 1;
    lastWasLikely_ = 0;
    return kEscaped;
}

int PpmdModel::DecodeMultiState(PpmdRangeDecoder& rc) {
    uint32_t state = States(codingContext_);
    const unsigned total = TotalFreq(codingContext_);
    const uint32_t target = rc.Threshold(total);
    uint32_t cumFreq = Freq(state);
    if (target < cumFreq) {
        rc.Decode(0, cumFreq);
        codedState_ = state;
        const uint8_t symbol = Symbol(state);
        UpdateFirstState();
        return symbol;
    }
    lastWasLikely_ = 0;
    for (unsigned left = LastIndex(codingContext_); left > 0; --left) {
        state += kStateSize;
        cumFreq += Freq(state);
        if (cumFreq > target) {
            rc.Decode(cumFreq - Freq(state), Freq(state));
            codedState_ = state;
            const uint8_t symbol = Symbol(state);
            UpdateLaterState();
            return symbol;
        }
    }
    if (target >= total)
        return kDamaged;
    rc.Decode(cumFreq, total - cumFreq);
    excluded_.fill(0);
    for (uint32_t tried = States(codingContext_); tried <= state; tried += kStateSize)
        excluded_[Symbol(tried)] = 1;
    return kEscaped;
}

// Escapes to ever shorter contexts until one codes a symbol not yet excluded.
int PpmdModel::DecodeAfterEscape(PpmdRangeDecoder& rc) {
    std::array<uint32_t, 256> candidates;
    for (;;) {
        const unsigned excludedLastIndex = LastIndex(codingContext_);
        do {
            ++ordersShort_;
            if (Suffix(codingContext_) == 0)
                return kEndMark;
            codingContext_ = Suffix(codingContext_);
        } while (LastIndex(codingContext_) == excludedLastIndex && !heap_.Broken());
        if (LastIndex(codingContext_) < excludedLastIndex)
            return kDamaged;
        uint32_t candidatesFreq = 0;
        const unsigned candidateCount = CollectCandidates(
            LastIndex(codingContext_) - excludedLastIndex, candidates, candidatesFreq);
        uint32_t total = 0;
        const uint32_t ctx = codingContext_;
        PpmdEstimator::See& see =
            estimator_.Escape(LastIndex(ctx), TotalFreq(ctx), LastIndex(Suffix(ctx)),
                              excludedLastIndex, Flags(ctx), total);
        total += candidatesFreq;
        const uint32_t target = rc.Threshold(total);
        if (target < candidatesFreq) {
            unsigned chosen = 0;
            uint32_t cumFreq = Freq(candidates[0]);
            while (cumFreq <= target && chosen + 1 < candidateCount)
                cumFreq += Freq(candidates[++chosen]);
            rc.Decode(cumFreq - Freq(candidates[chosen]), Freq(candidates[chosen]));
            PpmdEstimator::Hit(see);
            codedState_ = candidates[chosen];
            const uint8_t symbol = Symbol(candidates[chosen]);
            UpdateAfterEscape();
            return symbol;
        }
        if (target >= total)
            return kDamaged;
        rc.Decode(candidatesFreq, total - candidatesFreq);
        see.scaledSum = static_cast<uint16_t>(see.scaledSum + total);
        for (unsigned index = 0; index < candidateCount; ++index)
            excluded_[Symbol(candidates[index])] = 1;
    }
}

// Collects the first want states of codingContext_ not yet excluded, adding their counts to
// freqSum.
unsigned PpmdModel::CollectCandidates(unsigned want, std::array<uint32_t, 256>& candidates,
                                      uint32_t& freqSum) const {
    unsigned count = 0;
    uint32_t state = States(codingContext_);
    for (unsigned index = 0; index <= LastIndex(codingContext_) && count < want;
         ++index, state += kStateSize)
        if (!excluded_[Symbol(state)]) {
            candidates[count++] = state;
            freqSum += Freq(state);
        }
    return count;
}

void PpmdModel::UpdateLaterState() {
    uint32_t state = codedState_;
    SetFreq(state, Freq(state) + 4u);
    SetTotalFreq(codingContext_, TotalFreq(codingContext_) + 4);
    if (Freq(state) > Freq(state - kStateSize)) {
        SwapStates(state, state - kStateSize);
        codedState_ = state -= kStateSize;
        if (Freq(state) > kMaxFreq)
            Rescale();
    }
    MoveToSuccessor();
}

void PpmdModel::UpdateFirstState() {
    const unsigned freq = Freq(codedState_), total = TotalFreq(codingContext_);
    lastWasLikely_ = 2 * freq >= total ? 1 : 0;
    runLength_ += lastWasLikely_;
    SetTotalFreq(codingContext_, total + 4);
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
    const uint32_t successor = Successor(codedState_);
    if (ordersShort_ == 0 && successor >= heap_.unitsStart) {
        codingContext_ = longestContext_ = successor;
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
    uint32_t codedSuccessor = Successor(codedState_);
    const unsigned codedFreq = Freq(codedState_);
    const uint8_t codedSymbol = Symbol(codedState_);
    const uint32_t suffixState = CreditInSuffix();
    const uint32_t longest = longestContext_;
    if (ordersShort_ == 0 && codedSuccessor != 0) {
        const uint32_t made = CreateSuccessors(true, suffixState, codingContext_);
        SetSuccessor(codedState_, made);
        if (made == 0)
            RestoreModel(longest);
        else
            longestContext_ = made;
        return;
    }
    heap_.SetU8(heap_.text++, codedSymbol);
    uint32_t successor = heap_.text;
    if (heap_.text >= heap_.unitsStart)
        return RestoreModel(longest);
    if (codedSuccessor == 0 || codedSuccessor < heap_.unitsStart) {
        codedSuccessor = codedSuccessor == 0 ? ReduceOrder(suffixState, codingContext_)
                                             : CreateSuccessors(false, suffixState, codingContext_);
        if (codedSuccessor == 0)
            return RestoreModel(longest);
    }
    if (--ordersShort_ == 0) {
        successor = codedSuccessor;
        heap_.text -= longestContext_ != codingContext_ ? 1 : 0;
    }
    const unsigned codingLastIndex = LastIndex(codingContext_);
    const unsigned othersFreq = TotalFreq(codingContext_) - codingLastIndex - codedFreq;
    for (uint32_t ctx = longest; ctx != codingContext_; ctx = Suffix(ctx)) {
        if (ctx == 0 || broken_ ||
            !AddSymbol(ctx, codingLastIndex, othersFreq, successor, codedSymbol, codedFreq))
            return RestoreModel(ctx);
    }
    longestContext_ = codingContext_ = codedSuccessor;
}

// Credits the symbol just coded in the suffix of codingContext_; gives its state there, or 0.
uint32_t PpmdModel::CreditInSuffix() {
    if (Freq(codedState_) >= kMaxFreq / 4 || Suffix(codingContext_) == 0)
        return 0;
    const uint32_t suffix = Suffix(codingContext_);
    if (LastIndex(suffix) == 0) {
        const uint32_t state = OnlyState(suffix);
        if (Freq(state) < 32)
            SetFreq(state, Freq(state) + 1u);
        return state;
    }
    uint32_t state = States(suffix);
    if (Symbol(state) != Symbol(codedState_)) {
        state = FindSymbol(suffix, Symbol(codedState_));
        if (state != States(suffix) && Freq(state) >= Freq(state - kStateSize)) {
            SwapStates(state, state - kStateSize);
            state -= kStateSize;
        }
    }
    if (Freq(state) < kMaxFreq - 9) {
        SetFreq(state, Freq(state) + 2u);
        SetTotalFreq(suffix, TotalFreq(suffix) + 2);
    }
    return state;
}

// Appends symbol to ctx, with successor and a frequency weighed from symbolFreq against the coding
// context (its last index and othersFreq, its total less that index and symbolFreq); false when
// memory ran out.
bool PpmdModel::AddSymbol(uint32_t ctx, unsigned codingLastIndex, unsigned othersFreq,
                          uint32_t successor, uint8_t symbol, unsigned symbolFreq) {
    const unsigned lastIndex = LastIndex(ctx);
    if (lastIndex != 0) {
        if (!MakeRoomForState(ctx, lastIndex))
            return false;
        SetTotalFreq(ctx, TotalFreq(ctx) + (3 * lastIndex + 1 < codingLastIndex ? 1 : 0));
    } else {
        const uint32_t states = heap_.AllocUnits(0);
        if (states == 0)
            return false;
        WriteState(states, ReadState(OnlyState(ctx)));
        SetStates(ctx, states);
        const unsigned freq = Freq(states) < kMaxFreq / 4 - 1 ? Freq(states) * 2u : kMaxFreq - 4;
        SetFreq(states, freq);
        SetTotalFreq(ctx, freq + binaryEscape_ + (codingLastIndex > 2 ? 1 : 0));
    }
    uint32_t newFreq = 2 * symbolFreq * (TotalFreq(ctx) + 6);
    const uint32_t weight = othersFreq + TotalFreq(ctx);
    if (newFreq < 6 * weight) {
        newFreq = 1 + (newFreq > weight ? 1 : 0) + (newFreq >= 4 * weight ? 1 : 0);
        SetTotalFreq(ctx, TotalFreq(ctx) + 4);
    } else {
        newFreq = 4 + (newFreq > 9 * weight ? 1 : 0) + (newFreq > 12 * weight ? 1 : 0) +
                  (newFreq > 15 * weight ? 1 : 0);
        SetTotalFreq(ctx, TotalFreq(ctx) + newFreq);
    }
    WriteState(States(ctx) + (lastIndex + 1) * kStateSize,
               {symbol, static_cast<uint8_t>(newFreq), successor});
    SetFlags(ctx, Flags(ctx) | HighFlag(symbol, kHighSymbol));
    SetLastIndex(ctx, lastIndex + 1);
    return true;
}

// Makes room for one more state in ctx, which has lastIndex + 1; false when memory ran out.
bool PpmdModel::MakeRoomForState(uint32_t ctx, unsigned lastIndex) {
    if ((lastIndex & 1) == 0)
        return true; // the last unit still has room for a state
    const unsigned oldUnits = (lastIndex + 1) >> 1;
    const unsigned sizeClass = heap_.IndexOf(oldUnits);
    if (sizeClass == heap_.IndexOf(oldUnits + 1))
        return true; // the block's size class already holds one unit more
    const uint32_t block = heap_.AllocUnits(sizeClass + 1);
    if (block == 0)
        return false;
    const uint32_t oldStates = States(ctx);
    heap_.Copy(block, oldStates, oldUnits * PpmdHeap::kUnit);
    heap_.PushFree(oldStates, sizeClass);
    SetStates(ctx, block);
    return true;
}

// Makes the chain of single-state contexts that continue the coded state's branch, from ctx up
// (suffixState as in WalkToBranch; skipCoded when the caller points the coded state at it);
// returns its deepest context, or 0 when memory ran out.
uint32_t PpmdModel::CreateSuccessors(bool skipCoded, uint32_t suffixState, uint32_t ctx) {
    const uint32_t branch = Successor(codedState_);
    StateStack pending;
    unsigned depth = 0;
    if (!skipCoded)
        pending[depth++] = codedState_;
    ctx = WalkToBranch(branch, suffixState, ctx, pending, depth);
    if (depth == 0 || broken_)
        return broken_ ? 0 : ctx;
    State newState{heap_.U8(branch), 0, branch + 1};
    const uint8_t flags = static_cast<uint8_t>(HighFlag(Symbol(codedState_), kHighLead) +
                                               HighFlag(newState.symbol, kHighSymbol));
    if (LastIndex(ctx) == 0) {
        newState.freq = Freq(OnlyState(ctx));
    } else {
        const uint32_t state = FindSymbol(ctx, newState.symbol);
        const uint32_t symbolFreq = Freq(state) - 1u;
        const uint32_t othersFreq = TotalFreq(ctx) - LastIndex(ctx) - symbolFreq;
        if (othersFreq == 0) {
            broken_ = true;
            return 0;
        }
        newState.freq = static_cast<uint8_t>(
            1 + (2 * symbolFreq <= othersFreq ? (5 * symbolFreq > othersFreq ? 1 : 0)
                                              : (symbolFreq + 2 * othersFreq - 3) / othersFreq));
    }
    do {
        const uint32_t made = heap_.AllocContext();
        if (made == 0)
            return 0;
        SetLastIndex(made, 0);
        SetFlags(made, flags);
        WriteState(OnlyState(made), newState);
        SetSuffix(made, ctx);
        SetSuccessor(pending[--depth], made);
        ctx = made;
    } while (depth != 0);
    return ctx;
}

// Walks up from ctx, crediting the coded symbol in each suffix (suffixState is its state in the
// first, when already credited) and stacks in pending the states that still lead to branch (the
// text where the coded symbol's continuation is); gives the context to grow from.
uint32_t PpmdModel::WalkToBranch(uint32_t branch, uint32_t suffixState, uint32_t ctx,
                                 StateStack& pending, unsigned& depth) {
    const uint8_t symbol = Symbol(codedState_);
    while (Suffix(ctx) != 0) {
        ctx = Suffix(ctx);
        uint32_t state = suffixState;
        if (suffixState != 0) {
            suffixState = 0;
        } else if (LastIndex(ctx) != 0) {
            state = FindSymbol(ctx, symbol);
            if (Freq(state) < kMaxFreq - 9) {
                SetFreq(state, Freq(state) + 1u);
                SetTotalFreq(ctx, TotalFreq(ctx) + 1);
            }
        } else {
            state = OnlyState(ctx);
            SetFreq(state,
                    Freq(state) + (LastIndex(Suffix(ctx)) == 0 && Freq(state) < 24 ? 1u : 0u));
        }
        if (Successor(state) != branch)
            return Successor(state);
        if (depth == pending.size() || broken_) {
            broken_ = true;
            return 0;
        }
        pending[depth++] = state;
    }
    return ctx;
}

// For a coded state with no successor yet: points it and its suffixes' states at the text, then
// finds or makes the context that follows.
uint32_t PpmdModel::ReduceOrder(uint32_t suffixState, uint32_t ctx) {
    const uint32_t start = ctx;
    const uint32_t text = heap_.text;
    const uint8_t symbol = Symbol(codedState_);
    SetSuccessor(codedState_, text);
    ++ordersShort_;
    uint32_t state = 0;
    for (unsigned steps = 0;; ++steps) {
        if (steps > kMaxOrder + 1 || broken_) {
            broken_ = true;
            return 0;
        }
        if (suffixState != 0) {
            ctx = Suffix(ctx);
            state = suffixState;
            suffixState = 0;
        } else {
            if (Suffix(ctx) == 0)
                return ctx;
            ctx = Suffix(ctx);
            state = CreditOnBranch(ctx, symbol);
        }
        if (Successor(state) != 0)
            break;
        SetSuccessor(state, text);
        ++ordersShort_;
    }
    if (Successor(state) <= text) {
        const uint32_t coded = codedState_;
        codedState_ = state;
        SetSuccessor(state, CreateSuccessors(false, 0, ctx));
        codedState_ = coded;
    }
    if (ordersShort_ == 1 && start == longestContext_) {
        SetSuccessor(codedState_, Successor(state));
        --heap_.text;
    }
    return Successor(state);
}

// Credits symbol in ctx as a branch is reduced; gives its state there.
uint32_t PpmdModel::CreditOnBranch(uint32_t ctx, uint8_t symbol) {
    if (LastIndex(ctx) == 0) {
        const uint32_t state = OnlyState(ctx);
        SetFreq(state, Freq(state) + (Freq(state) < 32 ? 1u : 0u));
        return state;
    }
    const uint32_t state = FindSymbol(ctx, symbol);
    if (Freq(state) < kMaxFreq - 9) {
        SetFreq(state, Freq(state) + 2u);
        SetTotalFreq(ctx, TotalFreq(ctx) + 2);
    }
    return state;
}

// Memory ran out while updating the contexts from longestContext_ down to stop (excluded):
// undo that, then restart, or cut the model down when so configured and it is still worth keeping.
void PpmdModel::RestoreModel(uint32_t stop) {
    heap_.text = heap_.TextStart();
    const uint32_t undone = pruner_.UndoAdded(longestContext_, stop);
    pruner_.Soften(undone, codingContext_);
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
