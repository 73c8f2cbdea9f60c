// SPDX-License-Identifier: MIT
// Descriptors kept open for a while and closed together, one system call per run of numbers.
#pragma once

#include <cstddef>
#include <vector>

namespace dunzip {

// Descriptors their owner is done with, held up to a bound and closed all at once when one more
// would pass it, the oldest batch before the newest descriptor. The kernel hands out the lowest
// free number, so a batch is mostly one run of consecutive numbers and goes with one
// close_range; a number inside such a run is always one of ours (we hold it open), so no other
// descriptor of the process is ever closed.
class DescriptorBatch {
public:
    explicit DescriptorBatch(size_t bound) : bound_(bound == 0 ? 1 : bound) {}
    ~DescriptorBatch() { CloseAll(); }
    DescriptorBatch(const DescriptorBatch&) = delete;
    DescriptorBatch& operator=(const DescriptorBatch&) = delete;

    // Takes fd over. When the batch is full, what it held is closed first: fd stays open at
    // least until the next call of Add or CloseAll.
    void Add(int fd);
    void CloseAll();
    // Changes the bound; what the batch holds beyond it is closed.
    void SetBound(size_t bound);
    size_t Size() const { return fds_.size(); }
    size_t Bound() const { return bound_; }

private:
    void CloseRun(int first, int last);

    std::vector<int> fds_;
    size_t bound_;
    // Kernels before 5.9, and some sandboxes, have no close_range: each descriptor is then
    // closed alone.
    bool noCloseRange_ = false;
};

} // namespace dunzip
