// SPDX-License-Identifier: MIT
// The engine's own texts for its questions and warnings, each naming the entry concerned.
#pragma once

#include <cstdint>
#include <string>

namespace dunzip {

class EngineTexts {
public:
    static std::string Overwrite(const std::string& path);
    static std::string AbsoluteName(const char* name);
    static std::string ParentDirName(const char* name);
    static std::string EmptyName(const char* name);
    static std::string NameTooLong(const char* name);
    static std::string UnsafeName(const char* name);
    static std::string LinkOnPath(const char* name);
    static std::string LinkEscapes(const char* name, const std::string& target);
    static std::string UnknownMethod(const char* name, uint16_t method);
    // Strong encryption of a format or an algorithm that cannot be decrypted (AES and 3DES can).
    static std::string StrongEncryption(const char* name, uint16_t format, uint16_t algId);
    // Strong encryption that only a certificate opens.
    static std::string CertificateEncryption(const char* name);
    // An archive whose central directory is encrypted, so that no entry can be listed.
    static std::string EncryptedDirectory(const char* archive);
    static std::string PasswordOrDamage(const char* name);
    static std::string Overlap(const char* name);
    static std::string ImpossibleSize(const char* name);
    // The entry's local header tells other than its central record: what names what (its name,
    // its method, ...); "" when there is no local header where the record says.
    static std::string LocalMismatch(const char* name, const char* what);
    static std::string NoRoom(const char* name, uint64_t need, uint64_t room);
    // The destination's name no longer leads to the directory the run writes to.
    static std::string DestinationMoved(const char* destDir);

private:
    static const char* MethodName(uint16_t method);
};

} // namespace dunzip
