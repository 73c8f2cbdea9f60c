// SPDX-License-Identifier: MIT
// What the command line asks for, read before any window system is reached.
#pragma once

#include <QByteArray>
#include <string>
#include <vector>

// The program takes archive names and the usual two options. "--help" and "--version" answer
// and end; "--" ends the options, so that a name starting with '-' opens; the toolkit's own
// options (such as -display or -platform) pass through to it; any other argument starting with
// '-' is an error. Every name given opens, in order.
class CommandLine {
public:
    enum class Action { Run, Help, Version, Error };

    static CommandLine Parse(int argc, char** argv);

    Action What() const { return action_; }
    // The archives to open, in order, as given (bytes, as the file system has them).
    const std::vector<QByteArray>& Archives() const { return archives_; }
    // The arguments the toolkit gets: the program's name and the toolkit's own options.
    std::vector<char*>& ToolkitArguments() { return toolkit_; }
    // The one-line error for Action::Error.
    const std::string& Error() const { return error_; }

    static std::string Usage(const char* program);

private:
    Action action_ = Action::Run;
    std::vector<QByteArray> archives_;
    std::vector<char*> toolkit_;
    std::string error_;
};
