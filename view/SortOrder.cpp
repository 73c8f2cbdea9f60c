// SPDX-License-Identifier: MIT
// Comparison of entry rows under the ten sort codes, and the re-sort of a list.
#include "view/SortOrder.h"

#include "platform/ListBox.h"
#include "resources/ShellTexts.h"
#include "view/TextRanks.h"

#include <QApplication>
#include <QLabel>
#include <algorithm>
#include <climits>
#include <cstring>

namespace {

enum Code : int16_t {
    kIndex = 1,
    kName = 2,
    kDate = 3,
    kOriginal = 4,
    kCompressed = 5,
    kRatio = 6,
    kMethod = 7,
    kAttr = 8,
    kPath = 9,
    kType = 10
};

bool IsTextCode(int16_t code) {
    return code == kName || code == kAttr || code == kPath || code == kType;
}

template <typename T> int Order(const T& a, const T& b) {
    return a < b ? -1 : 1;
}

QString Latin1Field(const char* field, std::size_t size) {
    return QString::fromLatin1(field, qstrnlen(field, size));
}

// Texts are collated case-insensitively: the collator's own case insensitivity does not reach
// its sort keys in the C locale, so texts are folded there, and keys and comparisons must agree.
// Texts that are the same character for character collate equal; many neighbours in a sorted
// list share their extension, attributes or directory, so the collator is spared those.
int CompareViews(const QCollator& c, QStringView a, QStringView b) {
    return a == b ? 0 : c.compare(a, b);
}

int CompareTexts(const QCollator& c, const QString& a, const QString& b) {
    return a == b ? 0 : CompareViews(c, SortOrder::CollationText(a), SortOrder::CollationText(b));
}

// One "%d" of a scan: optional white space, an optional sign, at least one digit; saturates.
bool ScanNumber(const char*& p, int* value) {
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    const char* s = p;
    const bool negative = *s == '-';
    if (*s == '-' || *s == '+')
        ++s;
    if (*s < '0' || *s > '9')
        return false;
    long long v = 0;
    for (; *s >= '0' && *s <= '9'; ++s)
        v = v > INT_MAX ? v : v * 10 + (*s - '0');
    v = negative ? -v : v;
    *value = int(v > INT_MAX ? INT_MAX : v < -INT_MAX ? -INT_MAX : v);
    p = s;
    return true;
}

// Appends v with at least two digits ("%.2d"); returns the new end.
char* PutTwoDigits(char* out, int v) {
    char digits[16];
    int n = 0;
    long long m = v;
    const bool negative = m < 0;
    m = negative ? -m : m;
    do {
        digits[n++] = char('0' + m % 10);
        m /= 10;
    } while (m);
    if (n < 2)
        digits[n++] = '0';
    if (negative)
        *out++ = '-';
    while (n)
        *out++ = digits[--n];
    return out;
}

// The date key into out (at least 64 bytes); returns its length.
std::size_t DateKeyInto(const char* text, std::size_t size, char* out) {
    char copy[32] = {};
    std::memcpy(copy, text, qMin(size, sizeof copy - 1));
    int n[5] = {0, 0, 0, 0, 0};
    const char* p = copy;
    for (int i = 0; i < 5; ++i) {
        if (i > 0) {
            if (!*p)
                break;
            ++p; // "%*c": any one character
        }
        if (!ScanNumber(p, &n[i]))
            break;
    }
    char* end = out;
    for (int i : {2, 0, 1, 3, 4})
        end = PutTwoDigits(end, n[i]);
    *end = '\0';
    return std::size_t(end - out);
}

// A date key of plain digits as an integer in the order of the texts: digit d counts d + 1 in
// base 11 and a missing position 0, so that a shorter key sorts before its own extensions.
constexpr std::size_t kDateCodeDigits = 18;
constexpr uint64_t kNotACode = UINT64_MAX; // also: a text key not ranked
constexpr uint32_t kRankBatch = 64;

uint64_t DateCode(const char* key, std::size_t n) {
    if (n > kDateCodeDigits)
        return kNotACode;
    uint64_t code = 0;
    for (std::size_t i = 0; i < kDateCodeDigits; ++i) {
        int digit = 0;
        if (i < n) {
            if (key[i] < '0' || key[i] > '9')
                return kNotACode;
            digit = key[i] - '0' + 1;
        }
        code = code * 11 + uint64_t(digit);
    }
    return code;
}

uint64_t Biased(int64_t v) {
    return uint64_t(v) ^ (uint64_t(1) << 63);
}

bool AllDigits(const char* s, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (s[i] < '0' || s[i] > '9')
            return false;
    return true;
}

int CompareDates(const ZIPRECORDSTRUCT& a, const ZIPRECORDSTRUCT& b, const QCollator& collator) {
    char ka[64], kb[64];
    const std::size_t na = DateKeyInto(a.DateTimeText, sizeof a.DateTimeText, ka);
    const std::size_t nb = DateKeyInto(b.DateTimeText, sizeof b.DateTimeText, kb);
    // Digits collate in their own order in every locale, so plain keys compare as bytes; a key
    // with a sign in it is left to the collator.
    if (AllDigits(ka, na) && AllDigits(kb, nb))
        return std::strcmp(ka, kb) < 0 ? -1 : 1;
    return collator.compare(QString::fromLatin1(ka, na), QString::fromLatin1(kb, nb)) < 0 ? -1 : 1;
}

// Numeric codes; 0 for a text code.
int CompareNumbers(int16_t code, const ZIPRECORDSTRUCT& a, const ZIPRECORDSTRUCT& b) {
    switch (code) {
    case kIndex:
        return Order(a.Index, b.Index);
    case kOriginal:
        return Order(a.OriginalSize, b.OriginalSize);
    case kCompressed:
        return Order(a.CompressedSize, b.CompressedSize);
    case kRatio:
        return Order(a.RatioPercent, b.RatioPercent);
    case kMethod:
        return Order(a.MethodNumber, b.MethodNumber);
    default:
        return 0;
    }
}

} // namespace

