// SPDX-License-Identifier: MIT
// An entry's local header: read where the central record says, checked against that record, and
// where the entry's data starts.
#include "LocalHeader.h"

#include "Crc32.h"
#include "EngineCodes.h"
#include "NameDecoder.h"
#include "ZipLayout.h"

#include <cstring>
#include <vector>

namespace dunzip {

namespace {

using namespace layout;
constexpr uint32_t kLocalSig = 0x04034b50;
constexpr uint16_t kDataDescriptor = 0x0008, kMaskedHeader = 0x2000;
constexpr uint32_t kFull32 = 0xFFFFFFFF;
constexpr uint16_t kAesMethod = 99;

// The flag bits that change how the data is read: encryption (traditional or strong), and the
// variants of implode (window, trees) and LZMA (end marker).
uint16_t MeaningfulFlags(uint16_t method) {
    constexpr uint16_t kEncryption = 0x0041;
    if (method == 6)
        return kEncryption | 0x0006;
    if (method == 14)
        return kEncryption | 0x0002;
    return kEncryption;
}

// The data of the first extra field id in extra (len bytes), or null.
const uint8_t* FindField(const uint8_t* extra, size_t len, uint16_t id, size_t& fieldLen) {
    for (size_t q = 0; q + 4 <= len; q += 4 + static_cast<size_t>(U16(extra + q + 2))) {
        fieldLen = U16(extra + q + 2);
        if (q + 4 + fieldLen > len)
            return nullptr;
        if (U16(extra + q) == id)
            return extra + q + 4;
    }
    return nullptr;
}

bool AllAscii(const uint8_t* s, size_t len) {
    for (size_t i = 0; i < len; ++i) {
        if (s[i] >= 0x80)
            return false;
    }
    return true;
}

} // namespace

uint16_t LocalHeader::Read(const ArchiveInput& in, const CdEntry& cd, const char* name) {
    fault_ = Mismatch::None;
    uint8_t h[kSize];
    if (!in.ReadAt(cd.LocalOffset, h, sizeof h))
        return code::UnexpectedEnd;
    if (U32(h) != kLocalSig) {
        fault_ = Mismatch::Signature;
        return code::Ok;
    }
    const size_t nameLen = U16(h + 26), extraLen = U16(h + 28);
    std::vector<uint8_t> rest(nameLen + extraLen);
    if (!rest.empty() && !in.ReadAt(cd.LocalOffset + kSize, rest.data(), rest.size()))
        return code::UnexpectedEnd;
    dosTime_ = U16(h + 10);
    dataStart_ = cd.LocalOffset + kSize + nameLen + extraLen;
    if ((U16(h + 6) & kMaskedHeader) != 0 || (cd.Flags & kMaskedHeader) != 0)
        return code::Ok;
    fault_ = SameName(rest.data(), nameLen, cd, name)
                 ? Compare(h, rest.data() + nameLen, extraLen, cd)
                 : Mismatch::Name;
    return code::Ok;
}

bool LocalHeader::SameName(const uint8_t* stored, size_t len, const CdEntry& cd, const char* name) {
    if (len == cd.NameLen && Crc32::Update(0, stored, len) == cd.NameCrc)
        return true; // stored alike
    // Writers put a name of other than ASCII in a local header as they please (a stand-in, a
    // Unicode path field of their own, one that does not match the header's name): only names
    // of ASCII in both records say something when they differ.
    if (!AllAscii(stored, len) ||
        !AllAscii(reinterpret_cast<const uint8_t*>(name), std::strlen(name)))
        return true;
    NameDecoder::Stored local;
    local.Name = stored;
    local.NameLen = len;
    local.Host = static_cast<uint8_t>(cd.MadeBy >> 8);
    std::vector<char> decoded;
    return NameDecoder::Append(local, decoded) && std::strcmp(decoded.data(), name) == 0;
}

LocalHeader::Mismatch LocalHeader::Compare(const uint8_t* h, const uint8_t* extra, size_t extraLen,
                                           const CdEntry& cd) {
    const uint16_t flags = U16(h + 6), method = U16(h + 8);
    if (method != (cd.AesVersion != 0 ? kAesMethod : cd.Method))
        return Mismatch::Method;
    const uint16_t meaningful = MeaningfulFlags(cd.Method);
    if ((flags & meaningful) != (cd.Flags & meaningful))
        return Mismatch::Flags;
    // With a data descriptor the header may leave the CRC and sizes out.
    if ((flags & kDataDescriptor) != 0 || (cd.Flags & kDataDescriptor) != 0)
        return Mismatch::None;
    if (U32(h + 14) != cd.Crc32)
        return Mismatch::Crc;
    return SizesAgree(h, extra, extraLen, cd) ? Mismatch::None : Mismatch::Sizes;
}

bool LocalHeader::SizesAgree(const uint8_t* h, const uint8_t* extra, size_t extraLen,
                             const CdEntry& cd) {
    uint64_t packed = U32(h + 18), size = U32(h + 22);
    if (packed == kFull32 || size == kFull32) {
        // ZIP64: the field should hold both sizes, the original first; some writers give only
        // those the header left full, in that order.
        size_t len = 0, at = 0;
        const uint8_t* z = FindField(extra, extraLen, 0x0001, len);
        if (z == nullptr)
            return false;
        const bool both = len >= 16;
        for (uint64_t* slot : {&size, &packed}) {
            if (*slot != kFull32 && !both)
                continue;
            if (at + 8 > len)
                return false;
            *slot = U64(z + at);
            at += 8;
        }
    }
    return packed == cd.CompressedSize && size == cd.UncompressedSize;
}

} // namespace dunzip
