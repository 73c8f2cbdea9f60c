// SPDX-License-Identifier: MIT
// The PPMd model's memory: one block holding the text area and 12-byte units, with its own
// allocator.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>

namespace dunzip {

// Every record of the model lives in this block and is named by its byte offset; 0 is null. The
// allocator reproduces the encoder's exactly (free lists by size class, gluing, borrowing from the
// text area), because when and how memory runs out decides how the model is restored, and decoding
// follows the encoder only while both models stay identical. Out-of-range offsets, which a sound
// model never makes, read as 0 and set Broken() instead of touching memory outside the block.
class PpmdHeap {
public:
    static constexpr uint32_t kUnit = 12;
    static constexpr unsigned kIndexes = 38;

    // Reserves size bytes of model memory (plus a little slack); false when it cannot be had.
    bool Reserve(uint32_t size);
    // Empties the block: the text area back to its start, every unit free.
    void Reset();

    uint8_t U8(uint32_t off) const { return Ok(off, 1) ? mem_[off] : 0; }
    uint16_t U16(uint32_t off) const { return Load<uint16_t>(off); }
    uint32_t U32(uint32_t off) const { return Load<uint32_t>(off); }
    void SetU8(uint32_t off, uint8_t v) {
        if (Ok(off, 1))
            mem_[off] = v;
    }
    void SetU16(uint32_t off, uint16_t v) { Store(off, v); }
    void SetU32(uint32_t off, uint32_t v) { Store(off, v); }
    // Copies n bytes between records of the block (the ranges do not overlap).
    void Copy(uint32_t to, uint32_t from, uint32_t n);
    bool Broken() const { return broken_; }

    unsigned UnitsOf(unsigned index) const { return classUnits_[index]; }
    unsigned IndexOf(unsigned units) const { return unitsClass_[units - 1]; }

    // Units of size class index; 0 when memory is exhausted.
    uint32_t AllocUnits(unsigned index);
    // One unit for a context, taken from the top of the free gap first.
    uint32_t AllocContext();
    // Gives back a block of oldUnits units but newUnits, maybe moving it; returns where it is now.
    uint32_t ShrinkUnits(uint32_t block, unsigned oldUnits, unsigned newUnits);
    // Moves a block of units to a free block lower in memory when there is one, near the text area.
    uint32_t MoveUnitsUp(uint32_t block, unsigned units);
    void FreeUnits(uint32_t block, unsigned units);
    // Puts a block of size class index on its free list.
    void PushFree(uint32_t block, unsigned index);
    // Frees one unit; the text area's lowest unit goes back to the text area instead.
    void SpecialFreeUnit(uint32_t block);
    // Gives the free units just above the text area back to it.
    void ExpandTextArea();
    // Bytes in use by contexts and states.
    uint32_t UsedMemory() const;

    uint32_t Size() const { return size_; }
    uint32_t TextStart() const { return kTextStart; }
    // The text area [TextStart, unitsStart) keeps the symbols seen, text is where the next goes.
    // Above it lie the units; the free gap [gapLow, gapHigh) among them, not yet handed out,
    // gives states' blocks from its low end and contexts from its high end.
    uint32_t text = 0, unitsStart = 0, gapLow = 0, gapHigh = 0;
    // Counts down the allocations that had to borrow from the text area; at 0 the free blocks are
    // glued before the next such allocation.
    int glueCount = 0;

private:
    static constexpr uint32_t kTextStart = 4; // keeps offset 0 free for null
    static constexpr uint32_t kEmpty = 0xFFFFFFFF;

    bool Ok(uint32_t off, uint32_t n) const {
        if (static_cast<uint64_t>(off) + n <= cap_)
            return true;
        broken_ = true;
        return false;
    }
    template <typename T> T Load(uint32_t off) const {
        T v = 0;
        if (Ok(off, sizeof v))
            std::memcpy(&v, mem_.get() + off, sizeof v);
        return v;
    }
    template <typename T> void Store(uint32_t off, T v) {
        if (Ok(off, sizeof v))
            std::memcpy(mem_.get() + off, &v, sizeof v);
    }
    uint32_t PopFree(unsigned index);
    void SplitBlock(uint32_t block, unsigned oldIndex, unsigned newIndex);
    uint32_t AllocUnitsRare(unsigned index);
    void GlueFreeBlocks();
    uint32_t LinkGlued();
    void InsertRun(uint32_t block, unsigned units);

    std::unique_ptr<uint8_t[]> mem_;
    uint64_t cap_ = 0;
    uint32_t size_ = 0;
    mutable bool broken_ = false;
    std::array<uint32_t, kIndexes> freeList_{};
    std::array<uint32_t, kIndexes> freeCount_{}; // blocks on each free list
    std::array<uint8_t, kIndexes> classUnits_{};
    std::array<uint8_t, 128> unitsClass_{};
};

} // namespace dunzip
