// SPDX-License-Identifier: MIT
// The archive window.
#include "shell/ZMDIChild.h"

#include "platform/CommandRouter.h"
#include "resources/CommandIds.h"
#include "resources/DialogIds.h"
#include "resources/ResourceImages.h"
#include "settings/ZINISettings.h"

#include <QCloseEvent>

ZMDIChild::ZMDIChild(QWidget* parent, const QString& title, const QString& archivePath,
                     ViewHooks hooks, const ViewContext& context, CommandRouter& router)
    : QMdiSubWindow(parent), hooks_(std::move(hooks)), settings_(context.Settings),
      router_(router) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("ZMDIChild"));
    setWindowTitle(title);
    setWindowIcon(ResourceIcon(1002));
    View_ = hooks_.Create(this, archivePath, context);
    setWidget(View_);
    // Selection changes decide what the archive commands may do, whatever made them (the list's
    // own mouse handling and its commands change it without the user's notice). At once, not
    // queued: a key pressed right after a click may come before queued work.
    hooks_.WatchSelection(View_, this, [this] { router_.Update(); });
}

ZMDIChild::~ZMDIChild() {
    View_->disconnect(this);
}

void ZMDIChild::ReadArchive() {
    // Posted, as the close command is: the reading may have come from a command still running.
    if (hooks_.Read(View_) != dlgid::Ok)
        QMetaObject::invokeMethod(this, "close", Qt::QueuedConnection);
}

bool ZMDIChild::CanClose() {
    settings_.GetWindowState().ChildMaximized = isMaximized() ? 1 : 0;
    return hooks_.CanClose(View_);
}

bool ZMDIChild::CommandEnable(int id, CommandState&) {
    return id == cmd::CloseWindow || id == cmd::Refresh;
}

void ZMDIChild::CommandRun(int id) {
    if (id == cmd::CloseWindow)
        QMetaObject::invokeMethod(this, "close", Qt::QueuedConnection);
    else if (id == cmd::Refresh)
        ReadArchive();
}

void ZMDIChild::closeEvent(QCloseEvent* event) {
    if (!CanClose()) {
        event->ignore();
        return;
    }
    QMdiSubWindow::closeEvent(event);
}
