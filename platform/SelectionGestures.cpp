// SPDX-License-Identifier: MIT
// Clicks, drags, movement keys and Space on a list's selection.
#include "platform/SelectionGestures.h"

namespace {
constexpr Qt::KeyboardModifiers kSelectMods = Qt::ShiftModifier | Qt::ControlModifier;
} // namespace

SelectionGestures::SelectionGestures(SelectionModel& selection, View view)
    : selection_(selection), view_(std::move(view)) {}

void SelectionGestures::SelectAlone(int row) {
    // Counted before the model changes its flags. With rows 2, 5 and 7 selected, choosing 5 gives
    // 3 > 1, so rows 2 and 7 must lose their highlight and the whole view is repainted; with
    // nothing selected, 0 > 0 is false and one row is enough.
    const bool others = selection_.SelectedCount() > (selection_.IsSelected(row) ? 1 : 0);
    if (!selection_.SelectAlone(row))
        return;
    if (others)
        view_.repaintAll();
    else
        view_.repaintRow(row);
}

void SelectionGestures::SelectAnchorRange(int row, bool keepOthers, bool on) {
    if (selection_.SelectAnchorRange(row, keepOthers, on))
        view_.repaintAll();
}

void SelectionGestures::Click(int row, Qt::KeyboardModifiers mods) {
    mods &= kSelectMods;
    // Every press sets both drag fields anew, so DragTo never works with the state of an earlier
    // press.
    dragKeeps_ = mods.testFlag(Qt::ControlModifier);
    dragOn_ = true;
    if (mods == kSelectMods) {
        SelectAnchorRange(row, true, true);
    } else if (mods == Qt::ShiftModifier) {
        SelectAnchorRange(row, false, true);
    } else if (mods == Qt::ControlModifier) {
        // Read before the flag flips: a Ctrl press on a selected row gives false, and the drag
        // that follows then deselects the rows it covers.
        dragOn_ = !selection_.IsSelected(row);
        selection_.SetSelected(row, dragOn_);
        view_.repaintRow(row);
        selection_.SetAnchor(row);
    } else {
        SelectAlone(row);
        selection_.SetAnchor(row);
    }
    view_.moveCaret(row);
}

void SelectionGestures::DragTo(int row) {
    SelectAnchorRange(row, dragKeeps_, dragOn_);
    view_.moveCaret(row);
}

int SelectionGestures::KeyTarget(int key, int count, int caret, int fullRows) {
    const int last = count - 1;
    const bool none = caret < 0;
    const int at = qMax(caret, 0);
    // At least 1, so paging still moves when one row or none is wholly visible; 10 visible rows
    // give steps of 9.
    const int page = qMax(1, fullRows - 1);
    switch (key) {
    case Qt::Key_Up:
        return none ? 0 : qMax(0, at - 1);
    case Qt::Key_Down:
        return none ? 0 : qMin(last, at + 1);
    case Qt::Key_PageUp:
        return qMax(0, at - page);
    case Qt::Key_PageDown:
        return none ? qMin(last, page) : qMin(last, at + page);
    case Qt::Key_Home:
        return 0;
    case Qt::Key_End:
        return last;
    default:
        return -1;
    }
}

void SelectionGestures::MoveByKey(int target, Qt::KeyboardModifiers mods) {
    mods &= kSelectMods;
    if (mods.testFlag(Qt::ShiftModifier)) {
        // Left without an anchor, the model would start the range at target itself. Taking the
        // caret first makes Shift+Down from row 3 select 3..4.
        if (selection_.Anchor() < 0)
            selection_.SetAnchor(qMax(selection_.Caret(), 0));
        SelectAnchorRange(target, mods.testFlag(Qt::ControlModifier), true);
    } else {
        if (!mods.testFlag(Qt::ControlModifier))
            SelectAlone(target);
        selection_.SetAnchor(target);
    }
    // The caret moves last because the anchor fallback above needs its old row.
    view_.moveCaret(target);
}

void SelectionGestures::Space(Qt::KeyboardModifiers mods) {
    mods &= kSelectMods;
    const int row = qMax(selection_.Caret(), 0);
    if (mods == Qt::ControlModifier) {
        selection_.Toggle(row);
        view_.repaintRow(row);
        selection_.SetAnchor(row);
    } else if (mods.testFlag(Qt::ShiftModifier)) {
        // The anchor stays put, so later Shift gestures extend from the same row.
        SelectAnchorRange(row, mods.testFlag(Qt::ControlModifier), true);
    } else {
        SelectAlone(row);
        selection_.SetAnchor(row);
    }
    view_.moveCaret(row);
}
