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
constexpr uint16_t kDataDescriptor = 0x0008;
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

// The first field with id in the extra block, or null; len gets its size.
const uint8_t* Field(const uint8_t* x, size_t xLen, uint16_t id, size_t& len) {
    for (size_t q = 0; q + 4 <= xLen; q += 4 + static_cast<size_t>(U16(x + q + 2))) {
        len = U16(x + q + 2);
        if (q + 4 + len > xLen)
            return nullptr;
        if (U16(x + q) == id)
            return x + q + 4;
    }
    return nullptr;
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
    const uint8_t* extra = rest.data() + nameLen;
    fault_ = SameName(rest.data(), nameLen, extra, extraLen, U16(h + 6), cd, name)
                 ? Compare(h, extra, extraLen, cd)
                 : Mismatch::Name;
    return code::Ok;
}

bool LocalHeader::SameName(const uint8_t* stored, size_t len, const uint8_t* extra, size_t extraLen,
                           uint16_t flags, const CdEntry& cd, const char* name) {
    if (len == cd.NameLen && Crc32::Update(0, stored, len) == cd.NameCrc)
        return true;
    // Stored differently (one CP437, one UTF-8, say), the two may still decode to the same
    // name: the local header's own Unicode path field counts as it does in the directory.
    NameDecoder::Stored local;
    local.Name = stored;
    local.NameLen = len;
    local.MarkedUtf8 = (flags & 0x0800) != 0;
    local.Host = static_cast<uint8_t>(cd.MadeBy >> 8);
    size_t fieldLen = 0;
    if (const uint8_t* up = Field(extra, extraLen, 0x7075, fieldLen); up != nullptr) {
        // Its CRC may be that of the directory's stored name: the name it gives is what counts.
        if (fieldLen > 5 && up[0] == 1 && std::strlen(name) == fieldLen - 5 &&
            std::memcmp(up + 5, name, fieldLen - 5) == 0)
            return true;
        local.UnicodePath = up;
        local.UnicodePathLen = fieldLen;
    }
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
    // With a data descriptor the header may leave the CRC and sizes as zeros; given, they count.
    const bool described = (flags & kDataDescriptor) != 0;
    const uint32_t crc = U32(h + 14);
    if (crc != cd.Crc32 && !(described && crc == 0))
        return Mismatch::Crc;
    return SizesAgree(h, extra, extraLen, cd) ? Mismatch::None : Mismatch::Sizes;
}

bool LocalHeader::SizesAgree(const uint8_t* h, const uint8_t* extra, size_t extraLen,
                             const CdEntry& cd) {
    const bool described = (U16(h + 6) & kDataDescriptor) != 0;
    uint64_t packed = U32(h + 18), size = U32(h + 22);
    if (packed == 0xFFFFFFFF || size == 0xFFFFFFFF) {
        // ZIP64: the field should hold both sizes, the original first; some writers give only
        // those the header left full, in that order.
        size_t len = 0, at = 0;
        const uint8_t* z = Field(extra, extraLen, 0x0001, len);
        if (z == nullptr)
            return false;
        const bool both = len >= 16;
        for (uint64_t* slot : {&size, &packed}) {
            if (*slot != 0xFFFFFFFF && !both)
                continue;
            if (at + 8 > len)
                return false;
            *slot = U64(z + at);
            at += 8;
        }
    }
    // Each size the header leaves as zero for the descriptor to give is taken from the record.
    return (packed == cd.CompressedSize || (described && packed == 0)) &&
           (size == cd.UncompressedSize || (described && size == 0));
}

} // namespace dunzip
