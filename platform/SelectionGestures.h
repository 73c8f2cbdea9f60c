// SPDX-License-Identifier: MIT
// What the extended-selection gestures of a list box do to its selection.
#pragma once

#include "platform/SelectionModel.h"

#include <QtCore/qnamespace.h>
#include <functional>

// A click selects one row (anchor and caret move there), Shift+click selects anchor..row,
// Ctrl+click toggles one row and moves the anchor, Ctrl+Shift+click adds anchor..row; a drag
// from the press stretches the range from the anchor to the row under the pointer, giving it the
// state the press gave (Ctrl keeps the rows outside it). A movement key moves the caret and
// selects it alone, with Shift extends from the anchor, with Ctrl moves only the caret; without
// Shift it also moves the anchor. Space selects the caret row alone, with Ctrl toggles it, with
// Shift selects anchor..caret. Only the Shift and Ctrl modifiers count.
//
// The list repaints and moves its caret (scrolling it into view) through the view it gives;
// whether a gesture changed the selection is the model's Changed mark.
class SelectionGestures {
public:
    struct View {
        std::function<void(int row)> repaintRow;
        std::function<void()> repaintAll;
        std::function<void(int row)> moveCaret;
    };

    // selection outlives the gestures.
    SelectionGestures(SelectionModel& selection, View view);

    void Click(int row, Qt::KeyboardModifiers mods);
    // The pointer, still pressed since a Click, is over row.
    void DragTo(int row);
    // A movement key that goes to target (KeyTarget).
    void MoveByKey(int target, Qt::KeyboardModifiers mods);
    void Space(Qt::KeyboardModifiers mods);

    // The row a movement key goes to in a list of count rows with its caret at caret (-1: none)
    // and fullRows rows wholly visible: Page Up and Down move by one row less than those, and
    // with no caret yet the first arrow goes to row 0. -1 for a key that moves nothing.
    static int KeyTarget(int key, int count, int caret, int fullRows);

private:
    // Only the row itself needs repainting unless other rows lost their flags.
    void SelectAlone(int row);
    void SelectAnchorRange(int row, bool keepOthers, bool on);

    SelectionModel& selection_;
    View view_;
    bool dragKeeps_ = false; // Ctrl drag: rows outside the range keep their state
    bool dragOn_ = true;     // the state a drag gives its range
};
