// SPDX-License-Identifier: MIT
// Comparison of entry rows under the ten sort codes, and the re-placement of a list's rows.
#include "view/SortOrder.h"

#include "platform/ListBox.h"
#include "view/DateKey.h"
#include "view/SortCodes.h"

#include <vector>

namespace {

// Equal keys answer +1: the order has no "equal" for a row to be placed by.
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

// The extensions first, as views of the folded names, which spares two copies per comparison.
int CompareExtensions(const QCollator& c, const QString& a, const QString& b) {
    const QString na = SortOrder::CollationText(a);
    const QString nb = SortOrder::CollationText(b);
    const qsizetype da = na.indexOf(u'.'), db = nb.indexOf(u'.');
    const int e = CompareViews(c, da < 0 ? QStringView() : QStringView(na).mid(da),
                               db < 0 ? QStringView() : QStringView(nb).mid(db));
    return e != 0 ? e : CompareViews(c, na, nb);
}

int CompareDates(const ZIPRECORDSTRUCT& a, const ZIPRECORDSTRUCT& b) {
    const DateKey ka(a.DateTimeText, sizeof a.DateTimeText);
    const DateKey kb(b.DateTimeText, sizeof b.DateTimeText);
    return Order(DateKey::Compare(ka, kb, SortOrder::Collator()), 0);
}

// Numeric codes; 0 for any other.
int CompareNumbers(sortcode::Code code, const ZIPRECORDSTRUCT& a, const ZIPRECORDSTRUCT& b) {
    switch (code) {
    case sortcode::Code::Index:
        return Order(a.Index, b.Index);
    case sortcode::Code::OriginalSize:
        return Order(a.OriginalSize, b.OriginalSize);
    case sortcode::Code::CompressedSize:
        return Order(a.CompressedSize, b.CompressedSize);
    case sortcode::Code::Ratio:
        return Order(a.RatioPercent, b.RatioPercent);
    case sortcode::Code::Method:
        return Order(a.MethodNumber, b.MethodNumber);
    default:
        return 0;
    }
}

} // namespace

SortOrder::SortOrder(const EntryRows& rows, sortcode::Code code)
    : rows_(rows), code_(code), keys_(rows, Collator()) {}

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

int SortOrder::TextOrder(sortcode::Code code, const ZIPRECORDSTRUCT& a, const ZIPRECORDSTRUCT& b) {
    const QCollator& c = Collator();
    switch (code) {
    case sortcode::Code::FileName:
        return CompareTexts(c, a.FileName, b.FileName);
    case sortcode::Code::Attributes:
        return CompareTexts(c, Latin1Field(a.AttrText, sizeof a.AttrText),
                            Latin1Field(b.AttrText, sizeof b.AttrText));
    case sortcode::Code::Path:
        return CompareTexts(c, a.DirPath, b.DirPath);
    case sortcode::Code::Extension:
        return CompareExtensions(c, a.FileName, b.FileName);
    default:
        return 0;
    }
}

int SortOrder::CompareEntries(sortcode::Code code, const ZIPRECORDSTRUCT& a,
                              const ZIPRECORDSTRUCT& b) {
    if (code == sortcode::Code::Date)
        return CompareDates(a, b);
    if (sortcode::IsText(code))
        return Order(TextOrder(code, a, b), 0);
    return CompareNumbers(code, a, b);
}

// Where a row's text lies names its handle; a text from elsewhere is read.
bool SortOrder::HandleOfRow(ItemData row, uint32_t* handle) const {
    if (!rows_.SlotHandle(row, handle) && !EntryRows::HandleOf(row, handle))
        return false;
    return *handle < rows_.HandleLimit();
}

int SortOrder::Compare(ItemData first, ItemData second) {
    const sortcode::Code code = code_;
    if (!sortcode::IsKnown(code))
        return 0;
    uint32_t ha = 0, hb = 0;
    if (!HandleOfRow(first, &ha) || !HandleOfRow(second, &hb))
        return 0;
    keys_.Cover(code, qMax(ha, hb));
    if (!keys_.Alive(ha) || !keys_.Alive(hb))
        return 0;
    if (const int order = keys_.Compare(ha, hb))
        return order;
    // Either record has no integer key: the records themselves order as the keys would.
    const ZIPRECORDSTRUCT* a = rows_.Record(ha);
    const ZIPRECORDSTRUCT* b = rows_.Record(hb);
    return a && b ? CompareEntries(code, *a, *b) : 0;
}

bool SortOrder::PrepareKeys(std::size_t work) {
    return !sortcode::IsKnown(code_) || keys_.CoverInSteps(code_, work);
}

void SortOrder::Resort(ListBox& list, EntryRows& rows) {
    if (list.Count() == 0)
        return;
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
    // Rows held back while redraw is off are placed by the first read of a row, with the keys
    // that must stay until then.
    list.ItemDataAt(0);
    rows.ReleaseKeys();
    list.SetTopIndex(0);
}
