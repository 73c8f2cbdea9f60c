// SPDX-License-Identifier: MIT
// Reading the date key from an entry's date text and comparing two keys.
#include "view/DateKey.h"

#include <QCollator>
#include <climits>
#include <cstring>

namespace {

constexpr std::size_t kReadLimit = 31;
constexpr std::size_t kCodeDigits = 18; // 11^18 still fits 64 bits

} // namespace

DateKey::DateKey(const char* text, std::size_t size) {
    char copy[kReadLimit + 1] = {};
    std::memcpy(copy, text, qMin(size, kReadLimit));
    int n[5] = {0, 0, 0, 0, 0};
    const char* p = copy;
    for (int i = 0; i < 5; ++i) {
        if (i > 0) {
            if (!*p)
                break;
            ++p; // "%*c": any one character
        }
        if (!ScanNumber(p, &n[i]))
            break;
    }
    char* end = key_;
    for (int i : {2, 0, 1, 3, 4})
        end = PutTwoDigits(end, n[i]);
    *end = '\0';
    size_ = std::size_t(end - key_);
}

DateKey::DateKey(const char* text) : DateKey(text, qstrnlen(text, kReadLimit)) {}

QString DateKey::Text() const {
    return QString::fromLatin1(key_, qsizetype(size_));
}

uint64_t DateKey::Code() const {
    if (size_ > kCodeDigits)
        return kNoCode;
    uint64_t code = 0;
    for (std::size_t i = 0; i < kCodeDigits; ++i) {
        int digit = 0;
        if (i < size_) {
            if (key_[i] < '0' || key_[i] > '9')
                return kNoCode;
            digit = key_[i] - '0' + 1;
        }
        code = code * 11 + uint64_t(digit);
    }
    return code;
}

int DateKey::Compare(const DateKey& a, const DateKey& b, const QCollator& collator) {
    if (a.AllDigits() && b.AllDigits())
        return std::strcmp(a.key_, b.key_);
    return collator.compare(a.Text(), b.Text());
}

bool DateKey::AllDigits() const {
    for (std::size_t i = 0; i < size_; ++i)
        if (key_[i] < '0' || key_[i] > '9')
            return false;
    return true;
}

// One "%d" of a scan: optional white space, an optional sign, at least one digit; saturates.
bool DateKey::ScanNumber(const char*& p, int* value) {
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    const char* s = p;
    const bool negative = *s == '-';
    if (*s == '-' || *s == '+')
        ++s;
    if (*s < '0' || *s > '9')
        return false;
    long long v = 0;
    for (; *s >= '0' && *s <= '9'; ++s)
        v = v > INT_MAX ? v : v * 10 + (*s - '0');
    v = negative ? -v : v;
    *value = int(v > INT_MAX ? INT_MAX : v < -INT_MAX ? -INT_MAX : v);
    p = s;
    return true;
}

// Appends v with at least two digits ("%.2d"); returns the new end.
char* DateKey::PutTwoDigits(char* out, int v) {
    char digits[16];
    int n = 0;
    long long m = v;
    const bool negative = m < 0;
    m = negative ? -m : m;
    do {
        digits[n++] = char('0' + m % 10);
        m /= 10;
    } while (m);
    if (n < 2)
        digits[n++] = '0';
    if (negative)
        *out++ = '-';
    while (n)
        *out++ = digits[--n];
    return out;
}
