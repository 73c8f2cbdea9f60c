// SPDX-License-Identifier: MIT
// Tests of the profile-file layer: reads, in-place edits, and the atomic write.
#include "platform/ProfileFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "TimedChild.h"

#include <climits>
#include <csignal>
#include <fcntl.h>
#include <ostream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class ProfileFileTest : public testing::Test {
protected:
    QString PathOf(const QString& name) const { return dir_.filePath(name); }

    QString Make(const QByteArray& content, const QString& name = QStringLiteral("t.ini")) {
        QFile f(PathOf(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return f.fileName();
    }

    static QByteArray Read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }

    QTemporaryDir dir_;
};

// The file used by the read cases.
const QByteArray kSample = "stray=before any section\r\n"
                           "[Settings]\r\n"
                           "  Window =  1 2 3 \r\n"
                           "Empty=\r\n"
                           ";Hidden=1\r\n"
                           "Quoted= a value with = inside\r\n"
                           "[ view ]\n"
                           "ToolBar=0\n"
                           "toolbar=1\n"
                           "Number=12abc\n"
                           "Negative=-40\n"
                           "Plus=+7\n"
                           "Words=abc\n"
                           "Sign=-\n"
                           "Big=99999999999\n"
                           "Small=-99999999999\n"
                           "[VIEW]\n"
                           "Later=5\n"
                           "[Last\n"
                           "NoNewline=yes";

struct ReadCase {
    const char* section;
    const char* key;
    const char* expected; // GetString with the default "<none>"
};

void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.section << "/" << c.key;
}

class ProfileFileRead : public ProfileFileTest, public testing::WithParamInterface<ReadCase> {};

