// SPDX-License-Identifier: MIT
// Drag data made on request.
#include "platform/LazyUriData.h"

#include "platform/XdndHandOver.h"

namespace {
const QString kUriList = QStringLiteral("text/uri-list");
} // namespace

LazyUriData::LazyUriData(Maker make) : make_(std::move(make)) {}

QStringList LazyUriData::formats() const {
    return {kUriList};
}

bool LazyUriData::hasFormat(const QString& mimeType) const {
    return mimeType == kUriList;
}

QVariant LazyUriData::retrieveData(const QString& mimeType, QMetaType type) const {
    if (mimeType != kUriList)
        return {};
    if (!asked_) {
        asked_ = true;
        if (make_)
            files_ = make_();
    }
    if (type.id() == QMetaType::QByteArray || type.id() == QMetaType::QString) {
        const QByteArray list = XdndHandOver::UriList(files_);
        return type.id() == QMetaType::QString ? QVariant(QString::fromUtf8(list)) : QVariant(list);
    }
    QVariantList urls;
    for (const QUrl& url : files_)
        urls << url;
    return urls;
}
