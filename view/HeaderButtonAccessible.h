// SPDX-License-Identifier: MIT
// One column header of the header band, for assistive technology.
#pragma once

#include <QAccessibleActionInterface>
#include <QAccessibleInterface>

class HeaderBandAccessible;
class XButton;

// A column header (role ColumnHeader) named by its caption; its description says it is the
// column the list is sorted by; its press action sorts by it, as a click on it does. Valid
// while the band exists and shows the header.
class HeaderButtonAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    HeaderButtonAccessible(HeaderBandAccessible* band, int column);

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

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

    // The header's column number.
    int Column() const { return column_; }

private:
    XButton* Button() const;
    bool Sorted() const;

    HeaderBandAccessible* band_;
    int column_;
};
