// SPDX-License-Identifier: MIT
// Tests of the settings record: defaults, load and save orders, bad files, safe saving.
#include "settings/ZINISettings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "../platform/TimedChild.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <ostream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class ZINISettingsTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        oldCurrent_ = QDir::currentPath();
        QDir(dir_.path()).mkdir("cwd");
        here_ = dir_.filePath("cwd");
        ASSERT_TRUE(QDir::setCurrent(here_));
        settingsDir_ = dir_.filePath("config");
        ini_ = settingsDir_ + "/Quillbox.ini";
    }
    void TearDown() override { QDir::setCurrent(oldCurrent_); }

    void Make(const QByteArray& content) {
        QDir().mkpath(settingsDir_);
        QFile f(ini_);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(content), content.size());
    }
    QByteArray Read() const {
        QFile f(ini_);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir dir_;
    QString oldCurrent_;
    QString here_;
    QString settingsDir_;
    QString ini_;
};

QByteArray DefaultFile(const QString& here) {
    const QByteArray d = here.toUtf8();
    const QByteArray temp = ZINISettings::DefaultTempPath().toUtf8();
    return "[Settings]\nWindow=131 129 713 519 0 0 0\n\n"
           "[View]\nToolBar=1\nStatusBar=1\nDate Time=1\nOrig. Size=1\nComp. Size=1\nRatio=1\n"
           "Method=1\nAttributes=1\nPath=1\nSort on=1\n\n"
           "[UnZip]\nAction=1\nRestore=1\nOverwrite=1\nLFtoCRLF=0\n\n"
           "[Directories]\nTemp Path=" +
           temp + "\nStartUp Path=" + d + "\nUnZip Path=" + d + "\n";
}

TEST_F(ZINISettingsTest, FirstSaveWritesEveryKeyInOrderWithDefaults) {
    {
        ZINISettings s(settingsDir_);
        const WindowState& w = s.GetWindowState();
        EXPECT_EQ(w.X, 131);
        EXPECT_EQ(w.H, 519);
        EXPECT_EQ(s.GetUnZipSettings().LFtoCRLF, 0);
        EXPECT_EQ(s.GetUnZipSettings().Overwrite, 1);
        EXPECT_EQ(s.GetDirectories().UnZipPath, here_);
        EXPECT_EQ(s.FileName(), ini_);
        EXPECT_EQ(Read(), "<missing>") << "loading alone writes nothing";
    }
    EXPECT_EQ(Read().toStdString(), DefaultFile(here_).toStdString());
}

TEST_F(ZINISettingsTest, CurrentDirectoryDefaultAtTheRootIsASlash) {
    ASSERT_TRUE(QDir::setCurrent("/"));
    ZINISettings s(settingsDir_);
    EXPECT_EQ(s.GetDirectories().UnZipPath, "/");
    EXPECT_EQ(s.GetDirectories().StartUpPath, "/");
}

TEST_F(ZINISettingsTest, ChangesRoundTripAndUnknownLinesStay) {
    Make("; my notes\n[Settings]\nWindow=1 2 3 4 1 1 1\nColour=blue\n[Other]\nx=y\n");
    {
        ZINISettings s(settingsDir_);
        s.GetWindowState() = WindowState{-4, -8, 800, 600, 1, 0, 1};
        s.GetViewSettings() = ViewSettings{0, 1, 0, 1, 0, 1, 0, 7, 0, 1};
        s.GetUnZipSettings() = UnZipSettings{3, 1, 0, 0};
        s.GetDirectories() = DirectorySettings{"/un zip", "/temp/äöü", "/start"};
    }
    const QByteArray text = Read();
    EXPECT_TRUE(text.startsWith("; my notes\n[Settings]\nWindow=-4 -8 800 600 1 0 1\nColour=blue\n"
                                "[Other]\nx=y\n"))
        << text.toStdString();
    ZINISettings again(settingsDir_);
    const WindowState& w = again.GetWindowState();
    EXPECT_EQ((std::vector<int>{w.X, w.Y, w.W, w.H, w.Maximized, w.AlwaysOnTop, w.ChildMaximized}),
              (std::vector<int>{-4, -8, 800, 600, 1, 0, 1}));
    const ViewSettings& v = again.GetViewSettings();
    EXPECT_EQ((std::vector<int>{v.DateTime, v.OrigSize, v.CompSize, v.Ratio, v.Method, v.Attributes,
                                v.Path, v.SortOn, v.ToolBar, v.StatusBar}),
              (std::vector<int>{0, 1, 0, 1, 0, 1, 0, 7, 0, 1}));
    const UnZipSettings& u = again.GetUnZipSettings();
    EXPECT_EQ((std::vector<int>{u.Action, u.LFtoCRLF, u.Overwrite, u.Restore}),
              (std::vector<int>{3, 1, 0, 0}));
    EXPECT_EQ(again.GetDirectories().UnZipPath, "/un zip");
    EXPECT_EQ(again.GetDirectories().TempPath, "/temp/äöü");
    EXPECT_EQ(again.GetDirectories().StartUpPath, "/start");
}

