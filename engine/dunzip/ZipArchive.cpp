// SPDX-License-Identifier: MIT
// The one open archive: our own central-directory facts, and libzip's handle once extracting.
#include "ZipArchive.h"

#include "DirectoryEncryption.h"
#include "EngineCodes.h"
#include "FileInput.h"
#include "PatchedFileSource.h"
#include "SplitPatcher.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dunzip {

namespace {

uint16_t CodeOfOpenError(int zipError) {
    switch (zipError) {
    case ZIP_ER_MULTIDISK:
        return code::SplitArchive;
    case ZIP_ER_MEMORY:
        return code::OutOfMemory;
    case ZIP_ER_OPEN:
        return code::CannotOpen;
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
    case ZIP_ER_EOF:
        return code::UnexpectedEnd;
    default:
        return code::BadStructure;
    }
}

} // namespace

ZipArchive::~ZipArchive() {
    Close();
}

void ZipArchive::Close() {
    if (zip_ != nullptr)
        zip_discard(zip_);
    zip_ = nullptr;
    segments_.reset();
    libzipFailure_ = 0;
    if (fd_ >= 0)
        close(fd_);
    fd_ = -1;
    directoryEncrypted_ = false;
    path_.clear();
    file_.clear();
    cd_.Clear();
    std::vector<bool>().swap(overlaps_);
}

bool ZipArchive::Identify(const char* path, Identity& id, int& err) {
    struct stat st {};
    if (stat(path, &st) != 0) {
        err = errno;
        return false;
    }
    id.Dev = st.st_dev;
    id.Ino = st.st_ino;
    id.Size = st.st_size;
    id.MtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    err = S_ISDIR(st.st_mode) ? EISDIR : 0;
    return err == 0;
}

bool ZipArchive::IsCurrent(const char* path) const {
    if (fd_ < 0 || path_ != path)
        return false;
    Identity now;
    int err = 0;
    return Identify(file_.c_str(), now, err) && now == identity_ &&
           (segments_ == nullptr || segments_->Unchanged());
}

bool ZipArchive::OnlySegmentsChanged(const char* path) const {
    if (fd_ < 0 || path_ != path || segments_ == nullptr)
        return false;
    Identity now;
    int err = 0;
    return Identify(file_.c_str(), now, err) && now == identity_ && !segments_->Unchanged();
}

uint16_t ZipArchive::AwaitSegments(const CallbackChannel* channel) {
    return segments_ != nullptr ? segments_->Reconfirm(channel) : code::Ok;
}

uint16_t ZipArchive::Open(const char* path, const CentralDirectory::Progress& progress,
                          const CallbackChannel* channel) {
    Close();
    const std::string file = SegmentSet::LastSegmentOf(path);
    Identity id;
    int err = 0;
    if (!Identify(file.c_str(), id, err))
        return err == ENOENT || err == ENOTDIR ? code::NotFound : code::CannotOpen;
    if (id.Size == 0)
        return code::EmptyZip;
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return code::CannotOpen;
    path_ = path;
    file_ = file;
    uint16_t rc = cd_.Read(FileInput(fd), static_cast<uint64_t>(id.Size), progress);
    if (rc == code::SplitArchive)
        rc = OpenSplit(fd, static_cast<uint64_t>(id.Size), progress, channel);
    if (rc != code::Ok) {
        directoryEncrypted_ = DirectoryEncryption::Detect(fd, static_cast<uint64_t>(id.Size));
        path_.clear();
        file_.clear();
        close(fd);
        cd_.Clear();
        return rc;
    }
    fd_ = fd;
    identity_ = id;
    return code::Ok;
}

uint16_t ZipArchive::OpenSplit(int fd, uint64_t size, const CentralDirectory::Progress& progress,
                               const CallbackChannel* channel) {
    uint32_t lastDisk = 0;
    if (!SplitPatcher::LastDisk(FileInput(fd), size, lastDisk) || lastDisk == 0)
        return code::SplitArchive;
    auto set = std::make_unique<SegmentSet>();
    if (const uint16_t rc = set->Open(file_, lastDisk, channel); rc != code::Ok)
        return rc;
    std::vector<BytePatch> patches;
    if (const uint16_t rc = SplitPatcher::Compute(*set, patches); rc != code::Ok)
        return rc;
    set->SetPatches(std::move(patches));
    if (const uint16_t rc = cd_.Read(*set, set->Size(), progress); rc != code::Ok)
        return rc;
    segments_ = std::move(set);
    return code::Ok;
}

