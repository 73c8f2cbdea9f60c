// SPDX-License-Identifier: MIT
// Descriptors kept open for a while and closed together, one system call per run of numbers.
#include "DescriptorBatch.h"

#include <algorithm>
#include <unistd.h>

namespace dunzip {

void DescriptorBatch::CloseRun(int first, int last) {
    if (first != last && !noCloseRange_) {
        if (close_range(unsigned(first), unsigned(last), 0) == 0)
            return;
        noCloseRange_ = true;
    }
    for (int fd = first; fd <= last; ++fd)
        close(fd);
}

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

} // namespace dunzip
