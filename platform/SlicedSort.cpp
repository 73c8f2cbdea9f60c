// SPDX-License-Identifier: MIT
// A stable bottom-up merge sort that can stop after any step and go on later.
#include "platform/SlicedSort.h"

#include <algorithm>

namespace {
// A block sorted costs about this many comparisons a value; one checked and found in order, one.
constexpr std::size_t kSortWork = 5;
// Values copied for one unit of work.
constexpr std::size_t kCopiesPerWork = 64;
} // namespace

SlicedSort::SlicedSort(std::vector<Value> values, Less less)
    : from_(std::move(values)), less_(std::move(less)) {
    done_ = from_.size() <= 1;
}

bool SlicedSort::Step(std::size_t work) {
    while (!done_ && work > 0) {
        if (width_ == 0)
            SortBlocks(work);
        else
            MergePass(work);
    }
    return done_;
}

std::vector<SlicedSort::Value> SlicedSort::Take() {
    std::vector<Value> out;
    out.swap(from_);
    to_ = {};
    done_ = true;
    return out;
}

void SlicedSort::SortBlocks(std::size_t& work) {
    const std::size_t n = from_.size();
    auto less = [this](Value a, Value b) { return less_(a, b); };
    while (at_ < n && work > 0) {
        const auto first = from_.begin() + std::ptrdiff_t(at_);
        const auto last = from_.begin() + std::ptrdiff_t(std::min(at_ + kBlock, n));
        const std::size_t len = std::size_t(last - first);
        std::size_t cost = len;
        if (!std::is_sorted(first, last, less)) {
            std::stable_sort(first, last, less);
            cost *= kSortWork;
        }
        // A block that starts below the end of the one before it needs merging.
        if (at_ > 0 && less_(*first, *(first - 1)))
            unordered_ = true;
        work -= std::min(work, cost);
        at_ += len;
    }
    if (at_ < n)
        return;
    at_ = 0;
    width_ = kBlock;
    // Values that came in order are sorted once their blocks were looked at.
    if (!unordered_ || width_ >= n)
        done_ = true;
    else
        to_.resize(n);
}

void SlicedSort::Copy(std::size_t from, std::size_t to) {
    std::copy(from_.begin() + std::ptrdiff_t(from), from_.begin() + std::ptrdiff_t(to),
              to_.begin() + std::ptrdiff_t(from));
}

void SlicedSort::MergePass(std::size_t& work) {
    const std::size_t n = from_.size();
    while (work > 0 && at_ < n) {
        if (!merging_) {
            mid_ = std::min(at_ + width_, n);
            hi_ = std::min(at_ + 2 * width_, n);
            // A lone run, or two runs that already follow each other, are copied as they are.
            if (mid_ == hi_ || !less_(from_[mid_], from_[mid_ - 1])) {
                Copy(at_, hi_);
                work -= std::min(work, 1 + (hi_ - at_) / kCopiesPerWork);
                at_ = hi_;
                continue;
            }
            i_ = at_;
            j_ = mid_;
            k_ = at_;
            merging_ = true;
        }
        if (!MergeSome(work))
            return;
        merging_ = false;
        at_ = hi_;
    }
    if (at_ < n)
        return;
    from_.swap(to_);
    width_ *= 2;
    at_ = 0;
    if (width_ >= n) {
        done_ = true;
        to_ = {};
    }
}

bool SlicedSort::MergeSome(std::size_t& work) {
    while (work > 0 && i_ < mid_ && j_ < hi_) {
        // A tie takes the left run's value first: the sort is stable.
        if (less_(from_[j_], from_[i_]))
            to_[k_++] = from_[j_++];
        else
            to_[k_++] = from_[i_++];
        --work;
    }
    if (i_ < mid_ && j_ < hi_)
        return false;
    const auto out =
        std::copy(from_.begin() + std::ptrdiff_t(i_), from_.begin() + std::ptrdiff_t(mid_),
                  to_.begin() + std::ptrdiff_t(k_));
    std::copy(from_.begin() + std::ptrdiff_t(j_), from_.begin() + std::ptrdiff_t(hi_), out);
    return true;
}
