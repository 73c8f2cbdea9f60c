// SPDX-License-Identifier: MIT
// One entry's decoded bytes: libzip's decoding where it is sound, else raw data through a
// decoder of ours, with the size and the CRC checked at the end either way.
#include "EntryStream.h"

#include "Crc32.h"
#include "EngineCodes.h"
#include "EntryFacts.h"
#include "decoders/DecoderFactory.h"

namespace dunzip {

EntryStream::~EntryStream() {
    decoder_.reset();
    strong_.reset();
    raw_.reset();
    if (file_ != nullptr)
        zip_fclose(file_);
}

uint16_t EntryStream::CodeOf(int zipError) {
    switch (zipError) {
    case ZIP_ER_WRONGPASSWD:
        return code::BadPassword;
    case ZIP_ER_NOPASSWD:
        return code::NeedPassword;
    case ZIP_ER_COMPNOTSUPP:
    case ZIP_ER_ENCRNOTSUPP:
        return code::UnknownMethod;
    case ZIP_ER_MEMORY:
        return code::OutOfMemory;
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
    case ZIP_ER_EOF:
        return code::UnexpectedEnd;
    case ZIP_ER_CRC:
        return code::BadCrc;
    default:
        return code::BadStructure;
    }
}

uint16_t EntryStream::Open(const ZipArchive& archive, uint32_t i, const char* password) {
    const CdEntry& cd = archive.Entry(i);
    const EntryFacts facts(cd, archive.Name(i));
    traditional_ = facts.IsEncrypted() && !facts.IsAes() && !facts.IsStrongEncrypted();
    size_ = cd.UncompressedSize;
    expectedCrc_ = cd.Crc32;
    if (facts.IsStrongEncrypted() || !DecoderFactory::LibzipDecodes(cd.Method, facts.IsAe2()))
        return OpenRaw(archive, i, password);
    zip_error_clear(archive.Handle());
    file_ =
        zip_fopen_index_encrypted(archive.Handle(), i, 0, facts.IsEncrypted() ? password : nullptr);
    if (file_ == nullptr)
        return CodeOf(zip_error_code_zip(zip_get_error(archive.Handle())));
    return code::Ok;
}

uint16_t EntryStream::OpenRaw(const ZipArchive& archive, uint32_t i, const char* password) {
    const CdEntry& cd = archive.Entry(i);
    const EntryFacts facts(cd, archive.Name(i));
    const bool strong = facts.IsStrongEncrypted();
    zip_error_clear(archive.Handle());
    // libzip cannot decrypt strong encryption: it hands over the data as stored.
    file_ = zip_fopen_index_encrypted(archive.Handle(), i,
                                      strong ? ZIP_FL_ENCRYPTED : ZIP_FL_COMPRESSED,
                                      facts.IsEncrypted() && !strong ? password : nullptr);
    if (file_ == nullptr)
        return CodeOf(zip_error_code_zip(zip_get_error(archive.Handle())));
    raw_ = std::make_unique<ZipFileSource>(file_);
    DecodeParams params;
    params.Method = cd.Method;
    params.Flags = cd.Flags;
    const uint64_t overhead = facts.EncryptionOverhead();
    params.CompressedSize = cd.CompressedSize > overhead ? cd.CompressedSize - overhead : 0;
    params.UncompressedSize = cd.UncompressedSize;
    if (strong) {
        if (const uint16_t rc = OpenStrong(cd, password); rc != code::Ok)
            return rc;
        params.CompressedSize = strong_->PayloadSize();
    }
    decoder_ = DecoderFactory::Make(params, strong ? static_cast<ByteSource&>(*strong_) : *raw_);
    if (decoder_ == nullptr)
        return code::UnknownMethod;
    checkCrc_ = !facts.IsAe2();
    crc_ = 0;
    return code::Ok;
}

uint16_t EntryStream::OpenStrong(const CdEntry& cd, const char* password) {
    strong_ =
        std::make_unique<StrongDecryption>(*raw_, cd.CompressedSize, cd.Crc32, cd.UncompressedSize);
    const uint16_t rc = strong_->Open(password);
    if (rc != code::Ok && raw_->ZipError() != 0)
        return CodeOf(raw_->ZipError());
    return rc;
}

int64_t EntryStream::Fail(uint16_t rc) {
    // A wrong password that passed the check byte shows as a bad CRC or as garbage data.
    maybeWrongPassword_ = traditional_ && (rc == code::BadCrc || rc == code::BadStructure ||
                                           rc == code::UnexpectedEnd);
    error_ = maybeWrongPassword_ ? code::BadPassword : rc;
    return -1;
}

int64_t EntryStream::Read(uint8_t* buf, size_t cap) {
    if (error_ != code::Ok)
        return -1;
    if (finished_)
        return 0;
    int64_t n = 0;
    if (decoder_ != nullptr) {
        n = decoder_->Read(buf, cap);
        if (n < 0 && raw_->ZipError() != 0)
            return Fail(CodeOf(raw_->ZipError()));
        if (n < 0)
            return Fail(strong_ != nullptr && strong_->Error() != code::Ok ? strong_->Error()
                                                                           : decoder_->Error());
        if (checkCrc_ && n > 0)
            crc_ = Crc32::Update(crc_, buf, static_cast<size_t>(n));
    } else {
        n = zip_fread(file_, buf, cap);
        if (n < 0)
            return Fail(CodeOf(zip_error_code_zip(zip_file_get_error(file_))));
    }
    done_ += static_cast<uint64_t>(n);
    if (done_ > size_)
        return Fail(code::BadStructure); // more data than the entry declares
    return n == 0 ? Finish() : n;
}

int64_t EntryStream::Finish() {
    // The strong decryption has read exactly the entry's data; reading on, libzip would check
    // the CRC of a stored entry against its still encrypted bytes.
    if (strong_ != nullptr && !strong_->Finish())
        return Fail(raw_->ZipError() != 0 ? CodeOf(raw_->ZipError()) : strong_->Error());
    uint64_t left = 0;
    if (strong_ == nullptr && raw_ != nullptr && !raw_->Drain(left))
        return Fail(CodeOf(raw_->ZipError()));
    // Data that goes on after the decoder's end is as damaged as data that stops short.
    if (done_ != size_ || left > 0 || (decoder_ != nullptr && decoder_->Unused() > 0))
        return Fail(code::BadStructure);
    if (checkCrc_ && crc_ != expectedCrc_)
        return Fail(code::BadCrc);
    finished_ = true;
    return 0;
}

} // namespace dunzip
