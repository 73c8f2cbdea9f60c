// SPDX-License-Identifier: MIT
// Our own windows as receivers of dragged-out files.
#include "platform/FileDropReceiver.h"

#include <QWidget>

FileDropReceiver::FileDropReceiver(QWidget* window, Delivery deliver)
    : QObject(window), deliver_(std::move(deliver)) {
    setObjectName(QStringLiteral("FileDropReceiver"));
}

FileDropReceiver* FileDropReceiver::Attach(QWidget* window, Delivery deliver) {
    delete window->findChild<FileDropReceiver*>(QString(), Qt::FindDirectChildrenOnly);
    return new FileDropReceiver(window, std::move(deliver));
}

FileDropReceiver* FileDropReceiver::Find(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* receiver = w->findChild<FileDropReceiver*>(QString(), Qt::FindDirectChildrenOnly))
            if (w->acceptDrops() && w->isEnabled())
                return receiver;
        if (w->isWindow())
            break;
    }
    return nullptr;
}

QWidget* FileDropReceiver::Window() const {
    return static_cast<QWidget*>(parent());
}

void FileDropReceiver::Deliver(const DropBlock& block) const {
    if (deliver_)
        deliver_(block);
}
