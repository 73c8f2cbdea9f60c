// SPDX-License-Identifier: MIT
// The table a ListBox shows assistive technology: rows, columns, selection, caret, events.
#include "platform/ListBoxAccessible.h"

#include "platform/ListBox.h"
#include "platform/ListBoxCellAccessible.h"
#include "platform/WindowAttachment.h"
#include "resources/ShellTexts.h"

namespace {

// Cells are cached under one key per position; row -1 (the header) maps to 0.
quint64 CellKey(int row, int column) {
    return (quint64(quint32(row + 1)) << 32) | quint32(column);
}

} // namespace

ListBoxAccessible::ListBoxAccessible(ListBox* list)
    : QAccessibleWidget(list, QAccessible::Table), list_(list) {
    Made()[list] = this;
}

ListBoxAccessible::~ListBoxAccessible() {
    DropCells();
    auto& made = Made();
    for (auto it = made.begin(); it != made.end(); ++it) {
        if (it->second == this) {
            made.erase(it);
            break;
        }
    }
}

// The interfaces in existence, by list, so that a change of rows reaches the cells of one
// without making an interface nobody asked for.
std::unordered_map<const ListBox*, ListBoxAccessible*>& ListBoxAccessible::Made() {
    static std::unordered_map<const ListBox*, ListBoxAccessible*> made;
    return made;
}

void ListBoxAccessible::Observe(QWidget* window, Observer observer) {
    if (observer)
        WindowAttachment::Set<Observer>(window, std::move(observer));
    else
        WindowAttachment::Clear<Observer>(window);
}

bool ListBoxAccessible::Listening(const ListBox* list) {
    return QAccessible::isActive() || WindowAttachment::Find<Observer>(list);
}

void ListBoxAccessible::Send(const ListBox* list, QAccessibleEvent& event) {
    // A copy: an observer may hang another in its own place while it looks.
    if (const Observer* observer = WindowAttachment::Find<Observer>(list)) {
        const Observer copy = *observer;
        copy(&event);
    }
    if (QAccessible::isActive())
        QAccessible::updateAccessibility(&event);
}

int ListBoxAccessible::ColumnsOf(const ListBox* list) {
    const auto& count = list->Cells().columnCount;
    return count ? count() : 1;
}

QAccessibleInterface* ListBoxAccessible::Factory(const QString& className, QObject* object) {
    if (className != QLatin1String("ListBox"))
        return nullptr;
    auto* list = qobject_cast<ListBox*>(object);
    return list ? new ListBoxAccessible(list) : nullptr;
}

void ListBoxAccessible::InstallFactory() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(&ListBoxAccessible::Factory);
}

void ListBoxAccessible::NotifySelection(ListBox* list) {
    if (!Listening(list))
        return;
    QAccessibleEvent event(list, QAccessible::SelectionWithin);
    Send(list, event);
}

void ListBoxAccessible::NotifyCaret(ListBox* list) {
    if (!Listening(list) || !list->hasFocus())
        return;
    const int caret = list->CaretIndex();
    const int columns = ColumnsOf(list);
    if (caret < 0 || columns < 1)
        return;
    QAccessibleEvent event(list, QAccessible::Focus);
    event.setChild(ChildIndex(caret, 0, columns));
    Send(list, event);
}

void ListBoxAccessible::NotifyRows(ListBox* list,
                                   QAccessibleTableModelChangeEvent::ModelChangeType type,
                                   int row) {
    // Qt hands an active event to modelChange itself; otherwise the cells go here.
    if (auto it = Made().find(list); it != Made().end() && !QAccessible::isActive())
        it->second->DropCells();
    if (!Listening(list))
        return;
    QAccessibleTableModelChangeEvent event(list, type);
    if (row >= 0) {
        event.setFirstRow(row);
        event.setLastRow(row);
    }
    Send(list, event);
}

int ListBoxAccessible::ChildIndex(int row, int column, int columns) {
    return (row + 1) * columns + column;
}

void* ListBoxAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::Role ListBoxAccessible::role() const {
    return QAccessible::Table;
}

QString ListBoxAccessible::text(QAccessible::Text type) const {
    QString own = QAccessibleWidget::text(type);
    if (type != QAccessible::Description || !own.isEmpty())
        return own;
    const int sorted = SortedColumn();
    return sorted >= 0 ? ShellTexts::SortedByFormat().arg(HeaderText(sorted)) : QString();
}

int ListBoxAccessible::childCount() const {
    return (rowCount() + 1) * columnCount();
}

QAccessibleInterface* ListBoxAccessible::child(int index) const {
    const int columns = columnCount();
    if (index < 0 || columns < 1)
        return nullptr;
    return Cell(index / columns - 1, index % columns);
}

int ListBoxAccessible::indexOfChild(const QAccessibleInterface* child) const {
    const QAccessibleTableCellInterface* cell =
        child ? const_cast<QAccessibleInterface*>(child)->tableCellInterface() : nullptr;
    if (!cell || cell->table() != this)
        return -1;
    return ChildIndex(cell->rowIndex(), cell->columnIndex(), columnCount());
}

