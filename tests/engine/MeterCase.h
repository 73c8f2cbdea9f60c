// SPDX-License-Identifier: MIT
// The set-up of the widget tests that run meters over a shown owner window.
#pragma once

#include "platform/MessageBox.h"

#include <QObject>
#include <QWidget>
#include <vector>

// A test object's case: parent_, a shown window to own the case's meters, whose message boxes
// (each meter shows its own over itself) are recorded in boxes_ and answered OK until a case
// hangs another responder there.
class MeterCase : public QObject {
protected:
    // From init(): no boxes yet, and a fresh owner.
    void StartCase() {
        boxes_.clear();
        parent_ = new QWidget;
        AttachMessageBoxResponder(parent_, [this](const MessageBoxCall& call) {
            boxes_.push_back(call);
            return mb::IDOK;
        });
        parent_->show();
    }
    // From cleanup(): the owner goes, with its meters and its responder.
    void EndCase() {
        delete parent_;
        parent_ = nullptr;
    }

    QWidget* parent_ = nullptr;
    std::vector<MessageBoxCall> boxes_;
};
