// SPDX-License-Identifier: MIT
// Ranking the text keys of a list's records by buckets of a sorted sample.
#include "view/TextRanks.h"

#include "view/SortCodes.h"
#include "view/SortOrder.h"

#include <QCollatorSortKey>
#include <QHash>
#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <unicode/ucol.h>
#include <unicode/uloc.h>

namespace {

constexpr std::size_t kPivots = 2048;

struct TextKey {
    QCollatorSortKey main;
    std::optional<QCollatorSortKey> name; // sortcode::Extension: FileName after it
};

// Makes the keys of one code; attribute, path and extension keys repeat, so they are shared.
class KeyMaker {
public:
    KeyMaker(int16_t code, const QCollator& collator) : code_(code), collator_(collator) {}

    TextKey Make(const ZIPRECORDSTRUCT& r) {
        switch (code_) {
        case sortcode::FileName:
            return {collator_.sortKey(SortOrder::CollationText(r.FileName)), std::nullopt};
        case sortcode::Attributes:
            return {
                Shared(QString::fromLatin1(r.AttrText, qstrnlen(r.AttrText, sizeof r.AttrText))),
                std::nullopt};
        case sortcode::Path:
            return {Shared(r.DirPath), std::nullopt};
        default: // sortcode::Extension
            return {Shared(SortOrder::Extension(r.FileName)),
                    collator_.sortKey(SortOrder::CollationText(r.FileName))};
        }
    }

private:
    QCollatorSortKey Shared(const QString& text) {
        auto it = shared_.constFind(text);
        if (it == shared_.constEnd())
            it = shared_.insert(text, collator_.sortKey(SortOrder::CollationText(text)));
        return *it;
    }

