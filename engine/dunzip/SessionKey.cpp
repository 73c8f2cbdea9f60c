// SPDX-License-Identifier: MIT
// The keys of password-based PKWARE strong encryption, derived from SHA-1 digests the way
// CryptoAPI derives AES and 3DES keys from a SHA-1 hash.
#include "SessionKey.h"

#include <openssl/evp.h>

#include <memory>

namespace dunzip {

namespace {

struct DigestFree {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

} // namespace

bool SessionKey::Sha1(const uint8_t* a, size_t aSize, const uint8_t* b, size_t bSize,
                      uint8_t* digest) {
    const std::unique_ptr<EVP_MD_CTX, DigestFree> ctx(EVP_MD_CTX_new());
    unsigned int length = 0;
    return ctx != nullptr && EVP_DigestInit_ex(ctx.get(), EVP_sha1(), nullptr) == 1 &&
           EVP_DigestUpdate(ctx.get(), a, aSize) == 1 &&
           (bSize == 0 || EVP_DigestUpdate(ctx.get(), b, bSize) == 1) &&
           EVP_DigestFinal_ex(ctx.get(), digest, &length) == 1 && length == kDigestSize;
}

WipedBytes SessionKey::Derive(const WipedBytes& digest, size_t keySize) {
    // Each half hashes a 64-byte block of one constant with the digest laid over its start.
    constexpr size_t kBlock = 64;
    WipedBytes inner(kBlock), outer(kBlock), key(2 * kDigestSize);
    for (size_t i = 0; i < kBlock; ++i) {
        const uint8_t d = i < kDigestSize ? digest.Data()[i] : 0;
        inner.Data()[i] = static_cast<uint8_t>(0x36 ^ d);
        outer.Data()[i] = static_cast<uint8_t>(0x5C ^ d);
    }
    if (keySize > key.Size() || !Sha1(inner.Data(), kBlock, nullptr, 0, key.Data()) ||
        !Sha1(outer.Data(), kBlock, nullptr, 0, key.Data() + kDigestSize))
        return {};
    key.Shrink(keySize);
    return key;
}

WipedBytes SessionKey::FromPassword(const char* password, size_t size, size_t keySize) {
    WipedBytes digest(kDigestSize);
    if (!Sha1(reinterpret_cast<const uint8_t*>(password), size, nullptr, 0, digest.Data()))
        return {};
    return Derive(digest, keySize);
}

WipedBytes SessionKey::FromRandomData(const uint8_t* iv, size_t ivSize, const uint8_t* data,
                                      size_t size, size_t keySize) {
    WipedBytes digest(kDigestSize);
    if (!Sha1(iv, ivSize, data, size, digest.Data()))
        return {};
    return Derive(digest, keySize);
}

} // namespace dunzip
