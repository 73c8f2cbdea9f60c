// SPDX-License-Identifier: MIT
// Descriptors kept open for a while and closed together, one system call per run of numbers.
#include "DescriptorBatch.h"

#include <algorithm>
#include <atomic>
#include <unistd.h>

namespace dunzip {

namespace {

// Kernels before 5.9, and some sandboxes, have no close_range: each descriptor is closed alone.
std::atomic<bool> gNoCloseRange{false};

void CloseRun(int first, int last) {
    if (first != last && !gNoCloseRange.load(std::memory_order_relaxed)) {
        if (close_range(unsigned(first), unsigned(last), 0) == 0)
            return;
        gNoCloseRange.store(true, std::memory_order_relaxed);
    }
    for (int fd = first; fd <= last; ++fd)
        close(fd);
}

} // namespace

void DescriptorBatch::Add(int fd) {
    if (fd < 0)
        return;
    if (fds_.size() >= bound_)
        CloseAll();
    fds_.push_back(fd);
}

void DescriptorBatch::CloseAll() {
    std::sort(fds_.begin(), fds_.end());
    for (size_t i = 0; i < fds_.size();) {
        size_t end = i + 1;
        while (end < fds_.size() && fds_[end] == fds_[end - 1] + 1)
            ++end;
        CloseRun(fds_[i], fds_[end - 1]);
        i = end;
    }
    fds_.clear();
}

void DescriptorBatch::SetBound(size_t bound) {
    bound_ = bound == 0 ? 1 : bound;
    if (fds_.size() > bound_)
        CloseAll();
}

size_t DescriptorBatch::BoundFor(rlim_t softLimit) {
    if (softLimit == RLIM_INFINITY)
        return kMaxBound;
    return std::clamp<size_t>(size_t(softLimit / 8), 1, kMaxBound);
}

size_t DescriptorBatch::BoundNow() {
    struct rlimit limit {};
    return getrlimit(RLIMIT_NOFILE, &limit) == 0 ? BoundFor(limit.rlim_cur) : 1;
}

} // namespace dunzip
