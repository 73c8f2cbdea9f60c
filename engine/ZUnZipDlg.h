// SPDX-License-Identifier: MIT
// The extraction run: a progress meter that extracts the selected entries of a list.
#pragma once

#include "engine/DropTarget.h"
#include "engine/EntryRun.h"
#include "engine/ExtractionBatch.h"
#include "engine/ExtractionSource.h"
#include "engine/UNZIPOPTIONSSTRUCT.h"
#include "engine/ZMeterDlg.h"

#include <QString>
#include <optional>
#include <vector>

// Captioned "UnZip Status" in the two-gauge form. Once shown it takes the source's selected
// rows and calls the engine once per row, in list order, with the options' flags: the upper
// line and gauge follow the engine's status callback within the entry, the lower line shows
// "Item i of n" and the lower gauge i * 100 / n, both set before the entry's call and shown at
// the meter's next frame (the first entry's at once, the last when the run ends). A code that
// ends a run (any but 0 and 49) stops it at that entry; the entries before it stay extracted and
// the engine has told the user why. Once the entries are done (or one ended the run) the engine is
// told that the run is over. Ends with 1, or with 2 when the last call did not return 0
// (49 included), the user cancelled, or no row was selected (then nothing at all happens).
//
// With a drop target, the full path of every entry extracted with 0 (never one returning 49)
// goes into a dropped-files block, which is posted to the target when the run ends, also after
// a failure or a cancel. Should the block not grow, the paths gathered so far are posted and
// the extraction itself goes on.
//
// The dialog keeps its own copy of the options; the copy's password goes to the engine with
// every entry and is wiped when the run ends.
//
// In test mode (SetMode) the rows are tested instead, nothing written and no block made: the
// run goes through every row, keeping what it found (Damaged, TestedFiles) for its caller to
// tell, and ends with 1, or 2 when cancelled. Given a batch instead of a source, the dialog runs
// the batch on itself and ends with its result. Every run goes through EntryRun.
class ZUnZipDlg : public ZMeterDlg {
    Q_OBJECT

public:
    // source and engine must outlive the dialog; parent owns the dialog as any widget's child.
    ZUnZipDlg(QWidget* parent, const ExtractionSource* source, int form,
              const UNZIPOPTIONSSTRUCT& options, const EngineSessions& engine,
              DropTarget target = {});
    // batch and engine must outlive the dialog.
    ZUnZipDlg(QWidget* parent, ExtractionBatch* batch, int form, const EngineSessions& engine);

    // Extract (the default) or Test; set before the run starts.
    void SetMode(EntryRun::Mode mode) { mode_ = mode; }
    // After a test: the entries with data that were tested, and those not whole.
    size_t TestedFiles() const { return tested_; }
    const std::vector<EntryRun::Damage>& Damaged() const { return damaged_; }

    // The path the block gets for entry: PathText, '/', the entry's DirPath and '/' only when
    // RestoreBox is set and DirPath is not empty, then FileName. No '/' is doubled after a
    // PathText ending in one (the root).
    static QString FullPath(const UNZIPOPTIONSSTRUCT& options, const ExtractionEntry& entry);

    // The run's copy of the options.
    const UNZIPOPTIONSSTRUCT& Options() const { return options_; }

protected:
    void RunTask() override;
    // The one place the block grows, by DropBlock's rule; false when it cannot.
    virtual bool GrowBlock(DropBlock& block, qsizetype size);

private:
    uint16_t ExtractEntries(const std::vector<ExtractionEntry>& rows);
    void AppendPath(const QString& path);
    void PostBlock();

    const ExtractionSource* source_ = nullptr;
    ExtractionBatch* batch_ = nullptr;
    EntryRun::Mode mode_ = EntryRun::Mode::Extract;
    size_t tested_ = 0;
    std::vector<EntryRun::Damage> damaged_;
    UNZIPOPTIONSSTRUCT options_;
    DropTarget target_;
    std::optional<DropBlock> block_;
    bool blockFull_ = false;
};
