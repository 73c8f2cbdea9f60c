// SPDX-License-Identifier: MIT
// The list control every archive view creates.
#include "view/ZAddExtract.h"

ZAddExtract::ZAddExtract(QWidget* parent, int id, const QString& archivePath, XButtonBar* columns,
                         const ViewContext& context)
    : ZReadSort(parent, id, archivePath, columns, context) {}