TEST_F(ZINISettingsTest, SaveWritesWhatTheRecordHoldsNow) {
    ZINISettings s(settingsDir_);
    s.GetViewSettings().ToolBar = 0;
    s.Save();
    EXPECT_TRUE(Read().contains("\nToolBar=0\n"));
    s.GetViewSettings().ToolBar = 1;
    s.Save();
    EXPECT_TRUE(Read().contains("\nToolBar=1\n"));
}

TEST_F(ZINISettingsTest, ReloadTakesTheFileAgainWithDefaultsForMissingNumbers) {
    Make("[Settings]\nWindow=10 20\n");
    ZINISettings s(settingsDir_);
    s.GetWindowState() = WindowState{1, 2, 3, 4, 5, 6, 7};
    s.GetViewSettings().SortOn = 5;
    s.Load();
    const WindowState& w = s.GetWindowState();
    EXPECT_EQ((std::vector<int>{w.X, w.Y, w.W, w.H, w.Maximized, w.AlwaysOnTop, w.ChildMaximized}),
              (std::vector<int>{10, 20, 713, 519, 0, 0, 0}));
    EXPECT_EQ(s.GetViewSettings().SortOn, 1);
}

// One file and what its load gives.
struct LoadCase {
    const char* name;
    QByteArray file;
    WindowState window;
    int toolBar, sortOn, action, lfToCrlf, overwrite;
    const char* unZipPath; // nullptr: the current directory
};

void PrintTo(const LoadCase& c, std::ostream* os) {
    *os << c.name;
}

const WindowState kDefaultWindow{};

class ZINISettingsLoad : public ZINISettingsTest, public testing::WithParamInterface<LoadCase> {};

TEST_P(ZINISettingsLoad, TakesUsableValuesAndDefaultsForTheRest) {
    const LoadCase& c = GetParam();
    Make(c.file);
    ZINISettings s(settingsDir_);
    const WindowState& w = s.GetWindowState();
    const WindowState& e = c.window;
    EXPECT_EQ((std::vector<int>{w.X, w.Y, w.W, w.H, w.Maximized, w.AlwaysOnTop, w.ChildMaximized}),
              (std::vector<int>{e.X, e.Y, e.W, e.H, e.Maximized, e.AlwaysOnTop, e.ChildMaximized}));
    EXPECT_EQ(s.GetViewSettings().ToolBar, c.toolBar);
    EXPECT_EQ(s.GetViewSettings().SortOn, c.sortOn);
    EXPECT_EQ(s.GetUnZipSettings().Action, c.action);
    EXPECT_EQ(s.GetUnZipSettings().LFtoCRLF, c.lfToCrlf);
    EXPECT_EQ(s.GetUnZipSettings().Overwrite, c.overwrite);
    EXPECT_EQ(s.GetDirectories().UnZipPath, c.unZipPath ? QString::fromUtf8(c.unZipPath) : here_);
}

const QByteArray kLongPath = "/" + QByteArray(4094, 'p');

