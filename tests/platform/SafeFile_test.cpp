// SPDX-License-Identifier: MIT
// Tests of the file rules: regular files only, no blocking, synced replacement, leftover cleanup.
#include "platform/SafeFile.h"

#include "TimedChild.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <csignal>
#include <fcntl.h>
#include <ostream>
#include <string>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <vector>

namespace {

class SafeFileTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    QString PathOf(const QString& name) const { return dir_.filePath(name); }
    QString Make(const QString& name, const QByteArray& content) {
        QFile f(PathOf(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return f.fileName();
    }
    static QByteArray Read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }
    static mode_t ModeOf(const QString& path) {
        struct stat st {};
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode : 0;
    }
    QStringList Entries() const {
        return QDir(dir_.path())
            .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }

    QTemporaryDir dir_;
};

// What stands at the path read, and what the read gives.
enum class Thing { Nothing, Regular, Big, Fifo, Directory, LinkToRegular, LinkToFifo, Dangling };

struct ReadCase {
    const char* name;
    Thing thing;
    SafeFile::Links links;
    SafeFile::State expected;
};

void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

class SafeFileRead : public SafeFileTest, public testing::WithParamInterface<ReadCase> {
protected:
    QString Place(Thing thing) {
        const QString path = PathOf("f");
        const QByteArray p = QFile::encodeName(path);
        switch (thing) {
        case Thing::Nothing:
            break;
        case Thing::Regular:
            Make("f", "[A]\nk=v\n");
            break;
        case Thing::Big:
            Make("f", QByteArray(65, 'x'));
            break;
        case Thing::Fifo:
            EXPECT_EQ(::mkfifo(p.constData(), 0600), 0);
            break;
        case Thing::Directory:
            EXPECT_TRUE(QDir(dir_.path()).mkdir("f"));
            break;
        case Thing::LinkToRegular:
            Make("target", "[A]\nk=v\n");
            EXPECT_TRUE(QFile::link(PathOf("target"), path));
            break;
        case Thing::LinkToFifo:
            EXPECT_EQ(::mkfifo(QFile::encodeName(PathOf("target")).constData(), 0600), 0);
            EXPECT_TRUE(QFile::link(PathOf("target"), path));
            break;
        case Thing::Dangling:
            EXPECT_TRUE(QFile::link(PathOf("nowhere"), path));
            break;
        }
        return path;
    }
};

TEST_P(SafeFileRead, ReadsOnlyRegularFilesAndNeverBlocks) {
    const ReadCase& c = GetParam();
    const QString path = Place(c.thing);
    // Run in a child: a read that blocks on a FIFO is killed by the alarm instead of hanging.
    const int result = RunTimed(
        [&] {
            const SafeFile::Contents got = SafeFile::Read(path, 64, c.links);
            if (got.state == SafeFile::State::Regular && got.bytes != "[A]\nk=v\n")
                return 9;
            return static_cast<int>(got.state);
        },
        10);
    EXPECT_EQ(result, static_cast<int>(c.expected)) << "128 + 14: the read hung";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SafeFileRead,
    testing::Values(
        ReadCase{"Missing", Thing::Nothing, SafeFile::Links::Follow, SafeFile::State::Missing},
        ReadCase{"Regular", Thing::Regular, SafeFile::Links::Follow, SafeFile::State::Regular},
        ReadCase{"TooLarge", Thing::Big, SafeFile::Links::Follow, SafeFile::State::Refused},
        ReadCase{"Fifo", Thing::Fifo, SafeFile::Links::Follow, SafeFile::State::Refused},
        ReadCase{"Directory", Thing::Directory, SafeFile::Links::Follow, SafeFile::State::Refused},
        ReadCase{"LinkFollowed", Thing::LinkToRegular, SafeFile::Links::Follow,
                 SafeFile::State::Regular},
        ReadCase{"LinkRefused", Thing::LinkToRegular, SafeFile::Links::Refuse,
                 SafeFile::State::Refused},
        ReadCase{"LinkToFifo", Thing::LinkToFifo, SafeFile::Links::Follow,
                 SafeFile::State::Refused},
        ReadCase{"Dangling", Thing::Dangling, SafeFile::Links::Follow, SafeFile::State::Missing}));

TEST_F(SafeFileTest, KindOfDoesNotFollowLinks) {
    Make("file", "x");
    ASSERT_TRUE(QFile::link(PathOf("file"), PathOf("link")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(PathOf("fifo")).constData(), 0600), 0);
    EXPECT_EQ(SafeFile::KindOf(PathOf("file")), SafeFile::Kind::Regular);
    EXPECT_EQ(SafeFile::KindOf(PathOf("link")), SafeFile::Kind::SymLink);
    EXPECT_EQ(SafeFile::KindOf(PathOf("fifo")), SafeFile::Kind::Other);
    EXPECT_EQ(SafeFile::KindOf(dir_.path()), SafeFile::Kind::Other);
    EXPECT_EQ(SafeFile::KindOf(PathOf("none")), SafeFile::Kind::Missing);
    EXPECT_EQ(SafeFile::KindOf(PathOf("file/below")), SafeFile::Kind::Missing);
}

TEST_F(SafeFileTest, ReplaceWritesANewFileAndLeavesNothingElse) {
    const mode_t old = ::umask(027);
    const bool replaced = SafeFile::Replace(PathOf("new.ini"), "[A]\nk=1\n");
    ::umask(old);
    ASSERT_TRUE(replaced);
    EXPECT_EQ(Read(PathOf("new.ini")), "[A]\nk=1\n");
    EXPECT_EQ(ModeOf(PathOf("new.ini")) & 07777, 0640u) << "the umask decides a new file's mode";
    EXPECT_EQ(Entries(), QStringList{"new.ini"});
}

TEST_F(SafeFileTest, ReplaceKeepsThePermissionsButNeverTheSpecialBits) {
    const QString path = Make("f", "old");
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 04751), 0);
    ASSERT_TRUE(SafeFile::Replace(path, "new"));
    EXPECT_EQ(Read(path), "new");
    EXPECT_EQ(ModeOf(path) & 07777, 0751u);
}

