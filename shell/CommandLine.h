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
//
// One of four tasks may take the place of opening: "--extract-here", "--extract-to DIR" (or
// "--extract-to=DIR"), "--extract-ask" and "--test", each anywhere before "--". "--smart" goes
// with the two that take a directory. A task needs at least one archive; two different tasks,
// a "--smart" without its task or an "--extract-to" without its directory are errors.
class CommandLine {
public:
    enum class Action { Run, Help, Version, Error };
    enum class Task { Open, ExtractHere, ExtractTo, ExtractAsk, Test };

    static CommandLine Parse(int argc, char** argv);

    Action What() const { return action_; }
    // What Action::Run does with the archives.
    Task GetTask() const { return task_; }
    // The directory of "--extract-to", as given (bytes).
    const QByteArray& Directory() const { return directory_; }
    // "--smart": the smart folder inside the directory of "--extract-to" or "--extract-ask".
    bool Smart() const { return smart_; }
    // The archives to open, in order, as given (bytes, as the file system has them).
    const std::vector<QByteArray>& Archives() const { return archives_; }
    // The arguments the toolkit gets: the program's name and the toolkit's own options.
    std::vector<char*>& ToolkitArguments() { return toolkit_; }
    // The one-line error for Action::Error.
    const std::string& Error() const { return error_; }

    static std::string Usage(const char* program);

private:
    // Reads the task option at argv[i] (advancing i past a value); false when arg is none.
    bool ReadTask(int argc, char** argv, int& i);
    void SetTask(Task task, const char* option);
    void Fail(const std::string& error);
    void CheckTask();

    Action action_ = Action::Run;
    Task task_ = Task::Open;
    std::string taskOption_;
    QByteArray directory_;
    bool smart_ = false;
    std::vector<QByteArray> archives_;
    std::vector<char*> toolkit_;
    std::string error_;
};
