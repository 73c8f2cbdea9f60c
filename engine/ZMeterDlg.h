// SPDX-License-Identifier: MIT
// The modal progress dialog every engine run happens in, and the owner of the engine's callbacks.
#pragma once

#include "dunzip/dunzip.h"
#include "engine/EngineSessions.h"
#include "engine/RunMeter.h"
#include "platform/TemplateDialog.h"

#include <QString>
#include <cstdint>
#include <string>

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
// MinorStatusProc. Every engine call of a run on it goes through the meter's EngineSessions, whose
// clock paces its frames.
class ZMeterDlg : public TemplateDialog, public RunMeter {
    Q_OBJECT

public:
    // engine must outlive the dialog.
    ZMeterDlg(QWidget* parent, int form, const EngineSessions& engine);

    // The engine's callbacks; context is the meter.
    static int MessageDisplay(uint16_t kind, uint16_t reserved, int16_t a, int16_t b,
                              const char* text, char* caption, void* context);
    // Write text (empty for null) and percent into the upper (Minor) or lower (Major) line and
    // gauge, let waiting events run, and return the cancel flag. What they write reaches the
    // screen at the meter's next frame (see Pace).
    static int MinorStatusProc(const char* text, int32_t percent, void* context);
    static int MajorStatusProc(const char* text, int32_t percent, void* context);

    // Zeroes cmd, sets StructSize, and the message callback with this meter as its context.
    void PrepareUnzipCmd(ENGINECMDSTRUCT* cmd) override;
    void SetEntryStatus(ENGINECMDSTRUCT& cmd) override;
    // Sets the lower gauge and line, and lets waiting events run (always for the first item).
    void ShowItem(size_t i, size_t n) override;
    void ShowUpperLine(const QString& text) override;
    // Calls the engine of the meter's sessions.
    uint16_t RunEngine(ENGINECMDSTRUCT* cmd) override { return engine_.Call(cmd); }
    void Cancel() override { cancel_ = true; }
    void CollectMessages(QStringList* sink) override { collected_ = sink; }
    // Puts the code's text (empty for 40, 48, 49; "Unknown Error" for an unlisted code) into
    // text when given; returns -1 when the code ends a run, 0 for 0 and 49.
    int DescribeEngineCode(uint16_t code, QString* text = nullptr) const;

    // The shortest time between two frames: at most 30 a second.
    static constexpr int64_t kFrameNs = 1000000000 / 30 + 1;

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
    // The lines and gauges take what the run and the engine report only at a frame: a hundred
    // thousand entries must not each pay for setting texts and repainting. Pend* note what is to
    // be shown; Pace shows it and lets waiting events run (a Cancel click among them) once a
    // frame is due, or at once when forced. ShowPending shows what is noted without waiting;
    // a run calls it before it ends, and
    // every message box of the engine comes after it, so the last state and the entry a question
    // is about are always on the screen.
    enum class Line { Upper, Lower };
    void PendText(Line line, const char* text);
    void PendValue(Line line, int32_t percent);
    void Pace(bool force = false);
    void ShowPending();

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void MakeGauges();
    Gauge* GaugeOver(int placeholderId, bool segmented);
    // What a line and its gauge are to show at the next frame.
    struct PendingLine {
        std::string text;
        int value = 0;
        bool textDue = false;
        bool valueDue = false;
    };
    PendingLine& Pending(Line line) { return line == Line::Upper ? upper_ : lower_; }
    static void ShowLine(PendingLine& pending, QLabel* text, Gauge* gauge);
    static int StatusProc(Line line, const char* text, int32_t percent, void* context);

    const EngineSessions& engine_;
    bool cancel_ = false;
    size_t item_ = 0; // the lower line's "Item i of n", due at the next frame
    size_t items_ = 0;
    bool itemDue_ = false;
    QStringList* collected_ = nullptr;
    bool posted_ = false;
    QLabel* upperText_ = nullptr;
    QLabel* lowerText_ = nullptr;
    Gauge* upperGauge_ = nullptr;
    Gauge* lowerGauge_ = nullptr;
    PendingLine upper_;
    PendingLine lower_;
    int64_t lastFrame_ = 0;
    bool framed_ = false; // a frame has been shown
};
