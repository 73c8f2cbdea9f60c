// SPDX-License-Identifier: MIT
// The PPMd model's memory: one block holding the text area and 12-byte units, with its own
// allocator.
#include "decoders/PpmdHeap.h"

#include <new>

namespace dunzip {

namespace {
// A free block starts with a node: a stamp marking it free, the next free block, its size in units.
constexpr uint32_t kNext = 4, kUnits = 8;
constexpr int kGlueInterval = 1 << 13;
} // namespace

bool PpmdHeap::Reserve(uint32_t size) {
    // Size classes: 1..4 units by one, then steps of 2, 3 and 4 up to 128.
    unsigned units = 0;
    for (unsigned i = 0; i < kIndexes; ++i) {
        const unsigned step = i >= 12 ? 4 : (i >> 2) + 1;
        for (unsigned s = 0; s < step; ++s)
            unitsClass_[units++] = static_cast<uint8_t>(i);
        classUnits_[i] = static_cast<uint8_t>(units);
    }
    // The slack holds the guard stamp written where the free gap starts, even when it is at the
    // end.
    cap_ = uint64_t{kTextStart} + size + kUnit;
    mem_.reset(new (std::nothrow) uint8_t[cap_]);
    size_ = size;
    return mem_ != nullptr;
}

void PpmdHeap::Reset() {
    freeList_.fill(0);
    freeCount_.fill(0);
    text = kTextStart;
    gapHigh = text + size_;
    gapLow = unitsStart = gapHigh - size_ / 8 / kUnit * 7 * kUnit;
    glueCount = 0;
}

void PpmdHeap::Copy(uint32_t to, uint32_t from, uint32_t n) {
    if (Ok(to, n) && Ok(from, n))
        std::memmove(mem_.get() + to, mem_.get() + from, n);
}

void PpmdHeap::PushFree(uint32_t block, unsigned index) {
    SetU32(block, kEmpty);
    SetU32(block + kNext, freeList_[index]);
    SetU32(block + kUnits, classUnits_[index]);
    freeList_[index] = block;
    ++freeCount_[index];
}

uint32_t PpmdHeap::PopFree(unsigned index) {
    const uint32_t node = freeList_[index];
    freeList_[index] = U32(node + kNext);
    --freeCount_[index];
    return node;
}

void PpmdHeap::SplitBlock(uint32_t block, unsigned oldIndex, unsigned newIndex) {
    const unsigned rest = UnitsOf(oldIndex) - UnitsOf(newIndex);
    InsertRun(block + UnitsOf(newIndex) * kUnit, rest);
}

// Files a run of at most 128 units as one block of a size class and, if the run falls between
// classes, the few units left over as a second block.
void PpmdHeap::InsertRun(uint32_t block, unsigned units) {
    unsigned index = IndexOf(units);
    if (UnitsOf(index) != units) {
        const unsigned head = UnitsOf(--index);
        PushFree(block + head * kUnit, IndexOf(units - head));
    }
    PushFree(block, index);
}

uint32_t PpmdHeap::AllocUnits(unsigned index) {
    if (freeList_[index] != 0)
        return PopFree(index);
    const uint32_t bytes = UnitsOf(index) * kUnit;
    if (bytes <= gapHigh - gapLow) {
        const uint32_t block = gapLow;
        gapLow += bytes;
        return block;
    }
    return AllocUnitsRare(index);
}

uint32_t PpmdHeap::AllocUnitsRare(unsigned index) {
    if (glueCount == 0) {
        GlueFreeBlocks();
        if (freeList_[index] != 0)
            return PopFree(index);
    }
    unsigned i = index;
    do {
        if (++i == kIndexes) {
            // No larger free block: borrow from the top of the text area.
            const uint32_t bytes = UnitsOf(index) * kUnit;
            --glueCount;
            if (unitsStart - text > bytes) {
                unitsStart -= bytes;
                return unitsStart;
            }
            return 0;
        }
    } while (freeList_[i] == 0);
    const uint32_t block = PopFree(i);
    SplitBlock(block, i, index);
    return block;
}

uint32_t PpmdHeap::AllocContext() {
    if (gapHigh != gapLow) {
        gapHigh -= kUnit;
        return gapHigh;
    }
    if (freeList_[0] != 0)
        return PopFree(0);
    return AllocUnitsRare(0);
}

uint32_t PpmdHeap::ShrinkUnits(uint32_t block, unsigned oldUnits, unsigned newUnits) {
    const unsigned i0 = IndexOf(oldUnits), i1 = IndexOf(newUnits);
    if (i0 == i1)
        return block;
    if (freeList_[i1] != 0) {
        const uint32_t moved = PopFree(i1);
        Copy(moved, block, newUnits * kUnit);
        PushFree(block, i0);
        return moved;
    }
    SplitBlock(block, i0, i1);
    return block;
}

uint32_t PpmdHeap::MoveUnitsUp(uint32_t block, unsigned units) {
    const unsigned index = IndexOf(units);
    if (block > unitsStart + 16 * 1024 || block > freeList_[index])
        return block;
    const uint32_t moved = PopFree(index);
    Copy(moved, block, units * kUnit);
    if (block != unitsStart)
        PushFree(block, index);
    else
        unitsStart += UnitsOf(index) * kUnit;
    return moved;
}

void PpmdHeap::FreeUnits(uint32_t block, unsigned units) {
    PushFree(block, IndexOf(units));
}

void PpmdHeap::SpecialFreeUnit(uint32_t block) {
    if (block != unitsStart)
        PushFree(block, 0);
    else
        unitsStart += kUnit;
}

// Merges every free block with the free blocks right above it, then files the merged blocks again.
void PpmdHeap::GlueFreeBlocks() {
    glueCount = kGlueInterval;
    freeCount_.fill(0);
    // The free gap is not on any list: a stamp of 0 where it starts stops the merging there.
    if (gapLow != gapHigh)
        SetU32(gapLow, 0);
    uint32_t head = LinkGlued();
    while (head != 0 && !broken_) {
        uint32_t node = head;
        head = U32(node + kNext);
        unsigned units = U32(node + kUnits);
        if (units == 0)
            continue;
        for (; units > 128; units -= 128, node += 128 * kUnit)
            PushFree(node, kIndexes - 1);
        InsertRun(node, units);
    }
}

// Empties the free lists into one chain of merged blocks, in list order; gives its head.
uint32_t PpmdHeap::LinkGlued() {
    uint32_t head = 0;
    uint32_t tailNext = 0; // offset of the chain's last link field; 0 while the chain is empty
    for (unsigned i = 0; i < kIndexes; ++i) {
        uint32_t next = freeList_[i];
        freeList_[i] = 0;
        while (next != 0 && !broken_) {
            const uint32_t node = next;
            if (U32(node + kUnits) != 0) {
                if (tailNext == 0)
                    head = node;
                else
                    SetU32(tailNext, node);
                tailNext = node + kNext;
                for (;;) {
                    const uint32_t units = U32(node + kUnits);
                    const uint32_t after = node + units * kUnit;
                    if (U32(after) != kEmpty || broken_)
                        break;
                    SetU32(node + kUnits, units + U32(after + kUnits));
                    SetU32(after + kUnits, 0);
                }
            }
            next = U32(node + kNext);
        }
    }
    if (tailNext != 0)
        SetU32(tailNext, 0);
    return head;
}

void PpmdHeap::ExpandTextArea() {
    std::array<uint32_t, kIndexes> count{};
    if (gapLow != gapHigh)
        SetU32(gapLow, 0);
    uint32_t node = unitsStart;
    while (U32(node) == kEmpty && !broken_) {
        SetU32(node, 0);
        const uint32_t units = U32(node + kUnits);
        ++count[IndexOf(units < 1 || units > 128 ? 1 : units)];
        node += units * kUnit;
    }
    unitsStart = node;
    // Unlink the blocks just marked (stamp 0) from their lists, keeping the others' order.
    for (unsigned i = 0; i < kIndexes; ++i) {
        uint32_t link = 0; // 0: the list head itself
        uint32_t at = freeList_[i];
        while (count[i] != 0 && at != 0 && !broken_) {
            const uint32_t next = U32(at + kNext);
            if (U32(at) == 0) {
                if (link == 0)
                    freeList_[i] = next;
                else
                    SetU32(link, next);
                --freeCount_[i];
                --count[i];
            } else {
                link = at + kNext;
            }
            at = next;
        }
    }
}

uint32_t PpmdHeap::UsedMemory() const {
    uint32_t freeUnits = 0;
    for (unsigned i = 0; i < kIndexes; ++i)
        freeUnits += freeCount_[i] * classUnits_[i];
    return size_ - (gapHigh - gapLow) - (unitsStart - text) - freeUnits * kUnit;
}

} // namespace dunzip
