// SPDX-License-Identifier: MIT
// The list window's rows, reading, sorting, drawing, selection and status texts.
#include "view/ZReadSort.h"

#include "engine/ZReadDlg.h"
#include "platform/DesignFont.h"
#include "platform/DesignScale.h"
#include "platform/FileNames.h"
#include "platform/SystemMemory.h"
#include "resources/CommandIds.h"
#include "resources/DialogIds.h"
#include "resources/ShellTexts.h"
#include "settings/ZINISettings.h"
#include "view/AccessibleEntryCells.h"
#include "view/ColumnText.h"
#include "view/SortCodes.h"
#include "view/TListWin.h"
#include "view/XButtonBar.h"

#include <algorithm>

#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace {

constexpr int kDragSquare = 10;

QFont MakeListFont() {
    return DesignFont(8, 400);
}

} // namespace

ZReadSort::ZReadSort(QWidget* parent, int id, const QString& archivePath, XButtonBar* columns,
                     const ViewContext& context)
    : ListBox(parent), ColumnList(columns), ArchivePath(archivePath), context_(context),
      order_(rows_) {
    setObjectName(QStringLiteral("ctl%1").arg(id));
    setProperty("controlId", id);
    openedPath_ = archivePath;
    ++ListsOf()[openedPath_];
    SetSorted([this](ItemData a, ItemData b) { return CompareEntries(a, b); });
    SetPrepareSort([this](std::size_t work) { return order_.PrepareKeys(work); });
    SetDeleteItem([this](ItemData row) { rows_.DeleteRow(row); });
    // Measured before the list font is set, so in the default font, but never lower than the
    // list font's line, in which the rows are drawn; the spacing of 2 is a design figure.
    const QString space = QStringLiteral(" ");
    const int line =
        std::max(QFontMetrics(font()).size(Qt::TextSingleLine, space).height(),
                 QFontMetrics(MakeListFont()).size(Qt::TextSingleLine, space).height());
    SetItemHeight(line + DesignScale::Of(this).Y(2));
    if (ZINISettings* settings = Settings())
        SetSortCode(sortcode::FromNumber(settings->GetViewSettings().SortOn));
    listFont_ = MakeListFont();
    SetOwnerDraw([this](QPainter& p, const QRect& r, int, ItemData data, bool sel, bool foc) {
        DrawRow(p, r, data, sel, foc);
    });
    SetCellSource(AccessibleEntryCells::For(*this));
    connect(this, &ListBox::FocusIn, this, &ZReadSort::ShowStatus);
    connect(this, &ListBox::RowsPlaced, this, &ZReadSort::ReleasePlacing);
}

ZReadSort::~ZReadSort() {
    // The rows name records this class holds, so they go before its members do.
    ResetContent();
    // The last list of an archive lets the engine give back what it holds of it.
    auto& lists = ListsOf();
    auto it = lists.find(openedPath_);
    if (it != lists.end() && --it->second == 0) {
        lists.erase(it);
        const QByteArray path = FileNames::Encode(openedPath_);
        ENGINECMDSTRUCT cmd{};
        cmd.StructSize = sizeof cmd;
        cmd.EngineAction = DUNZIP_ACTION_RELEASE;
        cmd.ZipFileName = path.constData();
        cmd.MessageProc = &ZMeterDlg::MessageDisplay;
        cmd.MessageProcData = nullptr;
        ZMeterDlg::CallEngine(&cmd);
    }
    // The records go in many small blocks the allocator would keep: the process is back to
    // its size without the list once they are all gone.
    SystemMemory::GiveBackLater();
}

std::map<QString, int>& ZReadSort::ListsOf() {
    static std::map<QString, int> lists;
    return lists;
}

ZIPRECORDSTRUCT* ZReadSort::RecordOf(int index) const {
    return rows_.RecordOf(ItemDataAt(index));
}

int ZReadSort::CompareEntries(ItemData first, ItemData second) {
    return order_.Compare(first, second);
}

void ZReadSort::ResetListing() {
    TotalFiles = 0;
    TotalSize = 0;
    TotalCompressed = 0;
    SetRedraw(false);
    ResetContent();
    records_.Reset();
}

void ZReadSort::PrepareListing(uint32_t count) {
    TotalFiles = count;
    rows_.Reserve(count);
}

void ZReadSort::AddListingEntry(const ENGINEITEMSTRUCT& item) {
    ZIPRECORDSTRUCT record = records_.Shared(item);
    TotalSize += uint64_t(record.OriginalSize);
    TotalCompressed += uint64_t(record.CompressedSize);
    AddItem(rows_.AddRecord(std::move(record)));
}

// Many rows are placed in slices once the list shows again; what placing them needs goes when
// they are placed.
void ZReadSort::FinishListing() {
    SetRedraw(true);
    if (!Placing())
        ReleasePlacing();
}

void ZReadSort::ReleasePlacing() {
    rows_.ReleaseKeys();
    // Placing the rows and their sort keys took room that is free again now; the allocator
    // keeps much of it unless told to give it back.
    SystemMemory::GiveBackLater();
}

