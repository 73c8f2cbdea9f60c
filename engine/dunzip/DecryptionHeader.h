// SPDX-License-Identifier: MIT
// The decryption header in front of a strongly encrypted entry's data, after its IV and size.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dunzip {

class DecryptionHeader {
public:
    // The one record format there is.
    static constexpr uint16_t kFormat = 3;
    // Flags: bit 0 says a password opens the entry (else only a certificate does).
    static constexpr uint16_t kPasswordFlag = 0x0001;

    // Parses the size bytes at p that follow the header's size field. The fields point into p,
    // which must outlive them. False when the fields do not fill exactly those bytes.
    bool Parse(const uint8_t* p, size_t size);

    uint16_t Format() const { return format_; }
    uint16_t AlgId() const { return algId_; }
    uint16_t Flags() const { return flags_; }
    // The encrypted random data the file session key is made from.
    const uint8_t* RandomData() const { return erd_; }
    size_t RandomDataSize() const { return erdSize_; }
    // The encrypted password validation data, its CRC-32 in its last four bytes.
    const uint8_t* Validation() const { return validation_; }
    size_t ValidationSize() const { return validationSize_; }

private:
    uint16_t format_ = 0;
    uint16_t algId_ = 0;
    uint16_t flags_ = 0;
    const uint8_t* erd_ = nullptr;
    size_t erdSize_ = 0;
    const uint8_t* validation_ = nullptr;
    size_t validationSize_ = 0;
};

} // namespace dunzip
