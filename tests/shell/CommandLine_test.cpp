// SPDX-License-Identifier: MIT
// The command line: the archive, the toolkit's options, --help, --version, -- and errors; and
// the real program answering them without a display.
#include "shell/CommandLine.h"

#include "settings/ProjectRCVersion.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <algorithm>
#include <string>
#include <vector>

namespace {

// Toolkit leaves out the program name, which the test puts in front itself, and is compared for
// Action::Run alone.
struct LineCase {
    std::vector<std::string> Args;
    CommandLine::Action Action;
    // An empty string differs from null: it stands for an empty argument that was given as the
    // archive.
    const char* Archive; // null: none
    std::vector<std::string> Toolkit;
};

// The strings and the pointer array are static so that pointers the result may still hold outlive
// this call. The next call replaces both, so use one result before parsing again.
CommandLine ParseOf(std::vector<std::string> args) {
    static std::vector<std::string> keep;
    keep = std::move(args);
    keep.insert(keep.begin(), "quillbox-lite");
    static std::vector<char*> argv;
    argv.clear();
    // Pointers are taken only once keep is complete, since inserting the program name moves the
    // strings.
    for (std::string& a : keep)
        argv.push_back(a.data());
    // Ends the array as main() receives it; the count leaves the null out, so "a.zip" gives a
    // count of 2 and three pointers.
    argv.push_back(nullptr);
    return CommandLine::Parse(int(keep.size()), argv.data());
}

class Lines : public testing::TestWithParam<LineCase> {};

TEST_P(Lines, AreReadAsTheyMean) {
    const LineCase& c = GetParam();
    CommandLine line = ParseOf(c.Args);
    EXPECT_EQ(line.What(), c.Action);
    if (c.Archive)
        EXPECT_EQ(line.Archive(), std::optional<QByteArray>(c.Archive));
    else
        EXPECT_FALSE(line.Archive().has_value());
    if (c.Action == CommandLine::Action::Run) {
        std::vector<std::string> toolkit;
        // The list ends with a null, from which no std::string may be built; the last check below
        // covers that entry.
        for (char* a : line.ToolkitArguments())
            if (a)
                toolkit.emplace_back(a);
        std::vector<std::string> expected{"quillbox-lite"};
        expected.insert(expected.end(), c.Toolkit.begin(), c.Toolkit.end());
        EXPECT_EQ(toolkit, expected);
        EXPECT_EQ(line.ToolkitArguments().back(), nullptr);
    }
}

using A = CommandLine::Action;
// The first plain argument wins and a second is ignored. After "--" even "--help" names an
// archive, and a lone "-" does as well. "-platform" takes the next argument with it, so
// "offscreen" is not mistaken for the archive.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, Lines,
    testing::Values(
        LineCase{{}, A::Run, nullptr, {}}, LineCase{{"a.zip"}, A::Run, "a.zip", {}},
        LineCase{{"a.zip", "b.zip"}, A::Run, "a.zip", {}},
        LineCase{{"--help"}, A::Help, nullptr, {}},
        LineCase{{"a.zip", "--version"}, A::Version, "a.zip", {}},
        LineCase{{"--", "-x.zip"}, A::Run, "-x.zip", {}},
        LineCase{{"--", "--help"}, A::Run, "--help", {}}, LineCase{{"-x"}, A::Error, nullptr, {}},
        LineCase{{"--frobnicate", "a.zip"}, A::Error, nullptr, {}},
        LineCase{{"-platform", "offscreen", "a.zip"}, A::Run, "a.zip", {"-platform", "offscreen"}},
        LineCase{{"a.zip", "-reverse"}, A::Run, "a.zip", {"-reverse"}},
        LineCase{{"-"}, A::Run, "-", {}}, LineCase{{""}, A::Run, "", {}}));

// The built program, with no display at all: options are answered before one is needed.
struct Answer {
    // The exit code, or -1 when the program crashed, did not start or ran out of time.
    int Status;
    std::string Out, Err;
};
Answer RunProgram(const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    p.setProcessEnvironment(env);
    p.start(qEnvironmentVariable("QBX_PROGRAM"), args);
    // Also false when the program could not be started. After a timeout the process is killed and
    // waited for, so that it is not still running when p is destroyed.
    if (!p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished();
        return {-1, {}, {}};
    }
    // The exit code means something only after a normal exit.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            p.readAllStandardOutput().toStdString(), p.readAllStandardError().toStdString()};
}

TEST(Program, AnswersItsOptionsWithoutADisplay) {
    ASSERT_FALSE(qEnvironmentVariable("QBX_PROGRAM").isEmpty());
    const Answer help = RunProgram({QStringLiteral("--help")});
    EXPECT_EQ(help.Status, 0);
    EXPECT_NE(help.Out.find("Usage: "), std::string::npos) << help.Out;
    EXPECT_NE(help.Out.find("--version"), std::string::npos);
    const Answer version = RunProgram({QStringLiteral("--version")});
    EXPECT_EQ(version.Status, 0);
    QString built;
    ASSERT_TRUE(ProjectRCVersion().GetProductVersion(built));
    // Compared whole, so that any extra output fails.
    EXPECT_EQ(version.Out, "Quillbox Lite " + built.toStdString() + "\n");
    const Answer wrong = RunProgram({QStringLiteral("-x"), QStringLiteral("a.zip")});
    EXPECT_EQ(wrong.Status, 2);
    // Errors go to the error stream alone, which keeps standard output free for real answers.
    EXPECT_TRUE(wrong.Out.empty());
    // One line, naming the option.
    EXPECT_NE(wrong.Err.find("'-x'"), std::string::npos) << wrong.Err;
    EXPECT_EQ(std::count(wrong.Err.begin(), wrong.Err.end(), '\n'), 1) << wrong.Err;
}

} // namespace
