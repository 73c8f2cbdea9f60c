// SPDX-License-Identifier: MIT
// The About box.
#include "settings/ZAboutDlg.h"

#include "platform/SystemMemory.h"
#include "resources/DialogIds.h"
#include "settings/ProjectRCVersion.h"

#include <QLabel>

ZAboutDlg::ZAboutDlg(QWidget* parent)
    : TemplateDialog(parent, dlgid::About, Drops::OffWhileExists) {
    setObjectName(QStringLiteral("ZAboutDlg"));
    SetupWindow();
}

QLabel* ZAboutDlg::Static(int id) const {
    return Control<QLabel>(id);
}

void ZAboutDlg::TransferIn() {
    const auto setText = [this](int id, const QString& text) {
        if (QLabel* l = Static(id))
            l->setText(text.left(255));
    };
    const auto textOf = [this](int id) { return Static(id) ? Static(id)->text() : QString(); };

    const ProjectRCVersion version;
    QString value;
    if (version.GetProductVersion(value))
        setText(dlgid::AboutVersion,
                QStringLiteral("%1 %2").arg(textOf(dlgid::AboutVersion), value));
    setText(
        dlgid::AboutFreeMemory,
        QStringLiteral("%1 %2 K").arg(textOf(dlgid::AboutFreeMemory)).arg(SystemMemory::FreeK()));
    setText(dlgid::AboutFreeResources, QStringLiteral("%1 %2%")
                                           .arg(textOf(dlgid::AboutFreeResources))
                                           .arg(SystemMemory::FreePercent()));
    if (version.GetCopyright(value))
        setText(dlgid::AboutCopyright, value);
    if (version.GetSpecialBuild(value))
        setText(dlgid::AboutSpecialBuild, value);
}