int ZReadSort::ReadArchive() {
    int result = 0;
    {
        ZReadDlg dlg(this, this, ArchivePath, dlgid::MeterOneGauge);
        result = dlg.exec();
    }
    if (result == 1) {
        ShowStatus();
    } else if (QWidget* view = parentWidget(); view && view->parentWidget()) {
        QMetaObject::invokeMethod(view->parentWidget(), "close", Qt::QueuedConnection);
    }
    return result;
}

// The rows are placed with redraw off, in one batch, under the wait cursor and a mouse grab so
// that no click lands meanwhile. "Sorting..." is painted before the work starts, since the
// event loop does not run again until it is done.
void ZReadSort::SortList(sortcode::Code code) {
    order_.SetCode(code);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool grabbed = isVisible();
    if (grabbed)
        grabMouse();
    QLabel* gadget = SelectedGadget();
    if (Count() > 0) {
        SetRedraw(false);
        if (gadget) {
            gadget->setText(ShellTexts::SortingText());
            QCoreApplication::processEvents();
        }
        SortOrder::Resort(*this, rows_);
        SetRedraw(true);
    }
    if (gadget)
        gadget->setText(QString());
    ShowStatus();
    QApplication::restoreOverrideCursor();
    if (grabbed)
        releaseMouse();
}

void ZReadSort::DragSelection() {
    QApplication::beep();
}

void ZReadSort::ShowStatus() {
    SelectedFiles = 0;
    SelectedSize = 0;
    for (int index : SelectedIndices()) {
        ++SelectedFiles;
        if (const ZIPRECORDSTRUCT* record = RecordOf(index))
            SelectedSize += static_cast<uint64_t>(record->OriginalSize);
    }
    if (QLabel* gadget = SelectedGadget())
        gadget->setText(ColumnText::SizeText(SelectedFiles, SelectedSize,
                                             ShellTexts::SelectedBytesFormat(),
                                             ShellTexts::SelectedKFormat()));
    if (QLabel* gadget = TotalGadget())
        gadget->setText(ColumnText::SizeText(TotalFiles, TotalSize, ShellTexts::TotalBytesFormat(),
                                             ShellTexts::TotalKFormat()));
}

void ZReadSort::ClearStatus() {
    if (QLabel* gadget = SelectedGadget())
        gadget->clear();
    if (QLabel* gadget = TotalGadget())
        gadget->clear();
}

bool ZReadSort::CanClose() {
    if (ZINISettings* settings = Settings())
        settings->GetViewSettings().SortOn = sortcode::Number(SortCode());
    return true;
}

void ZReadSort::SelectAll() {
    SelectRange(0, Count(), true);
    ShowStatus();
}

void ZReadSort::DeselectAll() {
    SelectRange(0, Count(), false);
    ShowStatus();
}

void ZReadSort::InvertSelectionCommand() {
    const int caret = CaretIndex();
    const int top = TopIndex();
    SetRedraw(false);
    InvertSelection();
    SetTopIndex(top);
    SetCaretIndex(caret, true);
    SetRedraw(true);
    ShowStatus();
}

std::optional<sortcode::Code> ZReadSort::MenuSortCode(int id) {
    // 24023 Name, Type, Path, Date, Original Size, Compressed Size, Ratio, Method, Attributes,
    // 24032 Zip Index.
    using enum sortcode::Code;
    static constexpr sortcode::Code codes[] = {FileName,     Extension,      Path,  Date,
                                               OriginalSize, CompressedSize, Ratio, Method,
                                               Attributes,   Index};
    if (id < cmd::SortMenuFirst || id > cmd::SortMenuLast)
        return std::nullopt;
    return codes[id - cmd::SortMenuFirst];
}

bool ZReadSort::CommandEnable(int id, CommandState& state) {
    switch (id) {
    case cmd::SelectAll:
    case cmd::InvertSelection:
    case cmd::DeselectAll:
        state.enabled = Count() > 0;
        return true;
    case cmd::Refresh:
        return true;
    default:
        break;
    }
    if (id >= cmd::RefreshStatus && id <= cmd::SortLast)
        return true;
    if (const std::optional<sortcode::Code> code = MenuSortCode(id)) {
        state.checked = SortCode() == *code;
        return true;
    }
    return false;
}

void ZReadSort::CommandRun(int id) {
    switch (id) {
    case cmd::SelectAll:
        SelectAll();
        return;
    case cmd::InvertSelection:
        InvertSelectionCommand();
        return;
    case cmd::DeselectAll:
        DeselectAll();
        return;
    case cmd::Refresh:
        ReadArchive();
        return;
    case cmd::RefreshStatus:
        ShowStatus();
        return;
    default:
        break;
    }
    if (id >= cmd::SortFirst && id <= cmd::SortLast)
        SortList(sortcode::FromNumber(id - cmd::SortFirst));
    else if (const std::optional<sortcode::Code> code = MenuSortCode(id))
        SortList(*code);
}

