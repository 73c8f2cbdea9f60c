// SPDX-License-Identifier: MIT
// A text limit for edits counted in characters, not in the toolkit's 16-bit units.
#pragma once

#include <QValidator>

// Accepts a text of at most Max characters (Unicode code points: a character outside the Basic
// Multilingual Plane counts once, where an edit's maximum length would count it twice). An edit
// that would make the text longer is refused whole, as typing past a full field is. Reads the
// text where it lies and keeps no copy of it, so that it can guard a password field.
class CharacterLimit : public QValidator {
public:
    CharacterLimit(int max, QObject* parent);

    int Max() const { return max_; }
    // The number of characters of text.
    static int Count(const QString& text);

    State validate(QString& input, int& pos) const override;

private:
    int max_;
};
