// SPDX-License-Identifier: MIT
// Where the list windows find the status bar's two text gadgets (selection and totals).
#pragma once

class QLabel;

// The frame registers its gadgets 1000 (selection) and 1010 (totals) once they exist; tests
// register labels of their own. Either may be null, and a destroyed gadget reads as null, so
// a list without a frame simply has no status texts.
class StatusGadgets {
public:
    static void Set(QLabel* selected, QLabel* total);
    static QLabel* Selected();
    static QLabel* Total();
};
