// SPDX-License-Identifier: MIT
// Tests of the file association: the desktop entry, the mimeapps.list edit, repeat runs.
#include "settings/FileAssociation.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "../platform/TimedChild.h"

#include <csignal>
#include <cstdlib>
#include <ostream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class FileAssociationTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        data_ = dir_.filePath("data");
        config_ = dir_.filePath("config");
        desktop_ = data_ + "/applications/quillbox-lite.desktop";
        mimeApps_ = config_ + "/mimeapps.list";
    }

    static QByteArray Read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    static void Make(const QString& path, const QByteArray& content) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    QTemporaryDir dir_;
    QString data_, config_, desktop_, mimeApps_;
    const QString program_ = "/opt/quillbox/bin/quillbox-lite";
};

TEST_F(FileAssociationTest, DesktopEntryNamesTheProgram) {
    EXPECT_EQ(FileAssociation::DesktopEntry(program_).toStdString(),
              "[Desktop Entry]\n"
              "Type=Application\n"
              "Name=Quillbox Lite\n"
              "Exec=\"/opt/quillbox/bin/quillbox-lite\" %F\n"
              "TryExec=/opt/quillbox/bin/quillbox-lite\n"
              "MimeType=application/zip;\n"
              "StartupNotify=true\n");
}

struct QuoteCase {
    const char* path;
    const char* exec; // as it stands in the file
};

void PrintTo(const QuoteCase& c, std::ostream* os) {
    *os << c.path;
}

class FileAssociationQuote : public testing::TestWithParam<QuoteCase> {};

TEST_P(FileAssociationQuote, QuotesByTheDesktopEntryRules) {
    EXPECT_EQ(FileAssociation::ExecProgram(QString::fromUtf8(GetParam().path)).toStdString(),
              std::string(GetParam().exec));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileAssociationQuote,
    testing::Values(
        QuoteCase{"/usr/bin/q", R"("/usr/bin/q")"}, QuoteCase{"/my apps/q", R"("/my apps/q")"},
        QuoteCase{"/a\"b/q", R"("/a\\"b/q")"}, // \" then the string escape of '\'
        QuoteCase{"/a$b`c/q", R"("/a\\$b\\`c/q")"},
        QuoteCase{"/a\\b/q", R"("/a\\\\b/q")"}, // four backslashes for one
        QuoteCase{"/100%/q", R"("/100%%/q")"}, QuoteCase{"/line\nbreak/q", R"("/line\nbreak/q")"},
        QuoteCase{"/tab\there/q", R"("/tab\there/q")"}, QuoteCase{"/ünï/q", R"("/ünï/q")"}));

TEST_F(FileAssociationTest, EntriesPassTheDesktopFileValidator) {
    // desktop-file-validate comes with the program's run-time packages.
    const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
    ASSERT_FALSE(validator.isEmpty()) << "desktop-file-validate is not installed";
    for (const char* path : {"/usr/bin/quillbox-lite", "/my apps/q", "/a\"b/q", "/a$b`c/q",
                             "/a\\b/q", "/100%/q", "/ünï/(q)"}) {
        const QString file = dir_.filePath("quillbox-lite.desktop");
        Make(file, FileAssociation::DesktopEntry(QString::fromUtf8(path)));
        QProcess run;
        run.start(validator, {file});
        ASSERT_TRUE(run.waitForFinished(10000));
        EXPECT_EQ(run.exitCode(), 0) << path << ": " << run.readAll().toStdString();
    }
}

TEST_F(FileAssociationTest, WritesBothFilesAndASecondRunChangesNothing) {
    ASSERT_TRUE(FileAssociation::Write(program_, data_, config_));
    EXPECT_EQ(Read(desktop_), FileAssociation::DesktopEntry(program_));
    const QByteArray list = Read(mimeApps_);
    EXPECT_EQ(list.toStdString(), "[Default Applications]\n"
                                  "application/zip=quillbox-lite.desktop;\n"
                                  "\n"
                                  "[Added Associations]\n"
                                  "application/zip=quillbox-lite.desktop;\n");
    const QByteArray desktop = Read(desktop_);
    ASSERT_TRUE(FileAssociation::Write(program_, data_, config_));
    EXPECT_EQ(Read(mimeApps_), list);
    EXPECT_EQ(Read(desktop_), desktop);
}