TEST_F(SafeFileTest, ReplaceReplacesALinkAndNotItsTarget) {
    const QString target = Make("target", "the user's own file");
    ASSERT_TRUE(QFile::link(target, PathOf("f")));
    ASSERT_TRUE(SafeFile::Replace(PathOf("f"), "ours"));
    EXPECT_TRUE(S_ISREG(ModeOf(PathOf("f"))));
    EXPECT_EQ(Read(PathOf("f")), "ours");
    EXPECT_EQ(Read(target), "the user's own file");
}

TEST_F(SafeFileTest, AFailedReplaceLeavesNoTemporaryFile) {
    // A directory cannot be renamed over by a file: the rename fails after the write.
    ASSERT_TRUE(QDir(dir_.path()).mkdir("d"));
    EXPECT_FALSE(SafeFile::Replace(PathOf("d"), "data"));
    EXPECT_EQ(Entries(), QStringList{"d"});
    EXPECT_FALSE(SafeFile::Replace(PathOf("missing/f"), "data"));
}

TEST_F(SafeFileTest, LinkTargetResolvesExistingLinksOnly) {
    Make("real", "x");
    ASSERT_TRUE(QFile::link(PathOf("real"), PathOf("link")));
    ASSERT_TRUE(QFile::link(PathOf("nowhere"), PathOf("dangling")));
    const QString real = QFileInfo(PathOf("real")).canonicalFilePath();
    EXPECT_EQ(SafeFile::LinkTarget(PathOf("link")), real);
    EXPECT_EQ(SafeFile::LinkTarget(PathOf("real")), PathOf("real"));
    EXPECT_EQ(SafeFile::LinkTarget(PathOf("dangling")), PathOf("dangling"));
}

struct NameCase {
    const char* name;
    bool temporary;
};

void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.name;
}

class SafeFileName : public testing::TestWithParam<NameCase> {};

TEST_P(SafeFileName, MatchesExactlyTheTemporaryPattern) {
    EXPECT_EQ(SafeFile::IsTemporaryName(GetParam().name, "Quillbox.ini"), GetParam().temporary);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SafeFileName,
    testing::Values(NameCase{"Quillbox.ini.aB3xY9", true}, NameCase{"Quillbox.ini.000000", true},
                    NameCase{"Quillbox.ini.aB3xY", false}, NameCase{"Quillbox.ini.aB3xY9z", false},
                    NameCase{"Quillbox.ini.aB3_Y9", false}, NameCase{"Quillbox.ini.aB3.Y9", false},
                    NameCase{"Quillbox.ini_aB3xY9", false}, NameCase{"quillbox.ini.aB3xY9", false},
                    NameCase{"Quillbox.ini", false}, NameCase{"xQuillbox.ini.aB3xY9", false},
                    NameCase{"Quillbox.ini.qbx-42-aB3xY9", true},
                    NameCase{"Quillbox.ini.qbx-042-aB3xY9", false},
                    NameCase{"Quillbox.ini.qbx-+42-aB3xY9", false},
                    NameCase{"Quillbox.ini.qbx-42-aB3xY", false},
                    NameCase{"Quillbox.ini.qbx-x-aB3xY9", false},
                    NameCase{"Quillbox.ini.qbx--aB3xY9", false}));