TEST_P(ProfileFileRead, FindsTrimmedValuesRegardlessOfCase) {
    const ReadCase& c = GetParam();
    ProfileFile ini(Make(kSample));
    EXPECT_TRUE(ini.IsReadable());
    EXPECT_EQ(ini.GetString(QString::fromUtf8(c.section), QString::fromUtf8(c.key),
                            QStringLiteral("<none>")),
              QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileFileRead,
    testing::Values(ReadCase{"Settings", "Window", "1 2 3"},
                    ReadCase{"SETTINGS", "wINDOW", "1 2 3"}, ReadCase{"Settings", "Empty", ""},
                    ReadCase{"Settings", "Missing", "<none>"},
                    ReadCase{"Settings", ";Hidden", "<none>"},
                    ReadCase{"Settings", "Quoted", "a value with = inside"},
                    ReadCase{"View", "ToolBar", "0"},        // first of duplicate keys
                    ReadCase{"View", "Later", "<none>"},     // second of duplicate sections
                    ReadCase{"Settings", "stray", "<none>"}, // before any section
                    ReadCase{"Last", "NoNewline", "yes"},    // header without ']', no final LF
                    ReadCase{"Nowhere", "Window", "<none>"}));

struct IntCase {
    const char* key;
    int expected; // GetInt with the default 77
};

void PrintTo(const IntCase& c, std::ostream* os) {
    *os << c.key;
}

class ProfileFileInt : public ProfileFileTest, public testing::WithParamInterface<IntCase> {};

TEST_P(ProfileFileInt, ReadsSignAndLeadingDigits) {
    ProfileFile ini(Make(kSample));
    EXPECT_EQ(ini.GetInt(QStringLiteral("View"), QString::fromUtf8(GetParam().key), 77),
              GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProfileFileInt,
                         testing::Values(IntCase{"ToolBar", 0}, IntCase{"Number", 12},
                                         IntCase{"Negative", -40}, IntCase{"Plus", 7},
                                         IntCase{"Words", 77}, IntCase{"Sign", 77},
                                         IntCase{"Big", INT_MAX}, IntCase{"Small", INT_MIN},
                                         IntCase{"Missing", 77}));

// What follows a header's ']' is no part of its name: a comment there changes nothing.
TEST_F(ProfileFileTest, CommentAfterTheHeaderIsNoPartOfTheName) {
    ProfileFile ini(Make("[View] ; note\nToolBar=0\n[ UnZip ]; more=1\nAction=2\n"));
    EXPECT_EQ(ini.GetString("View", "ToolBar", "<none>"), QStringLiteral("0"));
    EXPECT_EQ(ini.GetString("UnZip", "Action", "<none>"), QStringLiteral("2"));
    EXPECT_EQ(ini.GetString("View] ; note", "ToolBar", "<none>"), QStringLiteral("<none>"));
}

TEST_F(ProfileFileTest, CutsStringsToTheGivenLength) {
    ProfileFile ini(Make("[s]\nk=0123456789\n"));
    EXPECT_EQ(ini.GetString("s", "k", "", 4), QStringLiteral("0123"));
    EXPECT_EQ(ini.GetString("s", "missing", "a longer default", 4), "a longer default");
}

struct EditCase {
    const char* name;
    const char* before;
    const char* section;
    const char* key;
    const char* value;
    const char* after;
};

void PrintTo(const EditCase& c, std::ostream* os) {
    *os << c.name;
}

class ProfileFileEdit : public ProfileFileTest, public testing::WithParamInterface<EditCase> {};

TEST_P(ProfileFileEdit, ChangesOnlyWhatIsWritten) {
    const EditCase& c = GetParam();
    const QString path = Make(c.before);
    ProfileFile ini(path);
    EXPECT_TRUE(ini.WriteString(c.section, c.key, c.value));
    EXPECT_EQ(ini.GetString(c.section, c.key, "<none>"), QString::fromUtf8(c.value).trimmed());
    EXPECT_EQ(Read(path), QByteArray(c.before)) << "nothing reaches the disk before the flush";
    ASSERT_TRUE(ini.Flush());
    EXPECT_EQ(Read(path).toStdString(), std::string(c.after));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileFileEdit,
    testing::Values(
        EditCase{"NewFile", "", "View", "Path", "1", "[View]\nPath=1\n"},
        EditCase{"ReplaceInPlace", "; top\n[View]\n Ratio = 0 \nPath=0\n; end\n", "view", "RATIO",
                 "1", "; top\n[View]\nRATIO=1\nPath=0\n; end\n"},
        EditCase{"NewKeyAfterLastKey", "[A]\nx=1\n\n; about B\n[B]\ny=2\n", "a", "z", "3",
                 "[A]\nx=1\nz=3\n\n; about B\n[B]\ny=2\n"},
        EditCase{"NewKeyInEmptySection", "[A]\n\n[B]\n", "A", "k", "v", "[A]\nk=v\n\n[B]\n"},
        EditCase{"NewSectionAtEnd", "[A]\nx=1", "B", "y", "2", "[A]\nx=1\n\n[B]\ny=2\n"},
        EditCase{"NewSectionAfterBlank", "[A]\nx=1\n\n", "B", "y", "2", "[A]\nx=1\n\n[B]\ny=2\n"},
        EditCase{"FirstDuplicateReplaced", "[A]\nk=1\nk=2\n[a]\nk=3\n", "A", "K", "9",
                 "[A]\nK=9\nk=2\n[a]\nk=3\n"},
        EditCase{"CrlfKept", "junk\r\n[A]\r\nx=1\r\n\r\n; c\r\n", "A", "x", "2",
                 "junk\r\n[A]\r\nx=2\r\n\r\n; c\r\n"},
        EditCase{"CrlfForNewKeys", "[A]\r\nx=1\r\n\r\n", "A", "y", "2",
                 "[A]\r\nx=1\r\ny=2\r\n\r\n"},
        EditCase{"CrlfForNewSections", "[A]\r\nx=1", "B", "y", "2",
                 "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n"},
        EditCase{"MixedEndingsKeptPerLine", "[A]\nx=1\r\nz=3\n", "A", "x", "2",
                 "[A]\nx=2\r\nz=3\n"},
        EditCase{"LastLineWithoutEnding", "[A]\r\nx=1", "A", "x", "2", "[A]\r\nx=2"},
        EditCase{"ByteOrderMarkKept", "\xEF\xBB\xBF[A]\nx=1\n", "A", "x", "2",
                 "\xEF\xBB\xBF[A]\nx=2\n"},
        EditCase{"ByteOrderMarkAlone", "\xEF\xBB\xBF", "View", "Path", "1",
                 "\xEF\xBB\xBF[View]\nPath=1\n"},
        EditCase{"ForeignBytesKept", "\x01\x02 binary \xff\n[A]\nno equals sign\n", "A", "k", "v",
                 "\x01\x02 binary \xff\n[A]\nk=v\nno equals sign\n"}));

TEST_F(ProfileFileTest, ReadsPastAByteOrderMark) {
    ProfileFile ini(Make("\xEF\xBB\xBF[Settings]\r\nWindow=1 2\r\n"));
    EXPECT_EQ(ini.GetString("Settings", "Window", "<none>"), "1 2");
}

TEST_F(ProfileFileTest, KeepsTheBytesOfValuesThatAreNotUtf8) {
    const QString path = Make("[D]\np=/a\xff\xfe/b\n");
    ProfileFile ini(path);
    EXPECT_EQ(ini.GetBytes("D", "p", "<none>"), "/a\xff\xfe/b");
    EXPECT_EQ(ini.GetBytes("D", "q", "<none>"), "<none>");
    EXPECT_TRUE(ini.WriteBytes("D", "q", "/c\x80"));
    EXPECT_FALSE(ini.WriteBytes("D", "q", "/c\n[X]"));
    ASSERT_TRUE(ini.Flush());
    EXPECT_EQ(Read(path), "[D]\np=/a\xff\xfe/b\nq=/c\x80\n");
}

class ProfileFileUnchanged : public ProfileFileTest,
                             public testing::WithParamInterface<const char*> {};

TEST_P(ProfileFileUnchanged, FlushKeepsTheFileItsInodeAndItsTime) {
    const QByteArray text = GetParam();
    const QString path = Make(text);
    const QByteArray name = QFile::encodeName(path);
    const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, name.constData(), old, 0), 0);
    struct stat before {};
    ASSERT_EQ(::stat(name.constData(), &before), 0);
    {
        ProfileFile ini(path);
        ASSERT_TRUE(ini.WriteString("A", "k", "v")); // the value it has
        ASSERT_TRUE(ini.Flush());
    }
    struct stat after {};
    ASSERT_EQ(::stat(name.constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_sec, 1000000000);
    EXPECT_EQ(Read(path), text);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProfileFileUnchanged,
                         testing::Values("[A]\nk=v\n", "[A]\r\nk=v\r\n; note\r\n",
                                         "\xEF\xBB\xBF[A]\nk=v\n", "; top\n[A]\nk=v"));

TEST_F(ProfileFileTest, FlushRemovesLeftoversOfFlushesCutShort) {
    const QString path = Make("[A]\nk=v\n");
    Make("left by a crash", "t.ini.Xy12Zw");
    Make("not ours", "t.ini.Xy12Z");
    ProfileFile ini(path);
    ASSERT_TRUE(ini.Flush()); // unchanged: the leftover goes all the same
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files, QDir::Name),
              (QStringList{"t.ini", "t.ini.Xy12Z"}));
}

