// SPDX-License-Identifier: MIT
// The main frame: MDI client, toolbar, status bar, menus, hints and the close-time capture.
#pragma once

#include "platform/CommandTarget.h"
#include "shell/FrameLinks.h"
#include "shell/FramePlacement.h"
#include "shell/FrameStatusBar.h"
#include "shell/FrameToolBar.h"

#include <QMainWindow>
#include <QPoint>
#include <vector>

class QLabel;
class QMenu;
class FrameKeyFilter;
class FrameMenus;
class WindowCloseWatch;
class ZINISettings;
class ZMDIClient;

// The program's one top-level window. Its object name is its window class, "QuillboxClass".
// Status tips never reach QStatusBar::showMessage (which would hide the gadgets): the frame
// puts them into its message field itself.
//
// Owns the one key filter of the program (FrameKeyFilter: keypad plus and minus, F1) and its one
// watch of the program's windows (WindowCloseWatch). Files dropped on the frame or on the MDI
// area's viewport (FileDropFilter on each) go to links.DropFiles; a context-menu request on the
// empty area puts the system menu up (EmptyAreaMenu).
//
// Whenever a dialog, menu or other window of the program closes, the hint field is cleared and,
// once no other dialog or menu is up, the keyboard goes back to the active archive window's list
// (the client itself when there is none): without a window manager nobody else gives it back,
// and a menu left by Escape would keep it in the menu bar. The message field never widens the
// frame: a hint too long for it is cut at its edge. After such a closing, the hint of the
// toolbar button the pointer rests on waits until the pointer moves again.
//
// Handles the bar toggles (32041 toolbar, 32040 status bar), Exit (24310) and the system-menu
// stand-in's window commands (restore, minimize, maximize, close, next window).
class ZZipMDIMainWin : public QMainWindow, public CommandTarget {
    Q_OBJECT

public:
    // Builds client, toolbar, status bar and menus; geometry and bar visibility come from
    // links.Settings. Not shown yet.
    explicit ZZipMDIMainWin(FrameLinks links);
    ~ZZipMDIMainWin() override;

    // Shows the frame, maximized when the settings' Maximized is non-zero.
    void ShowWithState();

    ZMDIClient* Client() const { return Client_; }
    // Gadget 1000 or 1010, or the message field for 0.
    QLabel* Gadget(int id) const;
    QToolBar* ToolBar() const { return ToolBar_; }
    QStatusBar* StatusBar() const { return StatusBar_; }
    FrameMenus& Menus() const { return *Menus_; }
    // Puts the system-menu stand-in up at global point at.
    void ShowSystemMenu(const QPoint& at);

    // The hint field's text: at most 127 characters.
    void ShowHint(const QString& hint);
    // Topmost or not, without moving, sizing or activating; checks item 30000 accordingly.
    void SetTopmost(bool on);
    // Shows the merged menu bar while any archive window exists, else menu 100.
    void UpdateMenuBar();

    // Asks the MDI client, which asks every archive window.
    bool CanClose();
    // Writes X, Y, W, H (last normal placement), Maximized, ToolBar and StatusBar. Where the
    // frame cannot learn its own position, X and Y keep what they held.
    void CaptureState(ZINISettings& settings) const;
    // Whether a program can learn where its windows are on this platform (not on Wayland).
    static bool PlatformKnowsPosition() { return FramePlacement::PlatformKnowsPosition(); }
    // For tests: as if the platform did (or did not) tell the frame its position.
    void SetPositionKnown(bool known) { placement_.SetPositionKnown(known); }
    // The next close needs no close query (it has just run).
    void SetClosingAsked() { closingAsked_ = true; }

    bool CommandEnable(int id, CommandState& state) override;
    void CommandRun(int id) override;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildToolBar();
    void BuildStatusBar();
    // Drops on the frame and the MDI area, and the area's context menu.
    void WatchClientArea();
    void ToggleBar(QWidget* bar);
    QWidget* RouteStart() const;
    // Called (queued) after a window other than the frame was hidden.
    void AfterWindowClosed();
    // Gives the keyboard back to the active archive window's list, activating the frame when
    // no window of the program is active.
    void ReturnKeyboard();

    FrameLinks links_;
    // The route's tail as the frame found it, put back when the frame goes.
    std::vector<QObject*> tailAfter_;
    ZMDIClient* Client_ = nullptr;
    FrameToolBar* ToolBar_ = nullptr;
    FrameStatusBar* StatusBar_ = nullptr;
    FrameMenus* Menus_ = nullptr;
    FrameKeyFilter* keyFilter_ = nullptr;
    WindowCloseWatch* closeWatch_ = nullptr;
    FramePlacement placement_;
    bool closingAsked_ = false;
};
