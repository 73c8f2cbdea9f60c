// SPDX-License-Identifier: MIT
// Questions asked on the terminal a command-line run was started from.
#pragma once

#include <QString>

struct UNZIPOPTIONSSTRUCT;

// Asks on standard error and reads standard input, only when standard input is a terminal.
class TerminalPrompt {
public:
    // True when standard input is a terminal.
    static bool IsTerminal();
    // Prints prompt and reads one line, the characters hidden; the line (without its end)
    // becomes options' password, and every byte of it read here is wiped. False when nothing
    // could be read (no terminal, end of input).
    static bool Password(const QString& prompt, UNZIPOPTIONSSTRUCT& options);
    // Prints prompt and reads one line; the first character of it in lower case, or 0 at the
    // end of input.
    static char Answer(const QString& prompt);
};
