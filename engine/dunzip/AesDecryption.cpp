// SPDX-License-Identifier: MIT
// WinZip AES encryption (AE-1, AE-2): checks a password with the entry's verifier, gives the
// entry's data decrypted and checks its authentication code at the end.
#include "AesDecryption.h"

#include "EngineCodes.h"

#include <algorithm>
#include <cstring>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/params.h>

namespace dunzip {

namespace {

constexpr size_t kVerifierSize = 2;
constexpr size_t kCodeSize = 10; // the first ten bytes of the HMAC-SHA1
constexpr int kIterations = 1000;
constexpr size_t kBlock = 16;
constexpr size_t kStreamBlocks = 256; // keystream made 4 KiB at a time

size_t KeySize(uint8_t strength) {
    return strength == 1 ? 16 : strength == 2 ? 24 : 32;
}

size_t SaltSize(uint8_t strength) {
    return KeySize(strength) / 2;
}

const EVP_CIPHER* Ecb(uint8_t strength) {
    return strength == 1   ? EVP_aes_128_ecb()
           : strength == 2 ? EVP_aes_192_ecb()
                           : EVP_aes_256_ecb();
}

} // namespace

uint64_t AesDecryption::Overhead(uint8_t strength) {
    return SaltSize(strength) + kVerifierSize + kCodeSize;
}

AesDecryption::~AesDecryption() = default;

int64_t AesDecryption::Fail(uint16_t rc) {
    error_ = rc;
    return -1;
}

bool AesDecryption::ReadExactly(uint8_t* buf, size_t size) {
    size_t got = 0;
    while (got < size) {
        const int64_t n = raw_.Read(buf + got, size - got);
        if (n <= 0)
            return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

uint16_t AesDecryption::Open(const char* password) {
    if (strength_ < 1 || strength_ > 3)
        return code::BadStructure;
    const size_t keySize = KeySize(strength_), saltSize = SaltSize(strength_);
    if (dataSize_ < Overhead(strength_))
        return code::UnexpectedEnd;
    uint8_t salt[16], verifier[kVerifierSize];
    if (!ReadExactly(salt, saltSize) || !ReadExactly(verifier, kVerifierSize))
        return code::UnexpectedEnd;
    left_ = dataSize_ - Overhead(strength_);
    // The encryption key, the authentication key, then the verifier.
    WipedBytes keys(2 * keySize + kVerifierSize);
    if (PKCS5_PBKDF2_HMAC_SHA1(password, static_cast<int>(std::strlen(password)), salt,
                               static_cast<int>(saltSize), kIterations,
                               static_cast<int>(keys.Size()), keys.Data()) != 1)
        return code::OutOfMemory;
    if (CRYPTO_memcmp(keys.Data() + 2 * keySize, verifier, kVerifierSize) != 0)
        return code::BadPassword;
    return StartCiphers(keys.Data(), keySize) ? code::Ok : code::OutOfMemory;
}

bool AesDecryption::StartCiphers(const uint8_t* keys, size_t keySize) {
    cipher_.reset(EVP_CIPHER_CTX_new());
    if (cipher_ == nullptr ||
        EVP_EncryptInit_ex(cipher_.get(), Ecb(strength_), nullptr, keys, nullptr) != 1 ||
        EVP_CIPHER_CTX_set_padding(cipher_.get(), 0) != 1)
        return false;
    EVP_MAC* hmac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    if (hmac == nullptr)
        return false;
    mac_.reset(EVP_MAC_CTX_new(hmac));
    EVP_MAC_free(hmac); // the context holds its own reference
    char digest[] = "SHA1";
    const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                                 OSSL_PARAM_END};
    return mac_ != nullptr && EVP_MAC_init(mac_.get(), keys + keySize, keySize, params) == 1;
}

bool AesDecryption::Keystream() {
    // CTR mode with the block number as a little-endian counter from 1: made by encrypting the
    // counter blocks, since the library's CTR mode counts big-endian.
    WipedBytes blocks(kStreamBlocks * kBlock);
    std::memset(blocks.Data(), 0, blocks.Size());
    for (size_t b = 0; b < kStreamBlocks; ++b) {
        const uint64_t n = ++counter_;
        for (size_t k = 0; k < 8; ++k)
            blocks.Data()[b * kBlock + k] = static_cast<uint8_t>(n >> (8 * k));
    }
    if (stream_.Size() != blocks.Size())
        stream_ = WipedBytes(blocks.Size());
    int out = 0;
    if (EVP_EncryptUpdate(cipher_.get(), stream_.Data(), &out, blocks.Data(),
                          static_cast<int>(blocks.Size())) != 1 ||
        static_cast<size_t>(out) != blocks.Size())
        return false;
    streamAt_ = 0;
    return true;
}

int64_t AesDecryption::Read(uint8_t* buf, size_t cap) {
    if (error_ != code::Ok)
        return -1;
    const size_t want = static_cast<size_t>(std::min<uint64_t>(cap, left_));
    if (want == 0)
        return 0;
    const int64_t n = raw_.Read(buf, want);
    if (n <= 0)
        return Fail(code::UnexpectedEnd);
    const auto got = static_cast<size_t>(n);
    left_ -= got;
    // The code is made over the data as stored.
    if (EVP_MAC_update(mac_.get(), buf, got) != 1)
        return Fail(code::OutOfMemory);
    for (size_t i = 0; i < got; ++i) {
        if (streamAt_ == stream_.Size() && !Keystream())
            return Fail(code::OutOfMemory);
        buf[i] ^= stream_.Data()[streamAt_++];
    }
    return n;
}

bool AesDecryption::Finish() {
    uint8_t rest[4096];
    int64_t n = 0;
    while ((n = Read(rest, sizeof rest)) > 0) {
    }
    if (n < 0)
        return false;
    uint8_t stored[kCodeSize], made[EVP_MAX_MD_SIZE];
    size_t madeSize = 0;
    if (!ReadExactly(stored, sizeof stored)) {
        error_ = code::UnexpectedEnd;
        return false;
    }
    if (EVP_MAC_final(mac_.get(), made, &madeSize, sizeof made) != 1 || madeSize < kCodeSize) {
        error_ = code::OutOfMemory;
        return false;
    }
    if (CRYPTO_memcmp(stored, made, kCodeSize) != 0) {
        error_ = code::BadCrc;
        return false;
    }
    return true;
}

} // namespace dunzip
