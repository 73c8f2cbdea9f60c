// SPDX-License-Identifier: MIT
// Making entry records from the engine's items, with one directory text per run of an archive.
#pragma once

#include "dunzip/dunzip.h"
#include "view/ZIPRECORDSTRUCT.h"

#include <QSet>
#include <QString>
#include <cstdint>

// The static members make one record from one item and keep nothing. An EntryRecord object
// makes the records of one reading in archive order: a record whose directory equals an
// earlier record's gets the same shared text, so that a large archive does not hold one copy
// of the path per entry, even when its entries alternate between directories.
class EntryRecord {
public:
    // The record of one engine item: the name split at its last '/', the ratio, the method
    // (0 to 8 as stored; ZIP's 9, 12, 14, 95, 93 and 98 as 10 to 15, named Deflate64, BZip2,
    // LZMA, XZ, Zstandard and PPMd; 9 for any other number) and the attribute letters.
    static ZIPRECORDSTRUCT Make(const ENGINEITEMSTRUCT& item);
    // "rhsadv" letters of AttrBits, each '-' when clear, then '*' for an encrypted entry or ' '.
    static void MakeAttrText(uint8_t attrBits, uint8_t entryFlags, char out[8]);
    // Percent of space saved: 0 for an empty entry or one that grew, computed without overflow.
    static int16_t RatioOf(int64_t original, int64_t compressed);

    // Make, with DirPath sharing its text with an earlier record's when they are equal (among
    // the first kKeptDirectories directories of the reading, and always the previous record's).
    ZIPRECORDSTRUCT Shared(const ENGINEITEMSTRUCT& item);
    // Forgets the directories seen, as a new reading starts.
    void Reset() {
        lastDir_.clear();
        dirs_.clear();
    }

private:
    void ShareDirectory(QString& dir);

    // Bounds what an archive of only distinct directories costs in texts kept for sharing.
    static constexpr qsizetype kKeptDirectories = 65536;
    QString lastDir_;
    QSet<QString> dirs_;
};
