// SPDX-License-Identifier: MIT
// The view window of one archive: header band, list control, File Details, settings.
#include "view/ZZipWindow.h"

#include "resources/CommandIds.h"
#include "resources/ShellTexts.h"
#include "settings/ZINISettings.h"
#include "view/SortCodes.h"
#include "view/ZAddExtract.h"

#include <QScrollBar>

namespace {

// Columns from the date on may be hidden; the index never shows and the name always does.
constexpr int kFirstOptionalColumn = sortcode::Date;

// Default widths of columns 1 to 9; column 1 is always hidden and column 2 always shown.
constexpr int kColumnWidths[] = {5, 95, 85, 50, 50, 40, 70, 40, 120};

ColumnFlagArray FlagsOf(const ViewSettings& v) {
    auto flag = [](int value) { return static_cast<int16_t>(value); };
    return {flag(v.DateTime), flag(v.OrigSize),   flag(v.CompSize), flag(v.Ratio),
            flag(v.Method),   flag(v.Attributes), flag(v.Path)};
}

} // namespace

ZZipWindow::ZZipWindow(QWidget* parent, const QString& archivePath, const ViewContext& context)
    : TListWin(parent), settings_(context.Settings) {
    ListControl = new ZAddExtract(this, ListControlId, archivePath, &Buttons, context);
    SetupWindow();
    ColumnFlags = FlagsOf(settings_ ? settings_->GetViewSettings() : ViewSettings{});
    AddColumns();
    connect(this, &TListWin::ListCommand, ListControl,
            [this](int id) { ListControl->Command(id); });
}

ZZipWindow::~ZZipWindow() {
    // The list draws from Buttons, which the base class destroys before its children go.
    setFocusProxy(nullptr);
    List = nullptr;
    delete ListControl;
    ListControl = nullptr;
}

void ZZipWindow::AddColumns() {
    for (int i = 0; i < sortcode::LastColumn; ++i) {
        const int column = i + 1;
        bool visible = column == sortcode::FileName;
        if (column >= kFirstOptionalColumn)
            visible = ColumnFlags[std::size_t(column - kFirstOptionalColumn)] != 0;
        Buttons.Add(new XButton(ShellTexts::ColumnCaption(column), visible, kColumnWidths[i]));
    }
}

void ZZipWindow::ReadArchive() {
    ListControl->ReadArchive();
}

bool ZZipWindow::CanClose() {
    if (settings_) {
        ViewSettings& v = settings_->GetViewSettings();
        int* fields[] = {&v.DateTime, &v.OrigSize,   &v.CompSize, &v.Ratio,
                         &v.Method,   &v.Attributes, &v.Path};
        for (std::size_t i = 0; i < ColumnFlags.size(); ++i)
            *fields[i] = ColumnFlags[i];
    }
    return ListControl->CanClose();
}

void ZZipWindow::FileDetails() {
    for (std::size_t i = 0; i < ColumnFlags.size(); ++i)
        ColumnFlags[i] = static_cast<int16_t>(GetColumnVisible(int(i) + kFirstOptionalColumn));
    int result = 0;
    {
        ZFileDetailsDlg dlg(this, ColumnFlags);
        result = dlg.exec();
    }
    if (result != 1)
        return;
    for (std::size_t i = 0; i < ColumnFlags.size(); ++i)
        SetColumnVisible(int(i) + kFirstOptionalColumn, ColumnFlags[i] != 0);
    LayoutButtons();
    DrawButtons();
    RepaintList(QRect(0, BandHeight, width(), height() - BandHeight));
}

QSize ZZipWindow::sizeHint() const {
    constexpr int kRowsShown = 16;
    int width = 0;
    for (XButton* b = Buttons.Head; b; b = b->NextButton)
        if (b->Visible)
            width += b->Width + 1;
    const int frame = 2 * ListControl->frameWidth();
    return QSize(width + ListControl->verticalScrollBar()->sizeHint().width() + frame,
                 BandHeight + kRowsShown * ListControl->ItemHeight() + frame);
}

bool ZZipWindow::CommandEnable(int id, CommandState&) {
    return id == cmd::FileDetails;
}

void ZZipWindow::CommandRun(int id) {
    if (id == cmd::FileDetails)
        FileDetails();
}
