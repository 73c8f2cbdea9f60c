// SPDX-License-Identifier: MIT
// The help window and the search for the help book.
#include "platform/HelpWindow.h"

#include "config.h"
#include "platform/MessageBox.h"
#include "platform/WindowPlacement.h"
#include "resources/ShellTexts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QScreen>
#include <QUrl>

namespace {
QPointer<HelpWindow> gWindow;
}

HelpWindow::HelpWindow(QWidget* owner) : QTextBrowser(owner) {
    setWindowFlag(Qt::Window);
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(ShellTexts::HelpTitle());
    setOpenExternalLinks(false);
    resize(kWidth, kHeight);
}

void HelpWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QTextBrowser::keyPressEvent(event);
}

void HelpWindow::PlaceOver(QWidget* owner) {
    // As large as it was made, but never larger than the owner's screen leaves room for.
    QWidget* anchor = WindowPlacement::Anchor(owner);
    if (anchor == this)
        anchor = nullptr;
    const QScreen* screen = WindowPlacement::ScreenOf(anchor);
    const QMargins frame = WindowPlacement::FrameOf(anchor);
    QSize size(kWidth, kHeight);
    if (screen)
        size = size.boundedTo(screen->availableGeometry().size().shrunkBy(frame));
    resize(size);
    WindowPlacement::Place(this, owner);
}

HelpWindow* HelpWindow::Current() {
    return gWindow.data();
}

QStringList HelpWindow::SearchPath() {
    QStringList dirs;
    const QString env = qEnvironmentVariable("QUILLBOX_HELP_DIR");
    if (!env.isEmpty())
        dirs << env;
    dirs << QCoreApplication::applicationDirPath() + QStringLiteral("/../share/quillbox-lite/help");
    dirs << QStringLiteral(QBX_HELP_DIR_INSTALL) << QStringLiteral(QBX_HELP_DIR_BUILD);
    return dirs;
}

QString HelpWindow::PageFile(const QString& helpFile, Command command) {
    const QString book = QFileInfo(helpFile).completeBaseName();
    if (book.isEmpty())
        return QString();
    const QString page =
        command == HelpOnHelp ? QStringLiteral("using.html") : QStringLiteral("index.html");
    for (const QString& dir : SearchPath()) {
        const QString file = QDir(dir).filePath(book + '/' + page);
        if (QFileInfo(file).isFile())
            return QDir::cleanPath(QFileInfo(file).absoluteFilePath());
    }
    return QString();
}

bool HelpWindow::Run(QWidget* owner, const QString& helpFile, Command command) {
    if (command == Quit) {
        if (gWindow)
            gWindow->close();
        return true;
    }
    const QString file = PageFile(helpFile, command);
    if (file.isEmpty()) {
        ShowMessageBox(owner, ShellTexts::HelpNotFound().arg(helpFile), ShellTexts::HelpTitle(),
                       mb::OK | mb::ICONEXCLAMATION);
        return false;
    }
    QWidget* window = owner ? owner->window() : nullptr;
    // Placed whenever it comes up anew or for another owner; one already shown stays where the
    // user put it.
    bool place = !gWindow || !gWindow->isVisible();
    if (!gWindow) {
        gWindow = new HelpWindow(window);
    } else if (gWindow->parentWidget() != window) {
        gWindow->setParent(window, gWindow->windowFlags() | Qt::Window);
        place = true;
    }
    gWindow->setSource(QUrl::fromLocalFile(file));
    if (place)
        gWindow->PlaceOver(window);
    gWindow->show();
    gWindow->raise();
    gWindow->activateWindow();
    return true;
}
