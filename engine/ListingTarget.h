// SPDX-License-Identifier: MIT
// What the listing reader fills: the one way it reaches whoever shows an archive's entries.
#pragma once

#include "dunzip/dunzip.h"

#include <cstdint>

// The reader declares this and a list above it implements it, so the reader knows nothing of
// how entries become rows. The reader calls, in this order and from one reading only:
//   ResetListing            once, before the engine is asked anything;
//   PrepareListing(count)   once the count is known, unless counting failed;
//   AddListingEntry(item)   for each entry read, at most count times; fewer when the reading
//                           stops at a failure or a cancel;
//   FinishListing           once, always, after the last of the above, whatever the result.
// The reader owns nothing of the target; the target outlives the reading.
class ListingTarget {
public:
    virtual ~ListingTarget() = default;

    // Drops every row and zeroes the totals; drawing is held off until FinishListing.
    virtual void ResetListing() = 0;
    // The archive holds count entries: the target may make room for them and count them.
    virtual void PrepareListing(uint32_t count) = 0;
    // One entry as the engine reported it. item and its StoredName are valid only during the
    // call: the target keeps copies, never the pointers.
    virtual void AddListingEntry(const ENGINEITEMSTRUCT& item) = 0;
    // The reading is over: drawing resumes and whatever was kept only for placing rows goes.
    virtual void FinishListing() = 0;

protected:
    ListingTarget() = default;
    ListingTarget(const ListingTarget&) = default;
    ListingTarget& operator=(const ListingTarget&) = default;
};