SortOrder::SortOrder(const EntryRows& rows, const int16_t& code)
    : rows_(rows), code_(code), collator_(Collator()) {
    rows_.SetKeyRelease([this] { DropKeys(); });
}

SortOrder::~SortOrder() {
    rows_.SetKeyRelease({});
}

void SortOrder::DropKeys() {
    ResetKeys();
    keysCode_ = 0;
}

const QCollator& SortOrder::Collator() {
    static const QCollator collator = [] {
        QCollator c;
        c.setCaseSensitivity(Qt::CaseInsensitive);
        c.setNumericMode(false);
        return c;
    }();
    return collator;
}

QString SortOrder::CollationText(const QString& text) {
    static const bool foldFirst = Collator().locale().language() == QLocale::C;
    return foldFirst ? text.toCaseFolded() : text;
}

QString SortOrder::Extension(const QString& name) {
    const qsizetype dot = name.indexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot);
}

QString SortOrder::DateKey(const char* text) {
    char key[64];
    const std::size_t n = DateKeyInto(text, qstrnlen(text, 31), key);
    return QString::fromLatin1(key, n);
}

int SortOrder::TextOrder(int16_t code, const ZIPRECORDSTRUCT& a, const ZIPRECORDSTRUCT& b) {
    const QCollator& c = Collator();
    switch (code) {
    case kName:
        return CompareTexts(c, a.FileName, b.FileName);
    case kAttr:
        return CompareTexts(c, Latin1Field(a.AttrText, sizeof a.AttrText),
                            Latin1Field(b.AttrText, sizeof b.AttrText));
    case kPath:
        return CompareTexts(c, a.DirPath, b.DirPath);
    case kType: {
        // The extensions as views of the folded names, which spares two copies per comparison.
        const QString na = CollationText(a.FileName);
        const QString nb = CollationText(b.FileName);
        const qsizetype da = na.indexOf(u'.'), db = nb.indexOf(u'.');
        const int e = CompareViews(c, da < 0 ? QStringView() : QStringView(na).mid(da),
                                   db < 0 ? QStringView() : QStringView(nb).mid(db));
        return e != 0 ? e : CompareViews(c, na, nb);
    }
    default:
        return 0;
    }
}

int SortOrder::CompareEntries(int16_t code, const ZIPRECORDSTRUCT& a, const ZIPRECORDSTRUCT& b) {
    if (code == kDate)
        return CompareDates(a, b, Collator());
    if (IsTextCode(code))
        return TextOrder(code, a, b) < 0 ? -1 : 1;
    return CompareNumbers(code, a, b);
}