TEST_F(FileAssociationTest, TakesTheTypeBackFromAnotherHandlerAndKeepsTheRest) {
    Make(mimeApps_, "# my associations\n"
                    "[Default Applications]\n"
                    "text/plain=editor.desktop;\n"
                    "application/zip=other-archiver.desktop;\n"
                    "image/png=viewer.desktop;\n"
                    "\n"
                    "[Added Associations]\n"
                    "text/plain=editor.desktop;\n"
                    "\n"
                    "[Removed Associations]\n"
                    "image/gif=viewer.desktop;\n");
    ASSERT_TRUE(FileAssociation::Write(program_, data_, config_));
    EXPECT_EQ(Read(mimeApps_).toStdString(), "# my associations\n"
                                             "[Default Applications]\n"
                                             "text/plain=editor.desktop;\n"
                                             "application/zip=quillbox-lite.desktop;\n"
                                             "image/png=viewer.desktop;\n"
                                             "\n"
                                             "[Added Associations]\n"
                                             "text/plain=editor.desktop;\n"
                                             "application/zip=quillbox-lite.desktop;\n"
                                             "\n"
                                             "[Removed Associations]\n"
                                             "image/gif=viewer.desktop;\n");
}

// A mimeapps.list before and after the association is written.
struct ListCase {
    const char* name;
    const char* before;
    const char* after;
};

void PrintTo(const ListCase& c, std::ostream* os) {
    *os << c.name;
}

class FileAssociationList : public FileAssociationTest,
                            public testing::WithParamInterface<ListCase> {};

TEST_P(FileAssociationList, EditsTheCopiesTheReadersUse) {
    Make(mimeApps_, GetParam().before);
    ASSERT_TRUE(FileAssociation::Write(program_, data_, config_));
    EXPECT_EQ(Read(mimeApps_).toStdString(), std::string(GetParam().after));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileAssociationList,
    testing::Values(
        ListCase{"CrlfKept",
                 "# mine\r\n[Default Applications]\r\napplication/zip=other.desktop;\r\n"
                 "text/plain=editor.desktop;\r\n",
                 "# mine\r\n[Default Applications]\r\napplication/zip=quillbox-lite.desktop;\r\n"
                 "text/plain=editor.desktop;\r\n\r\n"
                 "[Added Associations]\r\napplication/zip=quillbox-lite.desktop;\r\n"},
        ListCase{
            "AddedKeepsTheOthersAfterUs",
            "[Added Associations]\napplication/zip=a.desktop;quillbox-lite.desktop;b.desktop\n",
            "[Added Associations]\n"
            "application/zip=quillbox-lite.desktop;a.desktop;b.desktop;\n\n"
            "[Default Applications]\napplication/zip=quillbox-lite.desktop;\n"},
        ListCase{"DuplicateKeysAllChanged",
                 "[Default Applications]\napplication/zip=a.desktop;\napplication/zip=b.desktop;\n"
                 "[Added Associations]\napplication/zip=a.desktop;\napplication/zip=b.desktop;\n",
                 "[Default Applications]\napplication/zip=quillbox-lite.desktop;\n"
                 "application/zip=quillbox-lite.desktop;\n"
                 "[Added Associations]\napplication/zip=quillbox-lite.desktop;a.desktop;\n"
                 "application/zip=quillbox-lite.desktop;b.desktop;\n"},
        ListCase{"DuplicateGroupsKeyAddedToTheLastCopy",
                 "[Default Applications]\ntext/plain=e.desktop;\n\n[Other]\nx=1\n\n"
                 "[Default Applications]\nimage/png=v.desktop;\n\n[Added Associations]\n",
                 "[Default Applications]\ntext/plain=e.desktop;\n\n[Other]\nx=1\n\n"
                 "[Default Applications]\nimage/png=v.desktop;\n"
                 "application/zip=quillbox-lite.desktop;\n\n"
                 "[Added Associations]\napplication/zip=quillbox-lite.desktop;\n"},
        ListCase{"GroupNamesMatchExactly",
                 "[default applications]\napplication/zip=a.desktop;\n"
                 "[Added Associations]\nApplication/Zip=a.desktop;\n",
                 "[default applications]\napplication/zip=a.desktop;\n"
                 "[Added Associations]\nApplication/Zip=a.desktop;\n"
                 "application/zip=quillbox-lite.desktop;\n\n"
                 "[Default Applications]\napplication/zip=quillbox-lite.desktop;\n"},
        ListCase{"NoFinalLineEnding",
                 "[Default Applications]\r\napplication/zip=quillbox-lite.desktop;",
                 "[Default Applications]\r\napplication/zip=quillbox-lite.desktop;\r\n\r\n"
                 "[Added Associations]\r\napplication/zip=quillbox-lite.desktop;\r\n"}));

