// SPDX-License-Identifier: MIT
// The command line: the archive, the toolkit's options, --help, --version, -- and errors; and
// the real program answering them without a display.
#include "shell/CommandLine.h"

#include "ArgvLine.h"

#include "settings/ProjectRCVersion.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <algorithm>
#include <string>
#include <vector>

namespace {

// Two tables of cases feed argument lists to CommandLine without starting the program: LineCase
// covers what is an archive, a toolkit argument or an error, and TaskCase covers the options that
// choose a task. Each of those tests keeps its ArgvLine alive while the result is read, since the
// result points into it. The last test runs the real program through RunProgram() and judges its
// exit status and both output streams. That needs QBX_PROGRAM to name the built program.
struct LineCase {
    std::vector<std::string> Args;
    CommandLine::Action Action;
    std::vector<std::string> Archives;
    std::vector<std::string> Toolkit;
};

class Lines : public testing::TestWithParam<LineCase> {};

TEST_P(Lines, AreReadAsTheyMean) {
    const LineCase& c = GetParam();
    ArgvLine argv(c.Args);
    CommandLine line = argv.Parse();
    EXPECT_EQ(line.What(), c.Action);
    std::vector<std::string> archives;
    for (const QByteArray& a : line.Archives())
        archives.push_back(a.toStdString());
    // An error case leaves its archive list unchecked, so the table promises nothing about
    // archives after an error.
    if (c.Action != CommandLine::Action::Error) {
        EXPECT_EQ(archives, c.Archives);
    }
    if (c.Action == CommandLine::Action::Run) {
        std::vector<std::string> toolkit;
        // The null that ends the list is skipped here and checked below, since a std::string can't
        // be made from it.
        for (char* a : line.ToolkitArguments())
            if (a)
                toolkit.emplace_back(a);
        // Toolkit arguments keep the form of argv: the program's name first, then the options
        // passed on.
        std::vector<std::string> expected{"quillbox-lite"};
        expected.insert(expected.end(), c.Toolkit.begin(), c.Toolkit.end());
        EXPECT_EQ(toolkit, expected);
        EXPECT_EQ(line.ToolkitArguments().back(), nullptr);
    }
}

using A = CommandLine::Action;
// Names keep their order and repeats. Only the first "--" ends the options, so {"--", "-x.zip",
// "--", "b.zip"} gives three archives, the second named "--". -platform takes the next word with
// it, while -reverse stands alone. The name with \xe9 bytes isn't valid UTF-8 and must come
// through unchanged, and "-" and "" are ordinary names.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, Lines,
    testing::Values(LineCase{{}, A::Run, {}, {}}, LineCase{{"a.zip"}, A::Run, {"a.zip"}, {}},
                    LineCase{{"a.zip", "b.zip", "a.zip"}, A::Run, {"a.zip", "b.zip", "a.zip"}, {}},
                    LineCase{{"--help"}, A::Help, {}, {}},
                    LineCase{{"a.zip", "--version"}, A::Version, {"a.zip"}, {}},
                    LineCase{
                        {"--", "-x.zip", "--", "b.zip"}, A::Run, {"-x.zip", "--", "b.zip"}, {}},
                    LineCase{{"--", "--help"}, A::Run, {"--help"}, {}},
                    LineCase{{"-x"}, A::Error, {}, {}},
                    LineCase{{"--frobnicate", "a.zip"}, A::Error, {}, {}},
                    LineCase{{"a.zip", "-platform", "offscreen", "b.zip"},
                             A::Run,
                             {"a.zip", "b.zip"},
                             {"-platform", "offscreen"}},
                    LineCase{{"a.zip", "-reverse"}, A::Run, {"a.zip"}, {"-reverse"}},
                    LineCase{{"\xe9t\xe9.zip"}, A::Run, {"\xe9t\xe9.zip"}, {}},
                    LineCase{{"-"}, A::Run, {"-"}, {}}, LineCase{{""}, A::Run, {""}, {}}));

// The tasks that take the place of opening.
struct TaskCase {
    std::vector<std::string> Args;
    CommandLine::Action Action;
    // The defaults from here on describe a plain opening, so a case states only the fields up to
    // the last one it needs.
    CommandLine::Task Task = CommandLine::Task::Open;
    std::vector<std::string> Archives = {};
    std::string Directory = {};
    bool Smart = false;
    std::string ErrorNames = {}; // Error: a word the one-line error holds
};

class Tasks : public testing::TestWithParam<TaskCase> {};

TEST_P(Tasks, AreReadAsTheyMean) {
    const TaskCase& c = GetParam();
    ArgvLine argv(c.Args);
    CommandLine line = argv.Parse();
    ASSERT_EQ(line.What(), c.Action) << line.Error();
    if (c.Action == CommandLine::Action::Error) {
        // An empty ErrorNames would be found in any text, so each error case has to give one.
        EXPECT_NE(line.Error().find(c.ErrorNames), std::string::npos) << line.Error();
        return;
    }
    EXPECT_EQ(line.GetTask(), c.Task);
    std::vector<std::string> archives;
    for (const QByteArray& a : line.Archives())
        archives.push_back(a.toStdString());
    EXPECT_EQ(archives, c.Archives);
    EXPECT_EQ(line.Directory().toStdString(), c.Directory);
    EXPECT_EQ(line.Smart(), c.Smart);
}

