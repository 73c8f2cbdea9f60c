// SPDX-License-Identifier: MIT
// What a command-line run makes of its line and environment: whether it has a display, and its
// request (whole names, the smart folder, the stored UnZip options read and nothing written).
#include "shell/CommandLineRun.h"

#include "ArgvLine.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Sets or (for null) removes a variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The old value is copied before the change, because setenv() may invalidate the text
        // getenv() pointed to.
        if (const char* old = std::getenv(name))
            old_ = old, had_ = true;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (had_)
            ::setenv(name_, old_.c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    std::string old_;
    // Tells a variable that was unset from one that was set to an empty string, which old_ alone
    // can't.
    bool had_ = false;
};

// A null here removes the variable, while "" sets it to empty. Args go in front of a plain "--test
// a.zip" line.
struct DisplayCase {
    const char* Name;
    const char* Display;
    const char* Wayland;
    const char* Platform;
    std::vector<std::string> Args;
    bool Has;
};

class Display : public testing::TestWithParam<DisplayCase> {};

// All three variables are set or removed for each case, so the display of the machine running the
// tests can't decide the result.
TEST_P(Display, IsThereWhenItsServerIsNamed) {
    const DisplayCase& c = GetParam();
    ScopedEnv display("DISPLAY", c.Display), wayland("WAYLAND_DISPLAY", c.Wayland),
        platform("QT_QPA_PLATFORM", c.Platform);
    std::vector<std::string> args = c.Args;
    args.insert(args.end(), {"--test", "a.zip"});
    // The temporary ArgvLine lives to the end of the full expression, so the pointers in the
    // parsed line stay valid during the call.
    EXPECT_EQ(CommandLineRun::HasDisplay(ArgvLine(args).Parse()), c.Has);
}

// A platform named by variable or option needs its own server: xcb fails with only Wayland there,
// wayland fails with only DISPLAY, and offscreen needs none. The option beats the variable, so
// "-platform xcb" over offscreen gives false. An empty DISPLAY counts as unset.
INSTANTIATE_TEST_SUITE_P(
    Environments, Display,
    testing::Values(
        DisplayCase{"None", nullptr, nullptr, nullptr, {}, false},
        DisplayCase{"EmptyDisplay", "", nullptr, nullptr, {}, false},
        DisplayCase{"X11", ":5", nullptr, nullptr, {}, true},
        DisplayCase{"Wayland", nullptr, "wayland-0", nullptr, {}, true},
        DisplayCase{"Offscreen", nullptr, nullptr, "offscreen", {}, true},
        DisplayCase{"XcbWithoutX", nullptr, "wayland-0", "xcb", {}, false},
        DisplayCase{"WaylandWithoutIt", ":5", nullptr, "wayland", {}, false},
        DisplayCase{"PlatformOption", nullptr, nullptr, nullptr, {"-platform", "offscreen"}, true},
        DisplayCase{
            "XcbOptionOverOffscreen", nullptr, nullptr, "offscreen", {"-platform", "xcb"}, false},
        DisplayCase{"DisplayOption", nullptr, nullptr, nullptr, {"-display", ":3"}, true}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(Request, NamesAreMadeWholeAndTheStoredOptionsReadWithoutWritingAnything) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString config = dir.filePath(QStringLiteral("config"));
    ASSERT_TRUE(QDir().mkpath(config));
    // Compared byte for byte at the end, so even a rewrite with the same values but other line
    // ends would show.
    const QByteArray ini = "[UnZip]\r\nAction=3\r\nLFtoCRLF=1\r\nOverwrite=0\r\nRestore=0\r\n";
    QFile file(config + QStringLiteral("/Quillbox.ini"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(ini) == ini.size());
    file.close();
    ScopedEnv settings("QUILLBOX_CONFIG_DIR", config.toUtf8().constData());
    const QString data = qEnvironmentVariable("XDG_DATA_HOME");
    const QString here = QDir::currentPath();
    // Relative names are resolved against this directory. Neither a.zip nor out exists in it, so
    // making names whole can't depend on the files being there.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));

    const CommandRun::Request request = CommandLineRun::RequestOf(
        ArgvLine({"--extract-to", "out", "--smart", "a.zip", "/abs/b.zip"}).Parse());
    // Back before the checks, so a failed assertion can't leave later tests in a folder that is
    // then removed.
    QDir::setCurrent(here);
    const QString whole = QFileInfo(dir.path()).canonicalFilePath();
    ASSERT_EQ(request.Archives.size(), 2u);
    // The directory the run started in, as the system names it.
    EXPECT_EQ(request.Archives[0], whole + QStringLiteral("/a.zip"));
    EXPECT_EQ(request.Archives[1], QStringLiteral("/abs/b.zip"));
    EXPECT_EQ(request.Directory, whole + QStringLiteral("/out"));
    EXPECT_TRUE(request.Smart);
    EXPECT_EQ(request.What, CommandRun::Task::Extract);
    EXPECT_EQ(request.UnZip.Restore, 0);
    EXPECT_EQ(request.UnZip.Overwrite, 0);
    EXPECT_EQ(request.UnZip.LFtoCRLF, 1);
    // Read, never written; and no file association is made by a run of this kind.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), ini);
    // Without XDG_DATA_HOME the test has no named folder to look in, and the check is skipped.
    if (!data.isEmpty()) {
        EXPECT_FALSE(QFile::exists(data + QStringLiteral("/applications/quillbox-lite.desktop")));
    }
}

// --extract-here is smart without --smart and leaves Directory empty; --extract-to alone isn't
// smart and keeps the directory it was given.
TEST(Request, ExtractHereIsSmartBesideTheArchiveAndTestIsATest) {
    const CommandRun::Request here =
        CommandLineRun::RequestOf(ArgvLine({"--extract-here", "/a.zip"}).Parse());
    EXPECT_TRUE(here.Smart);
    EXPECT_TRUE(here.Directory.isEmpty());
    const CommandRun::Request to =
        CommandLineRun::RequestOf(ArgvLine({"--extract-to", "/d", "/a.zip"}).Parse());
    EXPECT_FALSE(to.Smart);
    EXPECT_EQ(to.Directory, QStringLiteral("/d"));
    EXPECT_EQ(CommandLineRun::RequestOf(ArgvLine({"--test", "/a.zip"}).Parse()).What,
              CommandRun::Task::Test);
}

} // namespace
