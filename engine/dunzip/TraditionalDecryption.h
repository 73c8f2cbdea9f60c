// SPDX-License-Identifier: MIT
// Traditional PKWARE encryption: checks a password with the entry's 12-byte header, then gives
// the entry's data decrypted.
#pragma once

#include "decoders/ByteSource.h"

#include <cstdint>
#include <initializer_list>

namespace dunzip {

class TraditionalDecryption : public ByteSource {
public:
    // The header's size: what the encryption adds in front of the data.
    static constexpr size_t kHeaderSize = 12;

    // raw gives the entry's stored data and must outlive this object.
    explicit TraditionalDecryption(ByteSource& raw) : raw_(raw) {}
    // The keys made of the password are wiped.
    ~TraditionalDecryption() override;
    TraditionalDecryption(const TraditionalDecryption&) = delete;
    TraditionalDecryption& operator=(const TraditionalDecryption&) = delete;

    // Makes the keys of password and decrypts the header, whose last byte must be one of checks
    // (writers use the CRC's high byte or the time's). The password is read, never kept.
    // Returns code::Ok, BadPassword, or UnexpectedEnd when the data is shorter than the header.
    uint16_t Open(const char* password, std::initializer_list<uint8_t> checks);
    // The decrypted data; -1 when the stored data could not be read.
    int64_t Read(uint8_t* buf, size_t cap) override;

private:
    void Update(uint8_t plain);
    uint8_t Decrypt(uint8_t c);

    ByteSource& raw_;
    uint32_t keys_[3] = {0, 0, 0};
};

} // namespace dunzip