using T = CommandLine::Task;
// Two different tasks clash, but the same one twice is accepted. --smart goes with --extract-to
// and --extract-ask, and is an error with --extract-here or with no task. A directory may follow
// as its own word or after "="; an empty one gives the same error in both forms. A task also needs
// an archive, so --test alone fails.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, Tasks,
    testing::Values(
        TaskCase{{"--extract-here", "a.zip", "b.zip"}, A::Run, T::ExtractHere, {"a.zip", "b.zip"}},
        TaskCase{{"a.zip", "--extract-here"}, A::Run, T::ExtractHere, {"a.zip"}},
        TaskCase{
            {"--extract-to", "/out dir", "a.zip"}, A::Run, T::ExtractTo, {"a.zip"}, "/out dir"},
        TaskCase{{"--extract-to=rel/d", "a.zip"}, A::Run, T::ExtractTo, {"a.zip"}, "rel/d"},
        TaskCase{
            {"a.zip", "--extract-to", "d", "--smart"}, A::Run, T::ExtractTo, {"a.zip"}, "d", true},
        TaskCase{{"--smart", "--extract-ask", "a.zip"}, A::Run, T::ExtractAsk, {"a.zip"}, "", true},
        TaskCase{{"--test", "--", "--x.zip", "--smart"}, A::Run, T::Test, {"--x.zip", "--smart"}},
        TaskCase{{"--test", "a.zip", "--test"}, A::Run, T::Test, {"a.zip"}},
        // After "--" a task's name is an archive's.
        TaskCase{{"a.zip", "--", "--test"}, A::Run, T::Open, {"a.zip", "--test"}},
        TaskCase{{"--test"}, A::Error, T::Open, {}, "", false, "needs at least one archive"},
        TaskCase{{"--test", "--extract-here", "a.zip"},
                 A::Error,
                 T::Open,
                 {},
                 "",
                 false,
                 "'--test' and '--extract-here'"},
        TaskCase{{"--extract-to", "d", "--extract-ask", "a.zip"},
                 A::Error,
                 T::Open,
                 {},
                 "",
                 false,
                 "cannot go together"},
        TaskCase{{"--smart", "a.zip"}, A::Error, T::Open, {}, "", false, "'--smart'"},
        TaskCase{
            {"--extract-here", "--smart", "a.zip"}, A::Error, T::Open, {}, "", false, "'--smart'"},
        TaskCase{{"--extract-to"}, A::Error, T::Open, {}, "", false, "needs a directory"},
        TaskCase{{"--extract-to=", "a.zip"}, A::Error, T::Open, {}, "", false, "needs a directory"},
        TaskCase{
            {"--extract-to", "", "a.zip"}, A::Error, T::Open, {}, "", false, "needs a directory"}));

// The built program, with no display at all: options are answered before one is needed.
struct Answer {
    // -1 stands for a run that timed out, failed to start or crashed, so it can't be taken for one
    // of the expected codes, 0 and 2.
    int Status;
    std::string Out, Err;
};
Answer RunProgram(const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With these three removed the child is told of no display, whatever the test itself runs
    // under.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    p.setProcessEnvironment(env);
    p.start(qEnvironmentVariable("QBX_PROGRAM"), args);
    if (!p.waitForFinished(20000)) {
        p.kill();
        // Waits again after the kill, so the process has ended before p is destroyed.
        p.waitForFinished();
        return {-1, {}, {}};
    }
    // exitCode() means something only after a normal exit.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            p.readAllStandardOutput().toStdString(), p.readAllStandardError().toStdString()};
}

TEST(Program, AnswersItsOptionsWithoutADisplay) {
    ASSERT_FALSE(qEnvironmentVariable("QBX_PROGRAM").isEmpty());
    const Answer help = RunProgram({QStringLiteral("--help")});
    EXPECT_EQ(help.Status, 0);
    EXPECT_NE(help.Out.find("Usage: "), std::string::npos) << help.Out;
    EXPECT_NE(help.Out.find("--version"), std::string::npos);
    for (const char* option : {"--extract-here", "--extract-to DIR", "--extract-ask", "--smart",
                               "--test", "Exit status"})
        EXPECT_NE(help.Out.find(option), std::string::npos) << option;
    const Answer version = RunProgram({QStringLiteral("--version")});
    EXPECT_EQ(version.Status, 0);
    QString built;
    ASSERT_TRUE(ProjectRCVersion().GetProductVersion(built));
    // The whole output is compared, so a stray extra line fails. The version comes from
    // ProjectRCVersion, which leaves no literal to keep up to date.
    EXPECT_EQ(version.Out, "Quillbox Lite " + built.toStdString() + "\n");
    const Answer wrong = RunProgram({QStringLiteral("-x"), QStringLiteral("a.zip")});
    EXPECT_EQ(wrong.Status, 2);
    // The complaint must go to standard error alone.
    EXPECT_TRUE(wrong.Out.empty());
    // One line, naming the option.
    EXPECT_NE(wrong.Err.find("'-x'"), std::string::npos) << wrong.Err;
    EXPECT_EQ(std::count(wrong.Err.begin(), wrong.Err.end(), '\n'), 1) << wrong.Err;
}

} // namespace
