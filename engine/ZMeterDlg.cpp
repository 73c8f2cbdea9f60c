// SPDX-License-Identifier: MIT
// The progress meter: its two forms, the engine's status and message callbacks, the code table.
#include "engine/ZMeterDlg.h"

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
#include <ctime>
#include <iterator>

namespace {

// The one code that lets a run go on.
constexpr uint16_t kGoOn = 49;

struct CodeText {
    uint16_t code;
    int string; // 0: no text
};

constexpr CodeText kCodeTexts[] = {
    {1, 10020},  {2, 10023},  {3, 10024},  {4, 10025},  {5, 10026},  {6, 10004},  {7, 10005},
    {8, 10006},  {9, 10027},  {10, 10008}, {11, 10028}, {12, 10029}, {13, 10011}, {14, 10012},
    {15, 10013}, {16, 10014}, {17, 10015}, {18, 10016}, {19, 10017}, {20, 10018}, {21, 10019},
    {25, 10030}, {28, 10031}, {29, 10032}, {39, 10044}, {40, 0},     {41, 10035}, {42, 10036},
    {44, 10037}, {45, 10038}, {46, 10039}, {47, 10040}, {48, 0},     {49, 0},     {50, 10043},
};

ZMeterDlg::EngineFn& Engine() {
    static ZMeterDlg::EngineFn engine;
    return engine;
}

ZMeterDlg::ClockFn& Clock() {
    static ZMeterDlg::ClockFn clock;
    return clock;
}

// The coarse clock costs a few nanoseconds a read and its ticks are far finer than a frame.
int64_t Now() {
    if (const ZMeterDlg::ClockFn& clock = Clock())
        return clock();
    struct timespec t {};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// What a message kind shows: the text, the buttons and icon, and the caption.
struct MessageBoxPlan {
    QString text;
    unsigned style;
    QString caption;
};

QString DiskName(int16_t a, int16_t b) {
    if (a == -1)
        return ShellTexts::FirstDisk();
    if (b == -1)
        return ShellTexts::LastDisk();
    return QString::asprintf(ShellTexts::DiskNumberFormat(), int(a));
}

MessageBoxPlan PlanFixed(int string) {
    return {StringTable::Text(string), mb::OK | mb::ICONSTOP, ShellTexts::ErrorCaption()};
}

// Kinds that show one fixed string with OK and the stop icon.
struct FixedKind {
    uint16_t kind;
    int string;
};
constexpr FixedKind kFixedKinds[] = {{2, 10047}, {3, 10048}, {4, 10049},
                                     {5, 10051}, {6, 10052}, {10, 10054}};

// The box of a message kind; kind 11's text is the code's, filled in by the caller.
MessageBoxPlan PlanMessage(uint16_t kind, int16_t a, int16_t b, const QString& engineText) {
    for (const FixedKind& f : kFixedKinds)
        if (f.kind == kind)
            return PlanFixed(f.string);
    const unsigned diskStyle = mb::OKCANCEL | mb::ICONINFORMATION;
    switch (kind) {
    case 0:
        return {StringTable::Text(10045).replace(QLatin1String("%s"), DiskName(a, b)), diskStyle,
                ShellTexts::InsertDiskCaption()};
    case 1:
        return {QString::asprintf(StringTable::Utf8(10046), int(a), int(b)), diskStyle,
                ShellTexts::InsertDiskCaption()};
    case 7:
        return {StringTable::Text(a == 0 ? 10057 : 10058), mb::ABORTRETRYIGNORE | mb::ICONSTOP,
                ShellTexts::ErrorCaption()};
    case 8:
        return {engineText, mb::YESNOCANCEL | mb::ICONQUESTION, ShellTexts::WarningCaption()};
    case 9:
        return {engineText, mb::OKCANCEL | mb::ICONEXCLAMATION, ShellTexts::ErrorCaption()};
    case 12:
        return {engineText, mb::OK | mb::ICONEXCLAMATION, ShellTexts::WarningCaption()};
    default:
        return {engineText, mb::OK | mb::ICONSTOP, ShellTexts::ErrorCaption()};
    }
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
    const int64_t now = Now();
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

int ZMeterDlg::DescribeEngineCode(uint16_t code, QString* text) const {
    return DescribeCode(code, text);
}

int ZMeterDlg::DescribeCode(uint16_t code, QString* text) {
    if (text) {
        auto it = std::find_if(std::begin(kCodeTexts), std::end(kCodeTexts),
                               [code](const CodeText& c) { return c.code == code; });
        if (it == std::end(kCodeTexts))
            *text = ShellTexts::UnknownError();
        else
            *text = it->string ? StringTable::Text(it->string) : QString();
    }
    return (code == 0 || code == kGoOn) ? 0 : -1;
}

uint16_t ZMeterDlg::CallEngine(ENGINECMDSTRUCT* cmd) {
    return Engine() ? Engine()(cmd) : DUNZIP(cmd);
}

void ZMeterDlg::SetEngine(EngineFn engine) {
    Engine() = std::move(engine);
}

void ZMeterDlg::SetClock(ClockFn clock) {
    Clock() = std::move(clock);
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
    MessageBoxPlan plan = PlanMessage(kind, a, b, text ? QString::fromUtf8(text) : QString());
    if (kind == 11) {
        DescribeCode(uint16_t(a), &plan.text);
        // A code whose text is a lone character or none (40, 48, 49) shows no box.
        if (plan.text.size() < 2)
            plan.text.clear();
    }
    if (caption)
        qstrncpy(caption, plan.caption.toUtf8().constData(), DUNZIP_CAPTION_SIZE);
    if (plan.text.isEmpty())
        return mb::IDOK;
    // The box comes over what the meter has been told, the entry it is about included.
    if (meter)
        meter->ShowPending();
    return ShowMessageBox(meter, plan.text, plan.caption, plan.style);
}
