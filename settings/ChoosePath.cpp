// SPDX-License-Identifier: MIT
// The chooser's run: the dialog, its result and the directory it returns.
#include "settings/ChoosePath.h"

#include "resources/DialogIds.h"
#include "settings/XPathDialog.h"

int ChoosePath(QWidget* parent, const QString& initial, QString* output, const QString& caption) {
    XPathDialog dlg(parent, initial, caption);
    const int result = dlg.exec();
    if (result == dlgid::Ok && output)
        *output = dlg.OpenDirectory();
    return result;
}
