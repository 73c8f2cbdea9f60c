// SPDX-License-Identifier: MIT
// Values hung on a window for the widgets in it and the windows it owns, gone with the window.
#pragma once

#include <QObject>
#include <QWidget>
#include <any>
#include <utility>

// A value hung on a window as a child object, so that it lives and dies with that window: the
// way a test hands a stand-in (a message box responder, an accessibility observer, a fixed
// design scale) to the widgets it made, with no process-wide setting that could outlive the
// test and reach the widgets of the next. It applies to every widget in the window and in the
// windows the window owns (dialogs, boxes, their children); the one nearest the widget wins.
// Values of each type T are a kind of their own: a window holds at most one of each.
class WindowAttachment : public QObject {
    Q_OBJECT

public:
    // Hangs value on window's window (window itself when it is one), in place of the value of
    // that type hung there before.
    template <typename T> static void Set(QWidget* window, T value) {
        new WindowAttachment(window, Kind<T>(), std::any(std::move(value)));
    }
    // Takes the value of type T off window's window.
    template <typename T> static void Clear(QWidget* window) { Remove(window, Kind<T>()); }
    // The value of type T on from's window or, failing that, on the window owning that one,
    // and so on up; null for a null from or when none is found. Valid until that window is
    // destroyed or given another value of the type.
    template <typename T> static const T* Find(const QWidget* from) {
        const WindowAttachment* found = Nearest(from, Kind<T>());
        return found ? std::any_cast<T>(&found->value_) : nullptr;
    }

private:
    WindowAttachment(QWidget* window, const void* kind, std::any value);
    static WindowAttachment* Nearest(const QWidget* from, const void* kind);
    static WindowAttachment* On(const QWidget* window, const void* kind);
    static void Remove(QWidget* window, const void* kind);
    // One address per type: the kind that tells the values of each type apart.
    template <typename T> static const void* Kind() {
        static const char kind = 0;
        return &kind;
    }

    const void* kind_;
    std::any value_;
};
