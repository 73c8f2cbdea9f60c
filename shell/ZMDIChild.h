// SPDX-License-Identifier: MIT
// An archive window: an MDI child holding the archive view of one archive.
#pragma once

#include "platform/CommandTarget.h"
#include "view/ViewContext.h"

#include <QMdiSubWindow>
#include <QPointer>
#include <functional>

class CommandRouter;

// Titled with the archive's path as given; icon 1002; menu 200 and accelerator table 200 (the
// frame shows them while an archive window exists). Its client is the archive view, made for
// the path by the view hooks it is given. Keypad plus and minus reach Select All (24011) and
// Deselect All (24013) through the frame's key filter (FrameKeyFilter).
//
// Handles Close (24339). Its close query records ChildMaximized, then asks the view.
class ZMDIChild : public QMdiSubWindow, public CommandTarget {
    Q_OBJECT

public:
    // How an archive view is made, read and asked whether it may close. An empty Read reads
    // nothing; an empty CanClose lets the view close.
    struct ViewHooks {
        std::function<QWidget*(QWidget* parent, const QString& archivePath,
                               const ViewContext& context)>
            Create;
        std::function<void(QWidget* view)> Read;
        std::function<bool(QWidget* view)> CanClose;
    };

    // The view is made at once by hooks.Create (which may throw std::bad_alloc) and given
    // context; context's settings take ChildMaximized at the close query. router hears of
    // selection changes in the view's lists. The records and the router outlive the window.
    ZMDIChild(QWidget* parent, const QString& title, const QString& archivePath, ViewHooks hooks,
              const ViewContext& context, CommandRouter& router);
    // The view's lists stop telling the router before they go: they empty themselves as they
    // are destroyed, while the window is half gone.
    ~ZMDIChild() override;

    QWidget* View() const { return View_; }
    // Runs the view's reading (which may post a close request to this window).
    void ReadArchive();
    // The close query.
    bool CanClose();

    bool CommandEnable(int id, CommandState& state) override;
    void CommandRun(int id) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    ViewHooks hooks_;
    ZINISettings* settings_;
    CommandRouter& router_;
    QPointer<QWidget> View_;
};
