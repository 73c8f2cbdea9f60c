// SPDX-License-Identifier: MIT
// Building the frame's menus and swapping the menu bar.
#include "shell/FrameMenus.h"

#include "platform/CommandRouter.h"
#include "platform/MenuGroups.h"
#include "resources/AcceleratorTables.h"
#include "resources/StringTable.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

FrameMenus::FrameMenus(QWidget* frame, QMenuBar* bar, CommandRouter& router)
    : QObject(frame), frame_(frame), bar_(bar), router_(router) {
    for (int id : {kFrameMenuId, kArchiveMenuId}) {
        for (const MenuItemData& item : FindMenu(id)->items) {
            if (item.kind != MenuItemData::Popup)
                continue;
            QMenu* menu = Build(item, frame_);
            connect(menu, &QMenu::aboutToHide, this, &FrameMenus::MenuClosed);
        }
    }
    system_ = Build(FindMenu(kSystemMenuId)->items.front(), frame_);
    system_->setObjectName(QStringLiteral("SystemMenu"));
    connect(system_, &QMenu::aboutToHide, this, &FrameMenus::MenuClosed);
    // Every action lives on the frame too, so its accelerator works whichever bar is shown.
    for (int id : router_.Commands())
        frame_->addAction(router_.Action(id));
    ShowArchiveMenus(false);
}

QString FrameMenus::Hint(int number) {
    return number > 0 ? StringTable::Text(number).left(127) : QString();
}

QMenu* FrameMenus::Build(const MenuItemData& popup, QWidget* parent) {
    auto* menu = new QMenu(QString::fromUtf8(popup.text), parent);
    menu->menuAction()->setStatusTip(Hint(MenuGroups::PopupHintNumber(popup)));
    connect(menu, &QMenu::aboutToShow, &router_, &CommandRouter::Update);
    for (const MenuItemData& item : popup.items) {
        switch (item.kind) {
        case MenuItemData::Separator:
            menu->addSeparator();
            break;
        case MenuItemData::Popup:
            menu->addMenu(Build(item, menu));
            break;
        case MenuItemData::Command: {
            QAction* action = router_.Action(item.command);
            action->setText(QString::fromUtf8(item.text));
            action->setStatusTip(Hint(item.command));
            action->setToolTip(Hint(item.command));
            if (item.checked) {
                action->setCheckable(true);
                action->setChecked(true);
            }
            menu->addAction(action);
            break;
        }
        }
    }
    menus_[&popup] = menu;
    return menu;
}

QMenu* FrameMenus::PopupFor(const MenuItemData* popup) const {
    const auto it = menus_.find(popup);
    return it == menus_.end() ? nullptr : it->second;
}

QMenu* FrameMenus::Popup(int menuId, const char* text) const {
    for (const MenuItemData& item : FindMenu(menuId)->items)
        if (item.kind == MenuItemData::Popup && qstrcmp(item.text, text) == 0)
            return PopupFor(&item);
    return nullptr;
}

void FrameMenus::ShowArchiveMenus(bool archiveActive) {
    if (archiveActive == archive_)
        return;
    archive_ = archiveActive;
    bar_->clear();
    const MenuData* child = archiveActive ? FindMenu(kArchiveMenuId) : nullptr;
    for (const MenuItemData* popup : MenuGroups::Merge(*FindMenu(kFrameMenuId), child))
        if (QMenu* menu = PopupFor(popup))
            bar_->addMenu(menu);
    ApplyAccelerators(archiveActive ? 200 : 100);
}

void FrameMenus::ApplyAccelerators(int table) {
    std::map<int, QList<QKeySequence>> keys;
    for (const AcceleratorData& a : AcceleratorTable(table))
        if (!a.keypad)
            keys[a.command].append(a.key);
    for (int id : router_.Commands()) {
        const auto it = keys.find(id);
        router_.Action(id)->setShortcuts(it == keys.end() ? QList<QKeySequence>() : it->second);
    }
}
