// SPDX-License-Identifier: MIT
// Dialog templates as plain data: the dialog's frame and its controls, in dialog units.
#pragma once

#include <QRect>
#include <QString>
#include <vector>

// Window and control style bits a template may carry, with the old platform's values. The builder
// honours those named here; other bits are kept as data only.
namespace dlg {
constexpr unsigned WS_TABSTOP = 0x00010000;
constexpr unsigned WS_GROUP = 0x00020000; // starts a new group of radio buttons
constexpr unsigned WS_DISABLED = 0x08000000;
constexpr unsigned WS_BORDER = 0x00800000;
constexpr unsigned WS_VSCROLL = 0x00200000;
constexpr unsigned ES_MULTILINE = 0x0004;
constexpr unsigned ES_PASSWORD = 0x0020; // typed characters hidden
constexpr unsigned ES_AUTOHSCROLL = 0x0080;
constexpr unsigned ES_READONLY = 0x0800;
constexpr unsigned BS_AUTOCHECKBOX = 0x0003;
constexpr unsigned BS_AUTORADIOBUTTON = 0x0009;
constexpr unsigned CBS_DROPDOWN = 0x0002;     // editable
constexpr unsigned CBS_DROPDOWNLIST = 0x0003; // choice only
constexpr unsigned CBS_TYPEMASK = 0x0003;
constexpr unsigned SS_TYPEMASK = 0x001F;   // a static control's kind
constexpr unsigned SS_BLACKFRAME = 0x0007; // a frame drawn in the window-frame colour
constexpr unsigned SS_NOPREFIX = 0x0080;   // '&' shown as itself
} // namespace dlg

// One control of a template. Its number is what code finds it by; -1 for a control that code
// never looks up (a label, a group box).
struct DialogControl {
    int id;
    enum Kind {
        PushButton,
        DefPushButton,
        Static,
        LText,
        RText,
        CText,
        Edit,
        CheckBox,
        RadioButton,
        GroupBox,
        ListBox,
        ComboBox,
        Icon
    };
    Kind kind;
    QString text;
    unsigned style;
    QRect rect; // dialog units
    bool hidden;
};

// A whole template: controls are created, and transfer data, in this order.
struct DialogTemplateData {
    int id;
    QString caption;
    QString fontName;
    int fontPoint;
    int fontWeight;
    QRect rect; // dialog units
    std::vector<DialogControl> controls;
};
