// SPDX-License-Identifier: MIT
// What a message of the engine shows (text, buttons and icon, caption), and the code table.
#pragma once

#include <QString>
#include <cstdint>

// The engine's message kinds made into boxes, with no window in them, so that a meter on the
// screen and a run without one tell the same texts. Numbers as in ZMeterDlg::MessageDisplay.
struct MeterMessage {
    QString Text; // empty: no box is shown
    unsigned Style = 0;
    QString Caption;

    // The box of message kind with the numbers a and b and the engine's text (may be null).
    // Kind 11 shows the text of code a, or nothing when that text has fewer than 2 characters.
    static MeterMessage Plan(uint16_t kind, int16_t a, int16_t b, const char* text);
    // Puts the code's text (empty for 40, 48, 49; "Unknown Error" for an unlisted code) into
    // text when given; returns -1 when the code ends a run, 0 for 0 and 49.
    static int DescribeCode(uint16_t code, QString* text = nullptr);
    // True when the box asks something: it has more than one button.
    bool IsQuestion() const;
};
