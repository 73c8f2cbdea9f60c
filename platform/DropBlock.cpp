// SPDX-License-Identifier: MIT
// Building, checking and reading dropped-files blocks.
#include "platform/DropBlock.h"

#include "platform/FileNames.h"

#include <algorithm>
#include <new>

namespace {

void Put16(QByteArray& b, int at, int v) {
    b[at] = char(v & 0xFF);
    b[at + 1] = char((v >> 8) & 0xFF);
}

int Get16(const QByteArray& b, int at) {
    return int(quint8(b[at])) | (int(quint8(b[at + 1])) << 8);
}

int GetSigned16(const QByteArray& b, int at) {
    return int(qint16(quint16(Get16(b, at))));
}

} // namespace

DropBlock::DropBlock() : bytes_(kNameOffset + 1, '\0') {
    Put16(bytes_, 0, kNameOffset);
}

bool DropBlock::Grow(qsizetype size) {
    if (size < bytes_.size())
        return false;
    try {
        bytes_.resize(size, '\0');
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void DropBlock::SetPoint(QPoint point, bool nonClient) {
    Put16(bytes_, 2, point.x());
    Put16(bytes_, 4, point.y());
    Put16(bytes_, 6, nonClient ? 1 : 0);
}

bool DropBlock::Write(qsizetype offset, const QByteArray& bytes) {
    if (offset < 0 || offset + bytes.size() > bytes_.size())
        return false;
    std::copy(bytes.begin(), bytes.end(), bytes_.begin() + offset);
    return true;
}

std::optional<DropBlock> DropBlock::ForHandOver(const QByteArray& name) {
    DropBlock block;
    if (!block.Grow(name.size() + 10))
        return std::nullopt;
    block.SetPoint(QPoint(-10, -10), false);
    block.Write(kNameOffset, name);
    return block;
}

std::optional<std::vector<QByteArray>>
DropBlock::HandOverBlocks(const std::vector<QByteArray>& names) {
    std::vector<QByteArray> blocks;
    try {
        QByteArray list;
        const auto flush = [&] {
            if (list.isEmpty())
                return;
            DropBlock block;
            block.Grow(kNameOffset + list.size() + 1);
            block.SetPoint(QPoint(-10, -10), false);
            block.Write(kNameOffset, list);
            blocks.push_back(block.Bytes());
            list.clear();
        };
        for (const QByteArray& name : names) {
            if (name.isEmpty() || name.size() > kMaxName || name.contains('\0'))
                continue;
            if (kNameOffset + list.size() + name.size() + 2 > kMaxForeignSize)
                flush();
            list.append(name);
            list.append('\0');
        }
        flush();
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    return blocks;
}

DropBlock DropBlock::FromNames(const QStringList& names, QPoint point, bool nonClient) {
    DropBlock block;
    QByteArray list;
    for (const QString& n : names) {
        list.append(FileNames::Encode(n));
        list.append('\0');
    }
    block.Grow(kNameOffset + list.size() + 1);
    block.SetPoint(point, nonClient);
    block.Write(kNameOffset, list);
    return block;
}

std::optional<DropBlock> DropBlock::FromBytes(const QByteArray& bytes, qsizetype maxSize) {
    if (bytes.size() < kNameOffset + 1 || bytes.size() > maxSize)
        return std::nullopt;
    if (Get16(bytes, 0) != kNameOffset)
        return std::nullopt;
    qsizetype at = kNameOffset;
    for (;;) {
        const qsizetype end = bytes.indexOf('\0', at);
        if (end < 0)
            return std::nullopt; // a name without its NUL
        if (end == at)
            break; // the list's final NUL
        if (end - at > kMaxName)
            return std::nullopt;
        at = end + 1;
    }
    if (at != bytes.size() - 1)
        return std::nullopt; // bytes after the list
    DropBlock block;
    block.bytes_ = bytes;
    return block;
}

int DropBlock::Count() const {
    int count = 0;
    qsizetype at = kNameOffset;
    while (at < bytes_.size() && bytes_[at] != '\0') {
        const qsizetype end = bytes_.indexOf('\0', at);
        if (end < 0)
            break;
        ++count;
        at = end + 1;
    }
    return count;
}

QByteArray DropBlock::Name(int index) const {
    qsizetype at = kNameOffset;
    for (int i = 0; at < bytes_.size() && bytes_[at] != '\0'; ++i) {
        qsizetype end = bytes_.indexOf('\0', at);
        if (end < 0)
            end = bytes_.size();
        if (i == index)
            return bytes_.mid(at, end - at);
        at = end + 1;
    }
    return QByteArray();
}

QString DropBlock::FileName(int index) const {
    return FileNames::Decode(Name(index));
}

QPoint DropBlock::Point() const {
    return QPoint(GetSigned16(bytes_, 2), GetSigned16(bytes_, 4));
}

bool DropBlock::InClientArea() const {
    return Get16(bytes_, 6) == 0;
}
