// SPDX-License-Identifier: MIT
// The abbreviation rule: "/..." and the tail of the path.
#include "settings/AbbreviatePath.h"

#include <algorithm>

namespace {

const QString kMarker = QStringLiteral("/...");

} // namespace

QString AbbreviatePath(const QString& path, int width) {
    const qsizetype length = path.size();
    if (path.isNull() || length <= width)
        return path;
    const qsizetype slash = path.indexOf(QLatin1Char('/'), length - width + kMarker.size());
    if (slash >= 0)
        return kMarker + path.mid(slash);
    qsizetype from = length - std::max<qsizetype>(width - kMarker.size(), 0);
    // A cut between the halves of a surrogate pair would show half a character.
    if (from < length && path.at(from).isLowSurrogate())
        ++from;
    return kMarker + path.mid(from);
}
