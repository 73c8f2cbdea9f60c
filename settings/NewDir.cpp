// SPDX-License-Identifier: MIT
// The Create Directory dialog: the path label, the name check and the one mkdir.
#include "settings/NewDir.h"

#include "platform/MessageBox.h"
#include "resources/DialogIds.h"
#include "resources/ShellTexts.h"
#include "settings/AbbreviatePath.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>

namespace {

constexpr int kPathWidth = 20;

// A '/' would make the directory somewhere else; every other name goes to the file system whole.
bool MayHold(const QString& name) {
    return !name.contains(QLatin1Char('/'));
}

} // namespace

NewDir::NewDir(QWidget* parent) : NewDir(parent, QDir::currentPath()) {}

NewDir::NewDir(QWidget* parent, const QString& directory)
    : TemplateDialog(parent, dlgid::CreateDirectory, Drops::Untouched), directory_(directory) {
    setObjectName(QStringLiteral("NewDir"));
    SetupWindow();
}

QString NewDir::TargetPath(const QString& directory, const QString& name) {
    if (directory.endsWith(QLatin1Char('/')))
        return directory + name;
    return directory + QLatin1Char('/') + name;
}

void NewDir::TransferIn() {
    if (auto* label = Control<QLabel>(dlgid::CreateDirectoryPath))
        label->setText(AbbreviatePath(directory_, kPathWidth));
}

bool NewDir::CanClose() {
    auto* edit = Control<QLineEdit>(dlgid::CreateDirectoryName);
    const QString name = edit ? edit->text() : QString();
    const QString target = TargetPath(directory_, name);
    // An unknown directory must not become the root. mkdir makes exactly one directory, and fails
    // when the name exists ("", "." and ".." do).
    if (!directory_.startsWith(QLatin1Char('/')) || !MayHold(name) || !QDir().mkdir(target)) {
        ShowMessageBox(this, ShellTexts::CreateDirectoryError(), QString(), mb::OK);
        return false;
    }
    created_ = target;
    return true;
}
