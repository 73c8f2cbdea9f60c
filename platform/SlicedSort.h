// SPDX-License-Identifier: MIT
// A stable sort done in steps of bounded work, so that a long sort can share its thread.
#pragma once

#include <QtGlobal>
#include <cstddef>
#include <functional>
#include <vector>

// Sorts values by less into the sequence a stable sort gives (values that compare equal keep
// their order), in steps: Step(work) does about work comparisons or moves and tells whether the
// values are sorted. A bottom-up merge sort: small blocks first (left alone when already in
// order), then runs merged pairwise, a pair whose halves already follow each other only copied;
// so values that come sorted cost about one comparison each.
//
// less may change between steps (the sort stays safe and ends, in some order); within a step it
// must be a strict weak order.
class SlicedSort {
public:
    using Value = quintptr;
    using Less = std::function<bool(Value a, Value b)>;

    SlicedSort(std::vector<Value> values, Less less);

    // Does about work units of sorting; true once the values are sorted.
    bool Step(std::size_t work);
    bool Done() const { return done_; }
    std::size_t Size() const { return from_.size(); }
    // The values: sorted once Done, else in some order of the same values.
    const std::vector<Value>& Values() const { return from_; }
    // Hands the values over (sorted once Done) and leaves the sort empty.
    std::vector<Value> Take();

private:
    void SortBlocks(std::size_t& work);
    void MergePass(std::size_t& work);
    bool MergeSome(std::size_t& work);
    void Copy(std::size_t from, std::size_t to);

    static constexpr std::size_t kBlock = 32;

    std::vector<Value> from_; // the values as the last finished pass left them
    std::vector<Value> to_;   // the pass under way writes here
    Less less_;
    std::size_t width_ = 0;  // the length of the runs being merged; 0 while blocks are sorted
    std::size_t at_ = 0;     // the next block, or the start of the next pair of runs
    bool merging_ = false;   // a pair is being merged value by value
    bool unordered_ = false; // some block starts below the end of the one before it
    std::size_t i_ = 0, j_ = 0, k_ = 0, mid_ = 0, hi_ = 0;
    bool done_ = false;
};
