// SPDX-License-Identifier: MIT
// Driving a modal template dialog from a test: acting once it is up, and clicking its controls.
#pragma once

#include "platform/DialogBuilder.h"

#include <QAbstractButton>
#include <QDialog>
#include <QObject>
#include <QTest>
#include <QTimer>
#include <functional>

// Runs act once the dialog is up and returns the dialog's result; a watchdog ends it with 99 so
// a failed check cannot hang the test.
inline int RunDriven(QDialog& dlg, const std::function<void(QDialog&)>& act) {
    QTimer::singleShot(0, &dlg, [&dlg, act] { act(dlg); });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, &dlg, [&dlg] { dlg.done(99); });
    watchdog.start(60000);
    return dlg.exec();
}

// Clicks button control id with the mouse, near its left edge: on a check box's indicator, well
// inside a push button. A missing control fails the test.
inline void Click(QWidget& dlg, int id) {
    auto* button = qobject_cast<QAbstractButton*>(DialogBuilder::Control(&dlg, id));
    QVERIFY2(button, qPrintable(QStringLiteral("control %1").arg(id)));
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}
