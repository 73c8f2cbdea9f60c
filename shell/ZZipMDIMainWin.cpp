// SPDX-License-Identifier: MIT
// The main frame.
#include "shell/ZZipMDIMainWin.h"

#include "platform/CommandRouter.h"
#include "platform/DesignFont.h"
#include "platform/DesignScale.h"
#include "platform/DropBlock.h"
#include "platform/FileDropReceiver.h"
#include "resources/CommandIds.h"
#include "resources/ResourceImages.h"
#include "resources/ShellTexts.h"
#include "settings/ZINISettings.h"
#include "shell/FrameKeyFilter.h"
#include "shell/FrameMenus.h"
#include "shell/HintField.h"
#include "shell/StatusGadget.h"
#include "shell/ZMDIClient.h"
#include "view/ColumnText.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolBar>
#include <QWindow>
#include <algorithm>

namespace {

// Toolbar buttons with the gap after each, in border widths.
struct ToolButtonData {
    int command;
    int gap;
};
constexpr ToolButtonData kToolButtons[] = {{24331, 2},  {24332, 20}, {24041, 2}, {24042, 2},
                                           {24328, 20}, {24310, 20}, {2001, 0}};

constexpr int kBorderWidth = 1;
// The glyphs' side in design units.
constexpr int kGlyphSize = 16;

// The largest figures the status texts show for an archive of up to a million entries and
// some terabytes: 7-digit file counts, 11-digit sizes in K, the bytes form's largest count.
constexpr int64_t kMostFiles = 9999999;
constexpr int64_t kMostK = 99999999999;
constexpr int64_t kMostBytes = 1024;

QStringList LongestTexts(const QString& bytesFormat, const QString& kFormat) {
    return {ColumnText::FormatNumbers(bytesFormat, {kMostFiles, kMostBytes}),
            ColumnText::FormatNumbers(kFormat, {kMostFiles, kMostK}), ShellTexts::SortingText()};
}

QIcon GlyphIcon(int id, qreal screenRatio) {
    QIcon icon;
    for (qreal ratio : {1.0, 2.0, screenRatio})
        icon.addPixmap(ResourceBitmap(id, ratio));
    return icon;
}

} // namespace

ZZipMDIMainWin::ZZipMDIMainWin(FrameLinks links) : links_(std::move(links)) {
    setObjectName(QStringLiteral("QuillboxClass"));
    setWindowTitle(links_.Name);
    setWindowIcon(ResourceIcon(1001));
    // The gadgets exist before the client: every archive view is given them.
    BuildStatusBar();
    Client_ = new ZMDIClient(this, links_, *Selected_, *Total_);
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
    Client_->viewport()->installEventFilter(this);
    // Entries dragged out of our own lists come in-process, as a block like any other drop's.
    for (QWidget* target : {static_cast<QWidget*>(this), Client_->viewport()})
        FileDropReceiver::Attach(target,
                                 [this](const DropBlock& block) { links_.DropFiles(block); });
    // Dialogs and menus closing anywhere in the program.
    qApp->installEventFilter(this);
    RestoreGeometry();
    router.Update();
}

ZZipMDIMainWin::~ZZipMDIMainWin() {
    // The children go after this part of the object: they must not call back into it, nor
    // may keys reach them through the filter meanwhile.
    delete keyFilter_;
    qApp->removeEventFilter(this);
    Client_->disconnect(this);
    links_.Router->SetStartHook({});
    links_.Router->SetTail(tailAfter_);
    // The archive views write into the status gadgets to their end: they go before the bar,
    // and the client's viewport no longer passes this object its events as it goes.
    Client_->viewport()->removeEventFilter(this);
    delete Client_;
}

void ZZipMDIMainWin::BuildToolBar() {
    ToolBar_ = new QToolBar(this);
    ToolBar_->setObjectName(QStringLiteral("ToolBar32041"));
    ToolBar_->setProperty("controlId", 32041);
    ToolBar_->setMovable(false);
    ToolBar_->setFloatable(false);
    ToolBar_->setFont(DesignFont(10));
    const DesignScale scale = DesignScale::Current();
    ToolBar_->setIconSize(QSize(scale.Y(kGlyphSize), scale.Y(kGlyphSize)));
    ToolBar_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ToolBar_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { ShowSystemMenu(ToolBar_->mapToGlobal(p)); });
    CommandRouter& router = *links_.Router;
    for (const ToolButtonData& b : kToolButtons) {
        QAction* action = router.Action(b.command);
        action->setIcon(GlyphIcon(b.command, DesignScale::DeviceRatio(this)));
        ToolBar_->addAction(action);
        if (b.gap > 0) {
            auto* gap = new QWidget(ToolBar_);
            gap->setFixedWidth(scale.X(b.gap * kBorderWidth));
            ToolBar_->addWidget(gap);
        }
    }
    addToolBar(Qt::TopToolBarArea, ToolBar_);
    ToolBar_->setVisible(links_.Settings->GetViewSettings().ToolBar != 0);
}

