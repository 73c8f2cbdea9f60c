// SPDX-License-Identifier: MIT
// Directories whose ZIP64 and end records contradict themselves, and entries whose local header
// or CRC contradicts the directory: what lists also extracts, what cannot be read consistently is
// not listed, and what is damaged is reported, never extracted.
#include "engine/dunzip/support/EngineHarness.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

using namespace dunzip::test;

namespace {

using Bytes = std::vector<uint8_t>;

void Put(Bytes& z, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        z.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

constexpr uint32_t kFull = 0xFFFFFFFF;
const std::string kData = "hello";
constexpr uint32_t kDataCrc = 0x3610a686;

// One stored entry "a.txt" holding kData, its directory record shaped by the fields below.
struct Shape {
    bool UsizeFull = false, CsizeFull = false, OffsetFull = false, DiskFull = false;
    bool HasZip64Field = false;
    std::vector<uint64_t> Zip64Values; // the ZIP64 field's 8-byte values, in order
    bool Zip64DiskValue = false;       // and a 4-byte disk number 0 after them
    bool Zip64End = false;             // ZIP64 end record and locator before the end record
    uint32_t LocatorDisk = 0;          // the locator's disk of the ZIP64 end record
    bool Empty = false;                // no entry at all
    uint32_t EmptyCdOffset = 0;        // where an empty archive's end record puts its directory
    // The entry itself: its name, its data and CRC, and what its central record says otherwise.
    std::string Name = "a.txt";
    std::string Data = kData;
    uint32_t Crc = kDataCrc;
    int64_t CentralSizes = -1;   // both sizes in the central record, when not the data's
    uint32_t CentralCrcXor = 0;  // changes the central record's CRC alone
    std::string LocalName;       // the local header's name, when not Name
    uint16_t LocalMethod = 0;    // the local header's method (the central one stores)
    bool DataDescriptor = false; // sizes and CRC after the data, zero in the local header
    // The end record: its comment, disk numbers, entries on this disk, and bytes it counts in the
    // directory that no record holds.
    uint16_t CommentLen = 0;
    uint16_t EndDisk = 0, EndCdDisk = 0;
    int DiskEntries = -1; // when not the total
    size_t CdSlack = 0;
};

Bytes Zip64Field(const Shape& s) {
    Bytes x;
    if (!s.HasZip64Field)
        return x;
    Put(x, 0x0001, 2);
    Put(x, 8 * s.Zip64Values.size() + (s.Zip64DiskValue ? 4 : 0), 2);
    for (uint64_t v : s.Zip64Values)
        Put(x, v, 8);
    if (s.Zip64DiskValue)
        Put(x, 0, 4);
    return x;
}

void EndRecords(Bytes& z, const Shape& s, uint64_t cdAt, uint64_t entries) {
    const uint64_t cdSize = z.size() - cdAt;
    if (s.Zip64End) {
        const uint64_t at = z.size();
        Put(z, 0x06064b50, 4);
        Put(z, 44, 8);
        Put(z, 45, 2);
        Put(z, 45, 2);
        Put(z, 0, 4);
        Put(z, 0, 4);
        Put(z, entries, 8);
        Put(z, entries, 8);
        Put(z, cdSize, 8);
        Put(z, cdAt, 8);
        Put(z, 0x07064b50, 4);
        Put(z, s.LocatorDisk, 4);
        Put(z, at, 8);
        Put(z, 1, 4);
    }
    Put(z, 0x06054b50, 4);
    Put(z, s.EndDisk, 2);
    Put(z, s.EndCdDisk, 2);
    Put(z, s.Zip64End ? 0xFFFF : (s.DiskEntries >= 0 ? uint64_t(s.DiskEntries) : entries), 2);
    Put(z, s.Zip64End ? 0xFFFF : entries, 2);
    Put(z, cdSize, 4);
    Put(z, s.Zip64End ? kFull : (s.Empty ? s.EmptyCdOffset : cdAt), 4);
    Put(z, s.CommentLen, 2);
    z.insert(z.end(), s.CommentLen, 'c');
}

Bytes MakeArchive(const Shape& s) {
    Bytes z;
    if (s.Empty) {
        EndRecords(z, s, 0, 0);
        return z;
    }
    const uint32_t size = static_cast<uint32_t>(s.Data.size());
    uint64_t cdAt = 0;
    for (const bool central : {false, true}) {
        const Bytes extra = central ? Zip64Field(s) : Bytes{};
        const std::string& name = central || s.LocalName.empty() ? s.Name : s.LocalName;
        const bool described = !central && s.DataDescriptor;
        const uint32_t stated = central && s.CentralSizes >= 0 ? uint32_t(s.CentralSizes)
                                : described                    ? 0
                                                               : size;
        Put(z, central ? 0x02014b50 : 0x04034b50, 4);
        if (central)
            Put(z, 3 << 8 | 45, 2);
        Put(z, 45, 2);
        Put(z, s.DataDescriptor ? 8 : 0, 2);
        Put(z, central ? 0 : s.LocalMethod, 2);
        Put(z, 0x6000, 2);
        Put(z, 0x1C21, 2);
        Put(z, central ? s.Crc ^ s.CentralCrcXor : described ? 0 : s.Crc, 4);
        Put(z, central && s.CsizeFull ? kFull : stated, 4);
        Put(z, central && s.UsizeFull ? kFull : stated, 4);
        Put(z, name.size(), 2);
        Put(z, extra.size(), 2);
        if (central) {
            Put(z, 0, 2);
            Put(z, s.DiskFull ? 0xFFFF : 0, 2);
            Put(z, 0, 2);
            Put(z, 0100644u << 16, 4);
            Put(z, s.OffsetFull ? kFull : 0, 4);
        }
        z.insert(z.end(), name.begin(), name.end());
        z.insert(z.end(), extra.begin(), extra.end());
        if (central)
            continue;
        z.insert(z.end(), s.Data.begin(), s.Data.end());
        if (described) {
            Put(z, 0x08074b50, 4);
            Put(z, s.Crc, 4);
            Put(z, size, 4);
            Put(z, size, 4);
        }
        cdAt = z.size();
    }
    z.insert(z.end(), s.CdSlack, '\0');
    EndRecords(z, s, cdAt, 1);
    return z;
}

struct DamageCase {
    const char* Name;
    Shape Archive;
    uint16_t Code;          // what counting it gives
    uint16_t Extracted = 0; // what extracting its entry gives
};

void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.Name;
}

class DamagedDirectoryTest : public ::testing::TestWithParam<DamageCase> {};

} // namespace

