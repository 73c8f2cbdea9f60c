// SPDX-License-Identifier: MIT
// Where the settings record opens entries, and the copies it sweeps away at start and at exit.
#include "settings/ZINISettings.h"

#include "platform/OpenedCopies.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Checks which directory OpenTempDirectory hands out for a given Temp Path, and when copies noted
// with OpenedCopies::Add are deleted from it. XDG_CACHE_HOME points below a fresh temporary
// directory before a record is constructed, so the default Temp Path belongs to the test as well.
// Copies for the sweep at start are noted by a forked child that has ended, those for the sweep at
// exit by the test process itself. What remains on disk after the constructor or the destructor
// has run is the result.
class TempPathPlaceTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        // Symbolic links are resolved here, so later string comparisons of paths do not depend on
        // how the system spells its temporary directory.
        base_ = QDir(dir_.path()).canonicalPath();
        const char* cache = std::getenv("XDG_CACHE_HOME");
        // Unset and empty are kept apart, because TearDown has to unset a variable that was not
        // there. The value is copied before setenv, which may invalidate the pointer from getenv.
        hadCache_ = cache != nullptr;
        if (hadCache_)
            oldCache_ = cache;
        setenv("XDG_CACHE_HOME", QFile::encodeName(base_ + "/cache").constData(), 1);
        // Just a name so far: unless MakeIni runs first, a record built on it finds no file and
        // starts from defaults.
        config_ = base_ + "/config";
    }
    void TearDown() override {
        if (hadCache_)
            setenv("XDG_CACHE_HOME", oldCache_.c_str(), 1);
        else
            unsetenv("XDG_CACHE_HOME");
    }
    QString MakeDir(const QString& name, mode_t mode) const {
        const QString path = base_ + '/' + name;
        EXPECT_TRUE(QDir().mkpath(path));
        // The mode mkpath gives is cut by the umask: 0777 under umask 022 would end as 0755 and no
        // longer be open to others. chmod ignores the umask.
        EXPECT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
        return path;
    }
    static void Write(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        // Truncate lets a second Write replace a file whole. A failed ASSERT leaves this helper
        // but not the test that called it.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    // Notes names in path as copies made by a process that has ended since.
    static void AddFromEndedRun(const QString& path, const QStringList& names) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The child ends with _exit, so it neither goes on with the tests nor runs the exit
            // handlers and buffered output it inherited from the parent.
            OpenedCopies::Add(PrivateDirectory::Open(path), names);
            ::_exit(0);
        }
        int status = 0;
        // Until it is waited for, an ended child still holds its process entry. After this call
        // its pid names no running process.
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    }
    void MakeIni(const QString& tempPath) const {
        ASSERT_TRUE(QDir().mkpath(config_));
        Write(config_ + "/Quillbox.ini", "[Directories]\nTemp Path=" + tempPath.toUtf8() + "\n");
    }

    QTemporaryDir dir_;
    QString base_;
    QString config_;
    bool hadCache_ = false;
    std::string oldCache_;
};

TEST_F(TempPathPlaceTest, APrivateTempPathServesAsItIs) {
    const QString chosen = MakeDir("chosen", 0700);
    ZINISettings s(config_);
    s.GetDirectories().TempPath = chosen;
    const OpenPlace place = s.OpenTempDirectory();
    EXPECT_EQ(place.Directory.Path(), chosen);
    EXPECT_TRUE(place.Refused.isEmpty());
    EXPECT_FALSE(place.Tell);
    // The cache directory starts out absent, so a default directory found here would have been
    // made without need.
    EXPECT_FALSE(QFile::exists(ZINISettings::DefaultTempPath()));
}