TEST_F(SafeFileTest, RemovesOnlyOwnRegularLeftovers) {
    Make("Quillbox.ini", "[A]\n");
    Make("Quillbox.ini.Ab3dE9", "left by a crash");
    Make("Quillbox.ini.Ab3dE", "too short");
    Make("Other.ini.Ab3dE9", "another file's");
    ASSERT_TRUE(QDir(dir_.path()).mkdir("Quillbox.ini.Dir123"));
    Make("kept", "a link's target");
    ASSERT_TRUE(QFile::link(PathOf("kept"), PathOf("Quillbox.ini.Lnk123")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(PathOf("Quillbox.ini.Fifo12")).constData(), 0600), 0);
    SafeFile::RemoveLeftovers(PathOf("Quillbox.ini"));
    EXPECT_EQ(Entries(), (QStringList{"Other.ini.Ab3dE9", "Quillbox.ini", "Quillbox.ini.Ab3dE",
                                      "Quillbox.ini.Dir123", "Quillbox.ini.Fifo12",
                                      "Quillbox.ini.Lnk123", "kept"}));
    EXPECT_EQ(Read(PathOf("kept")), "a link's target");
}

// A process number no process has now.
pid_t DeadPid() {
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

TEST_F(SafeFileTest, LeftoversOfDeadMakersGoAndSavesUnderWayStay) {
    const QByteArray dead = QByteArray::number(DeadPid());
    const QByteArray self = QByteArray::number(::getpid());
    pid_t sleeper = fork();
    if (sleeper == 0) {
        pause();
        _exit(0);
    }
    ASSERT_GT(sleeper, 0);
    const QByteArray live = QByteArray::number(sleeper);
    Make("mimeapps.list", "[A]\n");
    Make("mimeapps.list.qbx-" + dead + "-Ab3dE9", "a killed save's");
    // Kept: a save under way here and in another live process, names of other forms, and one
    // that is not a regular file.
    const QStringList kept = {"mimeapps.list.qbx-" + self + "-Ab3dE9",
                              "mimeapps.list.qbx-" + live + "-Ab3dE9",
                              "mimeapps.list.qbx-0" + dead + "-Ab3dE9",
                              "mimeapps.list.qbx-" + dead + "-Ab3dE",
                              "mimeapps.list.qbx-" + dead + "Ab3dE9",
                              "mimeapps.list.qbx--" + dead + "-Ab3dE9",
                              "mimeapps.list.Ab3dE9"};
    for (const QString& name : kept)
        Make(name, "keep");
    ASSERT_TRUE(QDir(dir_.path()).mkdir("mimeapps.list.qbx-" + dead + "-Dir123"));
    SafeFile::RemoveLeftovers(PathOf("mimeapps.list"), SafeFile::Sharing::Shared);
    ::kill(sleeper, SIGKILL);
    waitpid(sleeper, nullptr, 0);
    QStringList expected = kept;
    expected << "mimeapps.list"
             << "mimeapps.list.qbx-" + dead + "-Dir123";
    expected.sort();
    EXPECT_EQ(Entries(), expected);
    // Without the number only the age tells: a fresh one of a shared file may be another
    // program's save under way, and stays; a file of ours alone has no other writer.
    SafeFile::RemoveLeftovers(PathOf("mimeapps.list"), SafeFile::Sharing::Ours);
    EXPECT_FALSE(QFileInfo::exists(PathOf("mimeapps.list.Ab3dE9")));
}

TEST_F(SafeFileTest, ANumberlessLeftoverOfASharedFileGoesOnlyWhenOld) {
    Make("mimeapps.list.Ab3dE9", "a save's, maybe under way");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(PathOf("mimeapps.list.Ab3dE9")).constData(), &st), 0);
    SafeFile::RemoveLeftovers(PathOf("mimeapps.list"), SafeFile::Sharing::Shared,
                              st.st_ctime + SafeFile::kStaleAge - 1);
    EXPECT_TRUE(QFileInfo::exists(PathOf("mimeapps.list.Ab3dE9")));
    SafeFile::RemoveLeftovers(PathOf("mimeapps.list"), SafeFile::Sharing::Shared,
                              st.st_ctime + SafeFile::kStaleAge);
    EXPECT_FALSE(QFileInfo::exists(PathOf("mimeapps.list.Ab3dE9")));
}

