// SPDX-License-Identifier: MIT
// Setting and wiping the password of an extraction's options.
#include "engine/UNZIPOPTIONSSTRUCT.h"

#include <QByteArray>
#include <algorithm>
#include <cstring>

namespace {

// Whether byte starts a UTF-8 character (is not a continuation byte).
bool StartsCharacter(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
}

} // namespace

void UNZIPOPTIONSSTRUCT::SetPassword(const QString& text) {
    WipePassword();
    QByteArray utf8 = text.toUtf8();
    // Counted in characters, whatever their length in bytes; a cut never splits one, since the
    // engine would get bytes nobody typed.
    size_t n = 0;
    size_t characters = 0;
    while (n < size_t(utf8.size())) {
        if (StartsCharacter(utf8[qsizetype(n)]) && characters++ == kPasswordChars)
            break;
        ++n;
    }
    n = std::min(n, kPasswordMax);
    while (n > 0 && n < size_t(utf8.size()) && !StartsCharacter(utf8[qsizetype(n)]))
        --n;
    std::memcpy(PasswordText, utf8.constData(), n);
    PasswordText[n] = '\0';
    explicit_bzero(utf8.data(), size_t(utf8.size()));
}

void UNZIPOPTIONSSTRUCT::WipePassword() {
    // explicit_bzero is the C library's zeroing that dead-store elimination may not remove.
    explicit_bzero(PasswordText, sizeof PasswordText);
}
