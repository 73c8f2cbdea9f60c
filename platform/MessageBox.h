// SPDX-License-Identifier: MIT
// Modal message boxes with the old platform's styles and results, and the responders of tests.
#pragma once

#include <QString>
#include <functional>

class QWidget;

// Button sets, icons and results, with the old platform's values.
namespace mb {
constexpr unsigned OK = 0x0000;
constexpr unsigned OKCANCEL = 0x0001;
constexpr unsigned ABORTRETRYIGNORE = 0x0002;
constexpr unsigned YESNOCANCEL = 0x0003;
constexpr unsigned YESNO = 0x0004;
constexpr unsigned RETRYCANCEL = 0x0005;
constexpr unsigned ICONSTOP = 0x0010; // also ICONHAND, ICONERROR
constexpr unsigned ICONQUESTION = 0x0020;
constexpr unsigned ICONEXCLAMATION = 0x0030;
constexpr unsigned ICONINFORMATION = 0x0040;
constexpr unsigned DEFBUTTON2 = 0x0100;
constexpr unsigned DEFBUTTON3 = 0x0200;
constexpr unsigned TYPEMASK = 0x000F;
constexpr unsigned ICONMASK = 0x00F0;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
} // namespace mb

// One box as shown: what a test responder is given.
struct MessageBoxCall {
    QWidget* owner = nullptr;
    QString text;
    QString caption; // as shown: "Error" when the caller gave none
    unsigned style = 0;
};

// Shows a modal box owned by owner (may be null) and returns the button pressed (mb::IDOK ...).
// The box is placed over its owner's window, wholly on that window's screen
// (WindowPlacement).
// A null or empty caption is shown as "Error". Closing the box by Escape or the title bar gives
// IDCANCEL where there is a Cancel button, else the box's only or first button.
int ShowMessageBox(QWidget* owner, const QString& text, const QString& caption, unsigned style);

// A stand-in for the user, for tests: it is handed each box instead of the screen and returns
// the button pressed.
using MessageBoxResponder = std::function<int(const MessageBoxCall&)>;

// Hangs responder on window's window: every box owned by a widget in that window, or in a window
// it owns (its dialogs, theirs), goes to the responder instead of the screen, for as long as the
// window lives. The responder nearest the box's owner wins; an empty function takes it off.
void AttachMessageBoxResponder(QWidget* window, MessageBoxResponder responder);

// Boxes that no window answers go to the innermost MessageBoxResponderScope (its own header).
