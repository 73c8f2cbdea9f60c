// SPDX-License-Identifier: MIT
// The record store of a list and its rows' key texts.
#include "view/EntryRows.h"

#include <algorithm>

namespace {
constexpr std::size_t kKeyTextSize = 9;
constexpr std::size_t kSlotSize = kKeyTextSize; // the texts lie back to back
constexpr uint32_t kMinBlock = 1024;
constexpr uint32_t kMaxReserve = 1u << 20;

char* KeyText(EntryRows::ItemData row) {
    return reinterpret_cast<char*>(row);
}
} // namespace

EntryRows::~EntryRows() {
    for (ZIPRECORDSTRUCT* record : records_)
        delete record;
}

void EntryRows::Reserve(uint32_t count) {
    // The count comes from the archive; a damaged one must not claim gigabytes up front.
    reserve_ = std::max(reserve_, std::min(count, kMaxReserve));
}

char* EntryRows::Slot(uint32_t handle) const {
    for (const TextBlock& b : blocks_)
        if (handle >= b.first && handle - b.first < b.count)
            return b.slots.get() + std::size_t(handle - b.first) * kSlotSize;
    return nullptr;
}

bool EntryRows::SlotHandle(ItemData row, uint32_t* handle) const {
    const char* p = KeyText(row);
    for (const TextBlock& b : blocks_) {
        const char* base = b.slots.get();
        if (p >= base && p < base + std::size_t(b.count) * kSlotSize) {
            *handle = b.first + uint32_t(std::size_t(p - base) / kSlotSize);
            return true;
        }
    }
    return false;
}

EntryRows::ItemData EntryRows::MakeKeyText(uint32_t handle) {
    const uint32_t slot = handle;
    char* text = Slot(handle);
    if (!text) {
        // Blocks grow with the store, so a few of them hold any number of texts.
        const uint32_t first = blocks_.empty() ? 0 : blocks_.back().first + blocks_.back().count;
        const uint32_t count = std::max({kMinBlock, reserve_, first});
        blocks_.push_back({std::make_unique<char[]>(std::size_t(count) * kSlotSize), first, count});
        reserve_ = 0;
        text = Slot(handle);
    }
    // "%lX" by hand: a re-sort writes a hundred thousand of these.
    char digits[kKeyTextSize];
    int n = 0;
    do {
        digits[n++] = "0123456789ABCDEF"[handle & 0xF];
        handle >>= 4;
    } while (handle);
    for (int i = 0; i < n; ++i)
        text[i] = digits[n - 1 - i];
    text[n] = '\0';
    hasText_[slot] = 1;
    ++liveTexts_;
    return reinterpret_cast<ItemData>(text);
}

EntryRows::ItemData EntryRows::AddRecord(std::unique_ptr<ZIPRECORDSTRUCT> record) {
    const auto handle = uint32_t(records_.size());
    records_.push_back(record.release());
    hasText_.push_back(0);
    ++live_;
    return MakeKeyText(handle);
}

EntryRows::ItemData EntryRows::NewKeyText(uint32_t handle) {
    if (!Record(handle) || hasText_[handle])
        return 0;
    return MakeKeyText(handle);
}

bool EntryRows::HandleOf(ItemData row, uint32_t* handle) {
    const char* text = KeyText(row);
    if (!text || !text[0])
        return false;
    // The rows' own "%lX" texts, read back without the cost of sscanf.
    uint32_t value = 0;
    std::size_t i = 0;
    for (; i + 1 < kKeyTextSize && text[i]; ++i) {
        const char c = text[i];
        const int digit = (c >= '0' && c <= '9')   ? c - '0'
                          : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                                   : -1;
        if (digit < 0)
            return false;
        value = value << 4 | uint32_t(digit);
    }
    if (text[i])
        return false;
    *handle = value;
    return true;
}

ZIPRECORDSTRUCT* EntryRows::Record(uint32_t handle) const {
    return handle < records_.size() ? records_[handle] : nullptr;
}

ZIPRECORDSTRUCT* EntryRows::RecordOf(ItemData row) const {
    uint32_t handle = 0;
    return HandleOf(row, &handle) ? Record(handle) : nullptr;
}

void EntryRows::Detach(ItemData row) {
    if (char* text = KeyText(row))
        text[0] = '\0';
}

void EntryRows::DeleteRow(ItemData row) {
    uint32_t slot = 0;
    if (!row || !SlotHandle(row, &slot) || !hasText_[slot])
        return;
    uint32_t handle = 0;
    if (HandleOf(row, &handle))
        Release(handle);
    hasText_[slot] = 0;
    --liveTexts_;
    StartAgainWhenEmpty();
}

void EntryRows::FreeRecord(uint32_t handle) {
    Release(handle);
    StartAgainWhenEmpty();
}

void EntryRows::Release(uint32_t handle) {
    if (handle >= records_.size() || !records_[handle])
        return;
    delete records_[handle];
    records_[handle] = nullptr;
    --live_;
}

void EntryRows::StartAgainWhenEmpty() {
    if (live_ != 0 || liveTexts_ != 0)
        return;
    records_ = {};
    hasText_ = {};
    blocks_.clear();
    blocks_.shrink_to_fit();
    ++epoch_;
}
