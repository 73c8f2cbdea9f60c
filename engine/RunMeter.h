// SPDX-License-Identifier: MIT
// What a run of engine calls reports to and asks: the meter's part in a run, with no window.
#pragma once

#include "dunzip/dunzip.h"

#include <QString>
#include <QStringList>
#include <cstddef>

// ZMeterDlg is one on the screen; a run without a display has one that prints. The run calls
// the engine through it, so the engine's callbacks reach the meter that prepared the record.
class RunMeter {
public:
    virtual ~RunMeter() = default;

    // Zeroes cmd, sets StructSize, and the message callback with this meter as its context.
    virtual void PrepareUnzipCmd(ENGINECMDSTRUCT* cmd) = 0;
    // Sets cmd's status callback to the one that follows an entry (the upper line and gauge).
    virtual void SetEntryStatus(ENGINECMDSTRUCT& cmd) = 0;
    // Item i (from 0) of n is about to be called: "Item i+1 of n" and (i+1) * 100 / n.
    virtual void ShowItem(size_t i, size_t n) = 0;
    // Shows text on the upper line (what is being done, before any entry).
    virtual void ShowUpperLine(const QString& text) = 0;
    // Calls the engine in use.
    virtual uint16_t RunEngine(ENGINECMDSTRUCT* cmd) = 0;
    virtual bool CancelFlag() const = 0;
    virtual void Cancel() = 0;
    // While sink is set, every message of the engine that asks nothing goes into it as its text
    // instead of reaching the user; questions are still asked. Null ends it.
    virtual void CollectMessages(QStringList* sink) = 0;

protected:
    RunMeter() = default;
    RunMeter(const RunMeter&) = default;
    RunMeter& operator=(const RunMeter&) = default;
};
