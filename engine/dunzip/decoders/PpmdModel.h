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
    uint32_t FindSymbol(uint32_t ctx, uint8_t symbol) const;

    static constexpr int kEscaped = -3;

    // Decoding one symbol: in a single-state context, among all states of a larger one, or, after
    // an escape, in the suffixes with the symbols tried excluded. Each gives the symbol, kEscaped,
    // kEndMark or kDamaged.
    int DecodeSingleState(PpmdRangeDecoder& rc);
    int DecodeMultiState(PpmdRangeDecoder& rc);
    int DecodeAfterEscape(PpmdRangeDecoder& rc);
    unsigned CollectCandidates(unsigned want, std::array<uint32_t, 256>& candidates,
                               uint32_t& freqSum) const;

    // Learning from the symbol just coded, by where it was found; then on to the next context.
    void UpdateLaterState();
    void UpdateFirstState();
    void UpdateAfterEscape();
    void UpdateSingleState();
    void MoveToSuccessor();
    void Rescale();

    void UpdateModel();
    uint32_t CreditInSuffix();
    bool AddSymbol(uint32_t ctx, unsigned codingLastIndex, unsigned othersFreq, uint32_t successor,
                   uint8_t symbol, unsigned symbolFreq);
    using StateStack = std::array<uint32_t, kMaxOrder + 1>;
    uint32_t CreateSuccessors(bool skipCoded, uint32_t suffixState, uint32_t ctx);
    uint32_t WalkToBranch(uint32_t branch, uint32_t suffixState, uint32_t ctx, StateStack& pending,
                          unsigned& depth);
    uint32_t CreditOnBranch(uint32_t ctx, uint8_t symbol);
    bool MakeRoomForState(uint32_t ctx, unsigned lastIndex);
    uint32_t ReduceOrder(uint32_t suffixState, uint32_t ctx);
    void RestoreModel(uint32_t stop);
    void Restart();

    PpmdPruner pruner_;
    unsigned maxOrder_;
    // The context of the longest run ending here, and the one the current symbol is coded in.
    uint32_t longestContext_ = 0, codingContext_ = 0;
    unsigned ordersShort_ = 0; // how far the model stands below its full order (see the glossary)
    bool cutOffWhenFull_;      // restoration by cutting the tree down rather than restarting
    bool broken_ = false;      // the model reached a state no sound stream leads to
    uint32_t codedState_ = 0;  // the state of the symbol just coded
    // The escape count a single-state context starts with when it gains a second symbol, learnt
    // from the binary estimate at the last escape from one.
    unsigned binaryEscape_ = 0;
    // 1 when the last symbol was coded by a single-state context, or by the first state of a larger
    // one holding half its total or more.
    unsigned lastWasLikely_ = 0;
    uint32_t runLength_ = 0, runStart_ = 0; // signed counts kept in two's complement
    std::array<uint8_t, 256> excluded_{};   // symbols already tried since the last escape
    PpmdEstimator estimator_;
};

} // namespace dunzip
