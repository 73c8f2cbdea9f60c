// SPDX-License-Identifier: MIT
// Makes and drives the archive view of an archive window.
#include "shell/ArchiveView.h"

#include "view/ZZipWindow.h"

QWidget* ArchiveView::Create(QWidget* parent, const QString& archivePath,
                             const ViewContext& context) {
    return new ZZipWindow(parent, archivePath, context);
}

namespace {
ZZipWindow& Window(QWidget* view) {
    Q_ASSERT(qobject_cast<ZZipWindow*>(view));
    return *static_cast<ZZipWindow*>(view);
}
} // namespace

int ArchiveView::Read(QWidget* view) {
    return Window(view).ReadArchive();
}

bool ArchiveView::CanClose(QWidget* view) {
    return Window(view).CanClose();
}

void ArchiveView::WatchSelection(QWidget* view, QObject* receiver, std::function<void()> changed) {
    QObject::connect(&Window(view), &ZZipWindow::SelectedRowsChanged, receiver, std::move(changed));
}

ZMDIChild::ViewHooks ArchiveView::Hooks() {
    return {&ArchiveView::Create, &ArchiveView::Read, &ArchiveView::CanClose,
            &ArchiveView::WatchSelection};
}
