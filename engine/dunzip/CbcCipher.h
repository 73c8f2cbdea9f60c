// SPDX-License-Identifier: MIT
// CBC decryption through OpenSSL for the block ciphers of PKWARE strong encryption (AES, 3DES).
#pragma once

#include <openssl/evp.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace dunzip {

class CbcCipher {
public:
    // Strong-encryption algorithm identifiers this class decrypts.
    static constexpr uint16_t kTripleDes168 = 0x6603, kTripleDes112 = 0x6609, kAes128 = 0x660E,
                              kAes192 = 0x660F, kAes256 = 0x6610;

    // True when algId is one of the identifiers above.
    static bool Supports(uint16_t algId);
    // Bytes of key and of one block for a supported algId.
    static size_t KeySize(uint16_t algId);
    static size_t BlockSize(uint16_t algId);

    // Starts decrypting with key (KeySize bytes) and iv (BlockSize bytes); the cipher keeps no
    // pointer to either. False when algId is not supported or the library fails.
    bool Start(uint16_t algId, const uint8_t* key, const uint8_t* iv);
    // Decrypts size bytes, a multiple of the block size, from in to out (which may be in), going
    // on from the blocks decrypted before. Padding is the caller's. False on a library failure.
    bool Decrypt(const uint8_t* in, uint8_t* out, size_t size);

private:
    struct ContextFree {
        // Freeing a context wipes the key schedule it holds.
        void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
    };
    std::unique_ptr<EVP_CIPHER_CTX, ContextFree> ctx_;
};

} // namespace dunzip
