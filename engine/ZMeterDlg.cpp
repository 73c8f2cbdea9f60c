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

ZMeterDlg::ZMeterDlg(QWidget* parent, int form, const EngineSessions& engine)
    : TemplateDialog(parent,
                     form == dlgid::MeterTwoGauges ? dlgid::MeterTwoGauges : dlgid::MeterOneGauge,
                     Drops::OffWhileExists),
      engine_(engine) {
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

void ZMeterDlg::PendText(Line line, const char* text) {
    PendingLine& pending = Pending(line);
    pending.text.assign(text ? text : "");
    pending.textDue = true;
}

void ZMeterDlg::PendValue(Line line, int32_t percent) {
    PendingLine& pending = Pending(line);
    pending.value = percent;
    pending.valueDue = true;
}

void ZMeterDlg::Pace(bool force) {
    const int64_t now = engine_.Now();
    if (!force && framed_ && now - lastFrame_ < kFrameNs)
        return;
    framed_ = true;
    lastFrame_ = now;
    ShowPending();
    QCoreApplication::processEvents();
}

void ZMeterDlg::ShowPending() {
    ShowLine(upper_, upperText_, upperGauge_);
    ShowLine(lower_, lowerText_, lowerGauge_);
    // The item line is made only when it is shown: formatting it for every entry costs more
    // than many a small entry's extraction.
    if (itemDue_ && lowerText_)
        lowerText_->setText(QString::asprintf(ShellTexts::ItemOfFormat(), int(item_), int(items_)));
    itemDue_ = false;
}

void ZMeterDlg::ShowLine(PendingLine& pending, QLabel* text, Gauge* gauge) {
    if (pending.textDue && text)
        text->setText(QString::fromUtf8(pending.text));
    if (pending.valueDue && gauge)
        gauge->SetValue(pending.value);
    pending.textDue = false;
    pending.valueDue = false;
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
    PendValue(Line::Lower, int((uint64_t(i) + 1) * 100 / n));
    item_ = i + 1;
    items_ = n;
    itemDue_ = true;
    Pace(i == 0);
}

void ZMeterDlg::ShowUpperLine(const QString& text) {
    PendText(Line::Upper, text.toUtf8().constData());
    Pace(true);
}

int ZMeterDlg::DescribeEngineCode(uint16_t code, QString* text) const {
    return MeterMessage::DescribeCode(code, text);
}

int ZMeterDlg::StatusProc(Line line, const char* text, int32_t percent, void* context) {
    auto* meter = static_cast<ZMeterDlg*>(context);
    meter->PendText(line, text);
    meter->PendValue(line, int16_t(percent & 0xFFFF));
    meter->Pace();
    return meter->cancel_ ? 1 : 0;
}

int ZMeterDlg::MinorStatusProc(const char* text, int32_t percent, void* context) {
    return StatusProc(Line::Upper, text, percent, context);
}

int ZMeterDlg::MajorStatusProc(const char* text, int32_t percent, void* context) {
    return StatusProc(Line::Lower, text, percent, context);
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
    // The box comes over what the meter has been told, the entry it is about included.
    meter->ShowPending();
    return ShowMessageBox(meter, plan.Text, plan.Caption, plan.Style);
}
