// SPDX-License-Identifier: MIT
// The archive window's link to its client, the archive view of one archive.
#pragma once

#include "shell/ZMDIChild.h"

#include <QString>
#include <functional>

class QObject;
class QWidget;
struct ViewContext;

// Makes, reads, asks and watches the archive view (ZZipWindow) for an archive window. Every view
// passed in must be one Create made.
class ArchiveView {
public:
    // The view for archivePath, a child of parent, working with context.
    static QWidget* Create(QWidget* parent, const QString& archivePath, const ViewContext& context);
    // Runs the view's reading of its archive and returns its result (1 read).
    static int Read(QWidget* view);
    // The view's close query (it records its columns and sort code).
    static bool CanClose(QWidget* view);
    // Connects changed, in receiver's context, to the view's SelectedRowsChanged.
    static void WatchSelection(QWidget* view, QObject* receiver, std::function<void()> changed);
    // The four above as the hooks of an archive window: what the MDI client starts with.
    static ZMDIChild::ViewHooks Hooks();
};
