// SPDX-License-Identifier: MIT
// Makes and drives the archive view of an archive window.
#include "shell/ArchiveView.h"

#include "view/ZZipWindow.h"

QWidget* ArchiveView::Create(QWidget* parent, const QString& archivePath,
                             const ViewContext& context) {
    return new ZZipWindow(parent, archivePath, context);
}

void ArchiveView::Read(QWidget* view) {
    if (auto* w = qobject_cast<ZZipWindow*>(view))
        w->ReadArchive();
}

bool ArchiveView::CanClose(QWidget* view) {
    auto* w = qobject_cast<ZZipWindow*>(view);
    return !w || w->CanClose();
}

ZMDIChild::ViewHooks ArchiveView::Hooks() {
    return {&ArchiveView::Create, &ArchiveView::Read, &ArchiveView::CanClose};
}
