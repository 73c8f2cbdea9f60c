// SPDX-License-Identifier: MIT
// One cell or column header of a ListBox's table, read live from the list.
#include "platform/ListBoxCellAccessible.h"

#include "platform/ListBox.h"
#include "platform/ListBoxAccessible.h"
#include "resources/ShellTexts.h"

#include <QWidget>
#include <QWindow>

ListBoxCellAccessible::ListBoxCellAccessible(ListBoxAccessible* table, int row, int column)
    : table_(table), row_(row), column_(column) {}

bool ListBoxCellAccessible::isValid() const {
    return table_->List() && row_ < table_->rowCount() && column_ < table_->columnCount();
}

QObject* ListBoxCellAccessible::object() const {
    return nullptr;
}

QWindow* ListBoxCellAccessible::window() const {
    return table_->window();
}

QAccessibleInterface* ListBoxCellAccessible::parent() const {
    return table_;
}

QAccessibleInterface* ListBoxCellAccessible::child(int) const {
    return nullptr;
}

int ListBoxCellAccessible::childCount() const {
    return 0;
}

int ListBoxCellAccessible::indexOfChild(const QAccessibleInterface*) const {
    return -1;
}

QAccessibleInterface* ListBoxCellAccessible::childAt(int, int) const {
    return nullptr;
}

QString ListBoxCellAccessible::text(QAccessible::Text type) const {
    if (type == QAccessible::Name)
        return IsHeader() ? table_->HeaderText(column_) : table_->CellText(row_, column_);
    if (type == QAccessible::Description && IsHeader() && table_->SortedColumn() == column_)
        return ShellTexts::SortedHeaderState();
    return QString();
}

void ListBoxCellAccessible::setText(QAccessible::Text, const QString&) {}

QRect ListBoxCellAccessible::rect() const {
    return table_->CellRect(row_, column_);
}

QAccessible::Role ListBoxCellAccessible::role() const {
    return IsHeader() ? QAccessible::ColumnHeader : QAccessible::Cell;
}

QAccessible::State ListBoxCellAccessible::state() const {
    QAccessible::State st;
    ListBox* list = table_->List();
    if (!list || IsHeader())
        return st;
    st.selectable = true;
    st.multiSelectable = true;
    st.extSelectable = true;
    st.focusable = true;
    st.selected = list->IsSelected(row_);
    st.focused = column_ == 0 && list->hasFocus() && list->CaretIndex() == row_;
    if (!list->ItemRect(row_).intersects(list->viewport()->rect())) {
        st.invisible = true;
        st.offscreen = true;
    }
    return st;
}

void* ListBoxCellAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TableCellInterface)
        return static_cast<QAccessibleTableCellInterface*>(this);
    return nullptr;
}

bool ListBoxCellAccessible::isSelected() const {
    return !IsHeader() && table_->isRowSelected(row_);
}

QList<QAccessibleInterface*> ListBoxCellAccessible::columnHeaderCells() const {
    if (IsHeader())
        return {};
    QAccessibleInterface* header = table_->Cell(-1, column_);
    return header ? QList<QAccessibleInterface*>{header} : QList<QAccessibleInterface*>{};
}

QList<QAccessibleInterface*> ListBoxCellAccessible::rowHeaderCells() const {
    return {};
}

int ListBoxCellAccessible::columnIndex() const {
    return column_;
}

int ListBoxCellAccessible::rowIndex() const {
    return row_;
}

int ListBoxCellAccessible::columnExtent() const {
    return 1;
}

int ListBoxCellAccessible::rowExtent() const {
    return 1;
}

QAccessibleInterface* ListBoxCellAccessible::table() const {
    return table_;
}