// The listing accepts exactly what the extraction's reader opens; an accepted entry extracts.
TEST_P(DamagedDirectoryTest, ListsOnlyWhatExtracts) {
    const DamageCase& c = GetParam();
    TempDir dir;
    const std::string zip = dir / "damaged.zip";
    const Bytes bytes = MakeArchive(c.Archive);
    FILE* f = std::fopen(zip.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);

    EngineHarness engine;
    std::vector<Item> items;
    const uint16_t listed = engine.List(zip, items);
    EXPECT_EQ(listed, c.Code);
    if (listed != 0)
        return;
    ASSERT_EQ(items.size(), c.Archive.Empty ? 0u : 1u);
    if (c.Archive.Empty)
        return;
    EXPECT_EQ(items[0].StoredName, c.Archive.Name);
    const int64_t stated = c.Archive.CentralSizes;
    EXPECT_EQ(items[0].OriginalSize, stated >= 0 ? stated : int64_t(c.Archive.Data.size()));
    engine.Messages.clear();
    EXPECT_EQ(engine.Extract(zip, 0, dir / "out"), c.Extracted);
    if (c.Extracted == 0) {
        EXPECT_TRUE(Exists(dir / ("out/" + c.Archive.Name)));
        EXPECT_EQ(ReadFile(dir / ("out/" + c.Archive.Name)), c.Archive.Data);
        return;
    }
    EXPECT_EQ(Tree(dir / "out"), std::vector<std::string>{});
    const auto shown = engine.OfKind(11);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].A, c.Extracted);
    // A directory that contradicts the entry's header says which entry it is.
    if (c.Extracted == 3) {
        const auto warned = engine.OfKind(12);
        ASSERT_EQ(warned.size(), 1u);
        EXPECT_EQ(warned[0].Text.rfind(c.Archive.Name + "\n", 0), 0u) << warned[0].Text;
    }
}

