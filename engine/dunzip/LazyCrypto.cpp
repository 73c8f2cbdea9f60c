// SPDX-License-Identifier: MIT
// OpenSSL's libcrypto, which only encrypted entries need, loaded on their first call.
#include "LazyLibrary.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/params.h>

namespace {
constexpr dunzip::LazyLibrary kCrypto(DUNZIP_CRYPTO_SONAME);
} // namespace

extern "C" {

int CRYPTO_memcmp(const void* a, const void* b, size_t len) {
    DUNZIP_FORWARD(kCrypto, CRYPTO_memcmp, a, b, len);
}

void OPENSSL_cleanse(void* ptr, size_t len) {
    DUNZIP_FORWARD(kCrypto, OPENSSL_cleanse, ptr, len);
}

EVP_CIPHER_CTX* EVP_CIPHER_CTX_new(void) {
    DUNZIP_FORWARD(kCrypto, EVP_CIPHER_CTX_new);
}

void EVP_CIPHER_CTX_free(EVP_CIPHER_CTX* c) {
    DUNZIP_FORWARD(kCrypto, EVP_CIPHER_CTX_free, c);
}

int EVP_CIPHER_CTX_set_padding(EVP_CIPHER_CTX* c, int pad) {
    DUNZIP_FORWARD(kCrypto, EVP_CIPHER_CTX_set_padding, c, pad);
}

int EVP_DecryptInit_ex(EVP_CIPHER_CTX* ctx, const EVP_CIPHER* cipher, ENGINE* impl,
                       const unsigned char* key, const unsigned char* iv) {
    DUNZIP_FORWARD(kCrypto, EVP_DecryptInit_ex, ctx, cipher, impl, key, iv);
}

int EVP_DecryptUpdate(EVP_CIPHER_CTX* ctx, unsigned char* out, int* outl, const unsigned char* in,
                      int inl) {
    DUNZIP_FORWARD(kCrypto, EVP_DecryptUpdate, ctx, out, outl, in, inl);
}

int EVP_EncryptInit_ex(EVP_CIPHER_CTX* ctx, const EVP_CIPHER* cipher, ENGINE* impl,
                       const unsigned char* key, const unsigned char* iv) {
    DUNZIP_FORWARD(kCrypto, EVP_EncryptInit_ex, ctx, cipher, impl, key, iv);
}

int EVP_EncryptUpdate(EVP_CIPHER_CTX* ctx, unsigned char* out, int* outl, const unsigned char* in,
                      int inl) {
    DUNZIP_FORWARD(kCrypto, EVP_EncryptUpdate, ctx, out, outl, in, inl);
}

EVP_MD_CTX* EVP_MD_CTX_new(void) {
    DUNZIP_FORWARD(kCrypto, EVP_MD_CTX_new);
}

void EVP_MD_CTX_free(EVP_MD_CTX* ctx) {
    DUNZIP_FORWARD(kCrypto, EVP_MD_CTX_free, ctx);
}

int EVP_DigestInit_ex(EVP_MD_CTX* ctx, const EVP_MD* type, ENGINE* impl) {
    DUNZIP_FORWARD(kCrypto, EVP_DigestInit_ex, ctx, type, impl);
}

int EVP_DigestUpdate(EVP_MD_CTX* ctx, const void* d, size_t cnt) {
    DUNZIP_FORWARD(kCrypto, EVP_DigestUpdate, ctx, d, cnt);
}

int EVP_DigestFinal_ex(EVP_MD_CTX* ctx, unsigned char* md, unsigned int* s) {
    DUNZIP_FORWARD(kCrypto, EVP_DigestFinal_ex, ctx, md, s);
}

EVP_MAC* EVP_MAC_fetch(OSSL_LIB_CTX* libctx, const char* algorithm, const char* properties) {
    DUNZIP_FORWARD(kCrypto, EVP_MAC_fetch, libctx, algorithm, properties);
}

void EVP_MAC_free(EVP_MAC* mac) {
    DUNZIP_FORWARD(kCrypto, EVP_MAC_free, mac);
}

EVP_MAC_CTX* EVP_MAC_CTX_new(EVP_MAC* mac) {
    DUNZIP_FORWARD(kCrypto, EVP_MAC_CTX_new, mac);
}

void EVP_MAC_CTX_free(EVP_MAC_CTX* ctx) {
    DUNZIP_FORWARD(kCrypto, EVP_MAC_CTX_free, ctx);
}

int EVP_MAC_init(EVP_MAC_CTX* ctx, const unsigned char* key, size_t keylen,
                 const OSSL_PARAM params[]) {
    DUNZIP_FORWARD(kCrypto, EVP_MAC_init, ctx, key, keylen, params);
}

int EVP_MAC_update(EVP_MAC_CTX* ctx, const unsigned char* data, size_t datalen) {
    DUNZIP_FORWARD(kCrypto, EVP_MAC_update, ctx, data, datalen);
}

int EVP_MAC_final(EVP_MAC_CTX* ctx, unsigned char* out, size_t* outl, size_t outsize) {
    DUNZIP_FORWARD(kCrypto, EVP_MAC_final, ctx, out, outl, outsize);
}

OSSL_PARAM OSSL_PARAM_construct_utf8_string(const char* key, char* buf, size_t bsize) {
    DUNZIP_FORWARD(kCrypto, OSSL_PARAM_construct_utf8_string, key, buf, bsize);
}

int PKCS5_PBKDF2_HMAC_SHA1(const char* pass, int passlen, const unsigned char* salt, int saltlen,
                           int iter, int keylen, unsigned char* out) {
    DUNZIP_FORWARD(kCrypto, PKCS5_PBKDF2_HMAC_SHA1, pass, passlen, salt, saltlen, iter, keylen,
                   out);
}

const EVP_MD* EVP_sha1(void) {
    DUNZIP_FORWARD(kCrypto, EVP_sha1);
}

const EVP_CIPHER* EVP_aes_128_ecb(void) {
    DUNZIP_FORWARD(kCrypto, EVP_aes_128_ecb);
}

const EVP_CIPHER* EVP_aes_192_ecb(void) {
    DUNZIP_FORWARD(kCrypto, EVP_aes_192_ecb);
}

const EVP_CIPHER* EVP_aes_256_ecb(void) {
    DUNZIP_FORWARD(kCrypto, EVP_aes_256_ecb);
}

const EVP_CIPHER* EVP_aes_128_cbc(void) {
    DUNZIP_FORWARD(kCrypto, EVP_aes_128_cbc);
}

const EVP_CIPHER* EVP_aes_192_cbc(void) {
    DUNZIP_FORWARD(kCrypto, EVP_aes_192_cbc);
}

const EVP_CIPHER* EVP_aes_256_cbc(void) {
    DUNZIP_FORWARD(kCrypto, EVP_aes_256_cbc);
}

const EVP_CIPHER* EVP_des_ede3_cbc(void) {
    DUNZIP_FORWARD(kCrypto, EVP_des_ede3_cbc);
}

} // extern "C"
