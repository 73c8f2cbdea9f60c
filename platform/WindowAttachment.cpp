// SPDX-License-Identifier: MIT
// Attachments as child objects of a window, found by walking up the windows that own a widget.
#include "platform/WindowAttachment.h"

WindowAttachment::WindowAttachment(QWidget* window, const void* kind, std::any value)
    : kind_(kind), value_(std::move(value)) {
    Remove(window, kind);
    setParent(window->window());
}

WindowAttachment* WindowAttachment::On(const QWidget* window, const void* kind) {
    for (QObject* child : window->children()) {
        auto* attachment = qobject_cast<WindowAttachment*>(child);
        if (attachment && attachment->kind_ == kind)
            return attachment;
    }
    return nullptr;
}

WindowAttachment* WindowAttachment::Nearest(const QWidget* from, const void* kind) {
    // A dialog opened from another dialog is owned by that dialog's window: walk up the owners.
    for (const QWidget* w = from ? from->window() : nullptr; w;
         w = w->parentWidget() ? w->parentWidget()->window() : nullptr) {
        if (WindowAttachment* attachment = On(w, kind))
            return attachment;
    }
    return nullptr;
}

void WindowAttachment::Remove(QWidget* window, const void* kind) {
    delete On(window->window(), kind);
}