TEST_F(FileAssociationTest, GioAnswersUsFirst) {
    // gio reads mimeapps.list as every GLib program does; it comes with GLib's tools.
    const QString gio = QStandardPaths::findExecutable("gio");
    if (gio.isEmpty())
        GTEST_SKIP() << "gio is not installed here, so GLib's reading cannot be checked";
    for (const char* id : {"a", "b"}) {
        Make(data_ + "/applications/" + id + ".desktop",
             "[Desktop Entry]\nType=Application\nName=x\nExec=/bin/true %f\n"
             "MimeType=application/zip;\n");
    }
    Make(mimeApps_, "[Default Applications]\r\napplication/zip=a.desktop;\r\n"
                    "[Added Associations]\r\napplication/zip=b.desktop;\r\n"
                    "[Default Applications]\r\napplication/zip=b.desktop;\r\n");
    // GLib hides an entry whose TryExec program is missing: name one that exists.
    ASSERT_TRUE(FileAssociation::Write(FileAssociation::ProgramPath(), data_, config_));
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", config_);
    env.insert("XDG_DATA_HOME", data_);
    env.insert("XDG_CONFIG_DIRS", dir_.filePath("none"));
    env.insert("XDG_DATA_DIRS", dir_.filePath("none"));
    env.remove("XDG_CURRENT_DESKTOP");
    run.setProcessEnvironment(env);
    run.start(gio, {"mime", "application/zip"});
    ASSERT_TRUE(run.waitForFinished(10000));
    const QByteArray out = run.readAllStandardOutput();
    EXPECT_TRUE(out.contains("application/zip\u201d: quillbox-lite.desktop\n") ||
                out.contains("application/zip\": quillbox-lite.desktop\n"))
        << out.toStdString();
    const qsizetype recommended = out.indexOf("Recommended applications:");
    ASSERT_GE(recommended, 0) << out.toStdString();
    EXPECT_TRUE(out.mid(recommended)
                    .startsWith("Recommended applications:\n\tquillbox-lite."
                                "desktop\n\tb.desktop\n"))
        << out.toStdString();
}

// What stands where the desktop entry goes.
enum class InPlace { Fifo, Directory };

void PrintTo(InPlace p, std::ostream* os) {
    *os << (p == InPlace::Fifo ? "Fifo" : "Directory");
}

class FileAssociationBlocked : public FileAssociationTest,
                               public testing::WithParamInterface<InPlace> {};

TEST_P(FileAssociationBlocked, NeitherHangsNorTouchesWhatIsNotOurs) {
    QDir().mkpath(data_ + "/applications");
    const QByteArray entry = QFile::encodeName(desktop_);
    if (GetParam() == InPlace::Fifo)
        ASSERT_EQ(::mkfifo(entry.constData(), 0600), 0);
    else
        ASSERT_TRUE(QDir().mkdir(desktop_));
    const int result =
        RunTimed([&] { return FileAssociation::Write(program_, data_, config_) ? 1 : 0; }, 20);
    EXPECT_EQ(result, 0) << "128 + 14: it hung; 1: it claimed success";
    EXPECT_FALSE(QFileInfo(desktop_).isFile());
    EXPECT_TRUE(QFileInfo(desktop_).exists());
    EXPECT_FALSE(QFile::exists(mimeApps_)) << "no association without our entry";
}

INSTANTIATE_TEST_SUITE_P(Cases, FileAssociationBlocked,
                         testing::Values(InPlace::Fifo, InPlace::Directory));

