// SPDX-License-Identifier: MIT
// The one open archive: its descriptor (or split set) and our own central-directory facts.
#pragma once

#include "CallbackChannel.h"
#include "CentralDirectory.h"
#include "FileInput.h"
#include "LocalHeader.h"
#include "SegmentSet.h"

#include <cstdint>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace dunzip {

class ZipArchive {
public:
    ZipArchive() = default;
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // Opens path, closing what was open, and reads its central directory with our own reader
    // alone; progress (may be empty) is told how far that got. When path is the last segment of
    // a split set, the set's segments are found (channel, may be null, asks for missing ones;
    // see SegmentSet::Open) and read as one archive; a set named by its first segment is read
    // from its last (SegmentSet::LastSegmentOf). Returns code::Ok or the engine code
    // (NotFound, EmptyZip, CannotOpen, UnexpectedEnd, BadStructure, SplitArchive, OutOfMemory,
    // Cancelled).
    uint16_t Open(const char* path, const CentralDirectory::Progress& progress = {},
                  const CallbackChannel* channel = nullptr);
    // Closes the archive and gives back the memory of its records and names.
    void Close();
    // True when path names the archive that is open and its file (or any segment of its set) has
    // not changed since.
    bool IsCurrent(const char* path) const;
    bool IsOpen() const { return fd_ >= 0; }
    // True when the archive is a split set, whose reads share one segment descriptor and so
    // must all come from one thread.
    bool IsSplit() const { return segments_ != nullptr; }
    // True when path names the split set that is open and its last segment has not changed,
    // but another segment has gone or changed.
    bool OnlySegmentsChanged(const char* path) const;
    // Asks for the segments OnlySegmentsChanged found gone or changed until they are back as
    // they were (see SegmentSet::Reconfirm); the listing stays open either way.
    uint16_t AwaitSegments(const CallbackChannel* channel);
    // Makes ready what extracting entry i needs beyond the listing: whether it shares bytes with
    // another. The first entries extracted from an open archive are each checked against all
    // the others, so that one entry costs what one scan of the records costs and no table is
    // made; from the kSingleChecks-th on the records are sorted by position once, so that
    // extracting them all stays n log n. Returns code::Ok or the engine code of the failure.
    uint16_t PrepareExtraction(uint32_t i);
    // True when the last Open failed on a central directory that is itself encrypted.
    bool DirectoryEncrypted() const { return directoryEncrypted_; }

    // The archive's bytes by position (the split set's as one file); while it is open. Reads
    // name their own position, so any number of readers may share it.
    const ArchiveInput& Input() const {
        return segments_ != nullptr ? static_cast<const ArchiveInput&>(*segments_) : input_;
    }
    // The archive's descriptor when it is one file, for the kernel to copy from; -1 for a split
    // set.
    int Descriptor() const { return segments_ != nullptr ? -1 : fd_; }
    uint32_t Count() const { return static_cast<uint32_t>(cd_.Entries().size()); }
    const CdEntry& Entry(uint32_t i) const { return cd_.Entries()[i]; }
    // Where the entries' data must end: the start of the central directory.
    uint64_t DataEnd() const { return cd_.CdStart(); }
    // True when entry i shares bytes with another entry or with the directory; only after
    // PrepareExtraction(i) returned code::Ok.
    bool Overlaps(uint32_t i) const { return overlaps_.empty() ? singleOverlaps_ : overlaps_[i]; }
    // True once the entries were sorted by position for the overlaps of all of them.
    bool HasOverlapTable() const { return !overlaps_.empty(); }
    // The entry's name in UTF-8 (see NameDecoder), '/' between directories. Valid until the
    // archive closes.
    const char* Name(uint32_t i) const { return cd_.Name(i); }
    // True when the stored name holds a NUL byte, which Name cannot show.
    bool NameHasNul(uint32_t i) const;
    // Reads entry i's local header into local and compares it with the central record (see
    // LocalHeader::Read).
    uint16_t ReadLocalHeader(uint32_t i, LocalHeader& local) const {
        return local.Read(Input(), Entry(i), Name(i));
    }

private:
    struct Identity {
        dev_t Dev = 0;
        ino_t Ino = 0;
        off_t Size = 0;
        int64_t MtimeNs = 0;
        bool operator==(const Identity&) const = default;
    };
    static bool Identify(const char* path, Identity& id, int& err);
    uint16_t OpenSplit(int fd, uint64_t size, const CentralDirectory::Progress& progress,
                       const CallbackChannel* channel);

    std::string path_;  // as named
    std::string file_;  // what was opened: path_, or the last segment of the set it names
    Identity identity_; // of file_
    int fd_ = -1;       // the archive
    FileInput input_{-1};
    bool directoryEncrypted_ = false;
    CentralDirectory cd_;
    std::unique_ptr<SegmentSet> segments_; // the split set read as the archive, or null
    std::vector<bool> overlaps_;           // every entry's, once the entries were sorted
    uint32_t singleChecks_ = 0;            // entries checked one at a time so far
    bool singleOverlaps_ = false;          // the last entry checked on its own
    static constexpr uint32_t kSingleChecks = 16;
};

} // namespace dunzip
