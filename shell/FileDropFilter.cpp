// SPDX-License-Identifier: MIT
// Dragged files taken on one widget and delivered as a dropped-files block.
#include "shell/FileDropFilter.h"

#include <QDropEvent>
#include <QMetaObject>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

FileDropFilter::FileDropFilter(QWidget* target, Delivery deliver)
    : QObject(target), target_(target), deliver_(std::move(deliver)) {
    target_->installEventFilter(this);
}

QStringList FileDropFilter::DroppedFiles(const QMimeData* data) {
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            files << url.toLocalFile();
    return files;
}

bool FileDropFilter::eventFilter(QObject* watched, QEvent* event) {
    if (watched != target_)
        return false;
    const QEvent::Type type = event->type();
    if (type == QEvent::DragEnter || type == QEvent::DragMove) {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (!DroppedFiles(drag->mimeData()).isEmpty())
            drag->acceptProposedAction();
        return true;
    }
    if (type != QEvent::Drop)
        return false;
    auto* drop = static_cast<QDropEvent*>(event);
    const QStringList files = DroppedFiles(drop->mimeData());
    if (files.isEmpty())
        return true;
    drop->acceptProposedAction();
    const QPoint at = drop->position().toPoint();
    QMetaObject::invokeMethod(
        this, [this, files, at] { deliver_(DropBlock::FromNames(files, at, false)); },
        Qt::QueuedConnection);
    return true;
}
