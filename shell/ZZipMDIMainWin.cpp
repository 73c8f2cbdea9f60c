// SPDX-License-Identifier: MIT
// The main frame.
#include "shell/ZZipMDIMainWin.h"

#include "platform/CommandRouter.h"
#include "platform/FileDropReceiver.h"
#include "resources/CommandIds.h"
#include "resources/ResourceImages.h"
#include "settings/ZINISettings.h"
#include "shell/EmptyAreaMenu.h"
#include "shell/FileDropFilter.h"
#include "shell/FrameKeyFilter.h"
#include "shell/FrameMenus.h"
#include "shell/WindowCloseWatch.h"
#include "shell/ZMDIClient.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusTipEvent>

ZZipMDIMainWin::ZZipMDIMainWin(FrameLinks links) : links_(std::move(links)) {
    setObjectName(QStringLiteral("QuillboxClass"));
    setWindowTitle(links_.Name);
    setWindowIcon(ResourceIcon(1001));
    // The gadgets exist before the client: every archive view is given them.
    BuildStatusBar();
    Client_ = new ZMDIClient(
        this, links_,
        ViewContext{links_.Settings, StatusBar_->Gadget(1000), StatusBar_->Gadget(1010)});
    setCentralWidget(Client_);
    CommandRouter& router = *links_.Router;
    keyFilter_ = new FrameKeyFilter(this, Client_, router);
    router.SetStartHook([this] { return RouteStart(); });
    tailAfter_ = router.Tail();
    std::vector<QObject*> tail = {Client_, this};
    tail.insert(tail.end(), tailAfter_.begin(), tailAfter_.end());
    router.SetTail(tail);
    BuildToolBar();
    Menus_ = new FrameMenus(this, menuBar(), router);
    connect(Menus_, &FrameMenus::MenuClosed, this, [this] { ShowHint(QString()); });
    // A menu put up on its own (the system menu) has no widget to send its hints to.
    connect(Menus_->SystemMenu(), &QMenu::hovered, this,
            [this](QAction* a) { ShowHint(a->statusTip()); });
    Client_->SetWindowMenu(Menus_->Popup(kArchiveMenuId, "&Window"));
    connect(Client_, &QMdiArea::subWindowActivated, this, [this] { UpdateMenuBar(); });
    // Tied to the frame, so a frame built again (as tests do) does not add a second update.
    connect(qApp, &QApplication::focusChanged, this, [&router] { router.RequestUpdate(); });
    // Alt+Space where the window manager leaves it to the program.
    auto* sysKey = new QAction(this);
    sysKey->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Space));
    connect(sysKey, &QAction::triggered, this,
            [this] { ShowSystemMenu(mapToGlobal(QPoint(0, 0))); });
    addAction(sysKey);
    WatchClientArea();
    // Dialogs and menus closing anywhere in the program.
    closeWatch_ = new WindowCloseWatch(this);
    connect(closeWatch_, &WindowCloseWatch::WindowClosed, this, [this] { AfterWindowClosed(); });
    // Seen on the window before its widgets get the move and the enter and leave it brings.
    connect(closeWatch_, &WindowCloseWatch::PointerMoved, this,
            [this] { ToolBar_->HoldHints(false); });
    placement_.Restore(*this, links_.Settings->GetWindowState());
    router.Update();
}

void ZZipMDIMainWin::WatchClientArea() {
    const auto deliver = [this](const DropBlock& block) { links_.DropFiles(block); };
    // A drop elsewhere on the frame is located as if its point were one of the MDI client.
    for (QWidget* target : {static_cast<QWidget*>(this), Client_->viewport()}) {
        new FileDropFilter(target, deliver);
        // Entries dragged out of our own lists come in-process, as a block like any other drop's.
        FileDropReceiver::Attach(target, deliver);
    }
    // The empty MDI area's context menu is the system menu's way in on every desktop.
    new EmptyAreaMenu(Client_, [this](const QPoint& at) { ShowSystemMenu(at); });
}

ZZipMDIMainWin::~ZZipMDIMainWin() {
    // The children go after this part of the object: they must not call back into it, nor
    // may keys reach them through the filter meanwhile.
    delete keyFilter_;
    delete closeWatch_;
    Client_->disconnect(this);
    links_.Router->SetStartHook({});
    links_.Router->SetTail(tailAfter_);
}

void ZZipMDIMainWin::BuildToolBar() {
    ToolBar_ = new FrameToolBar(this, *links_.Router);
    ToolBar_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ToolBar_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { ShowSystemMenu(ToolBar_->mapToGlobal(p)); });
    addToolBar(Qt::TopToolBarArea, ToolBar_);
    ToolBar_->setVisible(links_.Settings->GetViewSettings().ToolBar != 0);
}

void ZZipMDIMainWin::BuildStatusBar() {
    StatusBar_ = new FrameStatusBar(this);
    StatusBar_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(StatusBar_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { ShowSystemMenu(StatusBar_->mapToGlobal(p)); });
    setStatusBar(StatusBar_);
    StatusBar_->setVisible(links_.Settings->GetViewSettings().StatusBar != 0);
}

QLabel* ZZipMDIMainWin::Gadget(int id) const {
    return StatusBar_->Gadget(id);
}

void ZZipMDIMainWin::ShowWithState() {
    // Linux has no show command: every start is the normal launch.
    if (links_.Settings->GetWindowState().Maximized != 0)
        showMaximized();
    else
        show();
}