TEST_F(ProfileFileTest, AFifoIsNeitherReadNorReplaced) {
    const QString path = PathOf("t.ini");
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    const int result = RunTimed(
        [&] {
            ProfileFile ini(path);
            ini.WriteString("A", "k", "v");
            return (ini.IsReadable() ? 1 : 0) + (ini.Flush() ? 2 : 0);
        },
        10);
    EXPECT_EQ(result, 0) << "128 + 14: it hung";
    QFileInfo info(path);
    EXPECT_FALSE(info.isFile());
    EXPECT_TRUE(info.exists());
}

TEST_F(ProfileFileTest, ALinkedFileIsReadAndReplacedBehindTheLink) {
    QDir(dir_.path()).mkdir("dotfiles");
    const QString target = Make("[A]\nk=1\n", "dotfiles/t.ini");
    ASSERT_TRUE(QFile::link(target, PathOf("t.ini")));
    ProfileFile ini(PathOf("t.ini"));
    EXPECT_EQ(ini.GetString("A", "k", ""), "1");
    ini.WriteString("A", "k", "2");
    ASSERT_TRUE(ini.Flush());
    EXPECT_TRUE(QFileInfo(PathOf("t.ini")).isSymLink());
    EXPECT_EQ(Read(target), "[A]\nk=2\n");
    EXPECT_EQ(QDir(PathOf("dotfiles")).entryList(QDir::Files), QStringList{"t.ini"});
}

