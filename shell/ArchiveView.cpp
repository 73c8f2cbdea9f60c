// SPDX-License-Identifier: MIT
// Makes and drives the archive view of an archive window.
#include "shell/ArchiveView.h"

#include <QWidget>

#if __has_include("view/ZZipWindow.h")
#include "view/ZZipWindow.h"
#define QBX_HAVE_ZIPWINDOW 1
#endif

namespace {
// Views without a close query of their own may always close.
template <typename View> bool AskView(View* view) {
    if constexpr (requires { view->CanClose(); })
        return view->CanClose();
    else
        return true;
}
} // namespace

QWidget* ArchiveView::Create(QWidget* parent, const QString& archivePath) {
#ifdef QBX_HAVE_ZIPWINDOW
    return new ZZipWindow(parent, archivePath);
#else
    (void)archivePath;
    return new QWidget(parent);
#endif
}

void ArchiveView::Read(QWidget* view) {
#ifdef QBX_HAVE_ZIPWINDOW
    if (auto* w = qobject_cast<ZZipWindow*>(view))
        w->ReadArchive();
#else
    (void)view;
#endif
}

bool ArchiveView::CanClose(QWidget* view) {
#ifdef QBX_HAVE_ZIPWINDOW
    if (auto* w = qobject_cast<ZZipWindow*>(view))
        return AskView(w);
#else
    (void)view;
#endif
    return true;
}
