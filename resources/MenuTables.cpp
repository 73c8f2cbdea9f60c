// SPDX-License-Identifier: MIT
// The entries of menus 100 and 200 and of the system-menu stand-in.
#include "resources/MenuTables.h"

namespace {

using K = MenuItemData;

MenuItemData Item(int command, const char* text, bool checked = false) {
    return {K::Command, command, text, checked, {}};
}
MenuItemData Sep() {
    return {K::Separator, 0, "", false, {}};
}
MenuItemData Popup(const char* text, std::vector<MenuItemData> items) {
    return {K::Popup, 0, text, false, std::move(items)};
}

MenuItemData HelpPopup() {
    return Popup("&Help", {Item(2001, "&Contents"), Item(2002, "&Using Help"), Sep(),
                           Item(2009, "&About...")});
}

MenuData FrameMenu() {
    // Groups: File, Edit, Container, Object, Window (all empty but File), Help.
    return {kFrameMenuId,
            {Popup("&File", {Item(24331, "&New...\tCtrl+N"), Item(24332, "&Open...\tCtrl+O"), Sep(),
                             Item(24310, "E&xit\tAlt+F4")}),
             Sep(), Sep(), Sep(), Sep(), Sep(), HelpPopup()}};
}

MenuItemData SortPopup() {
    return Popup("&Sort by",
                 {Item(24023, "&Name"), Item(24024, "&Type"), Item(24025, "&Path"),
                  Item(24026, "&Date"), Item(24027, "&Original Size"),
                  Item(24028, "&Compressed Size"), Item(24029, "&Ratio"), Item(24030, "&Method"),
                  Item(24031, "&Attributes"), Item(24032, "&Zip Index")});
}

MenuData ArchiveMenu() {
    // Groups: File, Edit (none), Container (View), Object (Archive, Options), Window, Help (none).
    return {
        kArchiveMenuId,
        {Popup("&File", {Item(24331, "&New...\tCtrl+N"), Item(24332, "&Open...\tCtrl+O"),
                         Item(24339, "&Close"), Sep(), Item(24011, "&Select All\t+"),
                         Item(24013, "&Deselect All\t-"), Item(24012, "&Invert Selection"), Sep(),
                         Item(24310, "E&xit\tAlt+F4")}),
         Sep(), Sep(),
         Popup("&View", {Item(24021, "&File Details..."), Sep(), SortPopup(), Sep(),
                         Item(24333, "&Refresh\tF5"), Sep(), Item(32041, "&Toolbar", true),
                         Item(32040, "S&tatus bar", true)}),
         Sep(),
         Popup("&Archive",
               {Item(24041, "&Add Files...\tCtrl+A"), Item(24042, "&Extract Files...\tCtrl+E"),
                Sep(), Item(24328, "&Delete Files\tDel"), Sep(),
                Item(24044, "Archive &Info.\tAlt+Enter"), Item(25000, "&Test Archive")}),
         Popup("&Options", {Item(24051, "&Directories..."), Item(24052, "&Zip Preferences..."),
                            Item(24053, "&UnZip Preferences..."), Item(24054, "&Save Settings")}),
         Sep(),
         Popup("&Window", {Item(24361, "&Cascade"), Item(24362, "&Tile Vertical"),
                           Item(24363, "Tile &Horizontal"), Item(24364, "Arrange &Icons"),
                           Item(24365, "C&lose All")}),
         Sep()}};
}

MenuData SystemMenu() {
    // The platform items the program can carry out, then Always on Top.
    return {kSystemMenuId,
            {Popup("", {Item(61728, "&Restore"), Item(61472, "Mi&nimize"), Item(61488, "Ma&ximize"),
                        Sep(), Item(61536, "&Close\tAlt+F4"), Sep(), Item(61504, "Nex&t Window"),
                        Sep(), Item(30000, "Always on &Top")})}};
}

} // namespace

const MenuData* FindMenu(int id) {
    static const MenuData menus[] = {FrameMenu(), ArchiveMenu(), SystemMenu()};
    for (const MenuData& m : menus)
        if (m.id == id)
            return &m;
    return nullptr;
}
