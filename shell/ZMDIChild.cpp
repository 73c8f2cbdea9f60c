// SPDX-License-Identifier: MIT
// The archive window.
#include "shell/ZMDIChild.h"

#include "platform/CommandRouter.h"
#include "platform/ListBox.h"
#include "resources/ResourceImages.h"
#include "settings/ZINISettings.h"
#include "shell/ArchiveView.h"

#include <QCloseEvent>

namespace {

ZMDIChild::ViewHooks& Hooks() {
    static ZMDIChild::ViewHooks hooks;
    return hooks;
}

} // namespace

void ZMDIChild::SetViewHooks(ViewHooks hooks) {
    Hooks() = std::move(hooks);
}

ZMDIChild::ZMDIChild(QWidget* parent, const QString& title, const QString& archivePath,
                     ZINISettings& settings, CommandRouter& router)
    : QMdiSubWindow(parent), settings_(settings), router_(router) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("ZMDIChild"));
    setWindowTitle(title);
    setWindowIcon(ResourceIcon(1002));
    View_ =
        Hooks().Create ? Hooks().Create(this, archivePath) : ArchiveView::Create(this, archivePath);
    if (View_) {
        setWidget(View_);
        // Selection changes decide what the archive commands may do.
        for (ListBox* list : View_->findChildren<ListBox*>()) {
            connect(list, &ListBox::SelectionChanged, &router_, &CommandRouter::RequestUpdate);
        }
    }
}

void ZMDIChild::ReadArchive() {
    if (!View_)
        return;
    if (Hooks().Read)
        Hooks().Read(View_);
    else
        ArchiveView::Read(View_);
}

bool ZMDIChild::CanClose() {
    settings_.GetWindowState().ChildMaximized = isMaximized() ? 1 : 0;
    if (!View_)
        return true;
    return Hooks().CanClose ? Hooks().CanClose(View_) : ArchiveView::CanClose(View_);
}

bool ZMDIChild::CommandEnable(int id, CommandState&) {
    return id == 24339;
}

void ZMDIChild::CommandRun(int id) {
    if (id == 24339)
        QMetaObject::invokeMethod(this, "close", Qt::QueuedConnection);
}

void ZMDIChild::closeEvent(QCloseEvent* event) {
    if (!CanClose()) {
        event->ignore();
        return;
    }
    QMdiSubWindow::closeEvent(event);
}
