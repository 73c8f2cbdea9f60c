// SPDX-License-Identifier: MIT
// One entry's decoded bytes: libzip's decoding where it is sound, else raw data through a
// decoder of ours, with the size and the CRC checked at the end either way.
#pragma once

#include "EngineCodes.h"
#include "StrongDecryption.h"
#include "ZipArchive.h"
#include "ZipFileSource.h"
#include "decoders/Decoder.h"

#include <cstdint>
#include <memory>

namespace dunzip {

class EntryStream {
public:
    EntryStream() = default;
    ~EntryStream();
    EntryStream(const EntryStream&) = delete;
    EntryStream& operator=(const EntryStream&) = delete;

    // Opens entry i of archive; password may be null. Returns code::Ok or the engine code
    // (NeedPassword, UnknownMethod, BadPassword, UnexpectedEnd, BadStructure, OutOfMemory).
    // For a strongly encrypted entry, UnknownMethod comes with Strong() saying why.
    uint16_t Open(const ZipArchive& archive, uint32_t i, const char* password);
    // Up to cap decoded bytes; 0 once the entry is complete and checked; -1 with Error().
    int64_t Read(uint8_t* buf, size_t cap);
    uint16_t Error() const { return error_; }
    // True when the failure may come from a wrong password that passed traditional
    // encryption's one-byte check: the format cannot tell that from damaged data.
    bool MaybeWrongPassword() const { return maybeWrongPassword_; }
    // The decryption of a strongly encrypted entry once Open has read its header, else null.
    const StrongDecryption* Strong() const { return strong_.get(); }

private:
    uint16_t OpenRaw(const ZipArchive& archive, uint32_t i, const char* password);
    uint16_t OpenStrong(const CdEntry& cd, const char* password);
    uint16_t CodeOf(int zipError);
    int64_t Fail(uint16_t code);
    int64_t Finish();

    zip_file_t* file_ = nullptr;
    std::unique_ptr<ZipFileSource> raw_;
    std::unique_ptr<StrongDecryption> strong_; // between raw_ and the decoder when present
    std::unique_ptr<Decoder> decoder_;
    bool traditional_ = false;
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