namespace {

// Case builders: which 32-bit slots are full and what the ZIP64 field holds; a ZIP64 end record
// with the locator's disk; an empty archive with its directory's offset.
constexpr unsigned kU = 1, kC = 2, kO = 4, kD = 8;
Shape Field(unsigned full, std::vector<uint64_t> values, bool disk = false) {
    Shape s;
    s.UsizeFull = (full & kU) != 0;
    s.CsizeFull = (full & kC) != 0;
    s.OffsetFull = (full & kO) != 0;
    s.DiskFull = (full & kD) != 0;
    s.HasZip64Field = true;
    s.Zip64Values = std::move(values);
    s.Zip64DiskValue = disk;
    return s;
}
Shape Zip64End(uint32_t locatorDisk) {
    Shape s;
    s.Zip64End = true;
    s.LocatorDisk = locatorDisk;
    return s;
}
Shape Empty(uint32_t cdOffset) {
    Shape s;
    s.Empty = true;
    s.EmptyCdOffset = cdOffset;
    return s;
}
// An entry of data (CRC crc), its central record stating sizes (-1: the data's).
Shape Entry(const std::string& data, uint32_t crc, int64_t centralSizes = -1) {
    Shape s;
    s.Data = data;
    s.Crc = crc;
    s.CentralSizes = centralSizes;
    return s;
}
// The plain entry with one change made by change.
template <typename Change> Shape With(Change change) {
    Shape s;
    change(s);
    return s;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(
    Records, DamagedDirectoryTest,
    ::testing::Values(
        DamageCase{"SizesInTheZip64Field", Field(kU | kC, {5, 5}), 0},
        DamageCase{"OffsetInTheZip64Field", Field(kO, {0}), 0},
        DamageCase{"UnusedZip64FieldIgnored", Field(0, {1, 2, 3}), 0},
        DamageCase{"Zip64FieldShorterThanItsSlots", Field(kU | kC, {5}), 3},
        DamageCase{"Zip64FieldLongerThanItsSlots", Field(kU, {5, 5}), 3},
        DamageCase{"Zip64FieldWithAllThreeOneSlotFull", Field(kC, {5, 5, 0}), 0},
        DamageCase{"Zip64FieldWithAllThreeDisagreeing", Field(kC, {5, 6, 0}), 3},
        DamageCase{"Zip64FieldWithAllFourAgreeing", Field(kC, {5, 5, 0}, true), 0},
        DamageCase{"Zip64FieldWithAllFourDisagreeing", Field(kC | kD, {5, 5, 0}, true), 3},
        DamageCase{"Zip64FieldWithAnUnusedDisk", Field(kU | kC, {5, 5}, true), 3},
        DamageCase{"DiskSlotFullWithItsNumber", Field(kU | kD, {5}, true), 0},
        DamageCase{"Zip64EndRecordOnThisDisk", Zip64End(0), 0},
        DamageCase{"LocatorNamesDiskOne", Zip64End(1), 21},
        DamageCase{"LocatorNamesADiskAbove65535", Zip64End(0x10000), 21},
        DamageCase{"LocatorDefersToTheZip64Record", Zip64End(0xFFFF), 0},
        DamageCase{"EmptyArchive", Empty(0), 0},
        DamageCase{"EmptyArchiveDirectoryPastItsEnd", Empty(0x400), 3},
        // The CRC of nothing is 0; a directory that says nothing of data the
        // local header gives is damaged, not an empty file.
        DamageCase{"EmptyEntry", Entry("", 0), 0},
        DamageCase{"EmptyEntryWithAWrongCrc", Entry("", 0x12345678), 0, 39},
        DamageCase{"DirectorySaysNoDataCrcOfTheData", Entry(kData, kDataCrc, 0), 0, 3},
        DamageCase{"DirectorySaysNoDataCrcOfNothing", Entry(kData, 0, 0), 0, 3},
        DamageCase{"DirectoryCrcDiffersFromTheHeader", With([](Shape& s) { s.CentralCrcXor = 1; }),
                   0, 3},
        DamageCase{"HeaderNamesAnotherFile", With([](Shape& s) { s.LocalName = "b.txt"; }), 0, 3},
        DamageCase{"HeaderNamesAnotherMethod", With([](Shape& s) { s.LocalMethod = 8; }), 0, 3},
        DamageCase{"SizesInADataDescriptor", With([](Shape& s) { s.DataDescriptor = true; }), 0},
        // End records.
        DamageCase{"LongestComment", With([](Shape& s) { s.CommentLen = 65535; }), 0},
        DamageCase{"EndRecordOnAnotherDisk", With([](Shape& s) { s.EndDisk = 1; }), 21},
        DamageCase{"DirectoryOnAnotherDisk", With([](Shape& s) { s.EndCdDisk = 1; }), 21},
        DamageCase{"FewerEntriesOnThisDisk", With([](Shape& s) { s.DiskEntries = 0; }), 3},
        DamageCase{"StrayBytesInTheDirectory", With([](Shape& s) { s.CdSlack = 8; }), 3},
        DamageCase{"LastRecordWithoutAName", With([](Shape& s) { s.Name = ""; }), 0, 49}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.Name); });
