// SPDX-License-Identifier: MIT
// The framework's input dialog: a prompt, one edit field, OK and Cancel.
#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;

// A modal question with a caption, a prompt line and an edit field holding at most maxLength
// characters. The dialog is named "InputDialog" and its field "InputEdit" so that tests can
// find them. With hidden set the typed characters are not shown.
class InputDialog : public QDialog {
    Q_OBJECT

public:
    InputDialog(QWidget* parent, const QString& caption, const QString& prompt, int maxLength,
                bool hidden);
    ~InputDialog() override;

    // The field's text now.
    QString Text() const;
    // Empties the field, so that a hidden answer does not linger in the widget.
    void ClearText();

private:
    QLineEdit* edit_ = nullptr;
};
