// SPDX-License-Identifier: MIT
// The archive window's link to its client, the archive view of one archive.
#pragma once

#include <QString>

class QWidget;

// Makes, reads and asks the archive view (ZZipWindow) for an archive window.
class ArchiveView {
public:
    // The view for archivePath, a child of parent.
    static QWidget* Create(QWidget* parent, const QString& archivePath);
    // Runs the view's reading of its archive.
    static void Read(QWidget* view);
    // The view's close query (it records its columns and sort code).
    static bool CanClose(QWidget* view);
};
