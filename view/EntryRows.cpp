// SPDX-License-Identifier: MIT
// The record store of a list and its rows' key texts.
#include "view/EntryRows.h"

#include <algorithm>
#include <memory>

namespace {
constexpr std::size_t kKeyTextSize = 9;
constexpr std::size_t kSlotSize = kKeyTextSize; // the texts lie back to back
constexpr uint32_t kMinBlock = 1024;
constexpr uint32_t kMaxReserve = 1u << 20;
// Records per block: a handle finds its record by division, and a block is large enough that
// the allocator gives it pages of its own, returned whole.
constexpr uint32_t kRecordBlock = 4096;
// Characters per block of names: small stores start small, large ones settle at the largest.
constexpr std::size_t kMinNames = 1024;
constexpr std::size_t kMaxNames = 65536;

char* KeyText(EntryRows::ItemData row) {
    return reinterpret_cast<char*>(row);
}
} // namespace

void EntryRows::RecordBlockFree::operator()(ZIPRECORDSTRUCT* block) const {
    std::allocator<ZIPRECORDSTRUCT>().deallocate(block, kRecordBlock);
}

EntryRows::~EntryRows() {
    FreeAll();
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
    state_[slot] |= kHasText;
    ++liveTexts_;
    return reinterpret_cast<ItemData>(text);
}

ZIPRECORDSTRUCT* EntryRows::Place(uint32_t handle) {
    const std::size_t block = handle / kRecordBlock;
    if (block == records_.size())
        records_.emplace_back(std::allocator<ZIPRECORDSTRUCT>().allocate(kRecordBlock));
    return records_[block].get() + handle % kRecordBlock;
}

// Copies the name's characters to the end of the names and points the name at them.
void EntryRows::KeepName(QString& name) {
    const std::size_t n = std::size_t(name.size());
    if (n == 0)
        return;
    if (nameRoom_ - nameUsed_ < n) {
        nameRoom_ = std::max(n, std::clamp(nameRoom_ * 2, kMinNames, kMaxNames));
        names_.push_back(std::make_unique_for_overwrite<char16_t[]>(nameRoom_));
        nameUsed_ = 0;
    }
    char16_t* at = names_.back().get() + nameUsed_;
    // The characters, not utf16(): a name already raw would be copied to the heap first.
    std::copy_n(reinterpret_cast<const char16_t*>(name.constData()), n, at);
    nameUsed_ += n;
    name = QString::fromRawData(reinterpret_cast<const QChar*>(at), qsizetype(n));
}

EntryRows::ItemData EntryRows::AddRecord(ZIPRECORDSTRUCT&& record) {
    const auto handle = uint32_t(state_.size());
    ZIPRECORDSTRUCT* placed = std::construct_at(Place(handle), std::move(record));
    KeepName(placed->FileName);
    state_.push_back(kLive);
    ++live_;
    return MakeKeyText(handle);
}

EntryRows::ItemData EntryRows::NewKeyText(uint32_t handle) {
    if (!Record(handle) || (state_[handle] & kHasText))
        return 0;
    return MakeKeyText(handle);
}

QString EntryRows::OwnedText(const QString& text) {
    return text.isNull() ? QString() : QString(text.constData(), text.size());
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
    if (handle >= state_.size() || !(state_[handle] & kLive))
        return nullptr;
    return records_[handle / kRecordBlock].get() + handle % kRecordBlock;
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
    if (!row || !SlotHandle(row, &slot) || !(state_[slot] & kHasText))
        return;
    uint32_t handle = 0;
    if (HandleOf(row, &handle))
        Release(handle);
    state_[slot] &= uint8_t(~kHasText);
    --liveTexts_;
    StartAgainWhenEmpty();
}

void EntryRows::FreeRecord(uint32_t handle) {
    Release(handle);
    StartAgainWhenEmpty();
}

void EntryRows::Release(uint32_t handle) {
    if (ZIPRECORDSTRUCT* record = Record(handle)) {
        std::destroy_at(record);
        state_[handle] &= uint8_t(~kLive);
        --live_;
    }
}

void EntryRows::FreeAll() {
    for (uint32_t handle = 0; live_ != 0 && handle < state_.size(); ++handle)
        Release(handle);
    // Swapped with empty vectors so that their own storage goes too.
    decltype(state_)().swap(state_);
    decltype(records_)().swap(records_);
    decltype(blocks_)().swap(blocks_);
    decltype(names_)().swap(names_);
    nameUsed_ = 0;
    nameRoom_ = 0;
}

void EntryRows::StartAgainWhenEmpty() {
    if (live_ != 0 || liveTexts_ != 0)
        return;
    FreeAll();
    ++epoch_;
}
