// SPDX-License-Identifier: MIT
// Ranking the text keys of a list's records, by byte keys or by buckets, in steps.
#include "view/TextRanks.h"

#include "platform/SlicedSort.h"
#include "view/SortCodes.h"
#include "view/SortOrder.h"

#include <QCollatorSortKey>
#include <QHash>
#include <algorithm>
#include <cstring>
#include <memory>
#include <numeric>
#include <optional>
#include <unicode/ucol.h>
#include <unicode/uloc.h>

namespace {

constexpr std::size_t kPivots = 2048;

struct TextKey {
    QCollatorSortKey main;
    std::optional<QCollatorSortKey> name; // sortcode::Code::Extension: FileName after it
};

// Makes the keys of one code; attribute, path and extension keys repeat, so they are shared.
class KeyMaker {
public:
    KeyMaker(sortcode::Code code, const QCollator& collator) : code_(code), collator_(collator) {}

    TextKey Make(const ZIPRECORDSTRUCT& r) {
        switch (code_) {
        case sortcode::Code::FileName:
            return {collator_.sortKey(SortOrder::CollationText(r.FileName)), std::nullopt};
        case sortcode::Code::Attributes:
            return {
                Shared(QString::fromLatin1(r.AttrText, qstrnlen(r.AttrText, sizeof r.AttrText))),
                std::nullopt};
        case sortcode::Code::Path:
            return {Shared(r.DirPath), std::nullopt};
        default: // sortcode::Code::Extension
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

    sortcode::Code code_;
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
    ByteKeys(const UCollator* collator, sortcode::Code code) : collator_(collator), code_(code) {}

    void Add(const ZIPRECORDSTRUCT& r) {
        start_.push_back(uint32_t(bytes_.size()));
        switch (code_) {
        case sortcode::Code::FileName:
            Append(r.FileName);
            break;
        case sortcode::Code::Attributes:
            AppendShared(QString::fromLatin1(r.AttrText, qstrnlen(r.AttrText, sizeof r.AttrText)));
            break;
        case sortcode::Code::Path:
            AppendShared(r.DirPath);
            break;
        default: // sortcode::Code::Extension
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
    sortcode::Code code_;
    std::vector<uint8_t> bytes_;
    std::vector<uint32_t> start_;
    QHash<QString, std::pair<uint32_t, uint32_t>> shared_; // text: where its key lies, how long
    bool failed_ = false;
};

using ByteCollator = std::unique_ptr<UCollator, void (*)(UCollator*)>;

// Units of work: a key made or two records collated costs about this many comparisons.
constexpr std::size_t kKeyWork = 16;

} // namespace

// The ranking in steps. By bytes: the keys made, their order sorted (SlicedSort) and checked
// against the collator neighbour by neighbour, the ranks written. Where byte keys cannot be had,
// fail or disagree, by buckets: a sorted sample of keys, each record put in the bucket between two
// of them, each bucket sorted on its own. Nothing is written into rank before it is known.
class TextRanks::Job {
public:
    Job(const EntryRows& rows, sortcode::Code code, const QCollator& collator,
        const std::vector<uint8_t>& alive, std::vector<uint64_t>& rank, Way way)
        : rows_(rows), code_(code), rank_(rank), keys_(code, collator) {
        for (uint32_t h = 0; h < alive.size(); ++h)
            if (alive[h] && rows.Record(h))
                handles_.push_back(h);
        if (way == Way::Quickest)
            collator_ = OpenByteCollator(collator);
        if (collator_)
            bytes_ = std::make_unique<ByteKeys>(collator_.get(), code);
        else
            phase_ = Phase::Pivots;
    }

    bool Step(std::size_t work) {
        while (work > 0 && phase_ != Phase::Done)
            StepPhase(work);
        return phase_ == Phase::Done;
    }
    bool ByBytes() const { return byBytes_; }

private:
    enum class Phase {
        ByteKeys,
        Heads,
        SortBytes,
        Agree,
        ByteRanks,
        Pivots,
        Bucketing,
        Buckets,
        Done
    };

    void StepPhase(std::size_t& work) {
        switch (phase_) {
        case Phase::ByteKeys:
            return MakeByteKeys(work);
        case Phase::Heads:
            return MakeHeads(work);
        case Phase::SortBytes:
            return SortBytes(work);
        case Phase::Agree:
            return Agree(work);
        case Phase::ByteRanks:
            return WriteByteRanks(work);
        case Phase::Pivots:
            return MakePivots(work);
        case Phase::Bucketing:
            return FillBuckets(work);
        case Phase::Buckets:
            return RankBuckets(work);
        case Phase::Done:
            return;
        }
    }

    void Next(Phase phase) {
        phase_ = phase;
        at_ = 0;
    }

    static void Spend(std::size_t& work, std::size_t cost) { work -= std::min(work, cost); }

    void MakeByteKeys(std::size_t& work) {
        for (; at_ < handles_.size() && work > 0; ++at_, Spend(work, kKeyWork))
            bytes_->Add(*rows_.Record(handles_[at_]));
        if (at_ < handles_.size())
            return;
        if (bytes_->Failed())
            return ToBuckets();
        heads_.resize(handles_.size());
        Next(Phase::Heads);
    }

    // Most pairs differ in their first bytes, which lie side by side here.
    void MakeHeads(std::size_t& work) {
        for (; at_ < heads_.size() && work > 0; ++at_, --work)
            heads_[at_] = bytes_->Head(uint32_t(at_));
        if (at_ < heads_.size())
            return;
        std::vector<SlicedSort::Value> order(handles_.size());
        std::iota(order.begin(), order.end(), SlicedSort::Value(0));
        sort_ = std::make_unique<SlicedSort>(std::move(order), [this](auto a, auto b) {
            return heads_[a] != heads_[b] ? heads_[a] < heads_[b]
                                          : bytes_->Compare(uint32_t(a), uint32_t(b)) < 0;
        });
        Next(Phase::SortBytes);
    }

    void SortBytes(std::size_t& work) {
        const bool sorted = sort_->Step(work);
        work = 0;
        if (!sorted)
            return;
        order_ = sort_->Take();
        sort_.reset();
        heads_ = {};
        Next(Phase::Agree);
        at_ = 1;
    }

    // Neighbours in the sorted sequence must compare as the list's own comparison does: before
    // where their keys differ, equal where they agree. Then every pair does, so the ranks hold.
    void Agree(std::size_t& work) {
        for (; at_ < order_.size() && work > 0; ++at_, Spend(work, kKeyWork)) {
            const uint32_t a = uint32_t(order_[at_ - 1]), b = uint32_t(order_[at_]);
            const int c =
                SortOrder::TextOrder(code_, *rows_.Record(handles_[a]), *rows_.Record(handles_[b]));
            if (bytes_->Compare(a, b) == 0 ? c != 0 : c >= 0)
                return ToBuckets();
        }
        if (at_ >= order_.size())
            Next(Phase::ByteRanks);
    }

    void WriteByteRanks(std::size_t& work) {
        for (; at_ < order_.size() && work > 0; ++at_, --work) {
            if (at_ > 0 && bytes_->Compare(uint32_t(order_[at_ - 1]), uint32_t(order_[at_])) != 0)
                ++next_;
            rank_[handles_[order_[at_]]] = next_;
        }
        if (at_ < order_.size())
            return;
        byBytes_ = true;
        order_ = {};
        bytes_.reset();
        Next(Phase::Done);
    }

    void ToBuckets() {
        bytes_.reset();
        sort_.reset();
        heads_ = {};
        order_ = {};
        Next(Phase::Pivots);
    }

    void MakePivots(std::size_t& work) {
        const std::size_t step = std::max<std::size_t>(1, handles_.size() / kPivots);
        for (std::size_t i = 0; i < handles_.size(); i += step)
            pivots_.push_back(keys_.Make(*rows_.Record(handles_[i])));
        std::sort(pivots_.begin(), pivots_.end(), Less);
        buckets_.resize(pivots_.size() + 1);
        Spend(work, pivots_.size() * kKeyWork);
        Next(Phase::Bucketing);
    }

    // Each handle goes to the bucket of its key among the sorted pivots (equal keys alike).
    void FillBuckets(std::size_t& work) {
        for (; at_ < handles_.size() && work > 0; ++at_, Spend(work, kKeyWork)) {
            const TextKey k = keys_.Make(*rows_.Record(handles_[at_]));
            const auto bucket = std::upper_bound(pivots_.begin(), pivots_.end(), k, Less);
            buckets_[std::size_t(bucket - pivots_.begin())].push_back(handles_[at_]);
        }
        if (at_ < handles_.size())
            return;
        pivots_ = {};
        Next(Phase::Buckets);
    }

    // Buckets hold disjoint ranges of keys, so a new bucket starts a new rank.
    void RankBuckets(std::size_t& work) {
        std::vector<std::pair<TextKey, uint32_t>> members;
        for (; at_ < buckets_.size() && work > 0; ++at_) {
            std::vector<uint32_t> bucket;
            bucket.swap(buckets_[at_]);
            members.clear();
            for (uint32_t h : bucket)
                members.emplace_back(keys_.Make(*rows_.Record(h)), h);
            std::sort(members.begin(), members.end(),
                      [](const auto& x, const auto& y) { return Less(x.first, y.first); });
            for (std::size_t i = 0; i < members.size(); ++i) {
                if (i > 0 && Order(members[i - 1].first, members[i].first) != 0)
                    ++next_;
                rank_[members[i].second] = next_;
            }
            if (!members.empty())
                ++next_;
            Spend(work, 1 + 2 * members.size() * kKeyWork);
        }
        if (at_ >= buckets_.size())
            Next(Phase::Done);
    }

    const EntryRows& rows_;
    sortcode::Code code_;
    std::vector<uint64_t>& rank_;
    KeyMaker keys_;
    std::vector<uint32_t> handles_; // the records ranked
    Phase phase_ = Phase::ByteKeys;
    std::size_t at_ = 0;
    uint64_t next_ = 0; // the next rank to give
    bool byBytes_ = false;
    ByteCollator collator_{nullptr, ucol_close};
    std::unique_ptr<ByteKeys> bytes_;
    std::vector<uint64_t> heads_;
    std::unique_ptr<SlicedSort> sort_;
    std::vector<SlicedSort::Value> order_; // key numbers in sorted order
    std::vector<TextKey> pivots_;
    std::vector<std::vector<uint32_t>> buckets_;
};

TextRanks::TextRanks(const EntryRows& rows, sortcode::Code code, const QCollator& collator,
                     const std::vector<uint8_t>& alive, std::vector<uint64_t>& rank, Way way)
    : job_(std::make_unique<Job>(rows, code, collator, alive, rank, way)) {}

TextRanks::~TextRanks() = default;

bool TextRanks::Step(std::size_t work) {
    return job_->Step(work);
}

bool TextRanks::ByBytes() const {
    return job_->ByBytes();
}

bool TextRanks::Rank(const EntryRows& rows, sortcode::Code code, const QCollator& collator,
                     const std::vector<uint8_t>& alive, std::vector<uint64_t>& rank, Way way) {
    Job job(rows, code, collator, alive, rank, way);
    while (!job.Step(SIZE_MAX)) {
    }
    return job.ByBytes();
}
