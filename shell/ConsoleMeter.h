// SPDX-License-Identifier: MIT
// The meter of a command-line run without a display: it prints, and asks on the terminal.
#pragma once

#include "engine/EngineSessions.h"
#include "engine/RunMeter.h"

// The engine's messages go to standard error, each after the subject of the run at that moment
// (ShowUpperLine), with the texts a meter on the screen shows. A question is asked on the
// terminal when standard input is one; otherwise it gets the answer that changes nothing: No to
// replacing a file, Cancel to inserting a disk. SIGINT, SIGTERM or SIGHUP cancel the run (the
// entry in hand is left as a cancel leaves it). Nothing on the screen: progress is not shown.
// The engine is called through the EngineSessions it is given.
class ConsoleMeter : public RunMeter {
public:
    // engine must outlive the meter.
    explicit ConsoleMeter(const EngineSessions& engine);

    void PrepareUnzipCmd(ENGINECMDSTRUCT* cmd) override;
    void SetEntryStatus(ENGINECMDSTRUCT& cmd) override;
    void ShowItem(size_t i, size_t n) override;
    void ShowUpperLine(const QString& text) override { subject_ = text; }
    uint16_t RunEngine(ENGINECMDSTRUCT* cmd) override;
    bool CancelFlag() const override;
    void Cancel() override { cancel_ = true; }
    void CollectMessages(QStringList* sink) override { collected_ = sink; }

    // The engine's callbacks; context is the meter.
    static int MessageDisplay(uint16_t kind, uint16_t reserved, int16_t a, int16_t b,
                              const char* text, char* caption, void* context);
    static int StatusProc(const char* text, int32_t percent, void* context);

private:
    int Answer(const QString& text, unsigned style);
    void Print(const QString& text) const;

    const EngineSessions& engine_;
    mutable bool cancel_ = false;
    QStringList* collected_ = nullptr;
    QString subject_;
};
