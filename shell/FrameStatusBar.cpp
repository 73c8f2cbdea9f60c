// SPDX-License-Identifier: MIT
// The frame's status bar and its three fields.
#include "shell/FrameStatusBar.h"

#include "platform/DesignFont.h"
#include "resources/ShellTexts.h"
#include "shell/HintField.h"
#include "shell/StatusGadget.h"
#include "view/ColumnText.h"

#include <algorithm>
#include <cstdint>

namespace {

// The largest figures the status texts show for an archive of up to a million entries and
// some terabytes: 7-digit file counts, 11-digit sizes in K, the bytes form's largest count.
constexpr int64_t kMostFiles = 9999999;
constexpr int64_t kMostK = 99999999999;
constexpr int64_t kMostBytes = 1024;

QStringList LongestTexts(const QString& bytesFormat, const QString& kFormat) {
    return {ColumnText::FormatNumbers(bytesFormat, {kMostFiles, kMostBytes}),
            ColumnText::FormatNumbers(kFormat, {kMostFiles, kMostK}), ShellTexts::SortingText()};
}

} // namespace

FrameStatusBar::FrameStatusBar(QWidget* frame) : QStatusBar(frame) {
    setObjectName(QStringLiteral("StatusBar32040"));
    setProperty("controlId", 32040);
    setFont(DesignFont(9));
    const int width = 30 * QFontMetrics(font()).averageCharWidth() + 4;
    auto* selected = new StatusGadget(this, 1000);
    auto* total = new StatusGadget(this, 1010);
    // Both as wide as the longest text either can show, and never narrower than the design's.
    // The gadgets are alike, so one measures the texts of both, a text they share once.
    QStringList texts =
        LongestTexts(ShellTexts::SelectedBytesFormat(), ShellTexts::SelectedKFormat()) +
        LongestTexts(ShellTexts::TotalBytesFormat(), ShellTexts::TotalKFormat());
    texts.removeDuplicates();
    const int longest = selected->WidthFor(texts);
    for (StatusGadget* gadget : {selected, total})
        gadget->SetPreferredWidth(std::max(width, longest));
    selected_ = selected;
    total_ = total;
    auto* message = new HintField(this);
    message->SetPreferredWidth(0);
    message_ = message;
    // A screen reader reads a gadget's text as its name; the description says which it is.
    selected_->setAccessibleDescription(ShellTexts::SelectedGadgetName());
    total_->setAccessibleDescription(ShellTexts::TotalGadgetName());
    message_->setAccessibleDescription(ShellTexts::HintGadgetName());
    // A label asks for room for its whole text; a long hint would widen the frame.
    message_->setSizePolicy(QSizePolicy::Ignored, message_->sizePolicy().verticalPolicy());
    addWidget(selected_);
    addWidget(total_);
    addWidget(message_, 1);
}

QLabel* FrameStatusBar::Gadget(int id) const {
    switch (id) {
    case 1000:
        return selected_;
    case 1010:
        return total_;
    case 0:
        return message_;
    default:
        return nullptr;
    }
}
