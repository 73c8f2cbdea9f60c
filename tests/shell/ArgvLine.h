// SPDX-License-Identifier: MIT
// Test support: a command line laid out as main() receives it, for CommandLine::Parse.
#pragma once

#include "shell/CommandLine.h"

#include <string>
#include <vector>

// Owns the argument strings and the argv array over them, with the program's name first and a
// null last. The line Parse gives points into them (its toolkit arguments), so it must not
// outlive this object.
class ArgvLine {
public:
    explicit ArgvLine(std::vector<std::string> args) : args_(std::move(args)) {
        args_.insert(args_.begin(), "quillbox-lite");
        for (std::string& a : args_)
            argv_.push_back(a.data());
        argv_.push_back(nullptr);
    }
    ArgvLine(const ArgvLine&) = delete;
    ArgvLine& operator=(const ArgvLine&) = delete;

    CommandLine Parse() { return CommandLine::Parse(static_cast<int>(args_.size()), argv_.data()); }

private:
    std::vector<std::string> args_;
    std::vector<char*> argv_;
};