void ZZipMDIMainWin::BuildStatusBar() {
    StatusBar_ = new QStatusBar(this);
    StatusBar_->setObjectName(QStringLiteral("StatusBar32040"));
    StatusBar_->setProperty("controlId", 32040);
    StatusBar_->setFont(DesignFont(9));
    const int width = 30 * QFontMetrics(StatusBar_->font()).averageCharWidth() + 4;
    auto* selected = new StatusGadget(StatusBar_, 1000);
    auto* total = new StatusGadget(StatusBar_, 1010);
    // Both as wide as the longest text either can show, and never narrower than the design's.
    // The gadgets are alike, so one measures the texts of both, a text they share once.
    QStringList texts =
        LongestTexts(ShellTexts::SelectedBytesFormat(), ShellTexts::SelectedKFormat()) +
        LongestTexts(ShellTexts::TotalBytesFormat(), ShellTexts::TotalKFormat());
    texts.removeDuplicates();
    const int longest = selected->WidthFor(texts);
    for (StatusGadget* gadget : {selected, total})
        gadget->SetPreferredWidth(std::max(width, longest));
    Selected_ = selected;
    Total_ = total;
    auto* message = new HintField(StatusBar_);
    message->SetPreferredWidth(0);
    Message_ = message;
    // A screen reader reads a gadget's text as its name; the description says which it is.
    Selected_->setAccessibleDescription(ShellTexts::SelectedGadgetName());
    Total_->setAccessibleDescription(ShellTexts::TotalGadgetName());
    Message_->setAccessibleDescription(ShellTexts::HintGadgetName());
    // A label asks for room for its whole text; a long hint would widen the frame.
    Message_->setSizePolicy(QSizePolicy::Ignored, Message_->sizePolicy().verticalPolicy());
    StatusBar_->addWidget(Selected_);
    StatusBar_->addWidget(Total_);
    StatusBar_->addWidget(Message_, 1);
    StatusBar_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(StatusBar_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { ShowSystemMenu(StatusBar_->mapToGlobal(p)); });
    setStatusBar(StatusBar_);
    StatusBar_->setVisible(links_.Settings->GetViewSettings().StatusBar != 0);
}

QLabel* ZZipMDIMainWin::Gadget(int id) const {
    switch (id) {
    case 1000:
        return Selected_;
    case 1010:
        return Total_;
    case 0:
        return Message_;
    default:
        return nullptr;
    }
}

void ZZipMDIMainWin::RestoreGeometry() {
    const WindowState& w = links_.Settings->GetWindowState();
    move(w.X, w.Y);
    resize(qMax(w.W, 1), qMax(w.H, 1));
    normalPos_ = QPoint(w.X, w.Y);
    normalSize_ = QSize(w.W, w.H);
}

void ZZipMDIMainWin::ShowWithState() {
    // Linux has no show command: every start is the normal launch.
    if (links_.Settings->GetWindowState().Maximized != 0)
        showMaximized();
    else
        show();
}

void ZZipMDIMainWin::RememberNormal() {
    if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    if (!isVisible())
        return;
    normalPos_ = pos();
    normalSize_ = size();
}

void ZZipMDIMainWin::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    RememberNormal();
}

void ZZipMDIMainWin::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    RememberNormal();
}

void ZZipMDIMainWin::ShowSystemMenu(const QPoint& at) {
    links_.Router->Update();
    Menus_->SystemMenu()->popup(at);
}

