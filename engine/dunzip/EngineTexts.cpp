// SPDX-License-Identifier: MIT
// The engine's own texts for its questions and warnings, each naming the entry concerned.
#include "EngineTexts.h"

#include <cstdio>

namespace dunzip {

// Every text here puts its subject on the first line and the message after a line break. This is
// the only one worded as a question, and it takes a path rather than an entry name.
std::string EngineTexts::Overwrite(const std::string& path) {
    return path + "\nalready exists. Overwrite it?";
}

std::string EngineTexts::AbsoluteName(const char* name) {
    // The name is wrapped in a std::string first because two plain C strings cannot be joined with
    // +. It must not be null, as that constructor has no defined result for null.
    return std::string(name) + "\nskipped: an absolute name would be written outside the "
                               "destination.";
}

std::string EngineTexts::ParentDirName(const char* name) {
    return std::string(name) + "\nskipped: a \"..\" in the name would leave the destination.";
}

// The quotes keep the first line visible when name is "": the text then starts with a bare pair of
// quotes instead of a blank line.
std::string EngineTexts::EmptyName(const char* name) {
    // Appended piece by piece: "literal" + std::string draws a false -Wrestrict from g++ 12 at -O3.
    std::string text = "\"";
    text += name;
    text += "\"\nskipped: the entry has no file name.";
    return text;
}

std::string EngineTexts::NameTooLong(const char* name) {
    return std::string(name) + "\nskipped: the name is too long for this system.";
}

std::string EngineTexts::UnsafeName(const char* name) {
    // The name arrives as a C string, so the copy ends at its first NUL byte: of "a", NUL, "b"
    // only "a" is shown.
    return std::string(name) + "\nskipped: the name holds a NUL byte or a part made only of dots "
                               "and blanks.";
}

std::string EngineTexts::LinkOnPath(const char* name) {
    return std::string(name) + "\nskipped: a symbolic link on its path is not followed.";
}

std::string EngineTexts::LinkEscapes(const char* name, const std::string& target) {
    return std::string(name) + "\nskipped: the link points outside the destination (" + target +
           ").";
}

// Returns a string literal, never null, so UnknownMethod can append it unchecked and nobody frees
// it.
const char* EngineTexts::MethodName(uint16_t method) {
    switch (method) {
    case 1:
        return "shrink";
    // Four method numbers share this name. UnknownMethod prints the number as well, so 3 reads
    // "method 3 (reduce)" and stays distinct from 4.
    case 2:
    case 3:
    case 4:
    case 5:
        return "reduce";
    case 6:
        return "implode";
    case 7:
        return "tokenize";
    case 9:
        return "deflate64";
    case 10:
        return "PKWARE DCL implode";
    case 14:
        return "LZMA";
    case 93:
        return "zstd";
    case 95:
        return "xz";
    case 96:
        return "JPEG";
    case 97:
        return "WavPack";
    case 98:
        return "PPMd";
    // Any number without a case above ends here, so a method such as 200 still gives a complete
    // sentence.
    default:
        return "unknown";
    }
}

std::string EngineTexts::UnknownMethod(const char* name, uint16_t method) {
    return std::string(name) + "\nuses compression method " + std::to_string(method) + " (" +
           MethodName(method) + "), which cannot be extracted.";
}

std::string EngineTexts::StrongEncryption(const char* name, uint16_t format, uint16_t algId) {
    // A 16-bit value prints as "0x" and exactly four hex digits, so 26 becomes "0x001A": six
    // characters and the closing NUL fit in the eight bytes.
    char id[8];
    std::snprintf(id, sizeof id, "0x%04X", algId);
    return std::string(name) + "\nuses PKWARE strong encryption with algorithm " + id +
           " (record format " + std::to_string(format) +
           "), which cannot be decrypted: only AES and 3DES can.";
}

std::string EngineTexts::CertificateEncryption(const char* name) {
    return std::string(name) + "\nis encrypted for certificate holders only: it cannot be "
                               "decrypted with a password.";
}

// Takes the archive's name, not an entry's, since no entry name is known at this point.
std::string EngineTexts::EncryptedDirectory(const char* archive) {
    return std::string(archive) + "\nkeeps its central directory encrypted (PKWARE strong "
                                  "encryption), which cannot be read here: no entry can be listed.";
}

std::string EngineTexts::PasswordOrDamage(const char* name) {
    return std::string(name) +
           "\npassed the password check, but its data does not match its CRC: the password is "
           "wrong (the check passes one time in 256) or the data is damaged.";
}

std::string EngineTexts::Overlap(const char* name) {
    return std::string(name) + "\nshares its data with another entry (a possible zip bomb) and "
                               "is not extracted.";
}

std::string EngineTexts::ImpossibleSize(const char* name) {
    return std::string(name) + "\nstates sizes its data cannot have: the archive is damaged.";
}

std::string EngineTexts::LocalMismatch(const char* name, const char* what) {
    std::string text = name;
    // An empty what selects the missing-header text; otherwise it goes in the parentheses, so
    // "name" gives "(name)". It is read here unchecked and so must not be null.
    if (*what == '\0')
        return text + "\nhas no local header where the directory says: the archive is damaged.";
    text += "\ndoes not match its local header (";
    text += what;
    return text + "): the archive is damaged.";
}

// Both figures are printed as plain decimal byte counts; the comparison that leads here is the
// caller's.
std::string EngineTexts::NoRoom(const char* name, uint64_t need, uint64_t room) {
    return std::string(name) + "\nneeds " + std::to_string(need) + " bytes, but only " +
           std::to_string(room) + " bytes can be written at the destination.";
}

// Names the destination directory because this ends the whole extraction, not one entry.
std::string EngineTexts::DestinationMoved(const char* destDir) {
    return std::string(destDir) + "\nwas moved, removed or replaced while files were extracted "
                                  "into it: the extraction stops. What it wrote so far is in the "
                                  "directory that had this name.";
}

} // namespace dunzip
