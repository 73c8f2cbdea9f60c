// SPDX-License-Identifier: MIT
// A libzip source over the archive that shows a few bytes changed: how AE-2 stored
// entries are read without the CRC check libzip 1.7.3 wrongly applies to them.
#include "PatchedFileSource.h"

#include <algorithm>
#include <cstring>
#include <unistd.h>

namespace dunzip {

PatchedFileSource::PatchedFileSource(int fd, const ArchiveInput* input, uint64_t start,
                                     uint64_t size, std::vector<Patch> patches)
    : fd_(fd), file_(fd), input_(input != nullptr ? input : &file_), start_(start), size_(size),
      patches_(std::move(patches)) {
    // Every read looks up the patches in its range, so they are kept in file order.
    std::sort(patches_.begin(), patches_.end());
    zip_error_init(&error_);
}

PatchedFileSource::~PatchedFileSource() {
    zip_error_fini(&error_);
    if (fd_ >= 0)
        close(fd_);
}

zip_source_t* PatchedFileSource::Create(int fd, uint64_t start, uint64_t size,
                                        std::vector<Patch> patches, zip_error_t* error) {
    auto* state = new PatchedFileSource(fd, nullptr, start, size, std::move(patches));
    zip_source_t* src = zip_source_function_create(&PatchedFileSource::Callback, state, error);
    if (src == nullptr)
        delete state;
    return src;
}

zip_source_t* PatchedFileSource::Create(const ArchiveInput& input, uint64_t start, uint64_t size,
                                        std::vector<Patch> patches, zip_error_t* error) {
    auto* state = new PatchedFileSource(-1, &input, start, size, std::move(patches));
    zip_source_t* src = zip_source_function_create(&PatchedFileSource::Callback, state, error);
    if (src == nullptr)
        delete state;
    return src;
}

namespace {
constexpr size_t kCacheSize = 256 * 1024;
constexpr size_t kSmallRead = 4096;
} // namespace

void PatchedFileSource::Apply(const std::vector<Patch>& patches, uint8_t* data, uint64_t from,
                              uint64_t to) {
    // A patch starting one byte before the range still reaches into it.
    const Patch first{from == 0 ? 0 : from - 1, 0};
    for (auto it = std::lower_bound(patches.begin(), patches.end(), first);
         it != patches.end() && it->first < to; ++it) {
        const auto& [at, value] = *it;
        for (uint64_t k = 0; k < 2; ++k) {
            if (at + k >= from && at + k < to)
                data[at + k - from] = static_cast<uint8_t>(value >> (8 * k));
        }
    }
}

zip_int64_t PatchedFileSource::ReadFile(uint8_t* data, zip_uint64_t len, uint64_t at) {
    const int64_t n = input_->ReadSome(start_ + at, data, len);
    if (n < 0) {
        zip_error_set(&error_, ZIP_ER_READ, 0);
        return -1;
    }
    Apply(patches_, data, start_ + at, start_ + at + static_cast<uint64_t>(n));
    return n;
}

zip_int64_t PatchedFileSource::Read(uint8_t* data, zip_uint64_t len) {
    if (pos_ >= size_)
        return 0;
    if (len > size_ - pos_)
        len = size_ - pos_;
    zip_int64_t n = 0;
    if (len <= kSmallRead) {
        if (pos_ < cacheAt_ || pos_ + len > cacheAt_ + cache_.size()) {
            cache_.resize(kCacheSize);
            const zip_int64_t got = ReadFile(cache_.data(), cache_.size(), pos_);
            cache_.resize(got > 0 ? static_cast<size_t>(got) : 0);
            cacheAt_ = pos_;
            if (got < 0)
                return -1;
        }
        n = static_cast<zip_int64_t>(std::min<uint64_t>(len, cacheAt_ + cache_.size() - pos_));
        std::memcpy(data, cache_.data() + (pos_ - cacheAt_), static_cast<size_t>(n));
    } else {
        n = ReadFile(data, len, pos_);
        if (n < 0)
            return -1;
    }
    pos_ += static_cast<uint64_t>(n);
    return n;
}

zip_int64_t PatchedFileSource::Stat(void* data, zip_uint64_t len) {
    auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, len, &error_);
    if (st == nullptr)
        return -1;
    zip_stat_init(st);
    st->size = size_;
    st->valid |= ZIP_STAT_SIZE;
    return sizeof(zip_stat_t);
}

zip_int64_t PatchedFileSource::Callback(void* state, void* data, zip_uint64_t len,
                                        zip_source_cmd_t cmd) {
    auto* self = static_cast<PatchedFileSource*>(state);
    switch (cmd) {
    case ZIP_SOURCE_OPEN:
        self->pos_ = 0;
        return 0;
    case ZIP_SOURCE_READ:
        return self->Read(static_cast<uint8_t*>(data), len);
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_STAT:
        return self->Stat(data, len);
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&self->error_, data, len);
    case ZIP_SOURCE_FREE:
        delete self;
        return 0;
    case ZIP_SOURCE_SEEK: {
        const zip_int64_t to =
            zip_source_seek_compute_offset(self->pos_, self->size_, data, len, &self->error_);
        if (to < 0)
            return -1;
        self->pos_ = static_cast<uint64_t>(to);
        return 0;
    }
    case ZIP_SOURCE_TELL:
        return static_cast<zip_int64_t>(self->pos_);
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(
            ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR,
            ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_SUPPORTS, -1);
    default:
        zip_error_set(&self->error_, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

} // namespace dunzip
