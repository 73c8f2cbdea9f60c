// SPDX-License-Identifier: MIT
// Traditional PKWARE encryption: checks a password with the entry's 12-byte header, then gives
// the entry's data decrypted.
#include "TraditionalDecryption.h"

#include "EngineCodes.h"

#include <array>
#include <openssl/crypto.h>

namespace dunzip {

namespace {

// The byte-wise CRC-32 table the key schedule steps with.
constexpr std::array<uint32_t, 256> MakeTable() {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[i] = c;
    }
    return t;
}
constexpr std::array<uint32_t, 256> kCrcTable = MakeTable();

uint32_t CrcStep(uint32_t crc, uint8_t b) {
    return kCrcTable[(crc ^ b) & 0xFF] ^ (crc >> 8);
}

} // namespace

// OPENSSL_cleanse is used because a plain memset on an object about to go may be optimised away.
TraditionalDecryption::~TraditionalDecryption() {
    OPENSSL_cleanse(keys_, sizeof keys_);
}

// The keys step as a chain: each takes the value just computed for the one before it, so the order
// of the lines matters. The arithmetic wraps at 32 bits.
void TraditionalDecryption::Update(uint8_t plain) {
    keys_[0] = CrcStep(keys_[0], plain);
    keys_[1] = (keys_[1] + (keys_[0] & 0xFF)) * 134775813u + 1;
    keys_[2] = CrcStep(keys_[2], static_cast<uint8_t>(keys_[1] >> 24));
}

uint8_t TraditionalDecryption::Decrypt(uint8_t c) {
    // t is at most 0xFFFF, so the product, at most 65535 * 65534 = 4294770690, still fits in 32
    // bits.
    const uint32_t t = (keys_[2] | 2) & 0xFFFF;
    const auto plain = static_cast<uint8_t>(c ^ static_cast<uint8_t>((t * (t ^ 1)) >> 8));
    // The keys step on the plain byte, so each byte must be decrypted exactly once and in stored
    // order; a skipped one garbles what follows.
    Update(plain);
    return plain;
}

uint16_t TraditionalDecryption::Open(const char* password, std::initializer_list<uint8_t> checks) {
    keys_[0] = 0x12345678;
    keys_[1] = 0x23456789;
    keys_[2] = 0x34567890;
    for (const char* p = password; *p != '\0'; ++p)
        Update(static_cast<uint8_t>(*p));
    uint8_t header[kHeaderSize];
    size_t got = 0;
    // A read may give fewer bytes than asked for, so it is repeated; an end and an error both
    // count as a header cut short.
    while (got < sizeof header) {
        const int64_t n = raw_.Read(header + got, sizeof header - got);
        if (n <= 0)
            return code::UnexpectedEnd;
        got += static_cast<size_t>(n);
    }
    // Only the last byte is compared, but all twelve must pass through Decrypt to bring the keys
    // to where the data begins.
    uint8_t last = 0;
    for (const uint8_t c : header)
        last = Decrypt(c);
    OPENSSL_cleanse(header, sizeof header);
    for (const uint8_t check : checks) {
        if (last == check)
            return code::Ok;
    }
    return code::BadPassword;
}

// Decrypts in place, going on from the keys Open left, so Open must have returned Ok first. With n
// at 0 or -1 the loop does nothing and n is passed on.
int64_t TraditionalDecryption::Read(uint8_t* buf, size_t cap) {
    const int64_t n = raw_.Read(buf, cap);
    for (int64_t i = 0; i < n; ++i)
        buf[i] = Decrypt(buf[i]);
    return n;
}

} // namespace dunzip
