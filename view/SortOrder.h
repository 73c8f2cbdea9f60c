// SPDX-License-Identifier: MIT
// The order of entry rows under the ten sort codes, and the re-placement of a list's rows.
#pragma once

#include "view/EntryRows.h"
#include "view/SortCodes.h"
#include "view/SortKeyCache.h"
#include "view/ZIPRECORDSTRUCT.h"

#include <QCollator>
#include <QString>
#include <cstdint>

class ListBox;

// The codes are those of SortCodes.h: 1 Index, 2 FileName, 3 date key (DateKey), 4 OriginalSize,
// 5 CompressedSize, 6 RatioPercent, 7 MethodNumber, 8 AttrText, 9 DirPath, 10 extension of
// FileName then FileName. Numbers compare as their true values (64-bit sizes, the full index);
// texts locale-aware and case-insensitive. Every code is ascending.
//
// A SortOrder holds the list's code, set whenever the list's code changes. It keeps integer keys
// of that code per record (SortKeyCache), so that placing a hundred thousand rows compares
// integers.
class SortOrder {
public:
    using ItemData = EntryRows::ItemData;

    // rows outlives the order. The code starts as code.
    explicit SortOrder(const EntryRows& rows, sortcode::Code code = sortcode::Code::Index);
    SortOrder(const SortOrder&) = delete;
    SortOrder& operator=(const SortOrder&) = delete;

    // The list box's comparison of two rows: -1 when first sorts before second, +1 when after or
    // when their keys are equal; 0 when either row names no record or the code is outside 1 to
    // 10, which the list takes as equal.
    int Compare(ItemData first, ItemData second);
    // The code Compare sorts by; a code outside 1 to 10 is kept as it is.
    sortcode::Code Code() const { return code_; }
    void SetCode(sortcode::Code code) { code_ = code; }
    // Makes the keys Compare will read for every record, in steps of about work comparisons'
    // worth (see ListBox::SetPrepareSort); true once they are made.
    bool PrepareKeys(std::size_t work);

    // The same order on two records, collating afresh each time: -1, +1 for equal keys too, 0
    // for a code outside 1 to 10.
    static int CompareEntries(sortcode::Code code, const ZIPRECORDSTRUCT& a,
                              const ZIPRECORDSTRUCT& b);

    // The text codes' order, three-way: negative, 0 or positive as a's text sorts before, with or
    // after b's; 0 for any other code.
    static int TextOrder(sortcode::Code code, const ZIPRECORDSTRUCT& a, const ZIPRECORDSTRUCT& b);

    // The tail of name from its first '.' on; empty when it has none.
    static QString Extension(const QString& name);
    // The locale-aware, case-insensitive collator every text comparison uses.
    static const QCollator& Collator();
    // text as it is collated: case-folded where the collator itself does not ignore case (the C
    // locale orders by code point), as it stands elsewhere, which spares a copy per text.
    static QString CollationText(const QString& text);

    // Places every row of list again under the comparison now in force: each is detached and
    // added again, the former last row first, and the keys the placement made are dropped once
    // every row is placed. No row is selected afterwards and the first row is at the top; the
    // records stay with their rows. With the list's redraw off, as the list window re-sorts, the
    // rows are placed in one batch. An empty list is left alone.
    static void Resort(ListBox& list, EntryRows& rows);

private:
    bool HandleOfRow(ItemData row, uint32_t* handle) const;

    const EntryRows& rows_;
    sortcode::Code code_;
    SortKeyCache keys_;
};
