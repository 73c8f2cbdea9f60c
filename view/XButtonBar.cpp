// SPDX-License-Identifier: MIT
// The header band's buttons in column sequence.
#include "view/XButtonBar.h"

#include "view/SortCodes.h"

XButtonBar::~XButtonBar() {
    XButton* button = Head;
    while (button) {
        XButton* next = button->NextButton;
        delete button;
        button = next;
    }
}

void XButtonBar::Add(XButton* button) {
    button->Column = static_cast<int16_t>(Tail ? Tail->Column + 1 : sortcode::FirstColumn);
    button->PrevButton = Tail;
    button->NextButton = nullptr;
    if (Tail)
        Tail->NextButton = button;
    else
        Head = button;
    Tail = button;
}

XButton* XButtonBar::Next() {
    XButton* button = Cursor;
    if (button)
        Cursor = button->NextButton;
    return button;
}

XButton* XButtonBar::Prev() {
    XButton* button = Cursor;
    if (button)
        Cursor = button->PrevButton;
    return button;
}

XButton* XButtonBar::Find(int column) const {
    for (XButton* button = Head; button; button = button->NextButton)
        if (button->Column == column)
            return button;
    return nullptr;
}
