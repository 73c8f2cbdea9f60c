// SPDX-License-Identifier: MIT
// Column texts, method names and size texts of the entry list.
#include "view/ColumnText.h"

#include "resources/ShellTexts.h"
#include "view/EntryRows.h"
#include "view/SortCodes.h"

#include <iterator>

namespace {

constexpr uint64_t kBytesLimit = 1024;

bool IsFlag(QChar c) {
    return c == u'-' || c == u'+' || c == u' ' || c == u'#' || c == u'0';
}

// The length of an integer conversion starting after a '%' at from, or 0 when it is none.
qsizetype ConversionLength(const QString& f, qsizetype from) {
    qsizetype i = from;
    while (i < f.size() && IsFlag(f[i]))
        ++i;
    while (i < f.size() && f[i].isDigit())
        ++i;
    if (i < f.size() && f[i] == u'.') {
        ++i;
        while (i < f.size() && f[i].isDigit())
            ++i;
    }
    while (i < f.size() && (f[i] == u'l' || f[i] == u'h'))
        ++i;
    if (i < f.size() && (f[i] == u'd' || f[i] == u'i' || f[i] == u'u'))
        return i + 1 - from;
    return 0;
}

} // namespace

QString ColumnText::FormatNumbers(const QString& format, std::initializer_list<int64_t> values) {
    QString out;
    out.reserve(format.size() + 16);
    auto next = values.begin();
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format[i] != u'%' || i + 1 >= format.size()) {
            out += format[i];
            continue;
        }
        if (format[i + 1] == u'%') {
            out += u'%';
            ++i;
            continue;
        }
        const qsizetype length = ConversionLength(format, i + 1);
        if (length == 0) {
            out += format[i];
            continue;
        }
        if (next != values.end())
            out += QString::number(*next++);
        i += length;
    }
    return out;
}

QString ColumnText::MethodName(int method) {
    return ShellTexts::MethodName(method);
}

QString ColumnText::Text(const ZIPRECORDSTRUCT& r, int column) {
    switch (column) {
    case sortcode::Index:
        return QString::number(r.Index);
    case sortcode::FileName:
        // Its own copy: a held record's name points into its store, which the text may outlive.
        return EntryRows::OwnedText(r.FileName);
    case sortcode::Date:
        return QString::fromLatin1(r.DateTimeText, qstrnlen(r.DateTimeText, sizeof r.DateTimeText));
    case sortcode::OriginalSize:
        return QString::number(r.OriginalSize);
    case sortcode::CompressedSize:
        return QString::number(r.CompressedSize);
    case sortcode::Ratio:
        return QString::number(r.RatioPercent) + u'%';
    case sortcode::Method:
        return MethodName(r.MethodNumber);
    case sortcode::Attributes:
        return QString::fromLatin1(r.AttrText, qstrnlen(r.AttrText, sizeof r.AttrText));
    case sortcode::Path:
        return r.DirPath;
    default:
        return QString();
    }
}

QString ColumnText::SizeText(uint64_t count, const QString& bytesFormat, const QString& kFormat) {
    if (count <= kBytesLimit)
        return FormatNumbers(bytesFormat, {int64_t(count)});
    return FormatNumbers(kFormat, {int64_t(count >> 10)});
}

QString ColumnText::SizeText(int64_t files, uint64_t count, const QString& bytesFormat,
                             const QString& kFormat) {
    if (count <= kBytesLimit)
        return FormatNumbers(bytesFormat, {files, int64_t(count)});
    return FormatNumbers(kFormat, {files, int64_t(count >> 10)});
}
