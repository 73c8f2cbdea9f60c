// SPDX-License-Identifier: MIT
// The rows of a list box: item data in list order, and the rows a sorted list holds back.
#pragma once

#include "platform/SelectionModel.h"
#include "platform/SlicedSort.h"

#include <QtGlobal>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

// The placed rows in list order, with a selection (one flag a row) that follows every change of
// them, and, for a sorted list, the rows held back while its redraw is off. Held rows are placed
// in one batch (PlaceHeld: a stable sort of them merged after the placed rows that compare
// equal, the very sequence one-by-one adds give) or in slices (StartPlacing, PlaceSome until it
// answers true, FinishPlacing). Rows held while others are placed in slices come after those.
// Nothing here paints or tells anyone: the list box does, after each call.
class ListRows {
public:
    using ItemData = quintptr;
    // Negative, 0 or positive as a sorts before, with or after b.
    using CompareFn = std::function<int(ItemData a, ItemData b)>;
    using PrepareFn = std::function<bool(std::size_t work)>;

    // selection outlives the rows.
    explicit ListRows(SelectionModel& selection);
    ~ListRows();
    ListRows(const ListRows&) = delete;
    ListRows& operator=(const ListRows&) = delete;

    // A list with a compare function is sorted.
    void SetCompare(CompareFn cmp) { compare_ = std::move(cmp); }
    bool Sorted() const { return bool(compare_); }
    // Run before rows are placed in slices, in slices of its own (see ListBox::SetPrepareSort).
    void SetPrepare(PrepareFn prepare) { prepare_ = std::move(prepare); }

    const std::vector<ItemData>& Placed() const { return items_; }
    // Placed, held and being placed.
    std::size_t Count() const;
    std::size_t HeldCount() const { return pending_.size(); }
    bool HasHeld() const { return !pending_.empty(); }
    bool Placing() const { return placing_ != nullptr; }

    // Holds data back, to be placed later.
    void Hold(ItemData data) { pending_.push_back(data); }
    // Where a sorted list places data: after every placed row comparing equal.
    int SortedPosition(ItemData data) const;
    // Places data at index (at the end when index is -1 or past it); returns the index.
    int Insert(int index, ItemData data);
    // Removes placed row index, which must exist, and returns its data.
    ItemData Erase(int index);
    // Removes every placed row and returns them in order.
    std::vector<ItemData> TakePlaced();
    // Removes every row, unplaced: the placed ones in order, then those being placed, then the
    // held ones.
    std::vector<ItemData> TakeEverything();

    // Places every held row in one batch.
    void PlaceHeld();
    // Moves the held rows into a placing in slices.
    void StartPlacing();
    // About work comparisons' worth of the placing under way, the preparation first; true once
    // the rows are sorted and FinishPlacing may place them.
    bool PlaceSome(std::size_t work);
    // Sorts to the end whatever the placing has not sorted yet and places it.
    void FinishPlacing();

    // Held rows were placed in one batch since the mark was last cleared.
    bool BatchPlaced() const { return batchPlaced_; }
    void ClearBatchPlaced() { batchPlaced_ = false; }

private:
    bool Less(ItemData a, ItemData b) const { return compare_(a, b) < 0; }
    void MergeHeld(std::vector<ItemData> incoming);

    SelectionModel& selection_;
    std::vector<ItemData> items_;
    std::vector<ItemData> pending_;
    std::unique_ptr<SlicedSort> placing_;
    CompareFn compare_;
    PrepareFn prepare_;
    bool prepared_ = false; // prepare_ has answered true for the placing under way
    bool batchPlaced_ = false;
};
