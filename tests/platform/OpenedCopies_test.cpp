// SPDX-License-Identifier: MIT
// The record of opened copies: what a sweep removes, what it keeps, and how the record is written.
#include "platform/OpenedCopies.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Gives each test a fresh private directory, held open in dir_, and helpers that look at it from
// outside OpenedCopies. Other running instances are played by forked children: AddFromChild notes
// names from one, and Release lets it end and reaps it. Only one child is remembered, so a held
// one must be released before the next is started.
class OpenedCopiesTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root_.isValid());
        path_ = root_.filePath(QStringLiteral("open"));
        ASSERT_EQ(::mkdir(QFile::encodeName(path_).constData(), 0700), 0);
        dir_ = PrivateDirectory::Open(path_);
        ASSERT_TRUE(dir_.IsValid());
    }
    QString PathOf(const QString& name) const { return path_ + QLatin1Char('/') + name; }
    // Uses lstat so that a link counts by itself, even when its target is gone.
    bool Exists(const QString& name) const {
        struct stat st {};
        return ::lstat(QFile::encodeName(PathOf(name)).constData(), &st) == 0;
    }
    // Rewrites an existing file in place, so it keeps its inode and only size, times and contents
    // change.
    void Write(const QString& name, const QByteArray& bytes) const {
        QFile f(PathOf(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    QByteArray Record() const {
        QFile f(PathOf(OpenedCopies::RecordName()));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Runs Add for names in a child process; the child ends at once unless held, then only
    // when Release is called.
    void AddFromChild(const QStringList& names, bool hold) {
        // The child waits on this pipe for its end of file. It closes its own copy of the write
        // end first, since otherwise the read could not see the end.
        int go[2];
        ASSERT_EQ(::pipe(go), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(go[1]);
            // A process of its own opens the directory itself: the lock is on that opening.
            OpenedCopies::Add(PrivateDirectory::Open(path_), names);
            // Nothing is ever written to the pipe: the read returns when Release closes the other
            // end. Leaving with _exit skips destructors, so the child does not delete the
            // temporary directory under the parent.
            char c;
            if (hold)
                (void)::read(go[0], &c, 1);
            ::_exit(0);
        }
        ::close(go[0]);
        child_ = pid;
        release_ = go[1];
        // A child that isn't held is reaped right here, so its locks are gone when the call
        // returns. For a held one the record is polled up to 10000 times, a millisecond apart,
        // which is at least ten seconds.
        if (!hold)
            Release();
        else
            // Added once the record names them.
            for (int i = 0; i < 10000 && !OpenedCopies::Noted(dir_).contains(names.last()); ++i)
                ::usleep(1000);
    }
    // Closing the write end lets a held child run on to its exit; waiting for it makes sure that
    // its lock is released before the test goes on.
    void Release() {
        ::close(release_);
        int status = 0;
        ASSERT_EQ(::waitpid(child_, &status, 0), child_);
        ASSERT_TRUE(WIFEXITED(status));
    }

    QTemporaryDir root_;
    QString path_;
    PrivateDirectory dir_;
    pid_t child_ = -1;
    int release_ = -1;
};

TEST_F(OpenedCopiesTest, UnchangedCopiesGoAndChangedOnesStay) {
    // The order matters, as Noted is compared with this list.
    const QStringList names{"same.txt", "saved.txt", "replaced.txt", "link", "gone.txt"};
    for (const QString& n : names) {
        if (n != QLatin1String("link"))
            Write(n, "from the archive\n");
    }
    // The target is relative, so the link points to same.txt beside it.
    ASSERT_TRUE(QFile::link(QStringLiteral("same.txt"), PathOf(QStringLiteral("link"))));
    OpenedCopies::Add(dir_, names + QStringList{"never-made.txt"});
    EXPECT_EQ(OpenedCopies::Noted(dir_), names) << "a missing name is not noted";

    // The same inode, but the size goes from 17 to 21 bytes.
    Write(QStringLiteral("saved.txt"), "the user's own words\n");
    // An editor that saves by writing a new file and renaming it keeps size and contents alike.
    Write(QStringLiteral("new.tmp"), "from the archive\n");
    // The new file was written while the old one still existed, so the two can't share an inode
    // number; removing the old one first could let the number be reused. QFile::rename does not
    // overwrite, hence the removal.
    ASSERT_TRUE(QFile::remove(PathOf(QStringLiteral("replaced.txt"))));
    ASSERT_TRUE(QFile::rename(PathOf(QStringLiteral("new.tmp")), PathOf("replaced.txt")));
    // Noted but already deleted when the sweep comes, which must not disturb the others.
    ASSERT_TRUE(QFile::remove(PathOf(QStringLiteral("gone.txt"))));

    OpenedCopies::Sweep(dir_);
    EXPECT_FALSE(Exists(QStringLiteral("same.txt")));
    EXPECT_FALSE(Exists(QStringLiteral("link")));
    EXPECT_TRUE(Exists(QStringLiteral("saved.txt")));
    EXPECT_TRUE(Exists(QStringLiteral("replaced.txt")));
    // The kept ones are the user's now: forgotten, and the empty record goes.
    EXPECT_TRUE(OpenedCopies::Noted(dir_).isEmpty());
    EXPECT_FALSE(Exists(OpenedCopies::RecordName()));
    // A second sweep finds no record, so a copy once kept stays kept.
    OpenedCopies::Sweep(dir_);
    EXPECT_TRUE(Exists(QStringLiteral("saved.txt")));
}

TEST_F(OpenedCopiesTest, ARunningInstancesCopiesWaitForItsEnd) {
    Write(QStringLiteral("theirs.txt"), "viewed\n");
    Write(QStringLiteral("ended.txt"), "viewed before\n");
    // This child has ended before the next one starts, so the record holds one line of a finished
    // process and one of a living one.
    AddFromChild({"ended.txt"}, false);
    AddFromChild({"theirs.txt"}, true);
    OpenedCopies::Sweep(dir_);
    EXPECT_FALSE(Exists(QStringLiteral("ended.txt"))) << "its maker has ended";
    EXPECT_TRUE(Exists(QStringLiteral("theirs.txt"))) << "its maker still runs";
    EXPECT_EQ(OpenedCopies::Noted(dir_), QStringList{"theirs.txt"});
    Release();
    OpenedCopies::Sweep(dir_);
    EXPECT_FALSE(Exists(QStringLiteral("theirs.txt")));
}

TEST_F(OpenedCopiesTest, ANameNotedAgainIsTheNewCopy) {
    Write(QStringLiteral("a.txt"), "first\n");
    OpenedCopies::Add(dir_, {"a.txt"});
    Write(QStringLiteral("b.tmp"), "second, longer\n");
    // Unlike QFile::rename, this replaces a.txt in one step. The name now has another inode and 15
    // bytes instead of 6.
    ASSERT_EQ(::rename(QFile::encodeName(PathOf("b.tmp")).constData(),
                       QFile::encodeName(PathOf("a.txt")).constData()),
              0);
    OpenedCopies::Add(dir_, {"a.txt"});
    EXPECT_EQ(OpenedCopies::Noted(dir_), QStringList{"a.txt"});
    // Were the first description still in force, the file would count as changed and stay.
    OpenedCopies::Sweep(dir_);
    EXPECT_FALSE(Exists(QStringLiteral("a.txt")));
}

TEST_F(OpenedCopiesTest, ALineNamingAnythingButAPlainNameIsNeverActedUpon) {
    // Real files, described as they are, under names that lead elsewhere or are the record's.
    Write(QStringLiteral("plain.txt"), "x");
    ASSERT_TRUE(QDir().mkpath(PathOf(QStringLiteral("sub"))));
    QFile inner(PathOf(QStringLiteral("sub/inner.txt")));
    ASSERT_TRUE(inner.open(QIODevice::WriteOnly));
    inner.close();
    QFile outside(root_.filePath(QStringLiteral("outside.txt")));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.close();
    // Gives a genuine line whose first field the forged lines borrow. It also shows that the sweep
    // did act on the record, since plain.txt must go.
    OpenedCopies::Add(dir_, {"plain.txt"});
    const QByteArray line = Record().trimmed();
    const QByteArray fields = line.left(line.lastIndexOf(' ') + 1);
    // Builds a line that matches the file exactly: the borrowed first field, device, inode, size,
    // modification seconds and nanoseconds, then the name. With a wrong description the file would
    // be spared as changed, and the test would prove nothing about names.
    auto described = [&](const QString& path, const QByteArray& name) {
        struct stat st {};
        EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0);
        const QByteArrayList f = fields.split(' ');
        return f[0] + ' ' + QByteArray::number(st.st_dev) + ' ' + QByteArray::number(st.st_ino) +
               ' ' + QByteArray::number(st.st_size) + ' ' + QByteArray::number(st.st_mtim.tv_sec) +
               ' ' + QByteArray::number(st.st_mtim.tv_nsec) + ' ' + name + '\n';
    };
    QFile record(PathOf(OpenedCopies::RecordName()));
    ASSERT_TRUE(record.open(QIODevice::Append));
    // %2F stands for a slash, so this name decodes to ../outside.txt, one level above the swept
    // directory.
    record.write(described(root_.filePath("outside.txt"), "..%2Foutside.txt"));
    record.write(described(PathOf("sub/inner.txt"), "sub%2Finner.txt"));
    record.write(described(PathOf("sub"), "sub"));
    record.write("a line of no copy\n");
    record.close();
    OpenedCopies::Sweep(dir_);
    EXPECT_FALSE(Exists(QStringLiteral("plain.txt")));
    EXPECT_TRUE(outside.exists());
    EXPECT_TRUE(inner.exists());
    EXPECT_TRUE(Exists(QStringLiteral("sub")));
    EXPECT_FALSE(Exists(OpenedCopies::RecordName())) << "nothing of it was a copy to keep";
}

TEST_F(OpenedCopiesTest, TheRecordIsReplacedWholeAndLeftoversOfACrashGo) {
    Write(QStringLiteral("a.txt"), "a");
    Write(QStringLiteral("b.txt"), "b");
    OpenedCopies::Add(dir_, {"a.txt"});
    const QByteArray before = Record();
    // A reader that opened the record before a change sees the old one whole.
    const int old = ::open(QFile::encodeName(PathOf(OpenedCopies::RecordName())).constData(),
                           O_RDONLY | O_CLOEXEC);
    ASSERT_GE(old, 0);
    OpenedCopies::Add(dir_, {"b.txt"});
    QByteArray seen(4096, '\0');
    // The descriptor still refers to the file opened earlier. Had Add rewritten the record in
    // place, the new line would show up here.
    const ssize_t n = ::pread(old, seen.data(), size_t(seen.size()), 0);
    ::close(old);
    EXPECT_EQ(seen.left(qsizetype(n)), before);
    EXPECT_EQ(OpenedCopies::Noted(dir_), (QStringList{"a.txt", "b.txt"}));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(PathOf(OpenedCopies::RecordName())).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, mode_t(0600));

    // The record's name with a random-looking suffix, as a write cut off before its rename would
    // leave behind.
    Write(OpenedCopies::RecordName() + QStringLiteral(".Xy12zQ"), "half a rec");
    OpenedCopies::Sweep(dir_);
    // The listing includes hidden files, so the copies, the record and the leftover must all be
    // gone.
    EXPECT_EQ(QDir(path_).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());
}

} // namespace
