// SPDX-License-Identifier: MIT
// The texts of the command line's runs and of the Test Archive command, which have no number.
#pragma once

#include <QString>

// Looked up by name, each written once here.
namespace RunTexts {
// A run without a display answering a question itself, and the terminal's answers.
QString AnsweredNo();
QString YesNoCancel();
QString GoOnOrCancel();
// The terminal's question for an archive's password (%1: the archive).
QString PasswordPromptFormat();
// A test's outcome: no entry damaged (%1: how many files were tested), or some (%1 damaged of
// %2 tested); one damaged entry (%1: its name, %2: the engine's
// words); the line that stands for those not listed (%1: how many).
QString NoErrorsFormat();
QString ErrorsFoundFormat();
QString DamagedEntryFormat();
QString MoreDamagedFormat();
// The caption of Test Archive's message.
QString TestArchiveCaption();
// A run's line for an archive (%1): where it was extracted (%2), or that nothing was.
QString ExtractedToFormat();
QString NothingExtractedFormat();
// A run's line for an archive (%1) that could not be tested or extracted at all.
QString NotReadFormat();
// The stage or the destination (%1) could not be made (%2: why).
QString CannotMakeFormat();
// The extraction went into a stage (%1) that could not be moved into place (%2: why).
QString NotMovedFormat();
// "--extract-ask" has no display to ask with.
QString AskNeedsDisplay();
} // namespace RunTexts
