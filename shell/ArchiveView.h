// SPDX-License-Identifier: MIT
// The archive window's link to its client, the archive view of one archive.
#pragma once

#include "shell/ZMDIChild.h"

#include <QString>

class QWidget;
struct ViewContext;

// Makes, reads and asks the archive view (ZZipWindow) for an archive window.
class ArchiveView {
public:
    // The view for archivePath, a child of parent, working with context.
    static QWidget* Create(QWidget* parent, const QString& archivePath, const ViewContext& context);
    // Runs the view's reading of its archive. view must be one Create made.
    static void Read(QWidget* view);
    // The view's close query (it records its columns and sort code). view must be one Create
    // made.
    static bool CanClose(QWidget* view);
    // The three above as the hooks of an archive window: what the MDI client starts with.
    static ZMDIChild::ViewHooks Hooks();
};