INSTANTIATE_TEST_SUITE_P(
    Cases, ZINISettingsLoad,
    testing::Values(
        LoadCase{"Empty", "", kDefaultWindow, 1, 1, 1, 0, 1, nullptr},
        LoadCase{"Binary", QByteArray("\0\xff\xfe[\0]=\x01\n\x80", 10), kDefaultWindow, 1, 1, 1, 0,
                 1, nullptr},
        LoadCase{"AllSet",
                 "[settings]\nwindow = -10 -20 300 200 1 1 0\n[VIEW]\ntoolbar=0\nSort On=4\n"
                 "[UnZip]\nAction=9\nLFtoCRLF=1\nOverwrite=0\n[Directories]\nUnZip Path= /x/y \n",
                 WindowState{-10, -20, 300, 200, 1, 1, 0}, 0, 4, 9, 1, 0, "/x/y"},
        LoadCase{"CrlfNoFinalNewline",
                 "[Settings]\r\nWindow=5 6 7 8 0 0 0\r\n[UnZip]\r\nAction=2\r\n[View]\r\nSort on=3",
                 WindowState{5, 6, 7, 8, 0, 0, 0}, 1, 3, 2, 0, 1, nullptr},
        LoadCase{"FewerNumbers", "[Settings]\nWindow=1 2 x 4\n",
                 WindowState{1, 2, 713, 519, 0, 0, 0}, 1, 1, 1, 0, 1, nullptr},
        LoadCase{"WindowCutTo31", "[Settings]\nWindow=1    2    3    4    5    6    77777\n",
                 WindowState{1, 2, 3, 4, 5, 6, 7}, 1, 1, 1, 0, 1, nullptr},
        LoadCase{"WindowOutOfRange", "[Settings]\nWindow=1 40000 3 4 0 0 0\n",
                 WindowState{1, 129, 713, 519, 0, 0, 0}, 1, 1, 1, 0, 1, nullptr},
        LoadCase{"NotNumbers",
                 "[View]\nToolBar=off\nSort on=5th\n[UnZip]\nAction=\nLFtoCRLF=yes\n"
                 "Overwrite=99999\n",
                 kDefaultWindow, 1, 5, 1, 0, 1, nullptr},
        LoadCase{"DuplicatesFirstWins",
                 "[View]\nSort on=2\nSort on=3\n[UnZip]\nAction=3\n[View]\nToolBar=0\n"
                 "[Directories]\nUnZip Path=/first\nUnZip Path=/second\n",
                 kDefaultWindow, 1, 2, 3, 0, 1, "/first"},
        LoadCase{"EmptyDirectory", "[Directories]\nUnZip Path=  \n", kDefaultWindow, 1, 1, 1, 0, 1,
                 nullptr},
        LoadCase{"LongestPath", "[Directories]\nUnZip Path=" + kLongPath + "\n", kDefaultWindow, 1,
                 1, 1, 0, 1, kLongPath.constData()},
        LoadCase{"OverlongPath", "[Directories]\nUnZip Path=" + kLongPath + "q\n", kDefaultWindow,
                 1, 1, 1, 0, 1, nullptr},
        LoadCase{"SixteenBitBounds",
                 "[Settings]\nWindow=32767 -32768 32768 4 0 0 0\n[View]\nSort on=32767\n"
                 "ToolBar=32768\n[UnZip]\nAction=-32768\nLFtoCRLF=-32769\n",
                 WindowState{32767, -32768, 713, 519, 0, 0, 0}, 1, 32767, -32768, 0, 1, nullptr},
        LoadCase{"ByteOrderMark",
                 "\xEF\xBB\xBF[Settings]\r\nWindow=5 6 7 8 0 0 0\r\n[View]\r\nSort on=3\r\n",
                 WindowState{5, 6, 7, 8, 0, 0, 0}, 1, 3, 1, 0, 1, nullptr},
        LoadCase{"OverlongLine",
                 "[Settings]\nJunk=" + QByteArray(1 << 20, 'j') + "\n[View]\nSort on=6\n",
                 kDefaultWindow, 1, 6, 1, 0, 1, nullptr}));

TEST_F(ZINISettingsTest, SixteenBitBoundsSurviveASave) {
    {
        ZINISettings s(settingsDir_);
        s.GetWindowState() = WindowState{-32768, 32767, 1, 1, 0, 0, 0};
        s.GetViewSettings().SortOn = 32767;
        s.GetUnZipSettings().Action = -32768;
    }
    ZINISettings again(settingsDir_);
    EXPECT_EQ(again.GetWindowState().X, -32768);
    EXPECT_EQ(again.GetWindowState().Y, 32767);
    EXPECT_EQ(again.GetViewSettings().SortOn, 32767);
    EXPECT_EQ(again.GetUnZipSettings().Action, -32768);
}

TEST_F(ZINISettingsTest, AnUnchangedFileIsNotRewritten) {
    Make(DefaultFile(here_));
    const QByteArray name = QFile::encodeName(ini_);
    const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, name.constData(), old, 0), 0);
    struct stat before {};
    ASSERT_EQ(::stat(name.constData(), &before), 0);
    ZINISettings(settingsDir_).Save();
    struct stat after {};
    ASSERT_EQ(::stat(name.constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_sec, 1000000000);
}

