// SPDX-License-Identifier: MIT
// The framework's input dialog on Qt widgets.
#include "platform/InputDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

InputDialog::InputDialog(QWidget* parent, const QString& caption, const QString& prompt,
                         int maxLength, bool hidden)
    : QDialog(parent) {
    setObjectName(QStringLiteral("InputDialog"));
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(prompt, this));
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("InputEdit"));
    edit_->setMaxLength(maxLength);
    if (hidden)
        edit_->setEchoMode(QLineEdit::Password);
    layout->addWidget(edit_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    edit_->setFocus();
}

InputDialog::~InputDialog() {
    ClearText();
}

QString InputDialog::Text() const {
    return edit_->text();
}

void InputDialog::ClearText() {
    edit_->clear();
}
