// SPDX-License-Identifier: MIT
// Builds a dialog's child controls from a template, converting dialog units to pixels.
#pragma once

#include "resources/DialogTemplate.h"

#include <QFont>
#include <QSize>
#include <functional>
#include <vector>

class QDialog;
class QWidget;

class DialogBuilder {
public:
    // Creates every control of t as a child of dlg, in template order (which is also the tab
    // order and the order dialogs transfer data in), each with objectName "ctl<id>" and the
    // property "controlId" = id (controls without a number carry -1). Sets the caption, the dialog
    // font and a fixed size; the dialog's own position is left to the window system (centred on
    // its owner). A text label whose text has a '&' mnemonic gives it to the next control that
    // is not a label, as the old dialogs did. An edit, list or combo box right after a label
    // (or after a titled group box) takes that text, without its '&' marks, as its accessible
    // name, and the label becomes its buddy; radio buttons form one exclusive group from a
    // WS_GROUP control or a non-radio control to the next. Geometry is
    // x*avgCharWidth/4, y*charHeight/8 of the dialog font (a font the system lacks falls back
    // to what fontconfig gives), with two exceptions: an icon control shows the icon its text
    // numbers, at the icon's own size (32x32); a group box grows up (and down) until its content
    // area, below its title, holds every control the template places inside it. A static control
    // of style SS_BLACKFRAME is a plain frame in the foreground colour (a line when thin). Push
    // buttons do not close the dialog: a click calls the hook set by SetCommandHook, so a dialog
    // decides what its Cancel means.
    static void Build(QDialog* dlg, const DialogTemplateData& t);
    // The control numbered id among dlg's descendants; null when there is none.
    static QWidget* Control(const QWidget* dlg, int id);
    // Every control Build made on dlg, in creation (and transfer) order.
    static std::vector<QWidget*> Controls(QWidget* dlg);
    // Called with the control number when a push button of dlg is clicked, and with 2 (Cancel)
    // when Escape is pressed or the dialog is asked to close.
    static void SetCommandHook(QDialog* dlg, std::function<void(int id)> hook);
    // The base units of font f: average character width and character height in pixels.
    static QSize BaseUnits(const QFont& f);
    // Pixels of a dialog-unit rectangle for font f.
    static QRect ToPixels(const QFont& f, const QRect& units);
    // The dialog font of t.
    static QFont TemplateFont(const DialogTemplateData& t);
};
