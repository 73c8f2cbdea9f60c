// SPDX-License-Identifier: MIT
// Drag data whose files are made only when the drop target asks for them.
#pragma once

#include <QList>
#include <QMimeData>
#include <QUrl>
#include <functional>

// Offers "text/uri-list". The first request for it calls make, once; every later request gets
// the same answer. Where a desktop lets no program look at another's windows, this is how files
// are dragged out: the target asks, the files are extracted, the list goes back.
class LazyUriData : public QMimeData {
    Q_OBJECT

public:
    using Maker = std::function<QList<QUrl>()>;

    explicit LazyUriData(Maker make);

    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;
    // Whether the files have been asked for.
    bool WasAsked() const { return asked_; }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    Maker make_;
    mutable bool asked_ = false;
    mutable QList<QUrl> files_;
};