    int16_t code_;
    const QCollator& collator_;
    QHash<QString, QCollatorSortKey> shared_;
};

int Order(const TextKey& a, const TextKey& b) {
    const int c = a.main.compare(b.main);
    return (c == 0 && a.name && b.name) ? a.name->compare(*b.name) : c;
}

bool Less(const TextKey& a, const TextKey& b) {
    return Order(a, b) < 0;
}

// Groups the handles by the bucket of their key among the sorted pivots (equal keys alike).
std::vector<std::vector<uint32_t>> Buckets(const EntryRows& rows, KeyMaker& keys,
                                           const std::vector<uint32_t>& handles) {
    std::vector<TextKey> pivots;
    const std::size_t step = std::max<std::size_t>(1, handles.size() / kPivots);
    for (std::size_t i = 0; i < handles.size(); i += step)
        pivots.push_back(keys.Make(*rows.Record(handles[i])));
    std::sort(pivots.begin(), pivots.end(), Less);
    std::vector<std::vector<uint32_t>> buckets(pivots.size() + 1);
    for (uint32_t h : handles) {
        const TextKey k = keys.Make(*rows.Record(h));
        buckets[std::size_t(std::upper_bound(pivots.begin(), pivots.end(), k, Less) -
                            pivots.begin())]
            .push_back(h);
    }
    return buckets;
}

// The collator's own rules opened directly, so that sort keys come as bytes: one flat block of
// keys is sorted far faster than shared key objects, each made twice. Null in the C locale, where
// the collator does not collate, and where the rules cannot be opened.
std::unique_ptr<UCollator, void (*)(UCollator*)> OpenByteCollator(const QCollator& collator) {
    std::unique_ptr<UCollator, void (*)(UCollator*)> none(nullptr, ucol_close);
    if (collator.locale().language() == QLocale::C)
        return none;
    char id[ULOC_FULLNAME_CAPACITY] = {};
    UErrorCode status = U_ZERO_ERROR;
    const QByteArray tag = collator.locale().bcp47Name().toLatin1();
    uloc_forLanguageTag(tag.constData(), id, sizeof id, nullptr, &status);
    if (U_FAILURE(status))
        return none;
    std::unique_ptr<UCollator, void (*)(UCollator*)> c(ucol_open(id, &status), ucol_close);
    if (!c || U_FAILURE(status))
        return none;
    // Case-insensitive, numbers as text, punctuation counted: the settings the collator keeps.
    ucol_setAttribute(c.get(), UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    ucol_setAttribute(c.get(), UCOL_STRENGTH, UCOL_SECONDARY, &status);
    ucol_setAttribute(c.get(), UCOL_NUMERIC_COLLATION, UCOL_OFF, &status);
    ucol_setAttribute(c.get(), UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
    return U_FAILURE(status) ? std::move(none) : std::move(c);
}

// The sort keys of many records back to back. The extension code's key is the extension's key,
// whose last byte is the only zero in it, followed by the name's: compared as bytes, the pair
// orders as the extension first and then the name.
class ByteKeys {
public:
    ByteKeys(const UCollator* collator, int16_t code) : collator_(collator), code_(code) {}

    void Add(const ZIPRECORDSTRUCT& r) {
        start_.push_back(uint32_t(bytes_.size()));
        switch (code_) {
        case sortcode::FileName:
            Append(r.FileName);
            break;
        case sortcode::Attributes:
            AppendShared(QString::fromLatin1(r.AttrText, qstrnlen(r.AttrText, sizeof r.AttrText)));
            break;
        case sortcode::Path:
            AppendShared(r.DirPath);
            break;
        default: // sortcode::Extension
            AppendShared(SortOrder::Extension(r.FileName));
            Append(r.FileName);
        }
    }

    // Key i against key j as bytes, a key before its own extensions.
    int Compare(uint32_t i, uint32_t j) const {
        const std::size_t ni = End(i) - start_[i], nj = End(j) - start_[j];
        const int c =
            std::memcmp(bytes_.data() + start_[i], bytes_.data() + start_[j], std::min(ni, nj));
        return c != 0 ? c : ni < nj ? -1 : ni > nj ? 1 : 0;
    }

    // The first eight bytes of key i as a number in the same order, zeros past its end.
    uint64_t Head(uint32_t i) const {
        uint64_t head = 0;
        const std::size_t n = End(i) - start_[i];
        for (std::size_t k = 0; k < 8; ++k)
            head = head << 8 | (k < n ? bytes_[start_[i] + k] : 0u);
        return head;
    }

    bool Failed() const { return failed_; }

private:
    void Append(const QString& text) {
        const std::size_t at = bytes_.size();
        bytes_.resize(at + 64);
        int32_t n = ucol_getSortKey(collator_, reinterpret_cast<const UChar*>(text.utf16()),
                                    int32_t(text.size()), bytes_.data() + at, 64);
        if (n > 64) {
            bytes_.resize(at + std::size_t(n));
            n = ucol_getSortKey(collator_, reinterpret_cast<const UChar*>(text.utf16()),
                                int32_t(text.size()), bytes_.data() + at, n);
        }
        failed_ |= n <= 0;
        bytes_.resize(at + std::size_t(std::max(n, 0)));
    }

    // Attributes, directories and extensions repeat: their keys are made once and copied.
    void AppendShared(const QString& text) {
        const std::size_t at = bytes_.size();
        const auto it = shared_.constFind(text);
        if (it == shared_.constEnd()) {
            Append(text);
            shared_.insert(text, {uint32_t(at), uint32_t(bytes_.size() - at)});
            return;
        }
        bytes_.resize(at + it->second);
        std::memcpy(bytes_.data() + at, bytes_.data() + it->first, it->second);
    }

    std::size_t End(uint32_t i) const {
        return i + 1 < start_.size() ? start_[i + 1] : bytes_.size();
    }

    const UCollator* collator_;
    int16_t code_;
    std::vector<uint8_t> bytes_;
    std::vector<uint32_t> start_;
    QHash<QString, std::pair<uint32_t, uint32_t>> shared_; // text: where its key lies, how long
    bool failed_ = false;
};

// Neighbours in the sorted sequence must compare as the list's own comparison does: before where
// their keys differ, equal where they agree. Then every pair does, so the ranks hold.
bool AgreesWithCollation(const EntryRows& rows, int16_t code, const ByteKeys& keys,
                         const std::vector<uint32_t>& handles, const std::vector<uint32_t>& order) {
    for (std::size_t i = 1; i < order.size(); ++i) {
        const int c = SortOrder::TextOrder(code, *rows.Record(handles[order[i - 1]]),
                                           *rows.Record(handles[order[i]]));
        if (keys.Compare(order[i - 1], order[i]) == 0 ? c != 0 : c >= 0)
            return false;
    }
    return true;
}

// Ranks from byte keys; false (nothing written) where they cannot be made or do not agree.
bool RankByBytes(const EntryRows& rows, int16_t code, const QCollator& collator,
                 const std::vector<uint32_t>& handles, std::vector<uint64_t>& rank) {
    const auto byteCollator = OpenByteCollator(collator);
    if (!byteCollator)
        return false;
    ByteKeys keys(byteCollator.get(), code);
    for (uint32_t h : handles)
        keys.Add(*rows.Record(h));
    if (keys.Failed())
        return false;
    // Most pairs differ in their first bytes, which sit beside the key's number in the cache.
    std::vector<std::pair<uint64_t, uint32_t>> heads(handles.size());
    for (uint32_t i = 0; i < heads.size(); ++i)
        heads[i] = {keys.Head(i), i};
    std::sort(heads.begin(), heads.end(), [&keys](const auto& x, const auto& y) {
        return x.first != y.first ? x.first < y.first : keys.Compare(x.second, y.second) < 0;
    });
    std::vector<uint32_t> order(heads.size());
    for (std::size_t i = 0; i < heads.size(); ++i)
        order[i] = heads[i].second;
    heads = {};
    if (!AgreesWithCollation(rows, code, keys, handles, order))
        return false;
    uint64_t next = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (i > 0 && keys.Compare(order[i - 1], order[i]) != 0)
            ++next;
        rank[handles[order[i]]] = next;
    }
    return true;
}

} // namespace

bool TextRanks::Rank(const EntryRows& rows, int16_t code, const QCollator& collator,
                     const std::vector<uint8_t>& alive, std::vector<uint64_t>& rank, Way way) {
    std::vector<uint32_t> handles;
    for (uint32_t h = 0; h < alive.size(); ++h)
        if (alive[h] && rows.Record(h))
            handles.push_back(h);
    if (way == Way::Quickest && RankByBytes(rows, code, collator, handles, rank))
        return true;
    KeyMaker keys(code, collator);
    uint64_t next = 0;
    std::vector<std::pair<TextKey, uint32_t>> members;
    for (const std::vector<uint32_t>& bucket : Buckets(rows, keys, handles)) {
        members.clear();
        for (uint32_t h : bucket)
            members.emplace_back(keys.Make(*rows.Record(h)), h);
        std::sort(members.begin(), members.end(),
                  [](const auto& x, const auto& y) { return Less(x.first, y.first); });
        // Buckets hold disjoint ranges of keys, so a new bucket starts a new rank.
        for (std::size_t i = 0; i < members.size(); ++i) {
            if (i > 0 && Order(members[i - 1].first, members[i].first) != 0)
                ++next;
            rank[members[i].second] = next;
        }
        if (!members.empty())
            ++next;
    }
    return false;
}