uint16_t ZipArchive::PrepareExtraction() {
    if (zip_ != nullptr || libzipFailure_ != code::Ok)
        return libzipFailure_;
    uint16_t rc = OpenLibzip();
    if (rc == code::Ok && !AgreesWithLibzip()) {
        zip_discard(zip_);
        zip_ = nullptr;
        rc = code::BadStructure;
    }
    if (rc != code::Ok) {
        libzipFailure_ = rc;
        return rc;
    }
    overlaps_ = cd_.FindOverlaps();
    return code::Ok;
}

zip_source_t* ZipArchive::MakeSource(int fd, zip_error_t* error) const {
    std::vector<PatchedFileSource::Patch> patches = cd_.LibzipPatches();
    if (segments_ != nullptr) {
        AddNamePatches(*segments_, patches);
        close(fd);
        return PatchedFileSource::Create(*segments_, cd_.Prefix(), segments_->Size() - cd_.Prefix(),
                                         std::move(patches), error);
    }
    AddNamePatches(FileInput(fd), patches);
    const uint64_t size = static_cast<uint64_t>(identity_.Size);
    return PatchedFileSource::Create(fd, cd_.Prefix(), size - cd_.Prefix(), std::move(patches),
                                     error);
}

void ZipArchive::AddNamePatches(const ArchiveInput& in, std::vector<BytePatch>& patches) const {
    // libzip refuses the whole archive for one name or comment marked as UTF-8 that is not: it
    // is shown the mark cleared (central and local); our reader has mended the name itself.
    constexpr uint16_t kUtf8Flag = 0x0800;
    for (const auto& [at, index] : cd_.BadUtf8Names()) {
        const CdEntry& e = cd_.Entries()[index];
        patches.emplace_back(at + 8, static_cast<uint16_t>(e.Flags & ~kUtf8Flag));
        uint8_t local[8];
        if (in.ReadAt(e.LocalOffset, local, sizeof local) && local[0] == 'P' && local[1] == 'K' &&
            local[2] == 3 && local[3] == 4) {
            const auto flags = static_cast<uint16_t>(local[6] | (local[7] << 8));
            patches.emplace_back(e.LocalOffset + 6, static_cast<uint16_t>(flags & ~kUtf8Flag));
        }
    }
}

bool ZipArchive::NameHasNul(uint32_t i) const {
    const std::vector<uint32_t>& nul = cd_.NulNames();
    return std::binary_search(nul.begin(), nul.end(), i);
}

LocalHeader::Verdict ZipArchive::CheckLocalHeader(uint32_t i) const {
    if (segments_ != nullptr)
        return LocalHeader::Check(*segments_, Entry(i), Name(i));
    return LocalHeader::Check(FileInput(fd_), Entry(i), Name(i));
}

uint16_t ZipArchive::OpenLibzip() {
    const int fd = fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        return code::CannotOpen;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* src = MakeSource(fd, &error); // takes the descriptor
    if (src == nullptr) {
        zip_error_fini(&error);
        return code::CannotOpen;
    }
    zip_ = zip_open_from_source(src, ZIP_RDONLY, &error);
    uint16_t rc = code::Ok;
    if (zip_ == nullptr) {
        rc = CodeOfOpenError(zip_error_code_zip(&error));
        zip_source_free(src);
    }
    zip_error_fini(&error);
    return rc;
}

bool ZipArchive::AgreesWithLibzip() const {
    const auto& entries = cd_.Entries();
    if (zip_get_num_entries(zip_, 0) != static_cast<zip_int64_t>(entries.size()))
        return false;
    for (size_t i = 0; i < entries.size(); ++i) {
        zip_stat_t st;
        if (zip_stat_index(zip_, i, ZIP_FL_ENC_RAW, &st) != 0)
            return false;
        if (st.comp_size != entries[i].CompressedSize || st.size != entries[i].UncompressedSize ||
            st.crc != entries[i].Crc32)
            return false;
    }
    return true;
}

} // namespace dunzip
