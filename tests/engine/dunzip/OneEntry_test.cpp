// SPDX-License-Identifier: MIT
// One entry of a large archive costs what that entry costs: its overlap with the others is found
// by one pass over the records, the same answer the table of all entries gives, and the table is
// made only once many entries are extracted.
#include "CentralDirectory.h"
#include "FileInput.h"
#include "ZipArchive.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

void Put(Bytes& z, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        z.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Central records only (the overlaps are the directory's to tell): entry i's local header at
// offsets[i] with sizes[i] bytes of data, all before the directory at cdAt.
Bytes Directory(const std::vector<uint32_t>& offsets, const std::vector<uint32_t>& sizes,
                uint32_t cdAt) {
    Bytes z(cdAt, 0);
    for (size_t i = 0; i < offsets.size(); ++i) {
        const std::string name = "e" + std::to_string(i);
        Put(z, 0x02014b50, 4);
        Put(z, 20, 2);
        Put(z, 20, 2);
        Put(z, 0, 2); // flags
        Put(z, 0, 2); // stored
        Put(z, 0, 4); // time, date
        Put(z, 0, 4); // CRC
        Put(z, sizes[i], 4);
        Put(z, sizes[i], 4);
        Put(z, name.size(), 2);
        Put(z, 0, 6); // extra, comment, disk
        Put(z, 0, 6); // attributes
        Put(z, offsets[i], 4);
        z.insert(z.end(), name.begin(), name.end());
    }
    const size_t cdSize = z.size() - cdAt;
    Put(z, 0x06054b50, 4);
    Put(z, 0, 4);
    Put(z, offsets.size(), 2);
    Put(z, offsets.size(), 2);
    Put(z, cdSize, 4);
    Put(z, cdAt, 4);
    Put(z, 0, 2);
    return z;
}

std::string WriteTemp(const Bytes& z) {
    char path[] = "/tmp/qbx-oneentry-XXXXXX";
    const int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, z.data(), z.size()), static_cast<ssize_t>(z.size()));
    close(fd);
    return path;
}

// Random spans, many of them sharing bytes (quoted, nested, touching, reaching the directory):
// each entry checked alone gives what the table of all entries gives.
TEST(OneEntry, AloneAsInTheTable) {
    std::mt19937 rng(3);
    for (int round = 0; round < 30; ++round) {
        const size_t n = 1 + rng() % 40;
        const uint32_t cdAt = 2000;
        std::vector<uint32_t> offsets(n), sizes(n);
        for (size_t i = 0; i < n; ++i) {
            offsets[i] = rng() % 1990;
            sizes[i] = rng() % (round % 3 == 0 ? 10 : 120);
        }
        const std::string path = WriteTemp(Directory(offsets, sizes, cdAt));
        const int fd = open(path.c_str(), O_RDONLY);
        dunzip::CentralDirectory cd;
        const uint64_t size = static_cast<uint64_t>(lseek(fd, 0, SEEK_END));
        ASSERT_EQ(cd.Read(dunzip::FileInput(fd), size), 0);
        const std::vector<bool> table = cd.FindOverlaps();
        for (size_t i = 0; i < n; ++i)
            EXPECT_EQ(cd.Overlaps(i), table[i]) << "round " << round << " entry " << i;
        close(fd);
        unlink(path.c_str());
    }
}

// The first entries extracted are each checked alone; the table comes only after many.
TEST(OneEntry, NoTableForAFewEntries) {
    std::vector<uint32_t> offsets, sizes;
    for (uint32_t i = 0; i < 100; ++i) {
        offsets.push_back(i * 40);
        sizes.push_back(i == 50 ? 20 : 5); // entry 50 reaches into entry 51 alone
    }
    const std::string path = WriteTemp(Directory(offsets, sizes, 4000));
    dunzip::ZipArchive archive;
    ASSERT_EQ(archive.Open(path.c_str()), 0);
    for (uint32_t i = 0; i < 16; ++i) {
        const uint32_t entry = i % 2 == 0 ? 50 + i % 4 / 2 : i;
        ASSERT_EQ(archive.PrepareExtraction(entry), 0);
        EXPECT_EQ(archive.Overlaps(entry), entry == 50 || entry == 51) << entry;
        EXPECT_FALSE(archive.HasOverlapTable());
    }
    ASSERT_EQ(archive.PrepareExtraction(51), 0);
    EXPECT_TRUE(archive.HasOverlapTable());
    EXPECT_TRUE(archive.Overlaps(51));
    EXPECT_FALSE(archive.Overlaps(52));
    archive.Close();
    ASSERT_EQ(archive.Open(path.c_str()), 0);
    ASSERT_EQ(archive.PrepareExtraction(7), 0);
    EXPECT_FALSE(archive.HasOverlapTable()); // a new open starts over
    unlink(path.c_str());
}

} // namespace
