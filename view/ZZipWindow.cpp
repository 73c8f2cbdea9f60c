// SPDX-License-Identifier: MIT
// The view window of one archive: header band, list control, File Details, settings.
#include "view/ZZipWindow.h"

#include "platform/DesignScale.h"
#include "resources/CommandIds.h"
#include "resources/ShellTexts.h"
#include "settings/ZINISettings.h"
#include "view/SortCodes.h"
#include "view/ZAddExtract.h"

#include <QFontMetrics>
#include <QScrollBar>
#include <algorithm>

namespace {

// Columns from the date on may be hidden; the index never shows and the name always does.
constexpr int kFirstOptionalColumn = sortcode::Date;

// Default widths of columns 1 to 9; column 1 is always hidden and column 2 always shown.
constexpr int kColumnWidths[] = {5, 95, 85, 50, 50, 40, 70, 40, 120};

// The widest text a column shows for an ordinary entry, for digits the font's widest digit:
// dates "MM-DD-YYYY HH:MM", sizes up to 4294967295 bytes, ratios up to 100%, every method
// name, all attribute letters. Empty for the free-length columns.
QString WidestText(int column, const QFontMetrics& fm) {
    QChar digit = u'0';
    for (char16_t c = u'1'; c <= u'9'; ++c)
        if (fm.horizontalAdvance(QChar(c)) > fm.horizontalAdvance(digit))
            digit = QChar(c);
    const auto digits = [digit](int n) { return QString(n, digit); };
    switch (column) {
    case sortcode::Date:
        return digits(2) + u'-' + digits(2) + u'-' + digits(4) + u' ' + digits(2) + u':' +
               digits(2);
    case sortcode::OriginalSize:
    case sortcode::CompressedSize:
        return digits(10);
    case sortcode::Ratio:
        return digits(3) + u'%';
    case sortcode::Method: {
        QString widest;
        for (int method = 0; method < 16; ++method) {
            const QString name = ShellTexts::MethodName(method);
            if (fm.horizontalAdvance(name) > fm.horizontalAdvance(widest))
                widest = name;
        }
        return widest;
    }
    case sortcode::Attributes:
        return QStringLiteral("rhsadv*");
    default:
        return QString();
    }
}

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
        // The design's width, or wider where the column's widest text needs it in the list font.
        const QString widest = WidestText(column, QFontMetrics(ListControl->ListFont()));
        const int width = std::max(
            kColumnWidths[i], widest.isEmpty() ? 0 : CoverWidth(widest, ListControl->ListFont()));
        Buttons.Add(new XButton(ShellTexts::ColumnCaption(column), visible, width));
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
    RepaintList(QRect(0, BandHeightPixels(), width(), height() - BandHeightPixels()));
}

QSize ZZipWindow::sizeHint() const {
    constexpr int kRowsShown = 16;
    int width = 0;
    for (XButton* b = Buttons.Head; b; b = b->NextButton)
        if (b->Visible)
            width += b->Width + 1;
    const int frame = 2 * ListControl->frameWidth();
    return QSize(DesignScale::Of(this).X(width) +
                     ListControl->verticalScrollBar()->sizeHint().width() + frame,
                 BandHeightPixels() + kRowsShown * ListControl->ItemHeight() + frame);
}

bool ZZipWindow::CommandEnable(int id, CommandState&) {
    return id == cmd::FileDetails;
}

void ZZipWindow::CommandRun(int id) {
    if (id == cmd::FileDetails)
        FileDetails();
}