TEST_F(ProfileFileTest, RefusesValuesWithLineBreaks) {
    const QString path = Make("[A]\nk=old\n");
    ProfileFile ini(path);
    EXPECT_FALSE(ini.WriteString("A", "k", "new\n[B]\nx=1"));
    EXPECT_FALSE(ini.WriteString("A", "k", "new\rvalue"));
    EXPECT_EQ(ini.GetString("A", "k", ""), "old");
    ASSERT_TRUE(ini.Flush());
    EXPECT_EQ(Read(path), "[A]\nk=old\n");
}

TEST_F(ProfileFileTest, FlushCreatesTheDirectory) {
    const QString path = PathOf("a/b/c.ini");
    ProfileFile ini(path);
    EXPECT_TRUE(ini.IsReadable());
    ini.WriteString("S", "k", "v");
    ASSERT_TRUE(ini.Flush());
    EXPECT_EQ(Read(path), "[S]\nk=v\n");
}

TEST_F(ProfileFileTest, FlushFailsWhereNoDirectoryCanBeMade) {
    Make("a plain file", "blocker");
    ProfileFile ini(PathOf("blocker/c.ini"));
    ini.WriteString("S", "k", "v");
    EXPECT_FALSE(ini.Flush());
    EXPECT_EQ(Read(PathOf("blocker")), "a plain file");
}

TEST_F(ProfileFileTest, LeavesAFileItCouldNotReadAlone) {
    // Too large to read: its lines could not be kept, so it is never replaced.
    const QString path = Make("[A]\nk=1\n");
    {
        QFile f(path);
        ASSERT_TRUE(f.resize(ProfileFile::MaxFileSize + 1));
    }
    ProfileFile ini(path);
    EXPECT_FALSE(ini.IsReadable());
    EXPECT_EQ(ini.GetString("A", "k", "<none>"), "<none>");
    ini.WriteString("A", "k", "2");
    EXPECT_FALSE(ini.Flush());
    EXPECT_EQ(QFileInfo(path).size(), ProfileFile::MaxFileSize + 1);
    EXPECT_EQ(Read(path).left(8), "[A]\nk=1\n");

    QDir(dir_.path()).mkdir("adir");
    ProfileFile directory(PathOf("adir"));
    EXPECT_FALSE(directory.IsReadable());
    EXPECT_FALSE(directory.Flush());
}

TEST_F(ProfileFileTest, AProcessKilledWhileFlushingLeavesTheOldFileWhole) {
    const QByteArray old = "[A]\nk=old\n; keep me\n";
    const QString path = Make(old);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The file-size limit kills the writer with SIGXFSZ part of the way through.
        ProfileFile ini(path);
        ini.WriteString("A", "k", "new");
        for (int i = 0; i < 2000; ++i)
            ini.WriteString("Filler", QString("key%1").arg(i), QString(200, QLatin1Char('x')));
        const rlimit limit{64 * 1024, 64 * 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, SIG_DFL);
        ini.Flush();
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer was expected to be killed";
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    EXPECT_EQ(Read(path), old);
}

} // namespace
