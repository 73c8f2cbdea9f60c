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
            } else if (line.ReadTask(argc, argv, i)) {
                if (line.action_ == Action::Error)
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
    line.CheckTask();
    return line;
}

bool CommandLine::ReadTask(int argc, char** argv, int& i) {
    const char* arg = argv[i];
    static constexpr char kTo[] = "--extract-to";
    if (std::strcmp(arg, "--extract-here") == 0) {
        SetTask(Task::ExtractHere, arg);
    } else if (std::strcmp(arg, "--extract-ask") == 0) {
        SetTask(Task::ExtractAsk, arg);
    } else if (std::strcmp(arg, "--test") == 0) {
        SetTask(Task::Test, arg);
    } else if (std::strcmp(arg, "--smart") == 0) {
        smart_ = true;
    } else if (std::strcmp(arg, kTo) == 0) {
        if (i + 1 >= argc || argv[i + 1][0] == '\0') {
            Fail("option '--extract-to' needs a directory");
            return true;
        }
        SetTask(Task::ExtractTo, kTo);
        directory_ = argv[++i];
    } else if (std::strncmp(arg, "--extract-to=", sizeof kTo) == 0) {
        if (arg[sizeof kTo] == '\0') {
            Fail("option '--extract-to' needs a directory");
            return true;
        }
        SetTask(Task::ExtractTo, kTo);
        directory_ = arg + sizeof kTo;
    } else {
        return false;
    }
    return true;
}

void CommandLine::SetTask(Task task, const char* option) {
    if (action_ == Action::Error)
        return;
    if (task_ != Task::Open && task_ != task) {
        Fail("'" + taskOption_ + "' and '" + option + "' cannot go together");
        return;
    }
    task_ = task;
    taskOption_ = option;
}

void CommandLine::Fail(const std::string& error) {
    if (action_ == Action::Error)
        return;
    action_ = Action::Error;
    error_ = error;
}

void CommandLine::CheckTask() {
    if (action_ != Action::Run)
        return;
    if (smart_ && task_ != Task::ExtractTo && task_ != Task::ExtractAsk)
        Fail("'--smart' goes only with '--extract-to' or '--extract-ask'");
    else if (task_ != Task::Open && archives_.empty())
        Fail("'" + taskOption_ + "' needs at least one archive");
}

std::string CommandLine::Usage(const char* program) {
    return std::string("Usage: ") + program +
           " [OPTION]... [--] [ARCHIVE]...\n"
           "Shows the contents of ZIP archives and extracts files from them.\n"
           "Each ARCHIVE opens in a window of its own, in a running Quillbox Lite if there is "
           "one.\n"
           "\n"
           "Instead of opening the archives, without a window of the program:\n"
           "  --extract-here      extract each ARCHIVE beside itself: into the one folder\n"
           "                      it holds, as the one file it holds, or else into a new\n"
           "                      folder named after the archive; an existing name is\n"
           "                      never replaced, \"NAME (2)\" is made instead\n"
           "  --extract-to DIR    extract each ARCHIVE into DIR (made when missing)\n"
           "  --extract-ask       ask for the directory, then as --extract-to\n"
           "  --smart             with --extract-to or --extract-ask: into DIR as\n"
           "                      --extract-here does beside the archive\n"
           "  --test              read every entry and check it, writing nothing; print\n"
           "                      each damaged entry and a summary of each ARCHIVE\n"
           "The options and line-end translation are the stored UnZip settings. With a\n"
           "display the progress meter shows and questions come in boxes; without one the\n"
           "run is quiet and prints. A password is asked on the terminal, else in a box.\n"
           "Exit status: 0 all went well, 1 an entry was damaged or not extracted (or the\n"
           "run was cancelled), 2 the command line was wrong, 3 an archive could not be\n"
           "read.\n"
           "\n"
           "  --help      show this help and exit\n"
           "  --version   show the version and exit\n"
           "  --          end of options: the next name is an archive even if it starts "
           "with '-'\n";
}
