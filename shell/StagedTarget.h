// SPDX-License-Identifier: MIT
// A private directory beside the target that a run extracts into, then moved into place.
#pragma once

#include "shell/SmartFolder.h"

#include <QString>

// The stage is a new hidden directory in parent (mode 0700 while the run writes into it), so no
// name the user sees is written into or replaced while the run goes on. Finish moves what the
// smart folder rule names out of it, under the first free name ("NAME", "NAME (2)", ...): a
// move never replaces anything, even should another program make that name meanwhile. The stage
// is removed when it is left empty; one still holding files (a move that failed) is kept.
class StagedTarget {
public:
    explicit StagedTarget(const QString& parent);
    ~StagedTarget();
    StagedTarget(const StagedTarget&) = delete;
    StagedTarget& operator=(const StagedTarget&) = delete;

    // False when the stage could not be made; Error() says why.
    bool IsValid() const { return !stage_.isEmpty(); }
    const QString& Path() const { return stage_; }
    const QString& Error() const { return error_; }

    // Moves the target of smart into parent: for Folder and File the stage's one entry of that
    // name, for Wrap the stage itself. Returns the path made, or empty when the run wrote nothing
    // of it or the move failed (then Error() says why, and the stage is kept).
    QString Finish(const SmartFolder& smart);

private:
    // Moves from into parent under the first free numbered form of name; empty on failure.
    QString MoveToFreeName(const QString& from, const QString& name, bool file);

    QString parent_;
    QString stage_;
    QString error_;
};
