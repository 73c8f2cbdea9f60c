// SPDX-License-Identifier: MIT
// WinZip AES encryption (AE-1, AE-2): checks a password with the entry's verifier, gives the
// entry's data decrypted and checks its authentication code at the end.
#pragma once

#include "WipedBytes.h"
#include "decoders/ByteSource.h"

#include <cstdint>
#include <memory>
#include <openssl/evp.h>

namespace dunzip {

class AesDecryption : public ByteSource {
public:
    // Bytes the encryption adds to the data of strength 1, 2 or 3 (AES-128, -192, -256): salt,
    // password verifier and authentication code.
    static uint64_t Overhead(uint8_t strength);

    // raw gives the entry's stored data, dataSize bytes (its compressed size), and must outlive
    // this object.
    AesDecryption(ByteSource& raw, uint64_t dataSize, uint8_t strength)
        : raw_(raw), dataSize_(dataSize), strength_(strength) {}
    ~AesDecryption() override;
    AesDecryption(const AesDecryption&) = delete;
    AesDecryption& operator=(const AesDecryption&) = delete;

    // Derives the keys of password from the salt (PBKDF2-HMAC-SHA1) and checks the verifier.
    // The password is read, never kept. Returns code::Ok, BadPassword, UnexpectedEnd (data
    // shorter than the encryption's own bytes) or OutOfMemory (a library failure).
    uint16_t Open(const char* password);
    // The decrypted data (the stored data less the encryption's bytes); -1 with Error().
    int64_t Read(uint8_t* buf, size_t cap) override;
    // Reads what is left of the data and the authentication code, and checks it over all the
    // data. False with Error(): BadCrc when the code differs, UnexpectedEnd, BadStructure.
    bool Finish();
    uint16_t Error() const { return error_; }

private:
    struct CipherFree {
        void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
    };
    struct MacFree {
        void operator()(EVP_MAC_CTX* c) const { EVP_MAC_CTX_free(c); }
    };
    bool ReadExactly(uint8_t* buf, size_t size);
    bool StartCiphers(const uint8_t* keys, size_t keySize);
    bool Keystream();
    int64_t Fail(uint16_t rc);

    ByteSource& raw_;
    uint64_t dataSize_;
    uint8_t strength_;
    uint64_t left_ = 0; // encrypted bytes not read yet
    std::unique_ptr<EVP_CIPHER_CTX, CipherFree> cipher_;
    std::unique_ptr<EVP_MAC_CTX, MacFree> mac_;
    uint64_t counter_ = 0; // the last block number made into keystream
    WipedBytes stream_;    // keystream not used yet, from streamAt_
    size_t streamAt_ = 0;
    uint16_t error_ = 0;
};

} // namespace dunzip
