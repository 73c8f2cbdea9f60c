// SPDX-License-Identifier: MIT
// An archive window: an MDI child holding the archive view of one archive.
#pragma once

#include "platform/CommandTarget.h"
#include "view/ViewContext.h"

#include <QMdiSubWindow>
#include <functional>

class CommandRouter;

// Titled with the archive's path as given; icon 1002; menu 200 and accelerator table 200 (the
// frame shows them while an archive window exists). Its client is the archive view, made for
// the path by the view hooks it is given. Keypad plus and minus reach Select All (24011) and
// Deselect All (24013) through the frame's key filter (FrameKeyFilter).
//
// Handles Close (24339) and Refresh (24333, the reading again). Its close query records
// ChildMaximized, then asks the view.
class ZMDIChild : public QMdiSubWindow, public CommandTarget {
    Q_OBJECT

public:
    // How an archive view is made, read, asked whether it may close and watched for selection
    // changes. Every hook is required.
    struct ViewHooks {
        // Makes the view (never null; may throw std::bad_alloc).
        std::function<QWidget*(QWidget* parent, const QString& archivePath,
                               const ViewContext& context)>
            Create;
        // Reads the view's archive; the result is 1 when it was read.
        std::function<int(QWidget* view)> Read;
        std::function<bool(QWidget* view)> CanClose;
        // Connects changed, with receiver as the connection's context, to the view's one signal
        // that the rows selected in it changed (emitted at once, whatever changed them).
        std::function<void(QWidget* view, QObject* receiver, std::function<void()> changed)>
            WatchSelection;
    };

    // The view is made at once by hooks.Create and given context; context's settings take
    // ChildMaximized at the close query. router hears of selection changes in the view. The
    // records and the router outlive the window.
    ZMDIChild(QWidget* parent, const QString& title, const QString& archivePath, ViewHooks hooks,
              const ViewContext& context, CommandRouter& router);
    // The view stops telling the router before it goes: its lists empty themselves as they are
    // destroyed, while the window is half gone.
    ~ZMDIChild() override;

    QWidget* View() const { return View_; }
    // Runs the view's reading; when it fails, a close request is posted to this window.
    void ReadArchive();
    // The close query.
    bool CanClose();

    bool CommandEnable(int id, CommandState& state) override;
    void CommandRun(int id) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    ViewHooks hooks_;
    ZINISettings& settings_;
    CommandRouter& router_;
    QWidget* View_;
};
