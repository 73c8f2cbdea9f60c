// SPDX-License-Identifier: MIT
// The texts of the command line's runs and of the Test Archive command.
#include "resources/RunTexts.h"

QString RunTexts::AnsweredNo() {
    return QStringLiteral("(left as it is)");
}
QString RunTexts::YesNoCancel() {
    return QStringLiteral("[y]es, [n]o, [c]ancel? ");
}
QString RunTexts::GoOnOrCancel() {
    return QStringLiteral("Press Enter to go on, or c and Enter to cancel: ");
}
QString RunTexts::PasswordPromptFormat() {
    return QStringLiteral("Password for %1: ");
}
QString RunTexts::NoErrorsFormat() {
    return QStringLiteral("No errors found in %1 file(s)");
}
QString RunTexts::ErrorsFoundFormat() {
    return QStringLiteral("Errors found in %1 of %2 file(s)");
}
QString RunTexts::DamagedEntryFormat() {
    return QStringLiteral("%1: %2");
}
QString RunTexts::MoreDamagedFormat() {
    return QStringLiteral("... and %1 more");
}
QString RunTexts::TestArchiveCaption() {
    return QStringLiteral("Test Archive");
}
QString RunTexts::ExtractedToFormat() {
    return QStringLiteral("%1: extracted to %2");
}
QString RunTexts::NothingExtractedFormat() {
    return QStringLiteral("%1: nothing was extracted");
}
QString RunTexts::NotReadFormat() {
    return QStringLiteral("%1: the archive could not be read");
}
QString RunTexts::CannotMakeFormat() {
    return QStringLiteral("Cannot make %1: %2");
}
QString RunTexts::NotMovedFormat() {
    return QStringLiteral("The extracted files are in %1: they could not be moved into place "
                          "(%2)");
}
QString RunTexts::AskNeedsDisplay() {
    return QStringLiteral("'--extract-ask' needs a display to ask for the directory");
}
