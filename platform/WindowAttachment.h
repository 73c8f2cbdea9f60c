// SPDX-License-Identifier: MIT
// Values hung on a window for the widgets in it and the windows it owns, gone with the window.
#pragma once

#include <QObject>
#include <QWidget>
#include <utility>

// An object hung on a window as a child, so that it lives and dies with that window: the way a
// test hands a stand-in (a message box responder, an accessibility observer, a fixed design
// scale) to the widgets it made, with no process-wide setting that could outlive the test and
// reach the widgets of the next. It applies to every widget in the window and in the windows
// the window owns (dialogs, boxes, their children); the one nearest the widget wins.
class WindowAttachment : public QObject {
    Q_OBJECT

public:
    ~WindowAttachment() override = default;

protected:
    // Hangs this on window's own window (window itself when it is one); one of the same kind
    // hung there before is deleted.
    WindowAttachment(QWidget* window, const void* kind);

    // The attachment of kind on from's window or, failing that, on the window owning that one,
    // and so on up; null for a null from or when none is found.
    static WindowAttachment* Find(const QWidget* from, const void* kind);
    // Deletes the attachment of kind hung on window's window, if any.
    static void Remove(QWidget* window, const void* kind);

private:
    static WindowAttachment* On(const QWidget* window, const void* kind);

    const void* kind_;
};

// A value of type T hung on a window; each type is a kind of its own.
template <typename T> class AttachedValue final : public WindowAttachment {
public:
    // Hangs value on window's window, in place of the one hung there before.
    static void Set(QWidget* window, T value) { new AttachedValue(window, std::move(value)); }
    // Takes the value off window's window.
    static void Clear(QWidget* window) { Remove(window, Kind()); }
    // The value hung nearest from (Find); null when there is none. Valid until that window
    // is destroyed or given another value.
    static const T* Find(const QWidget* from) {
        auto* found = static_cast<AttachedValue*>(WindowAttachment::Find(from, Kind()));
        return found ? &found->value_ : nullptr;
    }

private:
    AttachedValue(QWidget* window, T value)
        : WindowAttachment(window, Kind()), value_(std::move(value)) {}
    // One address per type: the kind that tells the attachments of each type apart.
    static const void* Kind() {
        static const char kind = 0;
        return &kind;
    }

    T value_;
};