int SortOrder::Compare(ItemData first, ItemData second) {
    const int16_t code = code_;
    if (code < kIndex || code > kType)
        return 0;
    // Where a row's text lies names its handle; a text from elsewhere is read.
    uint32_t ha = 0, hb = 0;
    if (!rows_.SlotHandle(first, &ha) && !EntryRows::HandleOf(first, &ha))
        return 0;
    if (!rows_.SlotHandle(second, &hb) && !EntryRows::HandleOf(second, &hb))
        return 0;
    if (ha >= rows_.HandleLimit() || hb >= rows_.HandleLimit())
        return 0;
    EnsureKeys(qMax(ha, hb));
    if (!alive_[ha] || !alive_[hb])
        return 0;
    if (code == kDate && (number_[ha] == kNotACode || number_[hb] == kNotACode)) {
        const ZIPRECORDSTRUCT* a = rows_.Record(ha);
        const ZIPRECORDSTRUCT* b = rows_.Record(hb);
        return a && b ? CompareDates(*a, *b, collator_) : 0;
    }
    return CompareKeys(ha, hb);
}

int SortOrder::CompareKeys(uint32_t a, uint32_t b) const {
    if (!IsTextCode(code_) || (number_[a] != kNotACode && number_[b] != kNotACode))
        return number_[a] < number_[b] ? -1 : 1;
    // A record added after its batch was ranked: collate afresh, which orders as the ranks do.
    const ZIPRECORDSTRUCT* ra = rows_.Record(a);
    const ZIPRECORDSTRUCT* rb = rows_.Record(b);
    return ra && rb ? CompareEntries(code_, *ra, *rb) : 0;
}

void SortOrder::ResetKeys() {
    alive_ = {};
    number_ = {};
    keysCode_ = code_;
    keysEpoch_ = rows_.Epoch();
}

void SortOrder::EnsureKeys(uint32_t handle) {
    if (keysCode_ != code_ || keysEpoch_ != rows_.Epoch())
        ResetKeys();
    const std::size_t made = alive_.size();
    if (handle < made)
        return;
    const uint32_t limit = qMax(rows_.HandleLimit(), handle + 1);
    alive_.reserve(limit);
    number_.reserve(limit);
    for (uint32_t h = uint32_t(made); h < limit; ++h)
        AddKeys(h);
    // A batch of rows is about to be placed; a single row added later collates afresh.
    if (IsTextCode(code_) && limit - made >= kRankBatch)
        TextRanks::Rank(rows_, code_, collator_, alive_, number_);
}

void SortOrder::AddKeys(uint32_t handle) {
    const ZIPRECORDSTRUCT* r = rows_.Record(handle);
    alive_.push_back(r != nullptr);
    uint64_t n = kNotACode;
    if (r && code_ == kDate) {
        char key[64];
        n = DateCode(key, DateKeyInto(r->DateTimeText, sizeof r->DateTimeText, key));
    } else if (r && !IsTextCode(code_)) {
        n = code_ == kIndex        ? r->Index
            : code_ == kOriginal   ? Biased(r->OriginalSize)
            : code_ == kCompressed ? Biased(r->CompressedSize)
            : code_ == kRatio      ? Biased(r->RatioPercent)
                                   : Biased(r->MethodNumber);
    }
    number_.push_back(n);
}

void SortOrder::Resort(ListBox& list, EntryRows& rows, QLabel* gadget,
                       const std::function<void()>& showStatus) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool grabbed = list.isVisible();
    if (grabbed)
        list.grabMouse();
    if (list.Count() > 0) {
        list.SetRedraw(false);
        if (gadget) {
            gadget->setText(ShellTexts::SortingText());
            QCoreApplication::processEvents();
        }
        const std::vector<ItemData> taken = list.TakeAll();
        // The records in the reverse of their former sequence, the former last row first.
        std::vector<uint32_t> held;
        held.reserve(taken.size());
        for (auto it = taken.rbegin(); it != taken.rend(); ++it) {
            uint32_t handle = 0;
            if (EntryRows::HandleOf(*it, &handle))
                held.push_back(handle);
            EntryRows::Detach(*it);
            rows.DeleteRow(*it);
        }
        for (uint32_t handle : held)
            list.AddItem(rows.NewKeyText(handle));
        list.SetRedraw(true);
        rows.ReleaseKeys();
        list.SetTopIndex(0);
    }
    if (gadget)
        gadget->setText(QString());
    if (showStatus)
        showStatus();
    QApplication::restoreOverrideCursor();
    if (grabbed)
        list.releaseMouse();
}
