// SPDX-License-Identifier: MIT
// Files dragged from another program onto the frame or the MDI area, handed on as one block.
#pragma once

#include "platform/DropBlock.h"

#include <QObject>
#include <QStringList>
#include <functional>

class QMimeData;
class QWidget;

// Installed on one widget (the frame, the MDI area's viewport), which owns it. A drag over that
// widget is taken when it carries local files and refused otherwise; a drop of files becomes one
// dropped-files block, at the drop's point in that widget's coordinates, in the client area.
// The block reaches the delivery from the event loop, never inside the drop's own handling: the
// opening it leads to runs the reading's modal dialog. The widget's drag and drop events go no
// further than the filter.
class FileDropFilter : public QObject {
    Q_OBJECT

public:
    using Delivery = std::function<void(const DropBlock& block)>;

    FileDropFilter(QWidget* target, Delivery deliver);

    // The local files of a drag; empty when it carries none.
    static QStringList DroppedFiles(const QMimeData* data);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* target_;
    Delivery deliver_;
};
