// SPDX-License-Identifier: MIT
// The archive window.
#include "shell/ZMDIChild.h"

#include "platform/CommandRouter.h"
#include "platform/ListBox.h"
#include "resources/CommandIds.h"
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
    if (hooks_.Create)
        View_ = hooks_.Create(this, archivePath, context);
    if (View_) {
        setWidget(View_);
        // Selection changes decide what the archive commands may do, whatever made them (the
        // list's own mouse handling and its commands change it without the user's notice). At
        // once, not queued: a key pressed right after a click may come before queued work.
        for (ListBox* list : View_->findChildren<ListBox*>())
            connect(list, &ListBox::SelectedRowsChanged, this, [this] { router_.Update(); });
    }
}

ZMDIChild::~ZMDIChild() {
    if (View_) {
        for (ListBox* list : View_->findChildren<ListBox*>())
            disconnect(list, &ListBox::SelectedRowsChanged, this, nullptr);
    }
}

void ZMDIChild::ReadArchive() {
    if (View_ && hooks_.Read)
        hooks_.Read(View_);
}

bool ZMDIChild::CanClose() {
    if (settings_)
        settings_->GetWindowState().ChildMaximized = isMaximized() ? 1 : 0;
    if (!View_ || !hooks_.CanClose)
        return true;
    return hooks_.CanClose(View_);
}

bool ZMDIChild::CommandEnable(int id, CommandState&) {
    return id == cmd::CloseWindow;
}

void ZMDIChild::CommandRun(int id) {
    if (id == cmd::CloseWindow)
        QMetaObject::invokeMethod(this, "close", Qt::QueuedConnection);
}

void ZMDIChild::closeEvent(QCloseEvent* event) {
    if (!CanClose()) {
        event->ignore();
        return;
    }
    QMdiSubWindow::closeEvent(event);
}
