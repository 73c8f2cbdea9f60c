// SPDX-License-Identifier: MIT
// Password-based PKWARE strong encryption (AES, 3DES): checks the password against an entry's
// decryption header, then gives the entry's data decrypted.
#include "StrongDecryption.h"

#include "SessionKey.h"
#include "WipedBytes.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace dunzip {

namespace {

// The header's fields fill at most a few 64 KiB blocks: anything larger is not a header.
constexpr uint64_t kMaxHeader = 256 * 1024;
constexpr size_t kChunk = 64 * 1024; // a multiple of every block size

uint32_t Little(const uint8_t* p, size_t width) {
    uint32_t v = 0;
    for (size_t i = 0; i < width; ++i)
        v |= static_cast<uint32_t>(p[i]) << (8 * i);
    return v;
}

// The length of data without its block padding (each padding byte holds the padding's length),
// or SIZE_MAX when the padding is malformed.
size_t Unpadded(const uint8_t* data, size_t size, size_t block) {
    const uint8_t pad = size > 0 ? data[size - 1] : 0;
    if (pad == 0 || pad > block || pad > size)
        return SIZE_MAX;
    for (size_t i = size - pad; i < size; ++i) {
        if (data[i] != pad)
            return SIZE_MAX;
    }
    return size - pad;
}

} // namespace

