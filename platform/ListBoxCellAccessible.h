// SPDX-License-Identifier: MIT
// One cell, or one column header, of the table a ListBox shows assistive technology.
#pragma once

#include <QAccessible>
#include <QAccessibleInterface>
#include <QAccessibleTableCellInterface>
#include <QList>

class ListBoxAccessible;

// Row -1 is the column's header cell (role ColumnHeader, named by the caption; its
// description says "sorted ascending" while the rows are sorted by it); any other row is an
// entry cell (role Cell, named by the text drawn in it). A cell outlives nothing: it is valid
// while its table is and the table still has its row and column.
class ListBoxCellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    ListBoxCellAccessible(ListBoxAccessible* table, int row, int column);

    bool isValid() const override;
    QObject* object() const override;
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QString text(QAccessible::Text type) const override;
    void setText(QAccessible::Text type, const QString& text) override;
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    bool isSelected() const override;
    QList<QAccessibleInterface*> columnHeaderCells() const override;
    QList<QAccessibleInterface*> rowHeaderCells() const override;
    int columnIndex() const override;
    int rowIndex() const override;
    int columnExtent() const override;
    int rowExtent() const override;
    QAccessibleInterface* table() const override;

private:
    bool IsHeader() const { return row_ < 0; }

    ListBoxAccessible* table_;
    int row_;
    int column_;
};
