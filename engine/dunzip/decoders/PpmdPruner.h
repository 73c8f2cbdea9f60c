// SPDX-License-Identifier: MIT
// Shrinks a full PPMd model: undoes a half-made update and cuts the tree to fit its memory again.
#pragma once

#include "decoders/PpmdHeap.h"

#include <cstdint>

namespace dunzip {

// Works on the records of a PpmdModel (same layout) in the heap it is given, which must outlive it.
class PpmdPruner {
public:
    PpmdPruner(PpmdHeap& heap, unsigned maxOrder) : heap_(heap), maxOrder_(maxOrder) {}

    // Takes back the symbol just added to each context from maxContext down to stop (excluded);
    // returns stop.
    uint32_t UndoAdded(uint32_t maxContext, uint32_t stop);
    // Ages the statistics of each context from c down to stop (excluded).
    void Soften(uint32_t c, uint32_t stop);
    // Cuts the tree under root (the order-0 context) until at most 3/4 of the memory is used.
    void CutDown(uint32_t root);

private:
    uint32_t CutOff(uint32_t ctx, unsigned order);
    uint32_t CutStates(uint32_t ctx, unsigned order);
    // Rebuilds a context's states after they changed: fewer units, frequencies scaled down.
    void Refresh(uint32_t ctx, unsigned oldUnits, unsigned scale);
    // Turns a context whose states fell to one into a single-state context.
    void MakeSingle(uint32_t ctx, uint32_t stats);

    PpmdHeap& heap_;
    unsigned maxOrder_;
};

} // namespace dunzip
