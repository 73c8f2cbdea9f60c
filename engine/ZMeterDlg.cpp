// SPDX-License-Identifier: MIT
// The progress meter: its two forms, the engine's status and message callbacks, the code table.
#include "engine/ZMeterDlg.h"

#include "engine/MeterMessage.h"

#include "platform/Gauge.h"
#include "platform/MessageBox.h"
#include "resources/CommandIds.h"
#include "resources/DialogIds.h"
#include "resources/ShellTexts.h"
#include "resources/StringTable.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QMetaObject>
#include <cstring>
#include <iterator>

namespace {

constexpr qint64 kPumpIntervalMs = 15;

ZMeterDlg::EngineFn& Engine() {
    static ZMeterDlg::EngineFn engine;
    return engine;
}

} // namespace

ZMeterDlg::ZMeterDlg(QWidget* parent, int form)
    : TemplateDialog(parent,
                     form == dlgid::MeterTwoGauges ? dlgid::MeterTwoGauges : dlgid::MeterOneGauge,
                     Drops::OffWhileExists) {
    upperText_ = Control<QLabel>(dlgid::MeterUpperLine);
    lowerText_ = Control<QLabel>(dlgid::MeterLowerLine);
    MakeGauges();
}

void ZMeterDlg::MakeGauges() {
    upperGauge_ = GaugeOver(dlgid::MeterUpperGauge, true);
    lowerGauge_ = GaugeOver(dlgid::MeterLowerGauge, false);
    if (lowerGauge_)
        lowerGauge_->SetText(QStringLiteral("%d%%"));
}

Gauge* ZMeterDlg::GaugeOver(int placeholderId, bool segmented) {
    QWidget* place = Control(placeholderId);
    if (!place)
        return nullptr;
    auto* gauge = new Gauge(this);
    gauge->setObjectName(QStringLiteral("gauge%1").arg(placeholderId));
    gauge->SetRange(0, 100);
    gauge->SetSegmented(segmented, 2, 75);
    gauge->setGeometry(place->geometry());
    gauge->SetValue(0);
    gauge->show();
    return gauge;
}

void ZMeterDlg::showEvent(QShowEvent* event) {
    TemplateDialog::showEvent(event);
    if (posted_)
        return;
    posted_ = true;
    QMetaObject::invokeMethod(
        this, [this] { Command(cmd::RunTask); }, Qt::QueuedConnection);
}

void ZMeterDlg::closeEvent(QCloseEvent* event) {
    cancel_ = true;
    event->ignore();
}

void ZMeterDlg::reject() {
    cancel_ = true;
}

void ZMeterDlg::Command(int id) {
    if (id == dlgid::Cancel)
        cancel_ = true;
    else if (id == cmd::RunTask)
        RunTask();
}

void ZMeterDlg::RunTask() {}

void ZMeterDlg::PumpMessages(bool force) {
    if (!force && pump_.isValid() && pump_.elapsed() < kPumpIntervalMs)
        return;
    QCoreApplication::processEvents();
    pump_.start();
}

void ZMeterDlg::PrepareUnzipCmd(ENGINECMDSTRUCT* cmd) {
    *cmd = ENGINECMDSTRUCT{};
    cmd->StructSize = sizeof(ENGINECMDSTRUCT);
    cmd->Reserved = 0;
    cmd->MessageProc = &ZMeterDlg::MessageDisplay;
    cmd->MessageProcData = this;
}

void ZMeterDlg::SetEntryStatus(ENGINECMDSTRUCT& cmd) {
    cmd.StatusProc = &ZMeterDlg::MinorStatusProc;
    cmd.StatusProcData = this;
}

void ZMeterDlg::ShowItem(size_t i, size_t n) {
    if (lowerGauge_)
        lowerGauge_->SetValue(int((uint64_t(i) + 1) * 100 / n));
    if (lowerText_)
        lowerText_->setText(QString::asprintf(ShellTexts::ItemOfFormat(), int(i + 1), int(n)));
    PumpMessages(i == 0);
}

void ZMeterDlg::ShowUpperLine(const QString& text) {
    if (upperText_)
        upperText_->setText(text);
    PumpMessages(true);
}

int ZMeterDlg::DescribeEngineCode(uint16_t code, QString* text) const {
    return MeterMessage::DescribeCode(code, text);
}

uint16_t ZMeterDlg::CallEngine(ENGINECMDSTRUCT* cmd) {
    return Engine() ? Engine()(cmd) : DUNZIP(cmd);
}

void ZMeterDlg::SetEngine(EngineFn engine) {
    Engine() = std::move(engine);
}

void ZMeterDlg::ShowStatus(QLabel* line, Gauge* gauge, const char* text, int32_t percent) {
    if (line)
        line->setText(text ? QString::fromUtf8(text) : QString());
    if (gauge)
        gauge->SetValue(int16_t(percent & 0xFFFF));
    PumpMessages();
}

int ZMeterDlg::MinorStatusProc(const char* text, int32_t percent, void* context) {
    auto* meter = static_cast<ZMeterDlg*>(context);
    meter->ShowStatus(meter->upperText_, meter->upperGauge_, text, percent);
    return meter->cancel_ ? 1 : 0;
}

int ZMeterDlg::MajorStatusProc(const char* text, int32_t percent, void* context) {
    auto* meter = static_cast<ZMeterDlg*>(context);
    meter->ShowStatus(meter->lowerText_, meter->lowerGauge_, text, percent);
    return meter->cancel_ ? 1 : 0;
}

int ZMeterDlg::MessageDisplay(uint16_t kind, uint16_t, int16_t a, int16_t b, const char* text,
                              char* caption, void* context) {
    auto* meter = static_cast<ZMeterDlg*>(context);
    const MeterMessage plan = MeterMessage::Plan(kind, a, b, text);
    if (caption)
        qstrncpy(caption, plan.Caption.toUtf8().constData(), DUNZIP_CAPTION_SIZE);
    if (plan.Text.isEmpty())
        return mb::IDOK;
    // A test run lists what is wrong with each entry at its end instead of a box for each.
    if (meter->collected_ && !plan.IsQuestion()) {
        meter->collected_->append(plan.Text);
        return mb::IDOK;
    }
    return ShowMessageBox(meter, plan.Text, plan.Caption, plan.Style);
}