TEST_F(ZINISettingsTest, ByteOrderMarkAndLineEndingsAreKept) {
    Make("\xEF\xBB\xBF; mine\r\n[View]\r\nSort on=3\r\n");
    {
        ZINISettings s(settingsDir_);
        s.GetViewSettings().SortOn = 4;
    }
    const QByteArray text = Read();
    EXPECT_TRUE(text.startsWith("\xEF\xBB\xBF; mine\r\n[View]\r\nSort on=4\r\nToolBar=1\r\n"))
        << text.toStdString();
    EXPECT_EQ(text.count("\n"), text.count("\r\n"));
    EXPECT_EQ(text.count("\xEF\xBB\xBF"), 1);
}

TEST_F(ZINISettingsTest, DirectoriesThatAreNotUtf8GoBackByteForByte) {
    const QByteArray odd = "/data/caf\xe9/\xff\xfe";
    Make("[Directories]\nUnZip Path=" + odd + "\nTemp Path=/t\x80\nStartUp Path=/s\n");
    {
        ZINISettings s(settingsDir_);
        EXPECT_FALSE(s.GetDirectories().UnZipPath.isEmpty());
        s.GetDirectories().TempPath = "/changed";
    }
    const QByteArray text = Read();
    EXPECT_TRUE(text.contains("\nUnZip Path=" + odd + "\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\nTemp Path=/changed\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\nStartUp Path=/s\n"));
}

TEST_F(ZINISettingsTest, ASaveRemovesTheLeftoversOfACrash) {
    Make("[View]\nSort on=4\n");
    QFile leftover(settingsDir_ + "/Quillbox.ini.k3Jd9Q");
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.write("[View]\nSort on=9\n; cut sh");
    leftover.close();
    ZINISettings(settingsDir_).Save();
    EXPECT_EQ(QDir(settingsDir_).entryList(QDir::Files), QStringList{"Quillbox.ini"});
}

TEST_F(ZINISettingsTest, AFifoInPlaceOfTheFileNeitherHangsNorIsReplaced) {
    QDir().mkpath(settingsDir_);
    ASSERT_EQ(::mkfifo(QFile::encodeName(ini_).constData(), 0600), 0);
    const int result = RunTimed(
        [&] {
            ZINISettings s(settingsDir_);
            s.GetViewSettings().SortOn = 5;
            s.Save();
            return s.GetViewSettings().SortOn == 5 ? 0 : 1;
        },
        20);
    EXPECT_EQ(result, 0) << "128 + 14: it hung";
    EXPECT_FALSE(QFileInfo(ini_).isFile());
    EXPECT_TRUE(QFileInfo(ini_).exists());
}

TEST_F(ZINISettingsTest, HugeFileLoadsAndKeepsItsLines) {
    QByteArray junk;
    const QByteArray line = "some line the program does not know " + QByteArray(60, '#') + "\n";
    while (junk.size() < 50 * 1024 * 1024)
        junk += line;
    Make("[View]\nSort on=8\n" + junk);
    {
        ZINISettings s(settingsDir_);
        EXPECT_EQ(s.GetViewSettings().SortOn, 8);
    }
    const QByteArray text = Read();
    EXPECT_TRUE(text.contains(junk));
    EXPECT_TRUE(text.startsWith("[View]\nSort on=8\nToolBar=1\nStatusBar=1\n"));
    EXPECT_TRUE(text.endsWith("UnZip Path=" + here_.toUtf8() + "\n"));
}

TEST_F(ZINISettingsTest, AWriterKilledWhileSavingLeavesTheOldFileWhole) {
    const QByteArray old = "[View]\nSort on=4\n; big\n" + QByteArray(1 << 20, ';') + "\n";
    Make(old);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ZINISettings* s = new ZINISettings(settingsDir_);
        s->GetViewSettings().SortOn = 9;
        const rlimit limit{256 * 1024, 256 * 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, SIG_DFL);
        s->Save();
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    EXPECT_EQ(Read(), old);
    // The next save finds the killed writer's temporary file and removes it.
    ZINISettings(settingsDir_).Save();
    EXPECT_EQ(QDir(settingsDir_).entryList(QDir::Files), QStringList{"Quillbox.ini"});
}

