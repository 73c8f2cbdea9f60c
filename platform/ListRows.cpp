// SPDX-License-Identifier: MIT
// A list box's rows: placing, holding back and placing held rows in a batch or in slices.
#include "platform/ListRows.h"

#include <algorithm>

ListRows::ListRows(SelectionModel& selection) : selection_(selection) {}

ListRows::~ListRows() = default;

std::size_t ListRows::Count() const {
    return items_.size() + pending_.size() + (placing_ ? placing_->Size() : 0);
}

// Upper bound: after every row that compares equal, as one-by-one adds must place it.
int ListRows::SortedPosition(ItemData data) const {
    auto it = std::upper_bound(items_.begin(), items_.end(), data,
                               [this](ItemData a, ItemData b) { return Less(a, b); });
    return int(it - items_.begin());
}

int ListRows::Insert(int index, ItemData data) {
    if (index < 0 || index > int(items_.size()))
        index = int(items_.size());
    items_.insert(items_.begin() + index, data);
    selection_.InsertRow(index);
    return index;
}

ListRows::ItemData ListRows::Erase(int index) {
    const ItemData data = items_[size_t(index)];
    items_.erase(items_.begin() + index);
    selection_.DeleteRow(index);
    return data;
}

std::vector<ListRows::ItemData> ListRows::TakePlaced() {
    std::vector<ItemData> out;
    out.swap(items_);
    selection_.Clear();
    return out;
}

// Held rows are taken unplaced: the compare function may already be gone when the list is.
std::vector<ListRows::ItemData> ListRows::TakeEverything() {
    std::vector<ItemData> rows, held;
    rows.swap(items_);
    if (placing_) {
        held = placing_->Take();
        placing_.reset();
    }
    held.insert(held.end(), pending_.begin(), pending_.end());
    pending_.clear();
    selection_.Clear();
    rows.insert(rows.end(), held.begin(), held.end());
    return rows;
}

// Sorts the held rows stably and merges them after equal placed rows: the same sequence as
// adding them one by one, at O(n + m log m) instead of O(n * m).
void ListRows::PlaceHeld() {
    std::vector<ItemData> incoming;
    incoming.swap(pending_);
    std::stable_sort(incoming.begin(), incoming.end(),
                     [this](ItemData a, ItemData b) { return Less(a, b); });
    MergeHeld(std::move(incoming));
}

void ListRows::StartPlacing() {
    std::vector<ItemData> held;
    held.swap(pending_);
    placing_ = std::make_unique<SlicedSort>(std::move(held),
                                            [this](ItemData a, ItemData b) { return Less(a, b); });
    prepared_ = !prepare_;
}

bool ListRows::PlaceSome(std::size_t work) {
    if (!prepared_) {
        prepared_ = prepare_(work);
        return false;
    }
    return placing_->Step(work);
}

void ListRows::FinishPlacing() {
    while (!placing_->Step(SIZE_MAX)) {
    }
    std::vector<ItemData> sorted = placing_->Take();
    placing_.reset();
    MergeHeld(std::move(sorted));
}

// incoming is sorted; each of its rows goes after the placed rows that compare equal to it. The
// selection learns where the new rows went in one pass too.
void ListRows::MergeHeld(std::vector<ItemData> incoming) {
    std::vector<ItemData> rows;
    std::vector<int> added;
    rows.reserve(items_.size() + incoming.size());
    added.reserve(incoming.size());
    size_t i = 0, j = 0;
    while (i < items_.size() || j < incoming.size()) {
        bool takeOld = j == incoming.size() || (i < items_.size() && !Less(incoming[j], items_[i]));
        if (takeOld) {
            rows.push_back(items_[i++]);
        } else {
            added.push_back(int(rows.size()));
            rows.push_back(incoming[j++]);
        }
    }
    items_.swap(rows);
    selection_.InsertRows(added);
    batchPlaced_ = true;
}
