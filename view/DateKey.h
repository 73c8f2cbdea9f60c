// SPDX-License-Identifier: MIT
// The sortable key of an entry's date text, as text and as an order-preserving integer.
#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>

class QCollator;

// Five numbers are read from the date text as a "%d" scan reads them (white space, a sign, at
// least one digit), each separated from the next by any one character, and written third, first,
// second, fourth, fifth with at least two digits each: "07-04-1995 18:30" gives "199507041830".
// A number that cannot be read, and every one after it, counts as 0. At most the first 31
// characters of the text are read.
class DateKey {
public:
    // Code() of a key that has no integer form.
    static constexpr uint64_t kNoCode = UINT64_MAX;

    // The key of text, read up to its first NUL or its first size bytes, so a record's field
    // needs no terminator.
    DateKey(const char* text, std::size_t size);
    // The key of a NUL-terminated text.
    explicit DateKey(const char* text);

    QString Text() const;
    // The key as an integer in the order of the key texts: digit d counts d + 1 in base 11 and a
    // missing position 0, so that a shorter key sorts before its own extensions. kNoCode for a
    // key of more than 18 characters or with anything but digits in it (a negative number).
    uint64_t Code() const;

    // Three-way: negative, 0 or positive as a sorts before, with or after b. Keys of plain digits
    // compare as bytes, as digits collate in their own order in every locale; a key with a sign
    // in it is left to collator.
    static int Compare(const DateKey& a, const DateKey& b, const QCollator& collator);

private:
    static bool ScanNumber(const char*& p, int* value);
    static char* PutTwoDigits(char* out, int v);
    bool AllDigits() const;

    // Five numbers of at most 11 characters each and the terminator.
    char key_[64] = {};
    std::size_t size_ = 0;
};
