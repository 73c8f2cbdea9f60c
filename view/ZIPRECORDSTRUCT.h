// SPDX-License-Identifier: MIT
// The entry record: the program's one model of an archive entry, as EntryRecord makes it.
#pragma once

#include <QString>
#include <cstdint>

// Sizes are 64-bit and the index 32-bit so that entries over 2 GiB and archives of more than
// 65535 entries keep their true values everywhere they are shown, summed or sorted. The fields
// are laid out widest last so that a million records waste no padding.
//
// A record held by EntryRows has a FileName that points into the store's block of names
// (QString::fromRawData): copying it shares that block. Whatever keeps a name beyond the life
// of the store makes its own copy (EntryRows::OwnedText).
struct ZIPRECORDSTRUCT {
    uint32_t Index = 0;         // the engine's number of the entry, handed back to extract it
    int16_t RatioPercent = 0;   // percent of space saved, 0 or more
    int16_t MethodNumber = 0;   // 0 to 8 as stored, 10 to 15 for the later methods, 9 for others
    char AttrText[8] = {};      // "rhsadv" letters or '-', then '*' when encrypted, else ' '
    char DateTimeText[20] = {}; // the engine's date and time text, copied unchanged
    QString FileName;           // the name after the last '/', never cut; empty for a directory
    QString DirPath;            // the stored name before its last '/', '/' between directories
    int64_t OriginalSize = 0;
    int64_t CompressedSize = 0;
};
