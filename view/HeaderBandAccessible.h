// SPDX-License-Identifier: MIT
// What assistive technology sees of the header band over a list: its column headers.
#pragma once

#include <QAccessibleWidget>
#include <QPointer>
#include <map>

class TListWin;

// The interface of a TListWin: its children are the visible headers of Buttons in band order
// (HeaderButtonAccessible: column headers named by their captions, pressed to sort), then the
// list control. A header's interface is made when first asked for and lives as long as this one.
class HeaderBandAccessible : public QAccessibleWidget {
public:
    explicit HeaderBandAccessible(TListWin* band);
    ~HeaderBandAccessible() override;

    // Makes every TListWin (and derived class) answer with this interface; further calls do
    // nothing.
    static void InstallFactory();
    static QAccessibleInterface* Factory(const QString& className, QObject* object);

    QAccessible::Role role() const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

    TListWin* Band() const;
    // The number of visible headers.
    int HeaderCount() const;
    // The interface of the header of column (its Column number); null when it is not shown.
    QAccessibleInterface* Header(int column) const;

private:
    QPointer<TListWin> band_;
    mutable std::map<int, QAccessible::Id> headers_;
};