bool ZReadSort::Command(int id) {
    CommandState state;
    if (!CommandEnable(id, state) || !state.enabled)
        return false;
    CommandRun(id);
    return true;
}

void ZReadSort::DrawRow(QPainter& p, const QRect& rowRect, ItemData data, bool selected,
                        bool focused) {
    const QPalette& pal = palette();
    const ZIPRECORDSTRUCT* record = rows_.RecordOf(data);
    if (record && ColumnList) {
        p.setFont(listFont_);
        p.setPen(pal.color(selected ? QPalette::HighlightedText : QPalette::Text));
        // Only the text's own cells take the background colour.
        p.setBackgroundMode(Qt::OpaqueMode);
        p.setBackground(pal.brush(selected ? QPalette::Highlight : QPalette::Base));
        const int baseline = rowRect.top() + 1 + QFontMetrics(listFont_).ascent();
        for (XButton* b = ColumnList->Head; b; b = b->NextButton) {
            if (!b->Visible)
                continue;
            const QRect cell(QPoint(b->Rect.left() - 3, rowRect.top()),
                             QPoint(b->Rect.right() - TListWin::CellTextRight, rowRect.bottom()));
            if (cell.right() < cell.left())
                continue;
            p.setClipRect(cell);
            p.drawText(QPoint(b->Rect.left() + TListWin::CellTextLeft, baseline),
                       ColumnText::Text(*record, b->Column));
        }
        p.setClipping(false);
        p.setBackgroundMode(Qt::TransparentMode);
    }
    if (focused) {
        QStyleOptionFocusRect opt;
        opt.initFrom(this);
        opt.rect = rowRect;
        opt.backgroundColor = pal.color(selected ? QPalette::Highlight : QPalette::Base);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &opt, &p, this);
    }
}

void ZReadSort::SelectRowAlone(int row) {
    if (Count() > 0)
        SelectRange(0, Count() - 1, false);
    if (row < 0 || row >= Count())
        return;
    SetSelected(row, true);
    SetAnchorIndex(row);
    SetCaretIndex(row, true);
}

void ZReadSort::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        RaiseArchiveWindow();
        PostCtrlClick(QEvent::MouseButtonPress, event->position());
        return;
    }
    if (event->button() != Qt::LeftButton) {
        ListBox::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    const Qt::KeyboardModifiers mods =
        event->modifiers() &
        (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const bool otherButtons = (event->buttons() & ~Qt::MouseButtons(Qt::LeftButton)) != 0;
    leftToList_ = !otherButtons && (mods == Qt::ShiftModifier || mods == Qt::ControlModifier ||
                                    mods == (Qt::ShiftModifier | Qt::ControlModifier));
    if (leftToList_) {
        ListBox::mousePressEvent(event);
        return;
    }
    if (Count() == 0)
        return;
    // Not checked against the count: a press below the last row counts as on a selected row.
    const int row = TopIndex() + event->position().toPoint().y() / ItemHeight();
    if (row < Count() && !IsSelected(row)) {
        SelectRowAlone(row);
        ShowStatus();
    }
    detecting_ = true;
    pressAt_ = event->position().toPoint();
    pressRow_ = row;
}

void ZReadSort::mouseMoveEvent(QMouseEvent* event) {
    if (!detecting_) {
        if (leftToList_)
            ListBox::mouseMoveEvent(event);
        return;
    }
    const QPoint at = event->position().toPoint();
    const bool inside = pressAt_.x() - kDragSquare <= at.x() &&
                        at.x() < pressAt_.x() + kDragSquare &&
                        pressAt_.y() - kDragSquare <= at.y() && at.y() < pressAt_.y() + kDragSquare;
    if (!inside) {
        detecting_ = false;
        DragSelection();
    }
}

void ZReadSort::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        PostCtrlClick(QEvent::MouseButtonRelease, event->position());
        return;
    }
    if (event->button() == Qt::LeftButton && detecting_) {
        detecting_ = false;
        SelectRowAlone(pressRow_);
        ShowStatus();
        return;
    }
    ListBox::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        leftToList_ = false;
}

void ZReadSort::focusOutEvent(QFocusEvent* event) {
    ListBox::focusOutEvent(event);
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::MenuBarFocusReason)
        ClearStatus();
}

void ZReadSort::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
}

void ZReadSort::PostCtrlClick(QEvent::Type type, const QPointF& at) {
    QMetaObject::invokeMethod(
        this,
        [this, type, at] {
            const Qt::MouseButtons held =
                type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
            QMouseEvent event(type, at, mapToGlobal(at), Qt::LeftButton, held, Qt::ControlModifier);
            if (type == QEvent::MouseButtonPress)
                mousePressEvent(&event);
            else
                mouseReleaseEvent(&event);
        },
        Qt::QueuedConnection);
}

void ZReadSort::RaiseArchiveWindow() {
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* child = qobject_cast<QMdiSubWindow*>(w)) {
            if (QMdiArea* area = child->mdiArea())
                area->setActiveSubWindow(child);
            child->raise();
            return;
        }
    }
}
