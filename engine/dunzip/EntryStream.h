// SPDX-License-Identifier: MIT
// One entry's decoded bytes, read by our own reader: the local header checked against the
// central record, the data decrypted and decoded, its size and CRC (or AES code) checked.
#pragma once

#include "AesDecryption.h"
#include "EngineCodes.h"
#include "LocalHeader.h"
#include "RawEntrySource.h"
#include "StrongDecryption.h"
#include "TraditionalDecryption.h"
#include "ZipArchive.h"
#include "decoders/Decoder.h"

#include <cstdint>
#include <memory>

namespace dunzip {

class EntryFacts;

class EntryStream {
public:
    EntryStream() = default;
    EntryStream(const EntryStream&) = delete;
    EntryStream& operator=(const EntryStream&) = delete;

    // Opens entry i of archive; password may be null. Returns code::Ok or the engine code
    // (NeedPassword, UnknownMethod, BadPassword, UnexpectedEnd, BadStructure, OutOfMemory).
    // BadStructure with Mismatch() other than None: the local header disagrees with the central
    // record. For a strongly encrypted entry, UnknownMethod comes with Strong() saying why.
    uint16_t Open(const ZipArchive& archive, uint32_t i, const char* password);
    // Up to cap decoded bytes; 0 once the entry is complete and checked; -1 with Error().
    int64_t Read(uint8_t* buf, size_t cap);
    uint16_t Error() const { return error_; }
    // What in the local header disagrees with the central record, after Open.
    LocalHeader::Mismatch Mismatch() const { return local_.Fault(); }
    // True when the failure may come from a wrong password that passed traditional
    // encryption's one-byte check: the format cannot tell that from damaged data.
    bool MaybeWrongPassword() const { return maybeWrongPassword_; }
    // After Open: the rest of the stored data is read ahead on a thread of its own, at most
    // pieces pieces of pieceBytes (see RawEntrySource::StartReadAhead); Read gives the same.
    void StartReadAhead(size_t pieceBytes, size_t pieces) {
        if (raw_ != nullptr)
            raw_->StartReadAhead(pieceBytes, pieces);
    }
    // After Open: where the entry's stored data starts in the archive.
    uint64_t DataStart() const { return local_.DataStart(); }
    // The decryption of a strongly encrypted entry once Open has read its header, else null.
    const StrongDecryption* Strong() const { return strong_.get(); }

private:
    uint16_t OpenDecryption(const CdEntry& cd, const EntryFacts& facts, const char* password,
                            uint64_t& payload);
    uint16_t OpenStrong(const CdEntry& cd, const char* password);
    ByteSource& Data();
    int64_t Fail(uint16_t code);
    int64_t Finish();

    LocalHeader local_;
    std::unique_ptr<RawEntrySource> raw_;
    // At most one decryption sits between raw_ and the decoder.
    std::unique_ptr<TraditionalDecryption> traditional_;
    std::unique_ptr<AesDecryption> aes_;
    std::unique_ptr<StrongDecryption> strong_;
    std::unique_ptr<Decoder> decoder_;
    bool checkCrc_ = false;
    uint32_t expectedCrc_ = 0;
    uint32_t crc_ = 0;
    uint64_t size_ = 0;
    uint64_t done_ = 0;
    uint16_t error_ = code::Ok;
    bool maybeWrongPassword_ = false;
    bool finished_ = false;
};

} // namespace dunzip
