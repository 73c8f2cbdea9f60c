// SPDX-License-Identifier: MIT
// The sort codes of an entry list: the comparison of two rows and the re-sort of a whole list.
#pragma once

#include "view/EntryRows.h"
#include "view/ZIPRECORDSTRUCT.h"

#include <QCollator>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

class ListBox;
class QLabel;

// Codes: 1 Index, 2 FileName, 3 date key, 4 OriginalSize, 5 CompressedSize, 6 RatioPercent,
// 7 MethodNumber, 8 AttrText, 9 DirPath, 10 extension of FileName then FileName. Numbers compare
// as their true values (64-bit sizes, the full index); texts locale-aware and case-insensitive.
// Every code is ascending; equal keys answer +1, and a code outside 1 to 10 answers 0.
//
// A SortOrder reads the list's code through the reference it is given, so a code stored by the
// list is the one the next comparison uses. It keeps integer keys of the current code per
// record, made on first use, so that placing a hundred thousand rows compares integers.
class SortOrder {
public:
    using ItemData = EntryRows::ItemData;

    SortOrder(const EntryRows& rows, const int16_t& code);
    ~SortOrder();
    SortOrder(const SortOrder&) = delete;
    SortOrder& operator=(const SortOrder&) = delete;

    // The list box's comparison of two rows; 0 when either row names no record.
    int Compare(ItemData first, ItemData second);

    // The same comparison on two records, collating afresh each time.
    static int CompareEntries(int16_t code, const ZIPRECORDSTRUCT& a, const ZIPRECORDSTRUCT& b);

    // The text codes' comparison, three-way (0 for equal keys); 0 for any other code.
    static int TextOrder(int16_t code, const ZIPRECORDSTRUCT& a, const ZIPRECORDSTRUCT& b);

    // The date key: five numbers read from text, each separated from the next by one character,
    // written third, first, second, fourth, fifth with at least two digits each. Numbers that
    // cannot be read count as 0.
    static QString DateKey(const char* text);
    // The tail of name from its first '.' on; empty when it has none.
    static QString Extension(const QString& name);
    // The locale-aware, case-insensitive collator every text comparison uses.
    static const QCollator& Collator();
    // text as it is collated: case-folded where the collator itself does not ignore case (the C
    // locale orders by code point), as it stands elsewhere, which spares a copy per text.
    static QString CollationText(const QString& text);

    // Re-sorts list under the code now in force: the wait cursor, "Sorting..." in gadget (when
    // there is one, and only for a list with rows), every row detached and added again, redraw off
    // meanwhile; then the gadget emptied and showStatus called. No row is selected afterwards
    // and the first row is at the top.
    static void Resort(ListBox& list, EntryRows& rows, QLabel* gadget,
                       const std::function<void()>& showStatus);

private:
    // The keys of every record under the current code, by handle, made in handle order the
    // first time a comparison needs them: numbers and dates as order-preserving integers (a date
    // key that is not plain digits is marked and compared from its record), texts as ranks made
    // when a batch of rows is to be placed (TextRanks). Records added later get theirs when
    // first compared; a text added later collates afresh.
    void EnsureKeys(uint32_t handle);
    void AddKeys(uint32_t handle);
    void ResetKeys();
    void DropKeys();
    int CompareKeys(uint32_t a, uint32_t b) const;

    const EntryRows& rows_;
    const int16_t& code_;
    QCollator collator_;
    std::vector<uint8_t> alive_; // the record existed when its keys were made
    std::vector<uint64_t> number_;
    int16_t keysCode_ = 0;
    uint32_t keysEpoch_ = 0;
};
