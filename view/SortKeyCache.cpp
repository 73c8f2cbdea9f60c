// SPDX-License-Identifier: MIT
// Making, ranking and comparing the integer sort keys of a list's records.
#include "view/SortKeyCache.h"

#include "view/DateKey.h"
#include "view/SortCodes.h"
#include "view/TextRanks.h"

namespace {

// A text not ranked, or a date key that is not plain digits.
constexpr uint64_t kNoKey = UINT64_MAX;
static_assert(DateKey::kNoCode == kNoKey, "a date without a code is a record without a key");

// Signed numbers as unsigned ones in the same order.
uint64_t Biased(int64_t v) {
    return uint64_t(v) ^ (uint64_t(1) << 63);
}

uint64_t NumberKey(sortcode::Code code, const ZIPRECORDSTRUCT& r) {
    switch (code) {
    case sortcode::Code::Index:
        return r.Index;
    case sortcode::Code::OriginalSize:
        return Biased(r.OriginalSize);
    case sortcode::Code::CompressedSize:
        return Biased(r.CompressedSize);
    case sortcode::Code::Ratio:
        return Biased(r.RatioPercent);
    default: // sortcode::Code::Method; the text and date codes never get here
        return Biased(r.MethodNumber);
    }
}

} // namespace

SortKeyCache::SortKeyCache(const EntryRows& rows, const QCollator& collator)
    : rows_(rows), collator_(collator) {
    rows_.SetKeyRelease([this] { Drop(); });
}

SortKeyCache::~SortKeyCache() {
    rows_.SetKeyRelease({});
}

void SortKeyCache::Drop() {
    ranking_.reset();
    steppedFrom_.reset();
    alive_ = {};
    key_ = {};
    code_ = {};
}

void SortKeyCache::Reset(sortcode::Code code) {
    Drop();
    code_ = code;
    epoch_ = rows_.Epoch();
}

void SortKeyCache::ResetIfStale(sortcode::Code code) {
    if (code_ != code || epoch_ != rows_.Epoch())
        Reset(code);
}

bool SortKeyCache::CoverInSteps(sortcode::Code code, std::size_t work) {
    ResetIfStale(code);
    if (!steppedFrom_) {
        if (alive_.size() >= rows_.HandleLimit())
            return true;
        steppedFrom_ = uint32_t(alive_.size());
        alive_.reserve(rows_.HandleLimit());
        key_.reserve(rows_.HandleLimit());
    }
    const uint32_t limit = rows_.HandleLimit();
    for (; alive_.size() < limit && work > 0; --work)
        Add(uint32_t(alive_.size()));
    if (alive_.size() < limit)
        return false;
    if (!ranking_ && sortcode::IsText(code_) && limit - *steppedFrom_ >= kRankBatch)
        ranking_ = std::make_unique<TextRanks>(rows_, code_, collator_, alive_, key_);
    if (ranking_ && !ranking_->Step(work))
        return false;
    ranking_.reset();
    steppedFrom_.reset();
    return true;
}

void SortKeyCache::Cover(sortcode::Code code, uint32_t handle) {
    ResetIfStale(code);
    // The ranks made in steps must be whole before any is compared.
    while (steppedFrom_ && !CoverInSteps(code, SIZE_MAX)) {
    }
    const std::size_t made = alive_.size();
    if (handle < made)
        return;
    const uint32_t limit = qMax(rows_.HandleLimit(), handle + 1);
    alive_.reserve(limit);
    key_.reserve(limit);
    for (uint32_t h = uint32_t(made); h < limit; ++h)
        Add(h);
    // A batch of rows is about to be placed; a single row added later collates afresh.
    if (sortcode::IsText(code_) && limit - made >= kRankBatch)
        TextRanks::Rank(rows_, code_, collator_, alive_, key_);
}

void SortKeyCache::Add(uint32_t handle) {
    const ZIPRECORDSTRUCT* r = rows_.Record(handle);
    alive_.push_back(r != nullptr);
    uint64_t key = kNoKey;
    if (r && code_ == sortcode::Code::Date)
        key = DateKey(r->DateTimeText, sizeof r->DateTimeText).Code();
    else if (r && !sortcode::IsText(code_))
        key = NumberKey(code_, *r);
    key_.push_back(key);
}

bool SortKeyCache::Alive(uint32_t handle) const {
    Q_ASSERT_X(handle < alive_.size(), "SortKeyCache::Alive", "keys are made by Cover");
    return alive_[handle] != 0;
}

// Every number is a key, even the one that biases to kNoKey; only dates and texts lack some.
bool SortKeyCache::HasKey(uint32_t handle) const {
    return key_[handle] != kNoKey || (code_ != sortcode::Code::Date && !sortcode::IsText(code_));
}

int SortKeyCache::Compare(uint32_t a, uint32_t b) const {
    Q_ASSERT_X(a < key_.size() && b < key_.size(), "SortKeyCache::Compare",
               "keys are made by Cover");
    if (!HasKey(a) || !HasKey(b))
        return 0;
    return key_[a] < key_[b] ? -1 : 1;
}
