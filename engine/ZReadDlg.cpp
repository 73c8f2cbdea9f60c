// SPDX-License-Identifier: MIT
// Reading an archive's entries into entry records and list rows.
#include "engine/ZReadDlg.h"

#include "platform/Gauge.h"
#include "resources/ShellTexts.h"
#include "view/ZReadSort.h"

#include <QFile>
#include <QLabel>
#include <cstring>

namespace {
constexpr uint16_t kListCount = DUNZIP_ACTION_COUNT;
constexpr uint16_t kListNext = DUNZIP_ACTION_NEXT;
constexpr uint16_t kCancelled = 48;
constexpr int kUnknownMethod = 9;
constexpr uint8_t kDirectory = 0x10;
constexpr uint8_t kVolumeLabel = 0x08;
constexpr uint8_t kEncrypted = 0x80;
} // namespace

ZReadDlg::ZReadDlg(ZReadSort* parent, int form) : ZMeterDlg(parent, form), list_(parent) {
    setWindowTitle(ShellTexts::ReadingCaption());
}

void ZReadDlg::MakeAttrText(uint8_t bits, uint8_t flags, char out[8]) {
    out[0] = (bits & 0x01) ? 'r' : '-';
    out[1] = (bits & 0x02) ? 'h' : '-';
    out[2] = (bits & 0x04) ? 's' : '-';
    out[3] = (bits & 0x20) ? 'a' : '-';
    out[4] = (bits & kDirectory) ? 'd' : '-';
    out[5] = (bits & kVolumeLabel) ? 'v' : '-';
    out[6] = (flags & kEncrypted) ? '*' : ' ';
    out[7] = '\0';
}

int16_t ZReadDlg::RatioOf(int64_t original, int64_t compressed) {
    if (original == 0)
        return 0;
    const __int128 ratio = (__int128(original) - compressed) * 100 / original;
    return ratio < 0 ? 0 : ratio > INT16_MAX ? INT16_MAX : int16_t(ratio);
}

std::unique_ptr<ZIPRECORDSTRUCT> ZReadDlg::MakeRecord(const ENGINEITEMSTRUCT& item) {
    auto r = std::make_unique<ZIPRECORDSTRUCT>();
    MakeAttrText(item.AttrBits, item.EntryFlags, r->AttrText);
    r->Index = item.Index;
    const QString stored = QString::fromUtf8(item.StoredName ? item.StoredName : "");
    const qsizetype slash = stored.lastIndexOf(u'/');
    if (item.HasPath == 0 || slash < 0) {
        r->FileName = stored;
    } else {
        r->DirPath = stored.left(slash);
        if (!(item.AttrBits & (kDirectory | kVolumeLabel)))
            r->FileName = stored.mid(slash + 1);
    }
    std::memcpy(r->DateTimeText, item.DateTimeText,
                qstrnlen(item.DateTimeText, sizeof item.DateTimeText));
    r->OriginalSize = item.OriginalSize;
    r->CompressedSize = item.CompressedSize;
    r->RatioPercent = RatioOf(item.OriginalSize, item.CompressedSize);
    const bool known = item.MethodNumber >= 0 && item.MethodNumber < kUnknownMethod;
    r->MethodNumber = known ? item.MethodNumber : int16_t(kUnknownMethod);
    return r;
}

void ZReadDlg::AddEntry(const ENGINEITEMSTRUCT& item) {
    std::unique_ptr<ZIPRECORDSTRUCT> record = MakeRecord(item);
    if (record->DirPath == lastDir_)
        record->DirPath = lastDir_;
    else
        lastDir_ = record->DirPath;
    list_->TotalSize += uint64_t(record->OriginalSize);
    list_->TotalCompressed += uint64_t(record->CompressedSize);
    list_->AddItem(list_->Rows().AddRecord(std::move(record)));
}

uint16_t ZReadDlg::ReadEntries(ENGINECMDSTRUCT& cmd, uint32_t n) {
    uint16_t code = 0;
    for (uint32_t i = 0; i < n; ++i) {
        if (LowerGauge())
            LowerGauge()->SetValue(int((uint64_t(i) + 1) * 100 / n));
        PumpMessages(i == 0);
        ENGINEITEMSTRUCT item;
        cmd.EngineAction = kListNext;
        cmd.ItemInfo = &item;
        code = CallEngine(&cmd);
        if (CancelFlag())
            code = kCancelled;
        if (code != 0 && DescribeEngineCode(code) != 0)
            break;
        AddEntry(item);
    }
    return code;
}

void ZReadDlg::RunTask() {
    const QByteArray path = QFile::encodeName(list_->ArchivePath);
    if (UpperText())
        UpperText()->setText(list_->ArchivePath);
    list_->TotalFiles = 0;
    list_->TotalSize = 0;
    list_->TotalCompressed = 0;
    ENGINECMDSTRUCT cmd;
    PrepareUnzipCmd(&cmd);
    list_->SetRedraw(false);
    list_->ResetContent();
    lastDir_.clear();
    cmd.EngineAction = kListCount;
    cmd.ZipFileName = path.constData();
    uint16_t code = CallEngine(&cmd);
    if (code == 0 || DescribeEngineCode(code) == 0) {
        list_->TotalFiles = cmd.EntryCount;
        list_->Rows().Reserve(cmd.EntryCount);
        code = ReadEntries(cmd, cmd.EntryCount);
    }
    list_->SetRedraw(true);
    list_->Rows().ReleaseKeys();
    done(code != 0 || CancelFlag() ? 2 : 1);
}
