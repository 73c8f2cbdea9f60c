// SPDX-License-Identifier: MIT
// The one open archive: libzip's handle beside our own central-directory facts.
#include "ZipArchive.h"

#include "DirectoryEncryption.h"
#include "EngineCodes.h"
#include "PatchedFileSource.h"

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
    directoryEncrypted_ = false;
    path_.clear();
    overlaps_.clear();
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
    if (zip_ == nullptr || path_ != path)
        return false;
    Identity now;
    int err = 0;
    return Identify(path, now, err) && now == identity_;
}

uint16_t ZipArchive::Open(const char* path) {
    Close();
    Identity id;
    int err = 0;
    if (!Identify(path, id, err))
        return err == ENOENT || err == ENOTDIR ? code::NotFound : code::CannotOpen;
    if (id.Size == 0)
        return code::EmptyZip;
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return code::CannotOpen;
    uint16_t rc = cd_.Read(fd, static_cast<uint64_t>(id.Size));
    if (rc == code::Ok) {
        rc = OpenLibzip(fd, static_cast<uint64_t>(id.Size)); // takes the descriptor
    } else {
        directoryEncrypted_ = DirectoryEncryption::Detect(fd, static_cast<uint64_t>(id.Size));
        close(fd);
    }
    if (rc != code::Ok)
        return rc;
    if (!AgreesWithLibzip()) {
        Close();
        return code::BadStructure;
    }
    overlaps_ = cd_.FindOverlaps();
    path_ = path;
    identity_ = id;
    return code::Ok;
}

zip_source_t* ZipArchive::MakeSource(int fd, uint64_t size, zip_error_t* error) const {
    // libzip 1.7.3 checks a CRC on stored AE-2 entries even when asked for their raw data, and
    // they carry none: it is shown a compressed method there, so that it only decrypts and
    // authenticates. Our own records keep the real method.
    // Stray bytes after the last extra field are shown as the zero padding libzip allows.
    std::vector<PatchedFileSource::Patch> patches = cd_.PaddingPatches();
    for (const CdEntry& e : cd_.Entries()) {
        if (e.AesVersion == 2 && e.Method == 0 && e.AesMethodAt != 0)
            patches.emplace_back(e.AesMethodAt, uint16_t{8});
    }
    return PatchedFileSource::Create(fd, cd_.Prefix(), size - cd_.Prefix(), std::move(patches),
                                     error);
}

uint16_t ZipArchive::OpenLibzip(int fd, uint64_t size) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* src = MakeSource(fd, size, &error);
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

const char* ZipArchive::Name(uint32_t i) const {
    // Unix zip programs store names in the system's character set, UTF-8 today, mostly without
    // saying so: from a Unix host a name that is valid UTF-8 is taken as such.
    const uint8_t host = static_cast<uint8_t>(Entry(i).MadeBy >> 8);
    const zip_flags_t flags = host == 3 || host == 19 ? ZIP_FL_ENC_GUESS : ZIP_FL_ENC_STRICT;
    const char* name = zip_get_name(zip_, i, flags);
    if (name == nullptr)
        return "";
    // DOS and Windows writers (PowerShell among them) separate directories with '\', which
    // cannot be part of a name there; elsewhere it is an ordinary character.
    const bool dosHost = host == 0 || host == 6 || host == 10 || host == 14;
    if (!dosHost || std::strchr(name, '\\') == nullptr)
        return name;
    converted_ = name;
    std::replace(converted_.begin(), converted_.end(), '\\', '/');
    return converted_.c_str();
}

} // namespace dunzip
