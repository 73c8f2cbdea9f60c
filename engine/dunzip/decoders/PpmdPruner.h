// SPDX-License-Identifier: MIT
// Shrinks a PPMd model: halves a context's counts, undoes a half-made update, cuts the tree.
#pragma once

#include "decoders/PpmdHeap.h"
#include "decoders/PpmdRecords.h"

#include <cstdint>

namespace dunzip {

// Works on the records of a PpmdModel in the heap it is given, which must outlive it.
class PpmdPruner : private PpmdRecords {
public:
    PpmdPruner(PpmdHeap& heap, unsigned maxOrder) : PpmdRecords(heap), maxOrder_(maxOrder) {}

    // Takes back the symbol just added to each context from longest down to stop (excluded);
    // returns stop.
    uint32_t UndoAdded(uint32_t longest, uint32_t stop);
    // Ages the statistics of each context from ctx down to stop (excluded).
    void Soften(uint32_t ctx, uint32_t stop);
    // Cuts the tree under root (the order-0 context) until at most 3/4 of the memory is used.
    void CutDown(uint32_t root);
    // Halves the frequencies of ctx's states (adding adder first), coded first and the rest kept
    // sorted, and drops those that fall to zero; returns ctx's first state afterwards.
    uint32_t Rescale(uint32_t ctx, uint32_t coded, unsigned adder);

private:
    uint32_t CutOff(uint32_t ctx, unsigned order);
    uint32_t CutStates(uint32_t ctx, unsigned order);
    // Rebuilds a context's states after they changed: fewer units, frequencies scaled down.
    void Refresh(uint32_t ctx, unsigned oldUnits, unsigned scale);
    // Turns a context whose states fell to one into a single-state context.
    void MakeSingle(uint32_t ctx, uint32_t states);
    // Drops the states of zero frequency from the end of ctx's states (last is the last of them)
    // and sets its total from the halved frequencies (freqSum) and escapes (escapeFreq).
    uint32_t DropZeros(uint32_t ctx, uint32_t last, unsigned escapeFreq, unsigned freqSum);
    // Moves the state at state down to at, shifting the states from at up by one.
    void MoveDown(uint32_t state, uint32_t at);

    unsigned maxOrder_;
};

} // namespace dunzip