QAccessibleInterface* ListBoxAccessible::childAt(int x, int y) const {
    ListBox* list = List();
    if (!list)
        return nullptr;
    const QPoint at = list->viewport()->mapFromGlobal(QPoint(x, y));
    const int row = list->IndexAt(at);
    for (int column = 0; row >= 0 && column < columnCount(); ++column) {
        if (CellRect(row, column).contains(x, y))
            return Cell(row, column);
    }
    return nullptr;
}

QAccessibleInterface* ListBoxAccessible::focusChild() const {
    ListBox* list = List();
    if (!list || !list->hasFocus())
        return nullptr;
    return Cell(list->CaretIndex(), 0);
}

QAccessibleInterface* ListBoxAccessible::caption() const {
    return nullptr;
}

QAccessibleInterface* ListBoxAccessible::summary() const {
    return nullptr;
}

QAccessibleInterface* ListBoxAccessible::cellAt(int row, int column) const {
    return row >= 0 ? Cell(row, column) : nullptr;
}

int ListBoxAccessible::selectedCellCount() const {
    return selectedRowCount() * columnCount();
}

QList<QAccessibleInterface*> ListBoxAccessible::selectedCells() const {
    QList<QAccessibleInterface*> out;
    for (int row : selectedRows())
        for (int column = 0; column < columnCount(); ++column)
            out.append(Cell(row, column));
    return out;
}

QString ListBoxAccessible::columnDescription(int column) const {
    return HeaderText(column);
}

QString ListBoxAccessible::rowDescription(int) const {
    return QString();
}

int ListBoxAccessible::selectedColumnCount() const {
    return 0;
}

int ListBoxAccessible::selectedRowCount() const {
    ListBox* list = List();
    return list ? list->SelectedCount() : 0;
}

int ListBoxAccessible::columnCount() const {
    ListBox* list = List();
    return list ? ColumnsOf(list) : 0;
}

int ListBoxAccessible::rowCount() const {
    ListBox* list = List();
    return list ? list->Count() : 0;
}

QList<int> ListBoxAccessible::selectedColumns() const {
    return {};
}

QList<int> ListBoxAccessible::selectedRows() const {
    ListBox* list = List();
    QList<int> out;
    if (list)
        for (int row : list->SelectedIndices())
            out.append(row);
    return out;
}

bool ListBoxAccessible::isColumnSelected(int) const {
    return false;
}

bool ListBoxAccessible::isRowSelected(int row) const {
    ListBox* list = List();
    return list && list->IsSelected(row);
}

bool ListBoxAccessible::selectRow(int row) {
    ListBox* list = List();
    if (!list || row < 0 || row >= list->Count())
        return false;
    list->SetSelected(row, true);
    Q_EMIT list->SelectionChanged();
    return true;
}

bool ListBoxAccessible::selectColumn(int) {
    return false;
}

bool ListBoxAccessible::unselectRow(int row) {
    ListBox* list = List();
    if (!list || row < 0 || row >= list->Count())
        return false;
    list->SetSelected(row, false);
    Q_EMIT list->SelectionChanged();
    return true;
}

bool ListBoxAccessible::unselectColumn(int) {
    return false;
}

void ListBoxAccessible::modelChange(QAccessibleTableModelChangeEvent*) {
    DropCells();
}

ListBox* ListBoxAccessible::List() const {
    return list_.data();
}

QString ListBoxAccessible::CellText(int row, int column) const {
    ListBox* list = List();
    if (!list || row < 0 || row >= list->Count())
        return QString();
    const auto& text = list->Cells().text;
    return text ? text(row, column) : QString::number(list->ItemDataAt(row));
}

QString ListBoxAccessible::HeaderText(int column) const {
    ListBox* list = List();
    if (!list)
        return QString();
    const auto& header = list->Cells().header;
    return header ? header(column) : QString();
}

int ListBoxAccessible::SortedColumn() const {
    ListBox* list = List();
    if (!list)
        return -1;
    const auto& sorted = list->Cells().sortedColumn;
    return sorted ? sorted() : -1;
}

QRect ListBoxAccessible::CellRect(int row, int column) const {
    ListBox* list = List();
    if (!list)
        return QRect();
    QRect r = list->ItemRect(row);
    if (const auto& span = list->Cells().span) {
        const auto [left, right] = span(column);
        r.setLeft(left);
        r.setRight(right);
    }
    return QRect(list->viewport()->mapToGlobal(r.topLeft()), r.size());
}

QAccessibleInterface* ListBoxAccessible::Cell(int row, int column) const {
    if (row < -1 || row >= rowCount() || column < 0 || column >= columnCount())
        return nullptr;
    const quint64 key = CellKey(row, column);
    if (auto it = cells_.find(key); it != cells_.end())
        return QAccessible::accessibleInterface(it->second);
    auto* cell = new ListBoxCellAccessible(const_cast<ListBoxAccessible*>(this), row, column);
    cells_[key] = QAccessible::registerAccessibleInterface(cell);
    return cell;
}

void ListBoxAccessible::DropCells() {
    std::unordered_map<quint64, QAccessible::Id> cells;
    cells.swap(cells_);
    for (const auto& [key, id] : cells)
        QAccessible::deleteAccessibleInterface(id);
}
