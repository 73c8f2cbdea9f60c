// SPDX-License-Identifier: MIT
// One entry's decoded bytes, read by our own reader: the local header checked against the
// central record, the data decrypted and decoded, its size and CRC (or AES code) checked.
#include "EntryStream.h"

#include "Crc32.h"
#include "EntryFacts.h"
#include "decoders/DecoderFactory.h"

namespace dunzip {

uint16_t EntryStream::Open(const ZipArchive& archive, uint32_t i, const char* password) {
    const CdEntry& cd = archive.Entry(i);
    const EntryFacts facts(cd, archive.Name(i));
    size_ = cd.UncompressedSize;
    expectedCrc_ = cd.Crc32;
    if (const uint16_t rc = local_.Read(archive.Input(), cd, archive.Name(i)); rc != code::Ok)
        return rc;
    if (local_.Fault() != LocalHeader::Mismatch::None)
        return code::BadStructure;
    // The data lies wholly before the central directory (the sizes have been checked).
    raw_ = std::make_unique<RawEntrySource>(archive.Input(), local_.DataStart(), cd.CompressedSize);
    uint64_t payload = cd.CompressedSize;
    if (const uint16_t rc = OpenDecryption(cd, facts, password, payload); rc != code::Ok)
        return rc;
    DecodeParams params;
    params.Method = cd.Method;
    params.Flags = cd.Flags;
    params.CompressedSize = payload;
    params.UncompressedSize = cd.UncompressedSize;
    decoder_ = DecoderFactory::Make(params, Data());
    if (decoder_ == nullptr)
        return code::UnknownMethod;
    checkCrc_ = !facts.IsAe2();
    crc_ = 0;
    return code::Ok;
}

uint16_t EntryStream::OpenDecryption(const CdEntry& cd, const EntryFacts& facts,
                                     const char* password, uint64_t& payload) {
    if (!facts.IsEncrypted())
        return code::Ok;
    if (facts.IsStrongEncrypted()) {
        if (const uint16_t rc = OpenStrong(cd, password); rc != code::Ok)
            return rc;
        payload = strong_->PayloadSize();
        return code::Ok;
    }
    if (password == nullptr)
        return code::NeedPassword;
    if (cd.CompressedSize < facts.EncryptionOverhead())
        return code::UnexpectedEnd; // not even the encryption's own bytes are there
    payload = cd.CompressedSize - facts.EncryptionOverhead();
    if (facts.IsAes()) {
        aes_ = std::make_unique<AesDecryption>(*raw_, cd.CompressedSize, cd.AesStrength);
        return aes_->Open(password);
    }
    // The check byte is the CRC's high byte, or the time's (the usual one with a data
    // descriptor, whose writer did not know the CRC yet); either is taken.
    traditional_ = std::make_unique<TraditionalDecryption>(*raw_);
    return traditional_->Open(password, {static_cast<uint8_t>(cd.Crc32 >> 24),
                                         static_cast<uint8_t>(cd.DosTime >> 8),
                                         static_cast<uint8_t>(local_.DosTime() >> 8)});
}

uint16_t EntryStream::OpenStrong(const CdEntry& cd, const char* password) {
    strong_ =
        std::make_unique<StrongDecryption>(*raw_, cd.CompressedSize, cd.Crc32, cd.UncompressedSize);
    return strong_->Open(password);
}

ByteSource& EntryStream::Data() {
    if (traditional_ != nullptr)
        return *traditional_;
    if (aes_ != nullptr)
        return *aes_;
    if (strong_ != nullptr)
        return *strong_;
    return *raw_;
}

int64_t EntryStream::Fail(uint16_t rc) {
    // A wrong password that passed the check byte shows as a bad CRC or as garbage data.
    maybeWrongPassword_ =
        traditional_ != nullptr &&
        (rc == code::BadCrc || rc == code::BadStructure || rc == code::UnexpectedEnd);
    error_ = maybeWrongPassword_ ? code::BadPassword : rc;
    return -1;
}

int64_t EntryStream::Read(uint8_t* buf, size_t cap) {
    if (error_ != code::Ok)
        return -1;
    if (finished_)
        return 0;
    const int64_t n = decoder_->Read(buf, cap);
    if (n < 0) {
        const uint16_t layer = aes_ != nullptr      ? aes_->Error()
                               : strong_ != nullptr ? strong_->Error()
                                                    : code::Ok;
        return Fail(layer != code::Ok ? layer : decoder_->Error());
    }
    if (checkCrc_ && n > 0)
        crc_ = Crc32::Update(crc_, buf, static_cast<size_t>(n));
    done_ += static_cast<uint64_t>(n);
    if (done_ > size_)
        return Fail(code::BadStructure); // more data than the entry declares
    return n == 0 ? Finish() : n;
}

int64_t EntryStream::Finish() {
    if (done_ != size_)
        return Fail(code::BadStructure);
    // Bytes after the end of a compressed stream, within the entry's data, are left unread as
    // other readers leave them; the AES code covers them, so they are read for it.
    if (strong_ != nullptr && !strong_->Finish())
        return Fail(strong_->Error());
    if (aes_ != nullptr && !aes_->Finish())
        return Fail(aes_->Error());
    if (checkCrc_ && crc_ != expectedCrc_)
        return Fail(code::BadCrc);
    finished_ = true;
    return 0;
}

} // namespace dunzip
