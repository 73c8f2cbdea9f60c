// SPDX-License-Identifier: MIT
// Entry records made from engine items: names, attribute letters, ratio and method.
#include "view/EntryRecord.h"

#include <QByteArray>
#include <cstring>

namespace {
constexpr int16_t kUnknownMethod = 9;

// The record's method number for a ZIP method number: 0 to 8 kept, the later methods the engine
// decodes numbered 10 to 15 after their names, anything else 9.
int16_t MethodOf(int16_t zipMethod) {
    if (zipMethod >= 0 && zipMethod < kUnknownMethod)
        return zipMethod;
    switch (zipMethod) {
    case 9: // Deflate64
        return 10;
    case 12: // BZip2
        return 11;
    case 14: // LZMA
        return 12;
    case 95: // XZ
        return 13;
    case 93: // Zstandard
        return 14;
    case 98: // PPMd
        return 15;
    default:
        return kUnknownMethod;
    }
}

constexpr uint8_t kDirectory = 0x10;
constexpr uint8_t kVolumeLabel = 0x08;
constexpr uint8_t kEncrypted = 0x80;
} // namespace

void EntryRecord::MakeAttrText(uint8_t bits, uint8_t flags, char out[8]) {
    out[0] = (bits & 0x01) ? 'r' : '-';
    out[1] = (bits & 0x02) ? 'h' : '-';
    out[2] = (bits & 0x04) ? 's' : '-';
    out[3] = (bits & 0x20) ? 'a' : '-';
    out[4] = (bits & kDirectory) ? 'd' : '-';
    out[5] = (bits & kVolumeLabel) ? 'v' : '-';
    out[6] = (flags & kEncrypted) ? '*' : ' ';
    out[7] = '\0';
}

int16_t EntryRecord::RatioOf(int64_t original, int64_t compressed) {
    if (original == 0)
        return 0;
    const __int128 ratio = (__int128(original) - compressed) * 100 / original;
    return ratio < 0 ? 0 : ratio > INT16_MAX ? INT16_MAX : int16_t(ratio);
}

ZIPRECORDSTRUCT EntryRecord::Make(const ENGINEITEMSTRUCT& item) {
    ZIPRECORDSTRUCT r;
    MakeAttrText(item.AttrBits, item.EntryFlags, r.AttrText);
    r.Index = item.Index;
    const QString stored = QString::fromUtf8(item.StoredName ? item.StoredName : "");
    const qsizetype slash = stored.lastIndexOf(u'/');
    if (item.HasPath == 0 || slash < 0) {
        r.FileName = stored;
    } else {
        r.DirPath = stored.left(slash);
        if (!(item.AttrBits & (kDirectory | kVolumeLabel)))
            r.FileName = stored.mid(slash + 1);
    }
    std::memcpy(r.DateTimeText, item.DateTimeText,
                qstrnlen(item.DateTimeText, sizeof item.DateTimeText));
    r.OriginalSize = item.OriginalSize;
    r.CompressedSize = item.CompressedSize;
    r.RatioPercent = RatioOf(item.OriginalSize, item.CompressedSize);
    r.MethodNumber = MethodOf(item.MethodNumber);
    return r;
}

void EntryRecord::ShareDirectory(QString& dir) {
    if (dir == lastDir_) {
        dir = lastDir_;
        return;
    }
    if (const auto seen = dirs_.constFind(dir); seen != dirs_.cend())
        dir = *seen;
    else if (dirs_.size() < kKeptDirectories)
        dirs_.insert(dir);
    lastDir_ = dir;
}

ZIPRECORDSTRUCT EntryRecord::Shared(const ENGINEITEMSTRUCT& item) {
    ZIPRECORDSTRUCT record = Make(item);
    ShareDirectory(record.DirPath);
    return record;
}
