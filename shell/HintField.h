// SPDX-License-Identifier: MIT
// The frame's message field: the hint of a menu item or toolbar button, elided when too long.
#pragma once

#include "shell/StatusGadget.h"

// The status bar's third gadget (id 0). It keeps the whole hint as its text (what a screen
// reader reads), and shows it whole where it fits; a longer one shows as much of its start as
// fits before "...", never a word cut off without a mark.
class HintField : public StatusGadget {
    Q_OBJECT

public:
    explicit HintField(QWidget* parent);

    // The text as shown at the field's present width.
    QString ShownText() const;
    // text as shown in width pixels of the field's font: whole when it fits, else its longest
    // start that fits with "..." after it (trailing blanks dropped), "..." alone at the least.
    static QString Elided(const QString& text, const QFontMetrics& metrics, int width);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Where the text is drawn: the contents less the margin and the label's indent.
    QRect TextRect() const;
};
