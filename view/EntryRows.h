// SPDX-License-Identifier: MIT
// The entry records of one list and the key texts its rows hold to name them.
#pragma once

#include "view/ZIPRECORDSTRUCT.h"

#include <QtGlobal>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// Each row's item data is a 9-byte key text holding its record's handle in "%lX" form (uppercase
// hexadecimal, no leading zeros). A handle is the record's number in this store, so it fits the
// eight digits whatever the width of an address. The texts live in slots of the store, one per
// handle, so that a comparison can tell a row's handle from where its text lies without reading
// it (SlotHandle); a handle has at most one key text at a time.
//
// Records lie in fixed blocks of the store, and every record's FileName is copied into the
// store's blocks of names and made to point there (QString::fromRawData), so that a million
// records cost neither a heap block each nor one per name. Neither kind of block moves or is
// freed before the store starts again or is destroyed; a name kept longer than that is copied
// with OwnedText first.
//
// Ownership: a record and its key text belong to the row from AddRecord on. DeleteRow (the list
// box's delete hook) frees the text and, unless the row was detached, the record. A detached
// row's record stays here until it gets a new key text (NewKeyText) or is freed (FreeRecord).
// Handles are not reused until every record is gone; then the store starts again and Epoch()
// changes, so caches kept by handle know to drop what they hold.
class EntryRows {
public:
    using ItemData = quintptr;

    EntryRows() = default;
    // Frees whatever records are still held (a list deletes its rows before this runs).
    ~EntryRows();
    EntryRows(const EntryRows&) = delete;
    EntryRows& operator=(const EntryRows&) = delete;

    // Takes the record and returns the item data of a new row naming it. Its FileName is moved
    // into the store's names.
    ItemData AddRecord(ZIPRECORDSTRUCT&& record);
    // A new key text for a record still held whose old text was deleted, as a re-sort gives a
    // detached record a new row; 0 when the record is gone or still has a text.
    ItemData NewKeyText(uint32_t handle);

    // The handle a row names, read from its text; false for a detached row or a text that holds
    // no handle.
    static bool HandleOf(ItemData row, uint32_t* handle);
    // The handle whose slot holds the text row points to, without reading it; false for a text
    // that is not one of this store's. Rows in a list are never detached, so for them this is
    // the handle their text holds.
    bool SlotHandle(ItemData row, uint32_t* handle) const;
    // Room for count more records, so their key texts share one block.
    void Reserve(uint32_t count);
    // The record of a row; null for a detached row or an unknown handle.
    ZIPRECORDSTRUCT* RecordOf(ItemData row) const;
    ZIPRECORDSTRUCT* Record(uint32_t handle) const;

    // Empties the row's key text so that deleting the row leaves its record alone.
    static void Detach(ItemData row);
    // Frees the key text and, unless detached, the record it names.
    void DeleteRow(ItemData row);
    // Frees a held record (one whose row was detached).
    void FreeRecord(uint32_t handle);

    // A copy of text with its own characters, never pointing into a store's names: for a name
    // that leaves the list (an extraction's selection, a message) and may outlive the store.
    static QString OwnedText(const QString& text);

    // Whoever keeps sort keys by handle registers how to drop them; the re-sort and the reading
    // drop them once every row is placed, so that a list at rest holds no keys.
    void SetKeyRelease(std::function<void()> release) const { keyRelease_ = std::move(release); }
    void ReleaseKeys() const {
        if (keyRelease_)
            keyRelease_();
    }

    std::size_t LiveRecords() const { return live_; }
    uint32_t Epoch() const { return epoch_; }
    // One past the highest handle given out since the store last started again.
    uint32_t HandleLimit() const { return uint32_t(state_.size()); }

private:
    struct TextBlock {
        std::unique_ptr<char[]> slots;
        uint32_t first = 0; // the handle of the first slot
        uint32_t count = 0;
    };
    struct RecordBlockFree {
        void operator()(ZIPRECORDSTRUCT* block) const;
    };
    using RecordBlock = std::unique_ptr<ZIPRECORDSTRUCT, RecordBlockFree>;

    char* Slot(uint32_t handle) const;
    ItemData MakeKeyText(uint32_t handle);
    ZIPRECORDSTRUCT* Place(uint32_t handle);
    void KeepName(QString& name);
    void Release(uint32_t handle);
    void FreeAll();
    void StartAgainWhenEmpty();

    // What the store knows of each handle, one byte each.
    static constexpr uint8_t kLive = 1;    // its record is held
    static constexpr uint8_t kHasText = 2; // its key text is held
    std::vector<uint8_t> state_;
    std::vector<RecordBlock> records_; // kRecordBlock records each, by handle
    std::vector<TextBlock> blocks_;
    std::vector<std::unique_ptr<char16_t[]>> names_;
    std::size_t nameUsed_ = 0; // characters used of the last block of names
    std::size_t nameRoom_ = 0; // its size in characters
    std::size_t live_ = 0;
    std::size_t liveTexts_ = 0;
    uint32_t reserve_ = 0;
    uint32_t epoch_ = 0;
    mutable std::function<void()> keyRelease_;
};
