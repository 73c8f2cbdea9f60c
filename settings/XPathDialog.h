// SPDX-License-Identifier: MIT
// The directory chooser: a directory tree, the places, the path field and Create Dir.
#pragma once

#include "platform/TemplateDialog.h"

#include <QString>
#include <QStringList>

class QComboBox;
class QFileSystemModel;
class QModelIndex;
class QTreeView;

// Built on template dlgid::PathChooser with the caller's caption. The directory tree (1121, a
// QTreeView on a QFileSystemModel of directories, hidden ones included, from "/" down) stands
// where the template's list is; its current item is the open directory. The places (1137) are
// home, "/" and every mounted volume the system reports; choosing one opens it. The disabled
// path field (20412) shows the open directory abbreviated to 34 characters and follows every
// move. "Create Dir." (1039) runs NewDir inside the open directory and, when it makes one, opens
// the new directory. OK ends with IDOK (1), Cancel with IDCANCEL (2); Help (1038) stays hidden.
// The chooser never changes the process's current directory and leaves the acceptance of
// dropped files alone.
class XPathDialog : public TemplateDialog {
    Q_OBJECT

public:
    // Opens at StartDirectory(initial).
    XPathDialog(QWidget* parent, const QString& initial, const QString& caption);
    ~XPathDialog() override;

    // The open directory: absolute, without a trailing '/', the root as "/".
    const QString& OpenDirectory() const { return open_; }
    // Makes directory path the open one, shown and selected in the tree; false (nothing changed)
    // when the tree has no such directory.
    bool Open(const QString& path);
    // The places in their order: home, "/", then each mounted volume's root, none twice.
    static QStringList Places();
    // Where a chooser given initial opens: initial made absolute, or its nearest existing
    // parent directory; the current directory for an empty initial ("/" when even that is
    // unknown).
    static QString StartDirectory(const QString& initial);

    void Command(int id) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void MakeTree();
    void KeepOpenInView();
    void MakePlaces();
    void Moved(const QModelIndex& current);
    void ShowOpenDirectory();
    void CreateDirectory();

    QFileSystemModel* model_ = nullptr;
    QTreeView* tree_ = nullptr;
    QComboBox* places_ = nullptr;
    QString open_;
    bool following_ = true;  // the open directory is kept in view
    bool scrolling_ = false; // our own scrolling, not the user's
};
