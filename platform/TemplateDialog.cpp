// SPDX-License-Identifier: MIT
// The template dialog base: its build, the shared commands and the transfer hooks.
#include "platform/TemplateDialog.h"

#include "platform/HelpWindow.h"
#include "resources/DialogIds.h"
#include "resources/DialogTemplates.h"

TemplateDialog::TemplateDialog(QWidget* parent, int templateId, Drops drops,
                               const QString& helpFile)
    : QDialog(parent), drops_(drops == Drops::OffWhileExists ? parent : nullptr),
      helpFile_(helpFile) {
    if (const DialogTemplateData* t = FindDialogTemplate(templateId))
        DialogBuilder::Build(this, *t);
    DialogBuilder::SetCommandHook(this, [this](int id) { Command(id); });
}

TemplateDialog::TemplateDialog(QWidget* parent, const DialogTemplateData& t, Drops drops,
                               const QString& helpFile)
    : QDialog(parent), drops_(drops == Drops::OffWhileExists ? parent : nullptr),
      helpFile_(helpFile) {
    DialogBuilder::Build(this, t);
    DialogBuilder::SetCommandHook(this, [this](int id) { Command(id); });
}

TemplateDialog::~TemplateDialog() = default;

void TemplateDialog::Command(int id) {
    switch (id) {
    case dlgid::Ok:
        if (!CanClose())
            return;
        TransferOut();
        done(dlgid::Ok);
        break;
    case dlgid::Cancel:
        done(dlgid::Cancel);
        break;
    case dlgid::Help:
        Help();
        break;
    default:
        break;
    }
}

void TemplateDialog::SetupWindow() {
    if (setUp_)
        return;
    setUp_ = true;
    TransferIn();
}

void TemplateDialog::TransferIn() {}

void TemplateDialog::TransferOut() {}

bool TemplateDialog::CanClose() {
    return true;
}

void TemplateDialog::Help() {
    if (!helpFile_.isEmpty())
        HelpWindow::Run(this, helpFile_, HelpWindow::Index);
}

void TemplateDialog::showEvent(QShowEvent* event) {
    SetupWindow();
    QDialog::showEvent(event);
}
