// SPDX-License-Identifier: MIT
// The list control every archive view creates: the list window with the archive commands.
#pragma once

#include "view/ZReadSort.h"

// Adds no members of its own. Its drag action is, for now, the list window's.
class ZAddExtract : public ZReadSort {
    Q_OBJECT

public:
    // context goes to the list window unchanged.
    ZAddExtract(QWidget* parent, int id, const QString& archivePath, XButtonBar* columns,
                const ViewContext& context);
};