void ZZipMDIMainWin::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    placement_.Remember(*this);
}

void ZZipMDIMainWin::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    placement_.Remember(*this);
}

void ZZipMDIMainWin::ShowSystemMenu(const QPoint& at) {
    links_.Router->Update();
    Menus_->SystemMenu()->popup(at);
}

void ZZipMDIMainWin::ShowHint(const QString& hint) {
    StatusBar_->Gadget(0)->setText(hint.left(127));
}

void ZZipMDIMainWin::SetTopmost(bool on) {
    const bool wasVisible = isVisible();
    const bool noActivate = testAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (wasVisible && !isVisible())
        show(); // some platforms re-create the window to change the flag
    setAttribute(Qt::WA_ShowWithoutActivating, noActivate);
    links_.Router->Update();
}

void ZZipMDIMainWin::UpdateMenuBar() {
    Menus_->ShowArchiveMenus(!Client_->subWindowList().isEmpty());
    links_.Router->RequestUpdate();
}

QWidget* ZZipMDIMainWin::RouteStart() const {
    QWidget* focus = QApplication::focusWidget();
    // The bars take the keyboard while the user works them (Alt opens the menu bar); commands
    // still belong to the window the user was in.
    const auto inBar = [focus](const QWidget* bar) {
        return bar == focus || bar->isAncestorOf(focus);
    };
    if (focus && focus->window() == this && !inBar(ToolBar_) && !inBar(StatusBar_) &&
        !inBar(menuBar()))
        return focus;
    if (QMdiSubWindow* child = Client_->currentSubWindow()) {
        if (QWidget* inner = child->widget())
            return inner->focusWidget() ? inner->focusWidget() : inner;
        return child;
    }
    return Client_;
}

void ZZipMDIMainWin::AfterWindowClosed() {
    // Moving from one menu to the next, or back from a submenu: the open menu keeps the hint.
    if (QApplication::activePopupWidget())
        return;
    ShowHint(QString());
    // The window system re-enters the button the pointer rests on: that is no hover.
    ToolBar_->HoldHints(true);
    if (QApplication::activeModalWidget() || !isVisible() || isMinimized())
        return;
    ReturnKeyboard();
}

void ZZipMDIMainWin::ReturnKeyboard() {
    QWidget* active = QApplication::activeWindow();
    if (active && active != this && active->isVisible())
        return; // the user is in another window of ours
    if (!active || !active->isVisible()) {
        // A window just shown (the help) may not be active yet: leave the keyboard to it.
        for (const QWidget* w : QApplication::topLevelWidgets())
            if (w != this && w->isVisible() && WindowCloseWatch::ClosesLikeADialog(w) &&
                w->windowType() != Qt::Popup)
                return;
        activateWindow();
    }
    QWidget* target = Client_;
    if (QMdiSubWindow* child = Client_->currentSubWindow())
        if (QWidget* view = child->widget())
            target = view->focusWidget() ? view->focusWidget() : view;
    target->setFocus(Qt::OtherFocusReason);
}

bool ZZipMDIMainWin::CanClose() {
    return Client_->CanClose();
}

void ZZipMDIMainWin::CaptureState(ZINISettings& settings) const {
    placement_.Capture(*this, settings.GetWindowState());
    ViewSettings& v = settings.GetViewSettings();
    v.ToolBar = ToolBar_->isVisible() ? 1 : 0;
    v.StatusBar = StatusBar_->isVisible() ? 1 : 0;
}

void ZZipMDIMainWin::ToggleBar(QWidget* bar) {
    bar->setVisible(bar->isHidden());
}

bool ZZipMDIMainWin::CommandEnable(int id, CommandState& state) {
    switch (id) {
    case cmd::ToolBar:
        state.checked = !ToolBar_->isHidden();
        return true;
    case cmd::StatusBar:
        state.checked = !StatusBar_->isHidden();
        return true;
    case cmd::Exit:
    case cmd::SysClose:
        return true;
    case cmd::SysRestore:
        state.enabled = isMaximized() || isMinimized();
        return true;
    case cmd::SysMinimize:
        state.enabled = !isMinimized();
        return true;
    case cmd::SysMaximize:
        state.enabled = !isMaximized();
        return true;
    case cmd::SysNextWindow:
        state.enabled = Client_->subWindowList().size() > 1;
        return true;
    default:
        return false;
    }
}

void ZZipMDIMainWin::CommandRun(int id) {
    switch (id) {
    case cmd::ToolBar:
        ToggleBar(ToolBar_);
        break;
    case cmd::StatusBar:
        ToggleBar(StatusBar_);
        break;
    case cmd::Exit:
    case cmd::SysClose:
        close();
        break;
    case cmd::SysRestore:
        showNormal();
        break;
    case cmd::SysMinimize:
        showMinimized();
        break;
    case cmd::SysMaximize:
        showMaximized();
        break;
    case cmd::SysNextWindow:
        Client_->activateNextSubWindow();
        break;
    default:
        break;
    }
}

bool ZZipMDIMainWin::event(QEvent* event) {
    if (event->type() == QEvent::StatusTip) {
        ShowHint(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

void ZZipMDIMainWin::closeEvent(QCloseEvent* event) {
    if (closingAsked_ || links_.CloseQuery()) {
        event->accept();
        return;
    }
    event->ignore();
}