TEST_F(FileAssociationTest, ALinkedEntryIsReplacedNotWrittenThrough) {
    const QString precious = dir_.filePath("precious.txt");
    Make(precious, "the user's own text");
    QDir().mkpath(data_ + "/applications");
    ASSERT_TRUE(QFile::link(precious, desktop_));
    ASSERT_TRUE(FileAssociation::Write(program_, data_, config_));
    EXPECT_EQ(Read(precious), "the user's own text");
    EXPECT_FALSE(QFileInfo(desktop_).isSymLink());
    EXPECT_EQ(Read(desktop_), FileAssociation::DesktopEntry(program_));
}

TEST_F(FileAssociationTest, AFifoInPlaceOfTheListNeitherHangsNorIsReplaced) {
    QDir().mkpath(config_);
    ASSERT_EQ(::mkfifo(QFile::encodeName(mimeApps_).constData(), 0600), 0);
    const int result =
        RunTimed([&] { return FileAssociation::Write(program_, data_, config_) ? 1 : 0; }, 20);
    EXPECT_EQ(result, 0) << "128 + 14: it hung; 1: it claimed success";
    EXPECT_FALSE(QFileInfo(mimeApps_).isFile());
    EXPECT_TRUE(QFileInfo(mimeApps_).exists());
}

TEST_F(FileAssociationTest, ReplacesAnOldDesktopEntry) {
    Make(desktop_, "[Desktop Entry]\nExec=/old/place %f\n");
    ASSERT_TRUE(FileAssociation::Write(program_, data_, config_));
    EXPECT_EQ(Read(desktop_), FileAssociation::DesktopEntry(program_));
}

TEST_F(FileAssociationTest, RefreshesTheDesktopDatabase) {
    // update-desktop-database is installed with the program's run-time packages.
    ASSERT_TRUE(FileAssociation::Write(program_, data_, config_));
    // It runs on its own: looked for until a generous deadline.
    const QString cacheFile = data_ + "/applications/mimeinfo.cache";
    QElapsedTimer clock;
    clock.start();
    while (!Read(cacheFile).contains("application/zip=") && clock.elapsed() < 30000)
        ::usleep(20000);
    const QByteArray cache = Read(cacheFile);
    EXPECT_TRUE(cache.contains("application/zip=quillbox-lite.desktop;")) << cache.toStdString();
}

