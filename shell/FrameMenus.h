// SPDX-License-Identifier: MIT
// The frame's menus built from menus 100 and 200, the menu-bar swap and the accelerators.
#pragma once

#include "resources/MenuTables.h"

#include <QObject>
#include <QString>
#include <map>

class CommandRouter;
class QAction;
class QMenu;
class QMenuBar;
class QWidget;

// Builds one QMenu per popup of menus 100, 200 and the system menu, over the router's shared
// actions (one per command number, with the item's text and the hint of the same number).
// Shows either menu 100's popups (no archive window) or the merged bar, and puts the matching
// accelerator table in force.
class FrameMenus : public QObject {
    Q_OBJECT

public:
    FrameMenus(QWidget* frame, QMenuBar* bar, CommandRouter& router);

    // The bar for no archive window (false) or an archive window active (true); also sets the
    // accelerators of table 100 or 200. Does nothing when the state is unchanged.
    void ShowArchiveMenus(bool archiveActive);
    bool ArchiveMenusShown() const { return archive_; }

    // The popup built for a popup of a menu resource; null for none.
    QMenu* PopupFor(const MenuItemData* popup) const;
    // The first popup titled text (as in the resource, e.g. "&Window") of menu id.
    QMenu* Popup(int menuId, const char* text) const;
    // The system-menu stand-in.
    QMenu* SystemMenu() const { return system_; }

    // The hint of a string number, at most 127 characters; empty for none.
    static QString Hint(int number);

Q_SIGNALS:
    // A top-level menu closed: the hint field is to be cleared.
    void MenuClosed();

private:
    QMenu* Build(const MenuItemData& popup, QWidget* parent);
    void ApplyAccelerators(int table);

    QWidget* frame_;
    QMenuBar* bar_;
    CommandRouter& router_;
    std::map<const MenuItemData*, QMenu*> menus_;
    QMenu* system_ = nullptr;
    bool archive_ = true; // so that the first call builds the bar
};
