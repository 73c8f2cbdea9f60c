// SPDX-License-Identifier: MIT
// The decryption header in front of a strongly encrypted entry's data, after its IV and size.
#include "DecryptionHeader.h"

namespace dunzip {

namespace {

// Reads little-endian fields from a bounded buffer; a read past its end marks it failed.
class FieldReader {
public:
    FieldReader(const uint8_t* p, size_t size) : p_(p), size_(size) {}
    uint32_t Get(size_t width) {
        uint32_t v = 0;
        if (!Skip(width))
            return 0;
        for (size_t i = 0; i < width; ++i)
            v |= static_cast<uint32_t>(p_[at_ - width + i]) << (8 * i);
        return v;
    }
    const uint8_t* Take(size_t n) { return Skip(n) ? p_ + at_ - n : nullptr; }
    bool Skip(size_t n) {
        ok_ = ok_ && n <= size_ - at_;
        if (ok_)
            at_ += n;
        return ok_;
    }
    bool AtEnd() const { return ok_ && at_ == size_; }

private:
    const uint8_t* p_;
    size_t size_;
    size_t at_ = 0;
    bool ok_ = true;
};

} // namespace

bool DecryptionHeader::Parse(const uint8_t* p, size_t size) {
    FieldReader r(p, size);
    format_ = static_cast<uint16_t>(r.Get(2));
    algId_ = static_cast<uint16_t>(r.Get(2));
    r.Get(2); // the key's bit length, which the algorithm already fixes
    flags_ = static_cast<uint16_t>(r.Get(2));
    erdSize_ = r.Get(2);
    erd_ = r.Take(erdSize_);
    // With certificates, a recipient list follows: its size sits behind its first four bytes.
    if (r.Get(4) != 0) {
        r.Skip(4);
        r.Skip(r.Get(2));
    }
    validationSize_ = r.Get(2);
    validation_ = r.Take(validationSize_);
    return r.AtEnd();
}

} // namespace dunzip
