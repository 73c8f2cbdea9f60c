// SPDX-License-Identifier: MIT
// Test support: writes a one-member archive under password-based PKWARE strong encryption, with
// OpenSSL's own padding, so the engine's decryption meets data it did not make itself.
#pragma once

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <zlib.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace dunzip::test {

// How the member is encrypted; the defaults are those of the archives PKWARE's tools write.
struct StrongRecipe {
    uint16_t AlgId = 0x6610; // AES-256
    uint16_t Flags = 1;      // a password opens it
    uint16_t Format = 3;
    std::string Password = "s3cret";
    size_t IvSize = 16;      // 0: none stored, the CRC and the size stand in
    size_t RandomSize = 128; // random bytes behind the master key
    size_t CheckSize = 124;  // password validation bytes, CRC-32 not counted
    uint32_t Recipients = 0; // non-zero: a recipient list of RecipientBytes sits in the header
    size_t RecipientBytes = 0;
    bool Deflate = false;
};

class StrongZip {
public:
    using Bytes = std::vector<uint8_t>;

    static Bytes Make(const std::string& name, const std::string& content, const StrongRecipe& s) {
        const Bytes plain(content.begin(), content.end());
        const Bytes packed = s.Deflate ? RawDeflate(plain) : plain;
        const uint32_t crc = static_cast<uint32_t>(crc32(0L, plain.data(), uInt(plain.size())));
        const Bytes data = Encrypt(packed, crc, plain.size(), s);
        Bytes z;
        Header(z, false, name, s, crc, data.size(), plain.size());
        z.insert(z.end(), data.begin(), data.end());
        const size_t cd = z.size();
        Header(z, true, name, s, crc, data.size(), plain.size());
        const size_t cdSize = z.size() - cd;
        Put(z, 0x06054b50, 4);
        Put(z, 0, 4);
        Put(z, 1, 2);
        Put(z, 1, 2);
        Put(z, cdSize, 4);
        Put(z, cd, 4);
        Put(z, 0, 2);
        return z;
    }

    static size_t KeySize(uint16_t alg) {
        return alg == 0x6609 || alg == 0x660E ? 16 : alg == 0x6603 || alg == 0x660F ? 24 : 32;
    }
    static size_t BlockSize(uint16_t alg) { return alg == 0x6603 || alg == 0x6609 ? 8 : 16; }
    static size_t BitLength(uint16_t alg) {
        return alg == 0x6603 ? 168 : alg == 0x6609 ? 112 : KeySize(alg) * 8;
    }

private:
    static void Put(Bytes& z, uint64_t v, int width) {
        for (int i = 0; i < width; ++i)
            z.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    static void Append(Bytes& z, const Bytes& more) { z.insert(z.end(), more.begin(), more.end()); }
    static void Check(bool ok) {
        if (!ok)
            throw std::runtime_error("OpenSSL failed while making a test archive");
    }
    static Bytes Random(size_t n) {
        Bytes b(n);
        Check(n == 0 || RAND_bytes(b.data(), static_cast<int>(n)) == 1);
        return b;
    }
    static Bytes Sha1(const Bytes& data) {
        Bytes d(20);
        unsigned int n = 0;
        Check(EVP_Digest(data.data(), data.size(), d.data(), &n, EVP_sha1(), nullptr) == 1);
        return d;
    }
    // CryptoAPI's key derivation from a SHA-1 hash for AES and 3DES keys.
    static Bytes DeriveKey(const Bytes& hash, size_t size) {
        Bytes a(64, 0x36), b(64, 0x5C);
        for (size_t i = 0; i < hash.size(); ++i) {
            a[i] ^= hash[i];
            b[i] ^= hash[i];
        }
        Bytes key = Sha1(a);
        Append(key, Sha1(b));
        key.resize(size);
        return key;
    }
    static const EVP_CIPHER* Cipher(uint16_t alg) {
        switch (alg) {
        case 0x6603:
            return EVP_des_ede3_cbc();
        case 0x6609:
            return EVP_des_ede_cbc();
        case 0x660E:
            return EVP_aes_128_cbc();
        case 0x660F:
            return EVP_aes_192_cbc();
        default:
            return EVP_aes_256_cbc();
        }
    }
    // CBC with the usual block padding, as CryptoAPI's final encryption adds it.
    static Bytes CbcEncrypt(uint16_t alg, const Bytes& key, const Bytes& iv, const Bytes& in) {
        EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
        Bytes out(in.size() + 16);
        int n = 0, tail = 0;
        const bool ok = ctx != nullptr &&
                        EVP_EncryptInit_ex(ctx, Cipher(alg), nullptr, key.data(), iv.data()) == 1 &&
                        EVP_EncryptUpdate(ctx, out.data(), &n, in.data(), int(in.size())) == 1 &&
                        EVP_EncryptFinal_ex(ctx, out.data() + n, &tail) == 1;
        EVP_CIPHER_CTX_free(ctx);
        Check(ok);
        out.resize(size_t(n + tail));
        return out;
    }
    static Bytes RawDeflate(const Bytes& in) {
        z_stream zs{};
        Check(deflateInit2(&zs, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK);
        Bytes out(deflateBound(&zs, uLong(in.size())));
        zs.next_in = const_cast<Bytef*>(in.data());
        zs.avail_in = uInt(in.size());
        zs.next_out = out.data();
        zs.avail_out = uInt(out.size());
        Check(deflate(&zs, Z_FINISH) == Z_STREAM_END);
        out.resize(zs.total_out);
        deflateEnd(&zs);
        return out;
    }
    static Bytes Encrypt(const Bytes& packed, uint32_t crc, uint64_t size, const StrongRecipe& s) {
        const size_t block = BlockSize(s.AlgId), keySize = KeySize(s.AlgId);
        Bytes stored = Random(s.IvSize), iv;
        if (s.IvSize == 0) {
            Put(iv, crc, 4);
            Put(iv, size, 8);
        } else {
            iv = stored;
        }
        iv.resize(block, 0);
        const Bytes pw(s.Password.begin(), s.Password.end());
        const Bytes master = DeriveKey(Sha1(pw), keySize);
        const Bytes random = Random(s.RandomSize);
        Bytes seed = iv;
        Append(seed, random);
        const Bytes fileKey = DeriveKey(Sha1(seed), keySize);
        const Bytes erd = CbcEncrypt(s.AlgId, master, iv, random);
        // The validation bytes and their CRC open the encrypted stream; the member's data follows.
        Bytes stream = Random(s.CheckSize);
        Put(stream, crc32(0L, stream.data(), uInt(stream.size())), 4);
        const size_t checkSize = stream.size();
        Append(stream, packed);
        const Bytes encrypted = CbcEncrypt(s.AlgId, fileKey, iv, stream);
        Bytes fields;
        Put(fields, s.Format, 2);
        Put(fields, s.AlgId, 2);
        Put(fields, BitLength(s.AlgId), 2);
        Put(fields, s.Flags, 2);
        Put(fields, erd.size(), 2);
        Append(fields, erd);
        Put(fields, s.Recipients, 4);
        if (s.Recipients != 0) {
            Put(fields, 0x8004, 2); // SHA-1
            Put(fields, 20, 2);
            Put(fields, s.RecipientBytes, 2);
            Append(fields, Random(s.RecipientBytes));
        }
        Put(fields, checkSize, 2);
        Append(fields, Bytes(encrypted.begin(), encrypted.begin() + long(checkSize)));
        Bytes data;
        Put(data, s.IvSize, 2);
        Append(data, stored);
        Put(data, fields.size(), 4);
        Append(data, fields);
        data.insert(data.end(), encrypted.begin() + long(checkSize), encrypted.end());
        return data;
    }
    static void Header(Bytes& z, bool central, const std::string& name, const StrongRecipe& s,
                       uint32_t crc, size_t packed, size_t size) {
        Put(z, central ? 0x02014b50 : 0x04034b50, 4);
        if (central)
            Put(z, 0x0033, 2); // made by: MS-DOS, 5.1
        Put(z, 0x0033, 2);     // needed: 5.1, strong encryption with AES
        Put(z, 0x0041, 2);     // encrypted, strongly
        Put(z, s.Deflate ? 8 : 0, 2);
        Put(z, 0x6000, 2); // 12:00
        Put(z, 0x1C21, 2); // 1994-01-01
        Put(z, crc, 4);
        Put(z, packed, 4);
        Put(z, size, 4);
        Put(z, name.size(), 2);
        Put(z, central ? 12 : 0, 2); // the strong encryption header, in the directory only
        if (central) {
            Put(z, 0, 2);    // comment
            Put(z, 0, 2);    // disk
            Put(z, 0, 2);    // internal attributes
            Put(z, 0x20, 4); // external attributes: archive
            Put(z, 0, 4);    // local header offset
        }
        z.insert(z.end(), name.begin(), name.end());
        if (central) {
            Put(z, 0x0017, 2);
            Put(z, 8, 2);
            Put(z, 2, 2); // format of this field
            Put(z, s.AlgId, 2);
            Put(z, BitLength(s.AlgId), 2);
            Put(z, s.Flags, 2);
        }
    }
};

} // namespace dunzip::test
