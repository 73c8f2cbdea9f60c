// SPDX-License-Identifier: MIT
// The options of one extraction run, also the UnZip Options dialog's transfer record.
#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>

// The fields in the order the UnZip Options dialog transfers them. Boxes are 1 when chosen.
// Extract is the action where FreshenBox and UpdateBox are both 0; ExtractBox itself is only
// the dialog's radio button and never reaches the engine.
//
// The password is a fixed buffer rather than a QString so that every byte of it can be
// overwritten where it lies: nothing keeps a second copy the record cannot reach. It is never
// logged, written to the settings or a file. Each copy of the record wipes its own buffer when
// it is destroyed; a run wipes its copy as soon as it ends.
struct UNZIPOPTIONSSTRUCT {
    // The longest password, in characters (Unicode code points), as the dialog takes it.
    static constexpr size_t kPasswordChars = 65;
    // Room for that many characters of UTF-8, at most 4 bytes each, and the final NUL.
    static constexpr size_t kPasswordSize = 4 * kPasswordChars + 1;
    // The longest password in bytes of UTF-8.
    static constexpr size_t kPasswordMax = kPasswordSize - 1;

    uint16_t ExtractBox = 0;
    uint16_t FreshenBox = 0;
    uint16_t UpdateBox = 0;
    uint16_t RestoreBox = 0; // 1: restore the stored directories below PathText
    uint16_t OverwriteBox = 0;
    uint16_t LfToCrLfBox = 0;
    // The destination directory, as long as the platform allows (no 80-byte cut).
    QString PathText;
    // NUL-terminated UTF-8; empty for no password.
    char PasswordText[kPasswordSize] = {};

    UNZIPOPTIONSSTRUCT() = default;
    UNZIPOPTIONSSTRUCT(const UNZIPOPTIONSSTRUCT&) = default;
    UNZIPOPTIONSSTRUCT& operator=(const UNZIPOPTIONSSTRUCT&) = default;
    ~UNZIPOPTIONSSTRUCT() { WipePassword(); }

    bool HasPassword() const { return PasswordText[0] != '\0'; }
    // Replaces the password with text's UTF-8, cut after its first kPasswordChars characters
    // (never inside one); the temporary encoding is wiped too.
    void SetPassword(const QString& text);
    // Overwrites every byte of the password buffer with zeros, in a way the compiler cannot
    // leave out even though the buffer is not read again.
    void WipePassword();
};