bool StrongDecryption::ReadExactly(uint8_t* buf, size_t size) {
    while (size > 0) {
        const int64_t n = raw_.Read(buf, size);
        if (n <= 0)
            return false;
        buf += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

uint16_t StrongDecryption::ReadHeader() {
    uint8_t field[4];
    if (dataSize_ < 6)
        return code::BadStructure;
    if (!ReadExactly(field, 2))
        return code::UnexpectedEnd;
    const size_t ivSize = Little(field, 2);
    std::vector<uint8_t> storedIv(ivSize);
    if (6 + ivSize > dataSize_)
        return code::BadStructure;
    if (!ReadExactly(storedIv.data(), ivSize) || !ReadExactly(field, 4))
        return code::UnexpectedEnd;
    const uint64_t size = Little(field, 4);
    if (size > kMaxHeader || 6 + ivSize + size > dataSize_)
        return code::BadStructure;
    headerBytes_.resize(size);
    if (!ReadExactly(headerBytes_.data(), headerBytes_.size()))
        return code::UnexpectedEnd;
    if (!header_.Parse(headerBytes_.data(), headerBytes_.size()))
        return code::BadStructure;
    payload_ = dataSize_ - 6 - ivSize - size;
    left_ = payload_;
    if (header_.Format() != DecryptionHeader::kFormat || !CbcCipher::Supports(header_.AlgId())) {
        refusal_ = Refusal::Algorithm;
        return code::UnknownMethod;
    }
    block_ = CbcCipher::BlockSize(header_.AlgId());
    // Every part is whole blocks, the data at least one: its padding.
    if (header_.RandomDataSize() == 0 || header_.RandomDataSize() % block_ != 0 ||
        header_.ValidationSize() < 4 || header_.ValidationSize() % block_ != 0 || payload_ == 0 ||
        payload_ % block_ != 0)
        return code::BadStructure;
    MakeIv(storedIv.data(), storedIv.size());
    return code::Ok;
}

void StrongDecryption::MakeIv(const uint8_t* stored, size_t storedSize) {
    // An IV shorter or longer than a block is filled with zeros or cut; an entry that stores none
    // uses its CRC-32 and its 64-bit size instead.
    uint8_t made[12];
    if (storedSize == 0) {
        for (size_t i = 0; i < 4; ++i)
            made[i] = static_cast<uint8_t>(crc_ >> (8 * i));
        for (size_t i = 0; i < 8; ++i)
            made[4 + i] = static_cast<uint8_t>(size_ >> (8 * i));
        stored = made;
        storedSize = sizeof made;
    }
    iv_.assign(block_, 0);
    std::memcpy(iv_.data(), stored, std::min(storedSize, block_));
}

uint16_t StrongDecryption::CheckPassword(const char* password) {
    const uint16_t alg = header_.AlgId();
    const size_t keySize = CbcCipher::KeySize(alg);
    WipedBytes random(header_.RandomDataSize());
    {
        const WipedBytes master =
            SessionKey::FromPassword(password, std::strlen(password), keySize);
        CbcCipher erd;
        if (master.Empty() || !erd.Start(alg, master.Data(), iv_.data()) ||
            !erd.Decrypt(header_.RandomData(), random.Data(), random.Size()))
            return code::OutOfMemory;
    }
    // A wrong master key leaves padding of noise.
    const size_t randomSize = Unpadded(random.Data(), random.Size(), block_);
    if (randomSize == SIZE_MAX)
        return code::BadPassword;
    const WipedBytes file =
        SessionKey::FromRandomData(iv_.data(), iv_.size(), random.Data(), randomSize, keySize);
    if (file.Empty() || !cipher_.Start(alg, file.Data(), iv_.data()))
        return code::OutOfMemory;
    // The validation data opens the stream the file key decrypts; the entry's data goes on from it.
    std::vector<uint8_t> check(header_.ValidationSize());
    if (!cipher_.Decrypt(header_.Validation(), check.data(), check.size()))
        return code::OutOfMemory;
    const size_t n = check.size() - 4;
    const uint32_t crc = static_cast<uint32_t>(crc32(0, check.data(), static_cast<uInt>(n)));
    return crc == Little(check.data() + n, 4) ? code::Ok : code::BadPassword;
}

uint16_t StrongDecryption::Open(const char* password) {
    if (const uint16_t rc = ReadHeader(); rc != code::Ok)
        return rc;
    if ((header_.Flags() & DecryptionHeader::kPasswordFlag) == 0) {
        refusal_ = Refusal::Certificate;
        return code::UnknownMethod;
    }
    if (password == nullptr)
        return code::NeedPassword;
    const uint16_t rc = CheckPassword(password);
    headerBytes_.clear();
    headerBytes_.shrink_to_fit();
    if (rc == code::Ok)
        chunk_.resize(static_cast<size_t>(std::min<uint64_t>(kChunk, payload_)));
    return rc;
}

int64_t StrongDecryption::Fail(uint16_t rc) {
    error_ = rc;
    return -1;
}

uint16_t StrongDecryption::Refill() {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(chunk_.size(), left_));
    if (!ReadExactly(chunk_.data(), n))
        return code::UnexpectedEnd;
    if (!cipher_.Decrypt(chunk_.data(), chunk_.data(), n))
        return code::OutOfMemory;
    left_ -= n;
    chunkAt_ = 0;
    chunkEnd_ = n;
    if (left_ == 0) {
        chunkEnd_ = Unpadded(chunk_.data(), n, block_);
        if (chunkEnd_ == SIZE_MAX)
            return code::BadStructure;
    }
    return code::Ok;
}

int64_t StrongDecryption::Read(uint8_t* buf, size_t cap) {
    if (error_ != code::Ok || chunk_.empty())
        return Fail(error_ != code::Ok ? error_ : code::BadStructure); // not opened
    while (chunkAt_ == chunkEnd_) {
        if (left_ == 0)
            return 0;
        if (const uint16_t rc = Refill(); rc != code::Ok)
            return Fail(rc);
    }
    const size_t n = std::min(cap, chunkEnd_ - chunkAt_);
    std::memcpy(buf, chunk_.data() + chunkAt_, n);
    chunkAt_ += n;
    return static_cast<int64_t>(n);
}

bool StrongDecryption::Finish() {
    uint8_t probe[1];
    const int64_t n = Read(probe, sizeof probe);
    if (n > 0)
        Fail(code::BadStructure); // decrypted data beyond the entry's end
    return n == 0;
}

} // namespace dunzip