TEST_F(ZINISettingsTest, ASaveThatCannotWriteLeavesTheOldFileAndGoesOn) {
    const QByteArray old = "[View]\nSort on=4\n; big\n" + QByteArray(1 << 20, ';') + "\n";
    Make(old);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Writes beyond the limit fail like a full disk; the save must come back all the same.
        ZINISettings* s = new ZINISettings(settingsDir_);
        s->GetViewSettings().SortOn = 9;
        const rlimit limit{256 * 1024, 256 * 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, SIG_IGN);
        s->Save();
        _exit(s->GetViewSettings().SortOn == 9 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Read(), old);
    EXPECT_EQ(QDir(settingsDir_).entryList(QDir::Files), QStringList{"Quillbox.ini"})
        << "no temporary file is left behind";
}

TEST_F(ZINISettingsTest, PathsWithLineBreaksAreNotWrittenIntoTheFile) {
    {
        ZINISettings s(settingsDir_);
        s.GetDirectories().TempPath = "/a\n[Settings]\nWindow=1 1 1 1 1 1 1";
    }
    const QByteArray text = Read();
    EXPECT_EQ(text.count("[Settings]"), 1);
    EXPECT_FALSE(text.contains("Temp Path"));
    ZINISettings again(settingsDir_);
    EXPECT_EQ(again.GetWindowState().X, 131);
    EXPECT_EQ(again.GetDirectories().TempPath, ZINISettings::DefaultTempPath());
}

