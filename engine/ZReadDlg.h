// SPDX-License-Identifier: MIT
// The listing reader: a progress meter that reads an archive's entries into a listing target.
#pragma once

#include "engine/ListingTarget.h"
#include "engine/ZMeterDlg.h"

#include <QString>

// Captioned "Reading", in the one-gauge form, with the archive's path as its line. Once shown it
// resets the target, counts the entries, asks the engine for each in turn and hands each to the
// target, then finishes the target (see ListingTarget for the order, which holds on every path).
// Ends with 1, or with 2 when the last engine call did not return 0 (49 included) or the user
// cancelled; the entries handed over so far stay with the target.
class ZReadDlg : public ZMeterDlg {
    Q_OBJECT

public:
    // target and engine must outlive the dialog; parent owns the dialog as any widget's child.
    ZReadDlg(QWidget* parent, ListingTarget* target, const QString& archivePath, int form,
             const EngineSessions& engine);

protected:
    void RunTask() override;

private:
    uint16_t ReadEntries(ENGINECMDSTRUCT& cmd, uint32_t count);

    ListingTarget* target_;
    QString archivePath_;
};
