// SPDX-License-Identifier: MIT
// The MDI client: New, Open, OpenArchive, the Window menu and the options commands.
#pragma once

#include "engine/EngineSessions.h"
#include "platform/CommandTarget.h"
#include "shell/ZMDIChild.h"
#include "view/ViewContext.h"

#include <QMdiArea>
#include <QPointer>
#include <QString>
#include <vector>

class CommandRouter;
class QLabel;
class QMenu;
class TFileDrop;
class ZINISettings;
struct FrameLinks;
struct OpenSaveData;

// Keeps no record of the archives it opens: every name being opened passes through the
// open-file record. It owns the engine sessions of the program's archive windows: every view it
// makes reads and extracts through them, and an archive is released in the engine when the last
// list showing it goes.
// Handles New (24331), Open (24332), Directories (24051, Path Options on the settings' three
// directories), Zip Preferences (24052, the help index), UnZip Preferences (24053, the UnZip
// Options round trip with no extraction after it), Save Settings (24054) and the Window
// commands 24361 to 24365. The options commands are always enabled and change the settings in
// memory only, on OK.
class ZMDIClient : public QMdiArea, public CommandTarget {
    Q_OBJECT

public:
    // Works on links' Name, Router, Settings and OpenData (the callbacks are the frame's); sets
    // up OpenData's flags and filter; its engine sessions call links' Engine. Every archive
    // window's view is given the settings, the two gadgets (which outlive this client) and the
    // engine sessions. The archive windows hold the real archive view (ArchiveView::Hooks())
    // until SetViewHooks says else.
    ZMDIClient(QWidget* parent, const FrameLinks& links, QLabel& selectedGadget,
               QLabel& totalGadget);
    // The archive windows go first, while the sessions their lists belong to still exist.
    ~ZMDIClient() override;

    // How the views of archive windows opened from now on are made, read and asked (tests put in
    // a scripted view).
    void SetViewHooks(ZMDIChild::ViewHooks hooks);

    // Opens one archive window for name (or, without one, for OpenData's file name as a dialog
    // left it). A given name is read even when no such file exists (the failed reading closes
    // the window again); a dialog's name is read only when the file exists.
    void OpenArchive(const QString* name = nullptr);
    void OpenArchive(const QString& name) { OpenArchive(&name); }
    // True while OpenArchive runs (it lets events through before its reading starts).
    bool IsOpening() const { return opening_ > 0; }
    // The New and Open commands: the open-file dialog titled title, then OpenArchive.
    void RunOpenDialog(const QString& title);
    // The drop dispatch: Add Files on the archive window under the first drop's point when it
    // fell in the client area, else every name opened as an archive, in order.
    void DispatchDrops(const std::vector<TFileDrop>& drops);

    // The topmost archive window whose frame contains point (viewport coordinates), or null.
    QMdiSubWindow* SubWindowAt(const QPoint& point) const;
    // Every archive window asked in turn; false as soon as one refuses.
    bool CanClose();

    // The Window popup, whose list of windows this client keeps.
    void SetWindowMenu(QMenu* menu);

    bool CommandEnable(int id, CommandState& state) override;
    void CommandRun(int id) override;

private:
    ZMDIChild* MakeChild(const QString& path);
    void FillWindowMenu();
    void Tile(Qt::Orientation orientation);
    void ArrangeIcons();

    QString name_;
    CommandRouter& router_;
    ZINISettings& settings_;
    OpenSaveData& openData_;
    EngineSessions engine_;
    ViewContext view_;
    ZMDIChild::ViewHooks hooks_;
    QPointer<QMenu> WindowMenu_;
    std::vector<QAction*> windowEntries_;
    int opening_ = 0;
};