void ZZipMDIMainWin::ShowHint(const QString& hint) {
    Message_->setText(hint.left(127));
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

namespace {

// A window whose closing hands the keyboard back: any but tooltips and the like.
bool ClosesLikeADialog(const QWidget* window) {
    const Qt::WindowType type = window->windowType();
    return type != Qt::ToolTip && type != Qt::SplashScreen && type != Qt::Desktop;
}

} // namespace

void ZZipMDIMainWin::AfterWindowClosed() {
    // Moving from one menu to the next, or back from a submenu: the open menu keeps the hint.
    if (QApplication::activePopupWidget())
        return;
    ShowHint(QString());
    // The window system re-enters the button the pointer rests on: that is no hover.
    hintHeld_ = true;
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
            if (w != this && w->isVisible() && ClosesLikeADialog(w) && w->windowType() != Qt::Popup)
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
    WindowState& w = settings.GetWindowState();
    QPoint pos = normalPos_;
    QSize size = normalSize_;
    if (!(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) &&
        isVisible()) {
        pos = this->pos();
        size = this->size();
    }
    // A Wayland client is never told where its window is: what Qt reports there is made up,
    // and would put the frame off the screen at the next start under X11.
    if (positionKnown_) {
        w.X = pos.x();
        w.Y = pos.y();
    }
    w.W = size.width();
    w.H = size.height();
    w.Maximized = isMaximized() ? 1 : 0;
    ViewSettings& v = settings.GetViewSettings();
    v.ToolBar = ToolBar_->isVisible() ? 1 : 0;
    v.StatusBar = StatusBar_->isVisible() ? 1 : 0;
}

bool ZZipMDIMainWin::PlatformKnowsPosition() {
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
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

QStringList ZZipMDIMainWin::DroppedFiles(const QMimeData* data) {
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            files << url.toLocalFile();
    return files;
}

void ZZipMDIMainWin::Drop(const QStringList& files, const QPoint& point) {
    links_.DropFiles(DropBlock::FromNames(files, point, false));
}

void ZZipMDIMainWin::dragEnterEvent(QDragEnterEvent* event) {
    if (!DroppedFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void ZZipMDIMainWin::dragMoveEvent(QDragMoveEvent* event) {
    if (!DroppedFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void ZZipMDIMainWin::dropEvent(QDropEvent* event) {
    const QStringList files = DroppedFiles(event->mimeData());
    if (files.isEmpty())
        return;
    event->acceptProposedAction();
    // A drop elsewhere on the frame is located as if its point were one of the MDI client.
    const QPoint at = event->position().toPoint();
    QMetaObject::invokeMethod(
        this, [this, files, at] { Drop(files, at); }, Qt::QueuedConnection);
}

bool ZZipMDIMainWin::eventFilter(QObject* watched, QEvent* event) {
    // Seen on the window before its widgets get the move and the enter and leave it brings.
    if ((event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonPress) &&
        watched == windowHandle())
        hintHeld_ = false;
    if (event->type() == QEvent::StatusTip && hintHeld_ && watched->isWidgetType() &&
        ToolBar_->isAncestorOf(static_cast<QWidget*>(watched)) &&
        !static_cast<QStatusTipEvent*>(event)->tip().isEmpty())
        return true;
    if (event->type() == QEvent::Hide && watched != this && watched->isWidgetType()) {
        const auto* window = static_cast<QWidget*>(watched);
        if (window->isWindow() && ClosesLikeADialog(window))
            QMetaObject::invokeMethod(
                this, [this] { AfterWindowClosed(); }, Qt::QueuedConnection);
        return false;
    }
    if (watched == Client_->viewport()) {
        const QEvent::Type type = event->type();
        if (type == QEvent::DragEnter || type == QEvent::DragMove) {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (!DroppedFiles(drag->mimeData()).isEmpty())
                drag->acceptProposedAction();
            return true;
        }
        if (type == QEvent::Drop) {
            auto* drop = static_cast<QDropEvent*>(event);
            const QStringList files = DroppedFiles(drop->mimeData());
            if (!files.isEmpty()) {
                drop->acceptProposedAction();
                // Opening runs the reading's modal dialog: not inside the drop's own handling.
                const QPoint at = drop->position().toPoint();
                QMetaObject::invokeMethod(
                    this, [this, files, at] { Drop(files, at); }, Qt::QueuedConnection);
            }
            return true;
        }
    }
    // The empty MDI area's context menu is the system menu's way in on every desktop.
    if (watched == Client_->viewport() && event->type() == QEvent::ContextMenu) {
        auto* menu = static_cast<QContextMenuEvent*>(event);
        if (!Client_->SubWindowAt(menu->pos())) {
            ShowSystemMenu(menu->globalPos());
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void ZZipMDIMainWin::closeEvent(QCloseEvent* event) {
    if (closingAsked_ || links_.CloseQuery()) {
        event->accept();
        return;
    }
    event->ignore();
}
