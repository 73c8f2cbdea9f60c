// SPDX-License-Identifier: MIT
// The texts, buttons and captions of the engine's messages, and the code table.
#include "engine/MeterMessage.h"

#include "platform/MessageBox.h"
#include "resources/ShellTexts.h"
#include "resources/StringTable.h"

#include <algorithm>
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

QString DiskName(int16_t a, int16_t b) {
    if (a == -1)
        return ShellTexts::FirstDisk();
    if (b == -1)
        return ShellTexts::LastDisk();
    return QString::asprintf(ShellTexts::DiskNumberFormat(), int(a));
}

MeterMessage PlanFixed(int string) {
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
MeterMessage PlanMessage(uint16_t kind, int16_t a, int16_t b, const QString& engineText) {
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

MeterMessage MeterMessage::Plan(uint16_t kind, int16_t a, int16_t b, const char* text) {
    MeterMessage plan = PlanMessage(kind, a, b, text ? QString::fromUtf8(text) : QString());
    if (kind == 11) {
        DescribeCode(uint16_t(a), &plan.Text);
        // A code whose text is a lone character or none (40, 48, 49) shows no box.
        if (plan.Text.size() < 2)
            plan.Text.clear();
    }
    return plan;
}

int MeterMessage::DescribeCode(uint16_t code, QString* text) {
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

bool MeterMessage::IsQuestion() const {
    return (Style & mb::TYPEMASK) != mb::OK;
}
