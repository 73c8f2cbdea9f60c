// SPDX-License-Identifier: MIT
// The modal progress dialog every engine run happens in, and the owner of the engine's callbacks.
#pragma once

#include "dunzip/dunzip.h"
#include "engine/RunMeter.h"
#include "platform/TemplateDialog.h"

#include <QElapsedTimer>
#include <QString>
#include <cstdint>
#include <functional>

class Gauge;
class QLabel;

// Two forms (numbers in resources/DialogIds.h): dlgid::MeterTwoGauges has two text lines
// (MeterUpperLine, MeterLowerLine) with a gauge under each (MeterUpperGauge segmented,
// MeterLowerGauge solid with its percentage); any other number gives the one-gauge form
// dlgid::MeterOneGauge (upper line, lower gauge). Members a form lacks are null.
//
// Once shown, the dialog posts itself command cmd::RunTask, which runs RunTask; the run ends the
// dialog with 1 (done) or 2 (failed or cancelled). Cancel and the close request only set the
// cancel flag. While a meter exists the frame takes no dropped files. It is the RunMeter of the
// runs on it: ShowItem drives the lower line and gauge, SetEntryStatus hands the engine
// MinorStatusProc.
class ZMeterDlg : public TemplateDialog, public RunMeter {
    Q_OBJECT

public:
    // The engine's entry point as the runs call it. Tests put a scripted engine in its place.
    using EngineFn = std::function<uint16_t(ENGINECMDSTRUCT*)>;

    ZMeterDlg(QWidget* parent, int form);

    // The engine's callbacks; context is the meter.
    static int MessageDisplay(uint16_t kind, uint16_t reserved, int16_t a, int16_t b,
                              const char* text, char* caption, void* context);
    // Write text (empty for null) and percent into the upper (Minor) or lower (Major) line and
    // gauge, let waiting events run, and return the cancel flag.
    static int MinorStatusProc(const char* text, int32_t percent, void* context);
    static int MajorStatusProc(const char* text, int32_t percent, void* context);

    // Zeroes cmd, sets StructSize, and the message callback with this meter as its context.
    void PrepareUnzipCmd(ENGINECMDSTRUCT* cmd) override;
    void SetEntryStatus(ENGINECMDSTRUCT& cmd) override;
    // Sets the lower gauge and line, and lets waiting events run (always for the first item).
    void ShowItem(size_t i, size_t n) override;
    void ShowUpperLine(const QString& text) override;
    uint16_t RunEngine(ENGINECMDSTRUCT* cmd) override { return CallEngine(cmd); }
    void Cancel() override { cancel_ = true; }
    void CollectMessages(QStringList* sink) override { collected_ = sink; }
    // Puts the code's text (empty for 40, 48, 49; "Unknown Error" for an unlisted code) into
    // text when given; returns -1 when the code ends a run, 0 for 0 and 49.
    int DescribeEngineCode(uint16_t code, QString* text = nullptr) const;

    // Calls the engine in use (DUNZIP unless a test replaced it).
    static uint16_t CallEngine(ENGINECMDSTRUCT* cmd);
    // An empty function restores DUNZIP.
    static void SetEngine(EngineFn engine);

    bool CancelFlag() const override { return cancel_; }
    // The dialog's command handling: Cancel sets the cancel flag, cmd::RunTask starts the run;
    // nothing else is answered (a meter has neither OK nor Help).
    void Command(int id) override;

    QLabel* UpperText() const { return upperText_; }
    QLabel* LowerText() const { return lowerText_; }
    Gauge* UpperGauge() const { return upperGauge_; }
    Gauge* LowerGauge() const { return lowerGauge_; }

protected:
    // The run; does nothing here. Kinds of meter end the dialog with done(1) or done(2).
    virtual void RunTask();
    // Processes waiting events, at most every few milliseconds unless forced: a hundred thousand
    // calls must not each pay for a full event pass.
    void PumpMessages(bool force = false);

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void MakeGauges();
    Gauge* GaugeOver(int placeholderId, bool segmented);
    void ShowStatus(QLabel* line, Gauge* gauge, const char* text, int32_t percent);

    bool cancel_ = false;
    QStringList* collected_ = nullptr;
    bool posted_ = false;
    QLabel* upperText_ = nullptr;
    QLabel* lowerText_ = nullptr;
    Gauge* upperGauge_ = nullptr;
    Gauge* lowerGauge_ = nullptr;
    QElapsedTimer pump_;
};
