// SPDX-License-Identifier: MIT
// Puts CR before each bare LF of a text entry, deciding what is text from the entry's mark or
// from a look at its first bytes, so that pictures and programs pass through unchanged.
#include "LineEndTranslator.h"

#include <algorithm>

namespace dunzip {

void LineEndTranslator::Start(Mode mode) {
    mode_ = mode;
    translating_ = mode == Mode::Text;
    lastWasCr_ = false;
    held_.clear();
}

bool LineEndTranslator::LooksLikeText(const uint8_t* data, size_t size) {
    size_t controls = 0;
    for (size_t i = 0; i < size; ++i) {
        const uint8_t c = data[i];
        if (c == 0)
            return false;
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\f' && c != '\r') || c == 0x7F)
            ++controls;
    }
    return controls * 100 <= size;
}

LineEndTranslator::Bytes LineEndTranslator::Take(const uint8_t* data, size_t size) {
    if (mode_ != Mode::Sniff)
        return translating_ ? Translate(data, size) : Bytes{data, size};
    if (held_.empty() && size >= kSample)
        return Decide(data, size);
    held_.insert(held_.end(), data, data + size);
    if (held_.size() < kSample)
        return {};
    return Decide(held_.data(), held_.size());
}

LineEndTranslator::Bytes LineEndTranslator::Finish() {
    if (mode_ != Mode::Sniff)
        return {};
    return Decide(held_.data(), held_.size());
}

LineEndTranslator::Bytes LineEndTranslator::Decide(const uint8_t* data, size_t size) {
    // Decided once: what follows the sample is treated alike, NUL bytes or not. Held bytes
    // given back untranslated stay in held_ until the next Start.
    translating_ = LooksLikeText(data, std::min(size, kSample));
    mode_ = translating_ ? Mode::Text : Mode::Off;
    return translating_ ? Translate(data, size) : Bytes{data, size};
}

LineEndTranslator::Bytes LineEndTranslator::Translate(const uint8_t* data, size_t size) {
    out_.resize(size + static_cast<size_t>(std::count(data, data + size, uint8_t{'\n'})));
    size_t n = 0;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '\n' && !lastWasCr_)
            out_[n++] = '\r';
        out_[n++] = data[i];
        lastWasCr_ = data[i] == '\r';
    }
    return {out_.data(), n};
}

} // namespace dunzip