TEST_F(TempPathPlaceTest, OneOthersCanChangeGivesThePrivateDefaultAndIsToldOnce) {
    const QString shared = MakeDir("shared", 0777);
    // Write access for the group is enough to be turned down; it need not be open to everyone as
    // with 0777.
    const QString other = MakeDir("other", 0770);
    ZINISettings s(config_);
    s.GetDirectories().TempPath = shared;
    const OpenPlace first = s.OpenTempDirectory();
    EXPECT_EQ(first.Directory.Path(), ZINISettings::DefaultTempPath());
    EXPECT_EQ(first.Refused, shared);
    EXPECT_TRUE(first.Tell);
    const OpenPlace again = s.OpenTempDirectory();
    EXPECT_EQ(again.Directory.Path(), ZINISettings::DefaultTempPath());
    EXPECT_EQ(again.Refused, shared);
    EXPECT_FALSE(again.Tell) << "told once";
    // What has been told is tied to the refused path: shared gives Tell true, then false, and a
    // change to other gives true again.
    s.GetDirectories().TempPath = other;
    EXPECT_TRUE(s.OpenTempDirectory().Tell) << "another Temp Path is another story";
    EXPECT_EQ(s.GetDirectories().TempPath, other) << "the setting itself stays as chosen";
}

TEST_F(TempPathPlaceTest, ADefaultOthersCanChangeServesNothing) {
    ZINISettings s(config_);
    ASSERT_TRUE(ZINISettings::OpenDefaultTempDirectory().IsValid());
    // The default is first made properly and then opened to others, so its mode is the sole reason
    // left to refuse it.
    ASSERT_EQ(::chmod(QFile::encodeName(ZINISettings::DefaultTempPath()).constData(), 0777), 0);
    EXPECT_FALSE(s.OpenTempDirectory().Directory.IsValid());
    // With the chosen path and the default both refused there is no third place to fall back on,
    // and the result is an invalid directory.
    s.GetDirectories().TempPath = MakeDir("shared", 0777);
    EXPECT_FALSE(s.OpenTempDirectory().Directory.IsValid());
}

TEST_F(TempPathPlaceTest, CopiesOfAnEndedRunGoAtStartUnlessChanged) {
    const QString chosen = MakeDir("chosen", 0700);
    const QString fallback = ZINISettings::DefaultTempPath();
    // Makes the fallback directory, which Write needs since it creates files but no directories.
    ASSERT_TRUE(ZINISettings::OpenDefaultTempDirectory().IsValid());
    for (const QString& dir : {chosen, fallback}) {
        Write(dir + "/same.txt", "as extracted");
        Write(dir + "/saved.txt", "as extracted");
        AddFromEndedRun(dir, {"same.txt", "saved.txt"});
        // Changed after it was noted, and in length too (12 bytes become 20), so the difference
        // does not hang on the clock's resolution alone.
        Write(dir + "/saved.txt", "as the user saved it");
    }
    MakeIni(chosen);
    // The file has to be there already: construction both loads Temp Path and sweeps. The default
    // directory is swept too, though the setting names another.
    const ZINISettings s(config_);
    for (const QString& dir : {chosen, fallback}) {
        EXPECT_FALSE(QFile::exists(dir + "/same.txt")) << dir.toStdString();
        EXPECT_TRUE(QFile::exists(dir + "/saved.txt")) << dir.toStdString();
    }
}

TEST_F(TempPathPlaceTest, CopiesGoAtExitFromEveryDirectoryHandedOut) {
    const QString first = MakeDir("first", 0700);
    const QString second = MakeDir("second", 0700);
    {
        ZINISettings s(config_);
        s.GetDirectories().TempPath = first;
        const OpenPlace one = s.OpenTempDirectory();
        Write(first + "/a.txt", "a");
        // Noted by the running process, so these copies are in use until the record is destroyed
        // at the end of the block.
        OpenedCopies::Add(one.Directory, {"a.txt"});
        s.GetDirectories().TempPath = second;
        const OpenPlace two = s.OpenTempDirectory();
        Write(second + "/b.txt", "b");
        OpenedCopies::Add(two.Directory, {"b.txt"});
        // Moving Temp Path to second does not sweep first early. Both directories are remembered
        // and emptied of their copies by the destructor.
        EXPECT_TRUE(QFile::exists(first + "/a.txt"));
        EXPECT_TRUE(QFile::exists(second + "/b.txt"));
    }
    EXPECT_FALSE(QFile::exists(first + "/a.txt"));
    EXPECT_FALSE(QFile::exists(second + "/b.txt"));
}

} // namespace
