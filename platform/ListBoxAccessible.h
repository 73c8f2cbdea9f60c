// SPDX-License-Identifier: MIT
// What assistive technology sees of a ListBox: a table of its rows and the owner's columns.
#pragma once

#include <QAccessible>
#include <QAccessibleTableInterface>
#include <QAccessibleWidget>
#include <QPointer>
#include <QRect>
#include <QString>
#include <functional>
#include <unordered_map>

class ListBox;

// Rows are the list's rows in list order, columns those of the list's CellSource; children are
// one header cell per column (row -1) followed by the cells row by row. A cell's text is the
// text the owner draws in it; the caret row's first cell is the focused one while the list has
// the keyboard; a row is selected when the list row is. The header cell of the column the rows
// are sorted by says so in its description, and the table's description names that column.
//
// Cells are made when first asked for and kept until the rows or columns change, as Qt's own
// tables do: a change of the rows drops them all, and assistive technology asks again.
class ListBoxAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit ListBoxAccessible(ListBox* list);
    ~ListBoxAccessible() override;

    // Makes every ListBox (and every class derived from it) answer with this interface; once
    // per process is enough, more calls do nothing.
    static void InstallFactory();
    // The factory itself: an interface for a ListBox, null for anything else.
    static QAccessibleInterface* Factory(const QString& className, QObject* object);

    // Told by the list; each event goes to Qt's accessibility while it is active and to the
    // observer, and is not made while neither listens: the selection changed (SelectionWithin);
    // the caret moved or the list took the keyboard (Focus on the caret row's first cell, sent
    // only while the list has the focus); rows were inserted or removed at row, or the rows
    // were replaced (TableModelChanged, ModelReset with row -1). A change of the rows drops the
    // cells made so far whether anyone listens or not.
    static void NotifySelection(ListBox* list);
    static void NotifyCaret(ListBox* list);
    static void NotifyRows(ListBox* list, QAccessibleTableModelChangeEvent::ModelChangeType type,
                           int row = -1);

    // Sees every event the lists of a window send, besides Qt's own delivery (which a platform
    // without an accessibility bridge, such as the offscreen one, never makes).
    using Observer = std::function<void(QAccessibleEvent* event)>;
    // Hangs observer on window's window, for the lists in it and in the windows it owns, for as
    // long as the window lives (WindowAttachment); an empty function takes it off.
    static void Observe(QWidget* window, Observer observer);

    // The child index of the cell at row and column (row -1: the column's header cell) among
    // the children of a table with columns columns.
    static int ChildIndex(int row, int column, int columns);

    // QAccessibleInterface
    void* interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::Role role() const override;
    QString text(QAccessible::Text type) const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

    // QAccessibleTableInterface
    QAccessibleInterface* caption() const override;
    QAccessibleInterface* summary() const override;
    QAccessibleInterface* cellAt(int row, int column) const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface*> selectedCells() const override;
    QString columnDescription(int column) const override;
    QString rowDescription(int row) const override;
    int selectedColumnCount() const override;
    int selectedRowCount() const override;
    int columnCount() const override;
    int rowCount() const override;
    QList<int> selectedColumns() const override;
    QList<int> selectedRows() const override;
    bool isColumnSelected(int column) const override;
    bool isRowSelected(int row) const override;
    // Selecting or unselecting a row is a user's change: the list tells its owner.
    bool selectRow(int row) override;
    bool selectColumn(int column) override;
    bool unselectRow(int row) override;
    bool unselectColumn(int column) override;
    void modelChange(QAccessibleTableModelChangeEvent* event) override;

    // What the cells read; each is empty or false for a list that is gone.
    ListBox* List() const;
    QString CellText(int row, int column) const;
    QString HeaderText(int column) const;
    int SortedColumn() const;
    // The cell's rectangle on the screen (row -1: the row above the first visible one).
    QRect CellRect(int row, int column) const;
    // The cell at row and column (row -1: the header cell); null outside the table.
    QAccessibleInterface* Cell(int row, int column) const;

private:
    static bool Listening(const ListBox* list);
    static void Send(const ListBox* list, QAccessibleEvent& event);
    static int ColumnsOf(const ListBox* list);
    static std::unordered_map<const ListBox*, ListBoxAccessible*>& Made();
    void DropCells();

    QPointer<ListBox> list_;
    mutable std::unordered_map<quint64, QAccessible::Id> cells_;
};
