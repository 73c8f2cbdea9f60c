// SPDX-License-Identifier: MIT
// The listing reader: a progress meter that reads an archive's entries into its list window.
#pragma once

#include "view/ZIPRECORDSTRUCT.h"
#include "engine/ZMeterDlg.h"

#include <QString>
#include <memory>

class ZReadSort;

// Captioned "Reading", in the one-gauge form. Once shown it counts the entries, asks the engine
// for each in turn, builds one record per entry and adds it to the list (which places it by its
// sort code), keeping the list's count and totals. Ends with 1, or with 2 when the last engine
// call did not return 0 (49 included) or the user cancelled; the rows read so far stay.
class ZReadDlg : public ZMeterDlg {
    Q_OBJECT

public:
    ZReadDlg(ZReadSort* parent, int form);

    // The record of one engine item: the name split at its last '/', the ratio, the method
    // (9 for any number outside 0 to 8) and the attribute letters.
    static std::unique_ptr<ZIPRECORDSTRUCT> MakeRecord(const ENGINEITEMSTRUCT& item);
    // "rhsadv" letters of AttrBits, each '-' when clear, then '*' for an encrypted entry or ' '.
    static void MakeAttrText(uint8_t attrBits, uint8_t entryFlags, char out[8]);
    // Percent of space saved: 0 for an empty entry or one that grew, computed without overflow.
    static int16_t RatioOf(int64_t original, int64_t compressed);

protected:
    void RunTask() override;

private:
    uint16_t ReadEntries(ENGINECMDSTRUCT& cmd, uint32_t count);
    void AddEntry(const ENGINEITEMSTRUCT& item);

    ZReadSort* list_;
    QString lastDir_; // shared with the records of the same directory, to spare memory
};