class EnvironmentGuard {
public:
    explicit EnvironmentGuard(const char* name) : name_(name) {
        const char* v = std::getenv(name);
        had_ = v != nullptr;
        if (had_)
            old_ = v;
    }
    ~EnvironmentGuard() {
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    bool had_;
    std::string old_;
};

TEST_F(ZINISettingsTest, DefaultDirectoryFollowsTheEnvironment) {
    EnvironmentGuard own("QUILLBOX_CONFIG_DIR"), xdg("XDG_CONFIG_HOME"), home("HOME");
    setenv("QUILLBOX_CONFIG_DIR", settingsDir_.toUtf8().constData(), 1);
    {
        ZINISettings s;
        EXPECT_EQ(s.FileName(), ini_);
    }
    EXPECT_NE(Read(), "<missing>");
    unsetenv("QUILLBOX_CONFIG_DIR");
    setenv("XDG_CONFIG_HOME", "/xdg/config", 1);
    EXPECT_EQ(ZINISettings::DefaultDirectory(), "/xdg/config/quillbox");
    setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
    setenv("HOME", "/the/home", 1);
    EXPECT_EQ(ZINISettings::DefaultDirectory(), "/the/home/.config/quillbox");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(ZINISettings::DefaultDirectory(), "/the/home/.config/quillbox");
}

TEST_F(ZINISettingsTest, RelativeConfigDirectoryMeansTheLaunchDirectory) {
    EnvironmentGuard own("QUILLBOX_CONFIG_DIR");
    setenv("QUILLBOX_CONFIG_DIR", "config", 1);
    ASSERT_TRUE(QDir::setCurrent(dir_.path()));
    ZINISettings::AnchorConfigDirectory();
    EXPECT_EQ(qEnvironmentVariable("QUILLBOX_CONFIG_DIR"), settingsDir_);
    ZINISettings::AnchorConfigDirectory(); // a whole one stays as it is
    EXPECT_EQ(qEnvironmentVariable("QUILLBOX_CONFIG_DIR"), settingsDir_);
    // Read where the program started, written there too after the start-up directory is made
    // current; even without the anchor, the record keeps the directory it was loaded from.
    setenv("QUILLBOX_CONFIG_DIR", "config", 1);
    Make("[View]\nSort on=4\n");
    {
        ZINISettings s;
        EXPECT_EQ(s.GetViewSettings().SortOn, 4);
        EXPECT_EQ(s.FileName(), ini_);
        ASSERT_TRUE(QDir::setCurrent(here_));
        s.GetViewSettings().SortOn = 6;
    }
    EXPECT_TRUE(Read().contains("Sort on=6\n")) << Read().toStdString();
    EXPECT_FALSE(QFileInfo::exists(here_ + "/config")) << "written in the later current directory";
}

TEST_F(ZINISettingsTest, DefaultTempPathFollowsTheCacheHome) {
    EnvironmentGuard cache("XDG_CACHE_HOME"), home("HOME");
    setenv("HOME", "/the/home", 1);
    setenv("XDG_CACHE_HOME", "/xdg/cache", 1);
    EXPECT_EQ(ZINISettings::DefaultTempPath(), "/xdg/cache/quillbox/open");
    setenv("XDG_CACHE_HOME", "relative/ignored", 1);
    EXPECT_EQ(ZINISettings::DefaultTempPath(), "/the/home/.cache/quillbox/open");
    unsetenv("XDG_CACHE_HOME");
    EXPECT_EQ(ZINISettings::DefaultTempPath(), "/the/home/.cache/quillbox/open");
}

// A Temp Path value as the file holds it, and whether the load takes the private default.
struct TempCase {
    const char* name;
    QByteArray file;
    bool privateDefault;
};

void PrintTo(const TempCase& c, std::ostream* os) {
    *os << c.name;
}

class ZINISettingsTemp : public ZINISettingsTest, public testing::WithParamInterface<TempCase> {
protected:
    void SetUp() override {
        ZINISettingsTest::SetUp();
        setenv("XDG_CACHE_HOME", dir_.filePath("cache").toUtf8().constData(), 1);
        private_ = dir_.filePath("cache/quillbox/open");
    }
    EnvironmentGuard cache_{"XDG_CACHE_HOME"};
    QString private_;
};

TEST_P(ZINISettingsTemp, LoadTakesThePrivateDirectoryWithoutMakingIt) {
    const TempCase& c = GetParam();
    Make(c.file);
    ZINISettings s(settingsDir_);
    const DirectorySettings& d = s.GetDirectories();
    EXPECT_EQ(d.TempPath, c.privateDefault ? private_ : QStringLiteral("/chosen/temp"));
    // The other two keep the current directory.
    EXPECT_EQ(d.UnZipPath, here_);
    EXPECT_EQ(d.StartUpPath, here_);
    EXPECT_FALSE(QFileInfo::exists(dir_.filePath("cache/quillbox"))) << "made on first use only";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ZINISettingsTemp,
    testing::Values(TempCase{"NoFile", "", true},
                    TempCase{"Missing", "[Directories]\nUnZip Path=\n", true},
                    TempCase{"Empty", "[Directories]\nTemp Path=  \n", true},
                    TempCase{"Overlong",
                             "[Directories]\nTemp Path=/" + QByteArray(4095, 't') + "\n", true},
                    TempCase{"Chosen", "[Directories]\nTemp Path=/chosen/temp\n", false}));

TEST_F(ZINISettingsTest, TempDirectoryMakesThePrivateDefaultOnFirstUse) {
    EnvironmentGuard cache("XDG_CACHE_HOME");
    setenv("XDG_CACHE_HOME", dir_.filePath("cache").toUtf8().constData(), 1);
    const QString path = dir_.filePath("cache/quillbox/open");
    ZINISettings s(settingsDir_);
    ASSERT_FALSE(QFileInfo::exists(path));
    // Not the process's umask: the directory itself is private whatever it is.
    const mode_t oldMask = umask(0);
    EXPECT_EQ(s.TempDirectory(), path);
    umask(oldMask);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, mode_t(0700));
    EXPECT_EQ(s.TempDirectory(), path) << "a second use finds it";
}

TEST_F(ZINISettingsTest, TempDirectoryLeavesAChosenPathAlone) {
    ZINISettings s(settingsDir_);
    const QString chosen = dir_.filePath("mine/temp");
    s.GetDirectories().TempPath = chosen;
    EXPECT_EQ(s.TempDirectory(), chosen);
    EXPECT_FALSE(QFileInfo::exists(dir_.filePath("mine")));
}

TEST_F(ZINISettingsTest, EveryLoadWritesTheFileAssociation) {
    EnvironmentGuard data("XDG_DATA_HOME"), config("XDG_CONFIG_HOME");
    setenv("XDG_DATA_HOME", dir_.filePath("data").toUtf8().constData(), 1);
    setenv("XDG_CONFIG_HOME", dir_.filePath("xdg").toUtf8().constData(), 1);
    const QString desktop = dir_.filePath("data/applications/quillbox-lite.desktop");
    ZINISettings s(settingsDir_);
    EXPECT_TRUE(QFile::exists(desktop));
    EXPECT_TRUE(QFile::remove(desktop));
    s.Load();
    EXPECT_TRUE(QFile::exists(desktop));
    EXPECT_TRUE(QFile::exists(dir_.filePath("xdg/mimeapps.list")));
}

} // namespace
