// SPDX-License-Identifier: MIT
// The dropped-files block: the names of one drop with its point, in the old platform's layout.
#pragma once

#include <QByteArray>
#include <QPoint>
#include <QStringList>
#include <optional>
#include <vector>

// Layout, little-endian: a 16-bit offset of the name list (always 8), the drop point as two
// signed 16-bit numbers, a 16-bit flag that is non-zero for a drop in the non-client area, then
// at offset 8 the names, each ended by a NUL, and one more NUL that ends the list. A new block
// is the header and an empty list (9 bytes); Grow adds zero bytes.
class DropBlock {
public:
    static constexpr int kNameOffset = 8;
    // The longest name the platform can open, in bytes.
    static constexpr int kMaxName = 4095;
    // The largest block a receiver accepts from another process.
    static constexpr int kMaxForeignSize = 64 * 1024;

    DropBlock();

    // Grows the block to size bytes, zero-filled; false (the block unchanged) if that memory
    // cannot be had or size is smaller than the block.
    bool Grow(qsizetype size);
    // Sets the point and the non-client flag in the header.
    void SetPoint(QPoint point, bool nonClient);
    // Writes bytes at offset (which must lie inside the block with them).
    bool Write(qsizetype offset, const QByteArray& bytes);

    // The hand-over block of a second start: the name at offset 8, point (-10, -10), in the
    // client area; allocated with 9 bytes and grown to the name's length plus 10. Empty when
    // the memory cannot be had.
    static std::optional<DropBlock> ForHandOver(const QByteArray& name);
    // The hand-over blocks of a second start with several names: as many blocks as needed, in
    // order, each of the names that fit in kMaxForeignSize bytes, each laid out as above. Names
    // longer than kMaxName are not sent (no block could carry them, and no file has them). Empty
    // when the memory cannot be had.
    static std::optional<std::vector<QByteArray>>
    HandOverBlocks(const std::vector<QByteArray>& names);
    // A block of the given local file names (text as FileNames makes it).
    static DropBlock FromNames(const QStringList& names, QPoint point, bool nonClient);
    // A block read from bytes, checked strictly: at least 9 and at most maxSize bytes, offset 8,
    // every name non-empty, NUL-terminated and at most kMaxName bytes, the list's final NUL the
    // last byte. Null for anything else.
    static std::optional<DropBlock> FromBytes(const QByteArray& bytes,
                                              qsizetype maxSize = kMaxForeignSize);

    // The query calls: how many names, one name's bytes (empty past the end), the point, and
    // whether the drop was in the client area.
    int Count() const;
    QByteArray Name(int index) const;
    // The name as text, every byte kept (FileNames::Decode).
    QString FileName(int index) const;
    QPoint Point() const;
    bool InClientArea() const;

    const QByteArray& Bytes() const { return bytes_; }

private:
    QByteArray bytes_;
};
