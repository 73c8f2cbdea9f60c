// SPDX-License-Identifier: MIT
// A help book of one contents page in a temporary folder, found by the help stand-in, and the
// check that a dialog's Help button shows it.
#pragma once

#include "platform/HelpWindow.h"
#include "tests/platform/DialogDriver.h"

#include <QByteArray>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

// Writes <dir>/<book>/index.html with body and points QUILLBOX_HELP_DIR at dir; false when the
// page could not be written. The test unsets the variable when it is done.
inline bool WriteHelpBook(const QTemporaryDir& dir, const QString& book, const QByteArray& body) {
    if (!dir.isValid() || !QDir(dir.path()).mkpath(book))
        return false;
    QFile page(dir.filePath(book + QStringLiteral("/index.html")));
    if (!page.open(QIODevice::WriteOnly) || page.write(body) != body.size())
        return false;
    page.close();
    qputenv("QUILLBOX_HELP_DIR", dir.path().toLocal8Bit());
    return true;
}

// Runs dlg with a help book in place, presses Help (988), then ends the dialog with 2. True
// when the help window showed while the dialog was up and the dialog ended with 2; no help
// window and no help setting stay behind.
inline bool HelpButtonShowsTheBook(QDialog& dlg) {
    QTemporaryDir dir;
    if (!WriteHelpBook(dir, QStringLiteral("qboxlite"), "<html><body>Contents</body></html>"))
        return false;
    bool helpShown = false;
    const int result = RunDriven(dlg, [&helpShown](QDialog& d) {
        Click(d, 988);
        helpShown = HelpWindow::Current() != nullptr;
        d.done(2);
    });
    HelpWindow::Run(nullptr, QStringLiteral("qboxlite.hlp"), HelpWindow::Quit);
    qunsetenv("QUILLBOX_HELP_DIR");
    return helpShown && result == 2;
}
