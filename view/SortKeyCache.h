// SPDX-License-Identifier: MIT
// The integer sort keys of a list's records under one code, kept by handle between comparisons.
#pragma once

#include "view/EntryRows.h"
#include "view/SortCodes.h"
#include "view/TextRanks.h"

#include <QCollator>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// Placing a hundred thousand rows should compare integers, not collate texts or read dates
// again. The keys are made in handle order the first time a comparison needs them: numbers as
// order-preserving integers, date keys as their codes (DateKey::Code), texts as ranks made when a
// batch of rows is about to be placed (TextRanks). Two records have no integer key: a date key
// that is not plain digits, and a text record added after its batch was ranked; their records
// are compared instead, which orders as the keys do.
//
// The keys are dropped when the code or the store's epoch changes, and whenever the rows release
// their keys (EntryRows::ReleaseKeys): the cache registers itself with rows for as long as it
// lives, so that a list at rest holds no keys.
class SortKeyCache {
public:
    // Fewer new text records than this are not ranked; they collate afresh when compared.
    static constexpr uint32_t kRankBatch = 64;

    // rows outlives the cache; collator is copied.
    SortKeyCache(const EntryRows& rows, const QCollator& collator);
    ~SortKeyCache();
    SortKeyCache(const SortKeyCache&) = delete;
    SortKeyCache& operator=(const SortKeyCache&) = delete;

    // Makes the keys of code for handle and every handle given out so far that has none yet;
    // keys of another code or of an earlier store are dropped first. Keys under way in steps
    // (CoverInSteps) are finished first.
    void Cover(sortcode::Code code, uint32_t handle);
    // The same for every handle given out so far, in steps of about work comparisons' worth
    // (a batch of text records ranked in steps too): true once they are all covered. Records
    // must not be freed before then, unless the store starts again.
    bool CoverInSteps(sortcode::Code code, std::size_t work);
    // Whether the record of handle existed when its keys were made. handle must be covered.
    bool Alive(uint32_t handle) const;
    // Under the code last covered: -1 when a's key is below b's, +1 when above or equal; 0 when
    // either record has no integer key, which leaves the comparison to the records themselves.
    // Both handles must be covered and alive.
    int Compare(uint32_t a, uint32_t b) const;
    // Frees every key; the next Cover makes them again.
    void Drop();

private:
    void Reset(sortcode::Code code);
    void ResetIfStale(sortcode::Code code);
    void Add(uint32_t handle);
    bool HasKey(uint32_t handle) const;

    const EntryRows& rows_;
    QCollator collator_;
    std::vector<uint8_t> alive_; // the record existed when its keys were made
    std::vector<uint64_t> key_;
    sortcode::Code code_{}; // 0: no keys
    uint32_t epoch_ = 0;
    // Covering in steps: where it started (the batch ranked once all are added), and the
    // ranking under way.
    std::optional<uint32_t> steppedFrom_;
    std::unique_ptr<TextRanks> ranking_;
};
