// SPDX-License-Identifier: MIT
// Works out what makes a split set read as one archive: its disk numbers and disk-relative
// offsets shown as those of a single file.
#pragma once

#include "ArchiveInput.h"
#include "CentralDirectory.h"
#include "SegmentSet.h"

#include <cstdint>
#include <vector>

namespace dunzip {

class SplitPatcher {
public:
    // The disk number of the archive whose last size bytes are in (its end record's, or the
    // ZIP64 locator's count of disks less one when the end record defers to it). False when no
    // end record is found.
    static bool LastDisk(const ArchiveInput& in, uint64_t size, uint32_t& disk);
    // Reads the end records of the set's last segment and its directory records, and fills
    // patches (positions in the whole set) that show every disk number as 0, every offset as a
    // position in the whole set, and the entries of the last disk as all of them. An entry
    // whose local header would lie past the end of its segment (one cut short) is shown at the
    // end of the set, so that it alone fails. Damage it can step over is left to the directory
    // reader. Returns code::Ok; SplitArchive when a record names a disk beyond the set or an
    // offset in the whole set does not fit its 32-bit field; BadStructure or UnexpectedEnd when
    // the end records cannot be read.
    static uint16_t Compute(const SegmentSet& set, std::vector<BytePatch>& patches);

private:
    struct End {
        uint64_t At = 0; // the end record's position
        uint64_t Zip64At = 0, LocatorAt = 0;
        bool Zip64 = false;
        uint64_t Entries = 0, CdSize = 0, CdOffset = 0;
        uint32_t CdDisk = 0;
    };
    // A number in a directory record: its value, where it is, how many bytes it takes.
    struct Slot {
        uint64_t Value = 0, At = 0;
        int Bytes = 0;
    };
    static bool FindEnd(const ArchiveInput& in, uint64_t from, uint64_t size, uint64_t& at);
    static uint16_t ReadZip64End(const SegmentSet& set, End& end);
    static uint16_t ReadEnds(const SegmentSet& set, End& end, std::vector<BytePatch>& patches);
    static uint16_t PatchRecords(const SegmentSet& set, const End& end,
                                 std::vector<BytePatch>& patches);
    // Moves offset and disk to their ZIP64 slots when the record's fields are full; false when
    // the record has no ZIP64 field for them.
    static bool FindSlots(const uint8_t* p, uint64_t at, Slot& offset, Slot& disk);
    static uint16_t PatchRecord(const SegmentSet& set, const uint8_t* p, uint64_t at,
                                std::vector<BytePatch>& patches);
};

} // namespace dunzip
