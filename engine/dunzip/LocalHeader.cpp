// SPDX-License-Identifier: MIT
// An entry's local header, read to see that it tells the same as the entry's central record.
#include "LocalHeader.h"

#include "NameDecoder.h"
#include "ZipLayout.h"

#include <cstring>
#include <vector>

namespace dunzip {

namespace {

using namespace layout;
constexpr uint32_t kLocalSig = 0x04034b50;
constexpr size_t kLocalSize = 30;
constexpr uint16_t kDataDescriptor = 0x0008, kMaskedHeader = 0x2000;
constexpr uint32_t kFull32 = 0xFFFFFFFF;
constexpr uint16_t kAesMethod = 99;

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

LocalHeader::Verdict LocalHeader::Check(const ArchiveInput& in, const CdEntry& cd,
                                        const char* name) {
    uint8_t h[kLocalSize];
    if (!in.ReadAt(cd.LocalOffset, h, sizeof h) || U32(h) != kLocalSig)
        return Verdict::Unreadable;
    const uint16_t flags = U16(h + 6);
    if ((flags & kMaskedHeader) != 0 || (cd.Flags & kMaskedHeader) != 0)
        return Verdict::Agrees;
    const size_t nameLen = U16(h + 26), extraLen = U16(h + 28);
    std::vector<uint8_t> rest(nameLen + extraLen);
    if (!in.ReadAt(cd.LocalOffset + kLocalSize, rest.data(), rest.size()))
        return Verdict::Unreadable;
    const uint8_t* extra = rest.data() + nameLen;
    const uint16_t method = cd.AesVersion != 0 ? kAesMethod : cd.Method;
    if (U16(h + 8) != method || !NameAgrees(h, rest.data(), cd, name))
        return Verdict::Differs;
    if ((flags & kDataDescriptor) != 0 || (cd.Flags & kDataDescriptor) != 0)
        return Verdict::Agrees;
    return U32(h + 14) == cd.Crc32 && SizesAgree(h, extra, extraLen, cd) ? Verdict::Agrees
                                                                         : Verdict::Differs;
}

bool LocalHeader::SizesAgree(const uint8_t* h, const uint8_t* extra, size_t extraLen,
                             const CdEntry& cd) {
    uint64_t compressed = U32(h + 18), size = U32(h + 22);
    if (compressed == kFull32 || size == kFull32) {
        // A local ZIP64 field holds both sizes, the original one first.
        size_t len = 0;
        const uint8_t* zip64 = FindField(extra, extraLen, 0x0001, len);
        if (zip64 == nullptr || len < 16)
            return false;
        size = U64(zip64);
        compressed = U64(zip64 + 8);
    }
    return compressed == cd.CompressedSize && size == cd.UncompressedSize;
}

bool LocalHeader::NameAgrees(const uint8_t* h, const uint8_t* stored, const CdEntry& cd,
                             const char* name) {
    // Writers put the name of other than ASCII in a local header as they please (a stand-in, a
    // Unicode path field of their own, one that does not match the header's name): only names
    // of ASCII in both records say something when they differ.
    NameDecoder::Stored local;
    local.Name = stored;
    local.NameLen = U16(h + 26);
    local.Host = static_cast<uint8_t>(cd.MadeBy >> 8);
    if (!AllAscii(local.Name, local.NameLen) ||
        !AllAscii(reinterpret_cast<const uint8_t*>(name), std::strlen(name)))
        return true;
    std::vector<char> decoded;
    return NameDecoder::Append(local, decoded) && std::strcmp(decoded.data(), name) == 0;
}

} // namespace dunzip
