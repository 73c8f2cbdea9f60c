// SPDX-License-Identifier: MIT
// Reading the command line.
#include "shell/CommandLine.h"

#include <cstring>

namespace {
// The toolkit's options that take a value, and those that stand alone.
const char* const kWithValue[] = {"-platform",        "-platformpluginpath",
                                  "-platformtheme",   "-plugin",
                                  "-qwindowgeometry", "-qwindowicon",
                                  "-qwindowtitle",    "-display",
                                  "-geometry",        "-style",
                                  "-stylesheet",      "-session",
                                  "-qmljsdebugger"};
const char* const kAlone[] = {"-reverse", "-nograb", "-dograb", "-sync", "-widgetcount"};

bool Among(const char* arg, const char* const* list, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (std::strcmp(arg, list[i]) == 0)
            return true;
    return false;
}
} // namespace

CommandLine CommandLine::Parse(int argc, char** argv) {
    CommandLine line;
    line.toolkit_.push_back(argv[0]);
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (options && arg[0] == '-' && arg[1] != '\0') {
            if (std::strcmp(arg, "--") == 0) {
                options = false;
            } else if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
                line.action_ = Action::Help;
                return line;
            } else if (std::strcmp(arg, "--version") == 0) {
                line.action_ = Action::Version;
                return line;
            } else if (Among(arg, kWithValue, std::size(kWithValue)) && i + 1 < argc) {
                line.toolkit_.push_back(argv[i]);
                line.toolkit_.push_back(argv[++i]);
            } else if (Among(arg, kAlone, std::size(kAlone))) {
                line.toolkit_.push_back(argv[i]);
            } else {
                line.action_ = Action::Error;
                line.error_ = std::string("unknown option '") + arg + "'";
                return line;
            }
            continue;
        }
        line.archives_.emplace_back(arg);
    }
    line.toolkit_.push_back(nullptr);
    return line;
}

std::string CommandLine::Usage(const char* program) {
    return std::string("Usage: ") + program +
           " [OPTION]... [--] [ARCHIVE]...\n"
           "Shows the contents of ZIP archives and extracts files from them.\n"
           "Each ARCHIVE opens in a window of its own, in a running Quillbox Lite if there is "
           "one.\n"
           "\n"
           "  --help      show this help and exit\n"
           "  --version   show the version and exit\n"
           "  --          end of options: the next name is an archive even if it starts "
           "with '-'\n";
}
