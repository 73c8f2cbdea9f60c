// SPDX-License-Identifier: MIT
// Ranks of many records' text sort keys, made without holding every collation key at once.
#pragma once

#include "view/EntryRows.h"
#include "view/SortCodes.h"

#include <QCollator>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// For the text codes (sortcode::IsText: FileName, AttrText, DirPath, extension then FileName)
// the ranks order exactly as the collation keys of the case-folded texts do: equal keys share a
// rank, a greater key has a greater rank. Comparing collation keys scattered over the heap is
// slow and keeping one per record costs more memory than the record, so the keys are made as
// bytes, back to back in one block, and sorted there; the sorted sequence is checked against the
// collator's own comparison of neighbours. Where byte keys cannot be had (the C locale) or
// disagree, the records are spread into buckets by a sorted sample of keys (which stays in the
// cache) and each small bucket is then sorted with keys made for it alone.
class TextRanks {
public:
    // Byte keys where they can be had, else buckets; or buckets only.
    enum class Way { Quickest, Buckets };

    // Writes rank[h] for every handle h below alive.size() with alive[h] set; rank must be at
    // least that long. True when the ranks came from byte keys, false when from buckets.
    static bool Rank(const EntryRows& rows, sortcode::Code code, const QCollator& collator,
                     const std::vector<uint8_t>& alive, std::vector<uint64_t>& rank,
                     Way way = Way::Quickest);

    // The same ranking in steps, so that a million names are ranked without holding the
    // screen: Step(work) does about work comparisons' worth and tells whether every rank is
    // written. Until then rows, alive and rank must stay as they are (no record freed, neither
    // vector resized), and collator alive, and rank is not to be read.
    TextRanks(const EntryRows& rows, sortcode::Code code, const QCollator& collator,
              const std::vector<uint8_t>& alive, std::vector<uint64_t>& rank,
              Way way = Way::Quickest);
    ~TextRanks();
    TextRanks(const TextRanks&) = delete;
    TextRanks& operator=(const TextRanks&) = delete;
    bool Step(std::size_t work);
    // Once done: whether the ranks came from byte keys.
    bool ByBytes() const;

private:
    class Job;
    std::unique_ptr<Job> job_;
};