TEST_F(SafeFileTest, AKilledSaveLeavesWhatTheNextOneRemoves) {
    const QString path = Make("f.ini", "old");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The first write beyond the limit kills the process, as kill -9 would mid-save.
        const rlimit limit{1, 1};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, SIG_DFL);
        _exit(SafeFile::Replace(path, QByteArray(4096, 'x')) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(Entries().size(), 2) << Entries().join(' ').toStdString();
    const QByteArray left = QFile::encodeName(Entries().at(1));
    EXPECT_EQ(SafeFile::MakerOf(left, "f.ini"), long(child)) << left.data();
    SafeFile::RemoveLeftovers(path, SafeFile::Sharing::Shared);
    EXPECT_EQ(Entries(), QStringList{"f.ini"});
    EXPECT_EQ(Read(path), "old");
}

TEST_F(SafeFileTest, LeavesLeftoversOfOtherUsersAlone) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file to another user needs root (CI runs as root)";
    const QString theirs = Make("Quillbox.ini.Th3irs", "another user's");
    Make("Quillbox.ini.Our5Xy", "ours");
    ASSERT_EQ(::chown(QFile::encodeName(theirs).constData(), 65534, 65534), 0);
    SafeFile::RemoveLeftovers(PathOf("Quillbox.ini"));
    EXPECT_EQ(Entries(), QStringList{"Quillbox.ini.Th3irs"});
}

// One system call of interest as a traced child made it.
struct Call {
    long number;
    std::string fdPath; // for fsync: the file the descriptor names
};

std::string FdPath(pid_t pid, unsigned long long fd) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/%d/fd/%llu", pid, fd);
    char target[4096];
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    return n > 0 ? std::string(target, static_cast<size_t>(n)) : std::string();
}

// Runs Replace in a child traced system call by system call and returns its fsync and rename
// calls in order.
std::vector<Call> TraceReplace(const QString& path) {
    std::vector<Call> calls;
    const pid_t child = fork();
    if (child == 0) {
        ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        ::raise(SIGSTOP);
        _exit(SafeFile::Replace(path, "traced") ? 0 : 1);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child)
        return calls;
    ::ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
    bool entering = true;
    int deliver = 0;
    while (::ptrace(PTRACE_SYSCALL, child, nullptr, deliver) == 0 &&
           waitpid(child, &status, 0) == child && WIFSTOPPED(status)) {
        deliver = 0;
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
            deliver = WSTOPSIG(status);
            continue;
        }
        if (entering) {
            user_regs_struct regs{};
            ::ptrace(PTRACE_GETREGS, child, nullptr, &regs);
            const auto number = static_cast<long>(regs.orig_rax);
            if (number == SYS_fsync || number == SYS_fdatasync)
                calls.push_back(Call{number, FdPath(child, regs.rdi)});
            else if (number == SYS_rename || number == SYS_renameat || number == SYS_renameat2)
                calls.push_back(Call{number, {}});
        }
        entering = !entering;
    }
    waitpid(child, &status, 0);
    return calls;
}

TEST_F(SafeFileTest, SyncsTheFileThenRenamesThenSyncsTheDirectory) {
#if !defined(__x86_64__)
    GTEST_SKIP() << "the system-call trace reads x86-64 registers";
#else
    const QString path = Make("f.ini", "old");
    const std::vector<Call> calls = TraceReplace(path);
    EXPECT_EQ(Read(path), "traced");
    ASSERT_EQ(calls.size(), 3u) << "expected fsync, rename, fsync";
    const std::string file = calls[0].fdPath;
    const std::string name = file.substr(file.rfind('/') + 1);
    EXPECT_TRUE(calls[0].number == SYS_fsync || calls[0].number == SYS_fdatasync);
    EXPECT_TRUE(SafeFile::IsTemporaryName(QByteArray::fromStdString(name), "f.ini")) << file;
    EXPECT_NE(calls[1].number, SYS_fsync);
    EXPECT_NE(calls[1].number, SYS_fdatasync);
    EXPECT_EQ(calls[2].number, SYS_fsync);
    EXPECT_EQ(calls[2].fdPath, QFileInfo(dir_.path()).canonicalFilePath().toStdString());
#endif
}

} // namespace
