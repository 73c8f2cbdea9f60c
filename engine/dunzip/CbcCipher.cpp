// SPDX-License-Identifier: MIT
// CBC decryption through OpenSSL for the block ciphers of PKWARE strong encryption (AES, 3DES).
#include "CbcCipher.h"

#include "WipedBytes.h"

#include <cstring>

namespace dunzip {

bool CbcCipher::Supports(uint16_t algId) {
    return algId == kTripleDes168 || algId == kTripleDes112 || algId == kAes128 ||
           algId == kAes192 || algId == kAes256;
}

size_t CbcCipher::KeySize(uint16_t algId) {
    switch (algId) {
    case kTripleDes112:
    case kAes128:
        return 16;
    case kTripleDes168:
    case kAes192:
        return 24;
    default:
        return 32;
    }
}

size_t CbcCipher::BlockSize(uint16_t algId) {
    return algId == kTripleDes168 || algId == kTripleDes112 ? 8 : 16;
}

bool CbcCipher::Start(uint16_t algId, const uint8_t* key, const uint8_t* iv) {
    if (!Supports(algId))
        return false;
    ctx_.reset(EVP_CIPHER_CTX_new());
    if (ctx_ == nullptr)
        return false;
    // Two-key 3DES is three-key 3DES whose third key is its first.
    WipedBytes full(24);
    const EVP_CIPHER* cipher = nullptr;
    switch (algId) {
    case kAes128:
        cipher = EVP_aes_128_cbc();
        break;
    case kAes192:
        cipher = EVP_aes_192_cbc();
        break;
    case kAes256:
        cipher = EVP_aes_256_cbc();
        break;
    default:
        cipher = EVP_des_ede3_cbc();
        std::memcpy(full.Data(), key, 16);
        std::memcpy(full.Data() + 16, algId == kTripleDes112 ? key : key + 16, 8);
        key = full.Data();
        break;
    }
    if (EVP_DecryptInit_ex(ctx_.get(), cipher, nullptr, key, iv) != 1 ||
        EVP_CIPHER_CTX_set_padding(ctx_.get(), 0) != 1) {
        ctx_.reset();
        return false;
    }
    return true;
}

bool CbcCipher::Decrypt(const uint8_t* in, uint8_t* out, size_t size) {
    constexpr size_t kStep = 1 << 20; // the library counts in int
    while (size > 0) {
        if (ctx_ == nullptr)
            return false;
        const size_t step = size < kStep ? size : kStep;
        int produced = 0;
        if (EVP_DecryptUpdate(ctx_.get(), out, &produced, in, static_cast<int>(step)) != 1 ||
            static_cast<size_t>(produced) != step)
            return false;
        in += step;
        out += step;
        size -= step;
    }
    return true;
}

} // namespace dunzip
