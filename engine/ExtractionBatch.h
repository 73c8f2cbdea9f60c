// SPDX-License-Identifier: MIT
// A run of several archives on one meter: what the meter runs when it is given one.
#pragma once

class RunMeter;

// Declared here and made above (the command line's runs), so that one meter on the screen, or
// one that prints, carries a whole run of archives through EntryRun.
class ExtractionBatch {
public:
    virtual ~ExtractionBatch() = default;

    // Runs every archive with meter; returns 1 when all went through, 2 otherwise (a failure or
    // a cancel).
    virtual int RunBatch(RunMeter& meter) = 0;

protected:
    ExtractionBatch() = default;
    ExtractionBatch(const ExtractionBatch&) = default;
    ExtractionBatch& operator=(const ExtractionBatch&) = default;
};
