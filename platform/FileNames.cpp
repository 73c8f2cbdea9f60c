// SPDX-License-Identifier: MIT
// Lossless conversion of file names between bytes and text.
#include "platform/FileNames.h"

namespace {

constexpr char16_t kEscapeBase = 0xDC00;

bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// The length of the valid UTF-8 sequence at bytes[at], or 0 when it is not one (a stray or
// missing continuation byte, an overlong form, a surrogate, or a value beyond U+10FFFF).
int SequenceAt(const QByteArray& bytes, qsizetype at) {
    const auto b = [&](qsizetype i) { return static_cast<unsigned char>(bytes[at + i]); };
    const unsigned char lead = b(0);
    int length = 0;
    char32_t value = 0;
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2, value = lead & 0x1F;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3, value = lead & 0x0F;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4, value = lead & 0x07;
    else
        return 0;
    if (at + length > bytes.size())
        return 0;
    for (int i = 1; i < length; ++i) {
        if (!IsContinuation(b(i)))
            return 0;
        value = (value << 6) | (b(i) & 0x3F);
    }
    const bool overlong = (length == 3 && value < 0x800) || (length == 4 && value < 0x10000);
    const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
    return overlong || surrogate || value > 0x10FFFF ? 0 : length;
}

// Whether name[i] stands for a byte: a low surrogate of the escapes' range that is not the
// second half of a pair (U+10080 is D800 DC80).
bool IsEscapeAt(const QString& name, qsizetype i) {
    const char16_t u = name[i].unicode();
    return u >= kEscapeBase + 0x80 && u <= kEscapeBase + 0xFF &&
           !(i > 0 && name[i - 1].isHighSurrogate());
}

} // namespace

QString FileNames::Decode(const QByteArray& bytes) {
    QString out;
    out.reserve(bytes.size());
    qsizetype at = 0;
    while (at < bytes.size()) {
        qsizetype run = at;
        // The longest valid run goes through Qt's decoder in one piece.
        for (int n; run < bytes.size() && (n = SequenceAt(bytes, run)) > 0;)
            run += n;
        if (run > at)
            out += QString::fromUtf8(bytes.constData() + at, run - at);
        if (run < bytes.size())
            out += QChar(char16_t(kEscapeBase + static_cast<unsigned char>(bytes[run++])));
        at = run;
    }
    return out;
}

QByteArray FileNames::Encode(const QString& name) {
    QByteArray out;
    out.reserve(name.size());
    qsizetype at = 0;
    while (at < name.size()) {
        qsizetype run = at;
        while (run < name.size() && !IsEscapeAt(name, run))
            ++run;
        if (run > at)
            out += QStringView(name).mid(at, run - at).toUtf8();
        if (run < name.size())
            out += char(name[run++].unicode() - kEscapeBase);
        at = run;
    }
    return out;
}

QString FileNames::Display(const QString& name) {
    QString out = name;
    for (qsizetype i = 0; i < out.size(); ++i)
        if (IsEscapeAt(name, i))
            out[i] = QChar::ReplacementCharacter;
    return out;
}
