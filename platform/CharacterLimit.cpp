// SPDX-License-Identifier: MIT
// Counting an edit's characters by code points.
#include "platform/CharacterLimit.h"

CharacterLimit::CharacterLimit(int max, QObject* parent) : QValidator(parent), max_(max) {}

int CharacterLimit::Count(const QString& text) {
    int count = 0;
    // The second half of a surrogate pair is no character of its own.
    for (QChar c : text)
        if (!c.isLowSurrogate())
            ++count;
    return count;
}

QValidator::State CharacterLimit::validate(QString& input, int&) const {
    return Count(input) <= max_ ? Acceptable : Invalid;
}
