// SPDX-License-Identifier: MIT
// Acting on a modal dialog that a call under test opens by itself, found by its object name.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <functional>

// From construction on, polls every 10 ms for the active modal widget; once it is a dialog named
// name, runs act on it (once). Any modal dialog still up when timeoutMs have passed is ended
// with 99, so a failed check cannot hang exec(). Destroy the step when the call that opens the
// dialog has returned.
class ModalStep {
public:
    ModalStep(QString name, std::function<void(QDialog&)> act, int timeoutMs = 60000)
        : name_(std::move(name)), act_(std::move(act)), timeoutMs_(timeoutMs) {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
        clock_.start();
        timer_.start();
    }
    ModalStep(const ModalStep&) = delete;
    ModalStep& operator=(const ModalStep&) = delete;

    // Whether act has run.
    bool Ran() const { return ran_; }

private:
    void Poll() {
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dlg && !ran_ && dlg->objectName() == name_) {
            ran_ = true;
            act_(*dlg);
            return;
        }
        if (dlg && clock_.elapsed() > timeoutMs_)
            dlg->done(99);
    }

    QString name_;
    std::function<void(QDialog&)> act_;
    int timeoutMs_;
    QTimer timer_;
    QElapsedTimer clock_;
    bool ran_ = false;
};
