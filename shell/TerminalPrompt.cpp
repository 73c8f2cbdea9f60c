// SPDX-License-Identifier: MIT
// Reading a hidden password and short answers from the terminal.
#include "shell/TerminalPrompt.h"

#include "engine/UNZIPOPTIONSSTRUCT.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <termios.h>
#include <unistd.h>

namespace {

// Reads up to the end of the line into buf (cut at its size); false at the end of input.
bool ReadLine(char* buf, size_t size) {
    size_t n = 0;
    bool any = false;
    char c = 0;
    // Reading one byte at a time leaves whatever follows the line end unread for the next
    // question.
    while (::read(STDIN_FILENO, &c, 1) == 1) {
        // A lone newline counts too, so an empty line returns true with an empty buf.
        any = true;
        if (c == '\n' || c == '\r')
            break;
        // One slot stays free for the closing zero: a size of 64 keeps 63 characters, and the rest
        // of the line is read and dropped.
        if (n + 1 < size)
            buf[n++] = c;
    }
    buf[n] = '\0';
    return any;
}

void Ask(const QString& prompt) {
    std::fputs(prompt.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

} // namespace

bool TerminalPrompt::IsTerminal() {
    return ::isatty(STDIN_FILENO) == 1;
}

bool TerminalPrompt::Password(const QString& prompt, UNZIPOPTIONSSTRUCT& options) {
    if (!IsTerminal())
        return false;
    Ask(prompt);
    termios saved{};
    const bool hidden = ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (hidden) {
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        // With ECHO off, the Enter key still moves the cursor to a new line.
        quiet.c_lflag |= ECHONL;
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::array<char, UNZIPOPTIONSSTRUCT::kPasswordSize * 2> line{};
    const bool read = ReadLine(line.data(), line.size());
    if (hidden)
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    if (read)
        options.SetPassword(QString::fromUtf8(line.data()));
    // A plain memset of a buffer not used again could be optimised away.
    explicit_bzero(line.data(), line.size());
    return read;
}

char TerminalPrompt::Answer(const QString& prompt) {
    if (!IsTerminal())
        return 0;
    Ask(prompt);
    std::array<char, 64> line{};
    if (!ReadLine(line.data(), line.size()))
        return 0;
    // An empty line gives 0 as well; the cast keeps bytes above 127 from reaching tolower as
    // negative values.
    return char(std::tolower(static_cast<unsigned char>(line[0])));
}
