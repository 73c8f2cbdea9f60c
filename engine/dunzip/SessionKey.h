// SPDX-License-Identifier: MIT
// The keys of password-based PKWARE strong encryption, derived from SHA-1 digests the way
// CryptoAPI derives AES and 3DES keys from a SHA-1 hash.
#pragma once

#include "WipedBytes.h"

#include <cstddef>
#include <cstdint>

namespace dunzip {

class SessionKey {
public:
    // The longest key the derivation gives: two SHA-1 digests.
    static constexpr size_t kMaxSize = 40;

    // The master session key of keySize bytes (at most kMaxSize), from the password's bytes.
    // Nothing of the password is kept. Empty on a library failure.
    static WipedBytes FromPassword(const char* password, size_t size, size_t keySize);
    // The file session key of keySize bytes, from the IV followed by the decrypted random data.
    // Empty on a library failure.
    static WipedBytes FromRandomData(const uint8_t* iv, size_t ivSize, const uint8_t* data,
                                     size_t size, size_t keySize);

private:
    static constexpr size_t kDigestSize = 20;
    // SHA-1 of a followed by b into digest (kDigestSize bytes).
    static bool Sha1(const uint8_t* a, size_t aSize, const uint8_t* b, size_t bSize,
                     uint8_t* digest);
    static WipedBytes Derive(const WipedBytes& digest, size_t keySize);
};

} // namespace dunzip
