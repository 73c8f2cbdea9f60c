// SPDX-License-Identifier: MIT
// The selection of a list of rows: flags in a vector, a counter kept with them, caret, anchor.
#include "platform/SelectionModel.h"

#include <algorithm>
#include <utility>

SelectionModel::SelectionModel(int rows) : flags_(size_t(std::max(rows, 0)), 0) {}

int SelectionModel::RowCount() const {
    return int(flags_.size());
}

bool SelectionModel::Contains(int row) const {
    return row >= 0 && row < RowCount();
}

bool SelectionModel::IsSelected(int row) const {
    return Contains(row) && flags_[size_t(row)] != 0;
}

int SelectionModel::SelectedCount() const {
    return count_;
}

std::vector<int> SelectionModel::SelectedRows() const {
    std::vector<int> out;
    out.reserve(size_t(count_));
    // The counter says when the last selected row has been seen.
    for (size_t i = 0; i < flags_.size() && int(out.size()) < count_; ++i) {
        if (flags_[i])
            out.push_back(int(i));
    }
    return out;
}

// ---- flags ----

bool SelectionModel::SetSelected(int row, bool on) {
    if (!Contains(row) || (flags_[size_t(row)] != 0) == on)
        return false;
    flags_[size_t(row)] = on;
    count_ += on ? 1 : -1;
    changed_ = true;
    return true;
}

bool SelectionModel::Toggle(int row) {
    return SetSelected(row, !IsSelected(row));
}

bool SelectionModel::SetRange(int first, int last, bool on) {
    if (first > last)
        std::swap(first, last);
    first = std::max(first, 0);
    last = std::min(last, RowCount() - 1);
    if (first > last)
        return false;
    auto begin = flags_.begin() + first, end = flags_.begin() + last + 1;
    const int wasOn = int(std::count(begin, end, std::uint8_t(1)));
    const int delta = on ? int(end - begin) - wasOn : -wasOn;
    std::fill(begin, end, std::uint8_t(on));
    if (delta == 0)
        return false;
    count_ += delta;
    changed_ = true;
    return true;
}

bool SelectionModel::Invert() {
    if (flags_.empty())
        return false;
    for (std::uint8_t& f : flags_)
        f ^= 1;
    count_ = RowCount() - count_;
    changed_ = true;
    return true;
}

// Clearing everything and setting one flag is cheaper than finding the scattered others; a row
// that was already the only one selected is left as it was, which is no change.
bool SelectionModel::SelectAlone(int row) {
    const bool wasOn = IsSelected(row);
    const bool others = count_ > (wasOn ? 1 : 0);
    if (others) {
        std::fill(flags_.begin(), flags_.end(), std::uint8_t(0));
        count_ = 0;
        changed_ = true;
        if (wasOn) {
            flags_[size_t(row)] = 1;
            count_ = 1;
        }
    }
    return SetSelected(row, true) || others;
}

bool SelectionModel::SelectAnchorRange(int row, bool keepOthers, bool on) {
    if (!Contains(row))
        return false;
    if (!Contains(anchor_))
        anchor_ = row;
    const bool cleared = !keepOthers && SelectAlone(anchor_);
    return SetRange(anchor_, row, on) || cleared;
}

// ---- caret and anchor ----

int SelectionModel::Caret() const {
    return caret_;
}

int SelectionModel::Anchor() const {
    return anchor_;
}

bool SelectionModel::SetCaret(int row) {
    if (row != -1 && !Contains(row))
        return false;
    caret_ = row;
    return true;
}

bool SelectionModel::SetAnchor(int row) {
    if (row != -1 && !Contains(row))
        return false;
    anchor_ = row;
    return true;
}

// ---- rows ----

int SelectionModel::InsertRow(int row) {
    if (row < 0 || row > RowCount())
        row = RowCount();
    flags_.insert(flags_.begin() + row, 0);
    if (caret_ >= row)
        ++caret_;
    if (anchor_ >= row)
        ++anchor_;
    return row;
}

void SelectionModel::InsertRows(const std::vector<int>& positions) {
    const int oldRows = RowCount();
    const int total = oldRows + int(positions.size());
    std::vector<std::uint8_t> flags;
    flags.reserve(size_t(total));
    int newCaret = -1, newAnchor = -1;
    size_t next = 0;
    int old = 0;
    for (int r = 0; r < total; ++r) {
        const bool wanted = next < positions.size() && positions[next] == r;
        next += wanted;
        // Once the old rows run out, every further row is a new one.
        if (wanted || old == oldRows) {
            flags.push_back(0);
            continue;
        }
        if (old == caret_)
            newCaret = r;
        if (old == anchor_)
            newAnchor = r;
        flags.push_back(flags_[size_t(old++)]);
    }
    flags_.swap(flags);
    caret_ = newCaret;
    anchor_ = newAnchor;
}

bool SelectionModel::DeleteRow(int row) {
    if (!Contains(row))
        return false;
    if (flags_[size_t(row)])
        --count_;
    flags_.erase(flags_.begin() + row);
    const int last = RowCount() - 1;
    if (caret_ > row)
        --caret_;
    if (anchor_ > row)
        --anchor_;
    caret_ = std::min(caret_, last);
    anchor_ = std::min(anchor_, last);
    return true;
}

void SelectionModel::Clear() {
    flags_.clear();
    count_ = 0;
    caret_ = anchor_ = -1;
}

// ---- change mark ----

bool SelectionModel::Changed() const {
    return changed_;
}

void SelectionModel::ClearChanged() {
    changed_ = false;
}
