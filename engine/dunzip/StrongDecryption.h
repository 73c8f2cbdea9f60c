// SPDX-License-Identifier: MIT
// Password-based PKWARE strong encryption (AES, 3DES): checks the password against an entry's
// decryption header, then gives the entry's data decrypted.
#pragma once

#include "CbcCipher.h"
#include "DecryptionHeader.h"
#include "EngineCodes.h"
#include "decoders/ByteSource.h"

#include <cstdint>
#include <vector>

namespace dunzip {

class StrongDecryption : public ByteSource {
public:
    // Why an entry cannot be decrypted although its data is sound.
    enum class Refusal { None, Certificate, Algorithm };

    // raw gives the entry's stored data, dataSize bytes (its compressed size); crc and size are
    // the entry's CRC-32 and uncompressed size, which stand in for an IV the entry does not store.
    // raw must outlive this object.
    StrongDecryption(ByteSource& raw, uint64_t dataSize, uint32_t crc, uint64_t size)
        : raw_(raw), dataSize_(dataSize), crc_(crc), size_(size) {}

    // Reads the decryption header and checks password (null when none was given) with it. The
    // password is read, never kept; the keys made of it are wiped when this call returns. Returns
    // code::Ok, NeedPassword, BadPassword, UnknownMethod (with Refused() saying why),
    // UnexpectedEnd, BadStructure or OutOfMemory.
    uint16_t Open(const char* password);
    Refusal Refused() const { return refusal_; }
    uint16_t Format() const { return header_.Format(); }
    uint16_t AlgId() const { return header_.AlgId(); }
    // Bytes of encrypted data after the header: what the decrypted data holds at most.
    uint64_t PayloadSize() const { return payload_; }

    // The decrypted data, its padding removed; -1 with Error() on a failure.
    int64_t Read(uint8_t* buf, size_t cap) override;
    // Reads what is left once the decoder is done. False, with Error(), when decrypted bytes were
    // left over, the padding is malformed or the data ends early.
    bool Finish();
    uint16_t Error() const { return error_; }

private:
    bool ReadExactly(uint8_t* buf, size_t size);
    uint16_t ReadHeader();
    void MakeIv(const uint8_t* stored, size_t storedSize);
    uint16_t CheckPassword(const char* password);
    uint16_t Refill();
    int64_t Fail(uint16_t rc);

    ByteSource& raw_;
    uint64_t dataSize_;
    uint32_t crc_;
    uint64_t size_;
    std::vector<uint8_t> headerBytes_;
    DecryptionHeader header_;
    std::vector<uint8_t> iv_;
    CbcCipher cipher_;
    size_t block_ = 16;
    uint64_t payload_ = 0;
    uint64_t left_ = 0; // encrypted bytes not read yet
    std::vector<uint8_t> chunk_;
    size_t chunkAt_ = 0, chunkEnd_ = 0;
    Refusal refusal_ = Refusal::None;
    uint16_t error_ = code::Ok;
};

} // namespace dunzip