TEST_F(FileAssociationTest, NeverWaitsForTheDesktopDatabase) {
    // A refresh that takes its time (here, half a minute) must not hold up the start.
    const QString bin = dir_.filePath("bin"), ran = dir_.filePath("ran");
    Make(bin + "/update-desktop-database",
         ("#!/bin/sh\necho \"$$ $1\" >'" + ran + ".part' && mv '" + ran + ".part' '" + ran +
          "'\nexec sleep 30\n")
             .toUtf8());
    ASSERT_TRUE(QFile::setPermissions(bin + "/update-desktop-database",
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (bin.toStdString() + ":" + oldPath).c_str(), 1);
    QElapsedTimer clock;
    clock.start();
    const bool written = FileAssociation::Write(program_, data_, config_);
    const qint64 took = clock.elapsed();
    setenv("PATH", oldPath.c_str(), 1);
    EXPECT_TRUE(written);
    EXPECT_LT(took, 5000) << "the association waited for the desktop database";
    // It was started all the same, on the applications directory.
    while (!QFile::exists(ran) && clock.elapsed() < 30000)
        ::usleep(20000);
    const QList<QByteArray> words = Read(ran).trimmed().split(' ');
    ASSERT_EQ(words.size(), 2) << Read(ran).toStdString();
    EXPECT_EQ(words[1], (data_ + "/applications").toUtf8());
    ::kill(words[0].toInt(), SIGTERM);
}

TEST_F(FileAssociationTest, FailsQuietlyWhereNothingCanBeWritten) {
    Make(dir_.filePath("plain"), "not a directory");
    EXPECT_FALSE(FileAssociation::Write(program_, dir_.filePath("plain"), config_));
    EXPECT_FALSE(FileAssociation::Write(program_, data_, dir_.filePath("plain")));
    EXPECT_EQ(Read(dir_.filePath("plain")), "not a directory");
    EXPECT_FALSE(FileAssociation::Write(QString(), data_, config_));
}

TEST_F(FileAssociationTest, WriteUsesTheRunningProgramAndTheXdgDirectories) {
    const char* oldData = std::getenv("XDG_DATA_HOME");
    const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
    const std::string keepData = oldData ? oldData : "", keepConfig = oldConfig ? oldConfig : "";
    setenv("XDG_DATA_HOME", data_.toUtf8().constData(), 1);
    setenv("XDG_CONFIG_HOME", config_.toUtf8().constData(), 1);
    FileAssociation::Write();
    oldData ? setenv("XDG_DATA_HOME", keepData.c_str(), 1) : unsetenv("XDG_DATA_HOME");
    oldConfig ? setenv("XDG_CONFIG_HOME", keepConfig.c_str(), 1) : unsetenv("XDG_CONFIG_HOME");

    const QString self = FileAssociation::ProgramPath();
    EXPECT_TRUE(self.endsWith("FileAssociation_test")) << self.toStdString();
    EXPECT_TRUE(QFileInfo(self).isExecutable());
    EXPECT_EQ(Read(desktop_), FileAssociation::DesktopEntry(self));
    EXPECT_TRUE(Read(mimeApps_).contains("application/zip=quillbox-lite.desktop;"));
}

// An installed desktop entry and the user's entry made from it for kProgram.
struct InstalledCase {
    const char* name;
    const char* installed;
    const char* entry; // null: the plain entry
};

void PrintTo(const InstalledCase& c, std::ostream* os) {
    *os << c.name;
}

const char kInstalledProgram[] = "/opt/q lite/bin/quillbox-lite";

class FileAssociationInstalled : public FileAssociationTest,
                                 public testing::WithParamInterface<InstalledCase> {};

TEST_P(FileAssociationInstalled, MakesTheUserEntryFromTheInstalledOne) {
    const QByteArray made = FileAssociation::DesktopEntry(kInstalledProgram, GetParam().installed);
    const QByteArray expected = GetParam().entry ? QByteArray(GetParam().entry)
                                                 : FileAssociation::DesktopEntry(kInstalledProgram);
    EXPECT_EQ(made.toStdString(), expected.toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileAssociationInstalled,
    testing::Values(
        InstalledCase{"KeepsIconAndCategories",
                      "[Desktop Entry]\nType=Application\nName=Quillbox Lite\n"
                      "Exec=quillbox-lite %f\nTryExec=quillbox-lite\nIcon=quillbox-lite\n"
                      "Categories=Qt;Utility;Archiving;\nMimeType=application/zip;\n",
                      "[Desktop Entry]\nType=Application\nName=Quillbox Lite\n"
                      "Exec=\"/opt/q lite/bin/quillbox-lite\" %F\n"
                      "TryExec=/opt/q lite/bin/quillbox-lite\nIcon=quillbox-lite\n"
                      "Categories=Qt;Utility;Archiving;\nMimeType=application/zip;\n"},
        InstalledCase{"OnlyTheMainGroupsKeys",
                      "[Desktop Entry]\nExec=q %f\nMimeType=text/plain;application/zip;\n"
                      "[Desktop Action Other]\nExec=other\nTryExec=other\n",
                      "[Desktop Entry]\nExec=\"/opt/q lite/bin/quillbox-lite\" %F\n"
                      "MimeType=text/plain;application/zip;\n"
                      "[Desktop Action Other]\nExec=other\nTryExec=other\n"},
        InstalledCase{"NoExec", "[Desktop Entry]\nName=Q\nMimeType=application/zip;\n", nullptr},
        InstalledCase{"NotForZip", "[Desktop Entry]\nExec=q %f\nMimeType=application/zipx;\n",
                      nullptr},
        InstalledCase{"NoMainGroup", "Exec=q %f\nMimeType=application/zip;\n", nullptr},
        InstalledCase{"ExecOnlyElsewhere",
                      "[Desktop Entry]\nMimeType=application/zip;\n[Desktop Action A]\nExec=q\n",
                      nullptr},
        InstalledCase{"Empty", "", nullptr}));

// Runs Write in a child that dies at its first write beyond limit bytes, as a start killed
// mid-save would; true when it died so.
bool KilledWhileWriting(const QString& program, const QString& data, const QString& config,
                        rlim_t limit) {
    const pid_t child = fork();
    if (child == 0) {
        const rlimit l{limit, limit};
        setrlimit(RLIMIT_FSIZE, &l);
        std::signal(SIGXFSZ, SIG_DFL);
        FileAssociation::Write(program, data, config);
        _exit(0);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFSIGNALED(status) &&
           WTERMSIG(status) == SIGXFSZ;
}

QStringList Files(const QString& dir) {
    return QDir(dir).entryList(QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
}

TEST_F(FileAssociationTest, TheNextStartRemovesWhatAKilledStartLeft) {
    // Killed writing the desktop entry: its temporary file stays behind.
    ASSERT_TRUE(KilledWhileWriting(program_, data_, config_, 1));
    const QString applications = data_ + "/applications";
    ASSERT_EQ(Files(applications).size(), 1);
    EXPECT_TRUE(Files(applications).at(0).startsWith("quillbox-lite.desktop.qbx-"));
    // Killed at mimeapps.list with the entry in place: that start removed the entry's leftover.
    Make(desktop_, FileAssociation::DesktopEntry(program_));
    Make(mimeApps_, "[Default Applications]\ntext/plain=editor.desktop;\n");
    ASSERT_TRUE(KilledWhileWriting(program_, data_, config_, 60));
    EXPECT_EQ(Files(applications), QStringList{"quillbox-lite.desktop"});
    ASSERT_EQ(Files(config_).size(), 2) << Files(config_).join(' ').toStdString();
    EXPECT_TRUE(Files(config_).at(1).startsWith("mimeapps.list.qbx-"));
    // A whole start removes the rest and writes the association.
    ASSERT_TRUE(FileAssociation::Write(program_, data_, config_));
    EXPECT_EQ(Files(config_), QStringList{"mimeapps.list"});
    EXPECT_TRUE(Read(mimeApps_).contains("application/zip=quillbox-lite.desktop;"));
    EXPECT_TRUE(Read(mimeApps_).contains("text/plain=editor.desktop;"));
}

TEST_F(FileAssociationTest, ARunFromAnInstalledTreeTakesTheInstalledEntry) {
    const QString prefix = dir_.filePath("prefix");
    const QString program = prefix + "/bin/quillbox-lite";
    const QString installedPath = prefix + "/share/applications/quillbox-lite.desktop";
    EXPECT_EQ(FileAssociation::InstalledEntryPath(program), installedPath);
    // The entry the install tree really holds.
    QFile source(qEnvironmentVariable("QBX_SOURCE_DIR") + "/packaging/quillbox-lite.desktop");
    ASSERT_TRUE(source.open(QIODevice::ReadOnly)) << "QBX_SOURCE_DIR names no source tree";
    const QByteArray installed = source.readAll();
    // A file manager starts one process for many files, each of which opens.
    EXPECT_TRUE(installed.contains("\nExec=quillbox-lite %F\n")) << installed.data();
    Make(installedPath, installed);
    ASSERT_TRUE(FileAssociation::Write(program, data_, config_));
    const QByteArray entry = Read(desktop_);
    EXPECT_EQ(entry, FileAssociation::DesktopEntry(program, installed));
    EXPECT_TRUE(entry.contains("\nExec=\"" + program.toUtf8() + "\" %F\n")) << entry.data();
    EXPECT_TRUE(entry.contains("\nTryExec=" + program.toUtf8() + "\n")) << entry.data();
    EXPECT_TRUE(entry.contains("\nIcon=quillbox-lite\n")) << entry.data();
    EXPECT_TRUE(entry.contains("\nCategories=")) << entry.data();
    EXPECT_TRUE(Read(mimeApps_).contains("application/zip=quillbox-lite.desktop;"));

    const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
    ASSERT_FALSE(validator.isEmpty()) << "desktop-file-validate is not installed";
    QProcess run;
    run.start(validator, {desktop_});
    ASSERT_TRUE(run.waitForFinished(10000));
    EXPECT_EQ(run.exitCode(), 0) << run.readAll().toStdString();

    // Without the installed entry beside it, the program gets the plain entry again.
    ASSERT_TRUE(QFile::remove(installedPath));
    ASSERT_TRUE(FileAssociation::Write(program, data_, config_));
    EXPECT_EQ(Read(desktop_), FileAssociation::DesktopEntry(program));
}

} // namespace
