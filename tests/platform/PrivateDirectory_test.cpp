// SPDX-License-Identifier: MIT
// Which directories count as the user's own and closed to others, checked on the descriptor.
#include "platform/PrivateDirectory.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The returned array is a temporary: its constData() holds only until the end of the full
// expression, so use it directly in the system call.
QByteArray Bytes(const QString& path) {
    return QFile::encodeName(path);
}

// Makes root/path (parents as needed, each 0700) and gives it mode.
QString MakeDir(const QString& root, const QString& path, mode_t mode) {
    const QString full = root + QLatin1Char('/') + path;
    EXPECT_TRUE(QDir().mkpath(full));
    // The mode is set by chmod because the umask would trim one given at creation: 0777 under 022
    // becomes 0755. It also works on a directory that exists already, which the cases with a
    // parent rely on.
    EXPECT_EQ(::chmod(Bytes(full).constData(), mode), 0);
    return full;
}

// A directory of another user: as root one is made and given away, otherwise the root directory
// is one.
QString ForeignDir(const QString& root) {
    if (::geteuid() != 0)
        return QStringLiteral("/");
    const QString dir = MakeDir(root, QStringLiteral("theirs"), 0700);
    // Giving a directory away needs root, which the check above has made sure of.
    EXPECT_EQ(::chown(Bytes(dir).constData(), 65534, 65534), 0);
    return dir;
}

QString Link(const QString& root, const QString& name, const QString& target) {
    const QString link = root + QLatin1Char('/') + name;
    EXPECT_TRUE(QFile::link(target, link));
    return link;
}

struct DirCase {
    const char* name;
    // Makes the Temp Path below root; expected is the path the directory is known by, or empty
    // when it must be refused.
    QString (*make)(const QString& root, QString& expected);
};

// Lets a failing test print the case's name instead of the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const DirCase& c) {
    return os << c.name;
}

// A case that leaves e empty expects a refusal; one that sets it expects the directory to be taken
// under that path.
const DirCase kCases[] = {
    {"Private",
     [](const QString& r, QString& e) { return e = MakeDir(r, QStringLiteral("own"), 0700); }},
    {"ReadableByOthers",
     [](const QString& r, QString& e) { return e = MakeDir(r, QStringLiteral("own"), 0755); }},
    {"WritableByAll",
     [](const QString& r, QString&) { return MakeDir(r, QStringLiteral("all"), 0777); }},
    {"WritableByGroup",
     [](const QString& r, QString&) { return MakeDir(r, QStringLiteral("group"), 0770); }},
    {"StickyButWritableByAll",
     [](const QString& r, QString&) { return MakeDir(r, QStringLiteral("tmp"), 01777); }},
    {"OtherUsers", [](const QString& r, QString&) { return ForeignDir(r); }},
    {"LinkIntoWorldWritable",
     [](const QString& r, QString&) {
         // The link's own place is private, so the refusal has to come from the directory it leads
         // to.
         return Link(r, QStringLiteral("link"), MakeDir(r, QStringLiteral("all"), 0777));
     }},
    {"LinkToPrivateIsKnownByItsOwnPath",
     [](const QString& r, QString& e) {
         // The expected path is the target's, not the link's. The link lies in a directory open to
         // all, which is no part of the resolved path.
         e = MakeDir(r, QStringLiteral("own"), 0700);
         return Link(MakeDir(r, QStringLiteral("shared"), 01777), QStringLiteral("link"), e);
     }},
    {"BelowAWorldWritableParent",
     [](const QString& r, QString&) {
         MakeDir(r, QStringLiteral("shared/own"), 0700);
         // The inner directory is closed, but anyone who can write to its parent could rename it
         // and put another in its place.
         MakeDir(r, QStringLiteral("shared"), 0777);
         return r + QStringLiteral("/shared/own");
     }},
    {"BelowAStickyParent",
     [](const QString& r, QString& e) {
         e = MakeDir(r, QStringLiteral("shared/own"), 0700);
         // With the sticky bit others can't rename or remove an entry they don't own, so the same
         // layout is accepted.
         MakeDir(r, QStringLiteral("shared"), 01777);
         return e;
     }},
    {"BelowAnotherUsersParent",
     [](const QString& r, QString&) {
         // Without root no directory can be given away: another user's one stands in.
         if (::geteuid() != 0)
             return QStringLiteral("/");
         const QString own = MakeDir(r, QStringLiteral("theirs/own"), 0700);
         // Only the parent changes hands; the directory below still belongs to the user and is
         // refused because of what lies above it.
         EXPECT_EQ(::chown(Bytes(r + QStringLiteral("/theirs")).constData(), 65534, 65534), 0);
         return own;
     }},
    {"AFile",
     [](const QString& r, QString&) {
         // Opening creates the file, and it stays there, closed, when f goes out of scope.
         QFile f(r + QStringLiteral("/file"));
         EXPECT_TRUE(f.open(QIODevice::WriteOnly));
         return f.fileName();
     }},
    {"Missing", [](const QString& r, QString&) { return r + QStringLiteral("/none"); }},
    {"Empty", [](const QString&, QString&) { return QString(); }},
};

class PrivateDirectoryCases : public testing::TestWithParam<DirCase> {};

TEST_P(PrivateDirectoryCases, OnlyTheUsersOwnClosedDirectoryIsTaken) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // Expected paths are compared as text, so links in the temporary path are resolved beforehand.
    const QString base = QDir(root.path()).canonicalPath();
    QString expected;
    const QString path = GetParam().make(base, expected);
    const PrivateDirectory dir = PrivateDirectory::Open(path);
    EXPECT_EQ(dir.IsValid(), !expected.isEmpty()) << path.toStdString();
    EXPECT_EQ(dir.Path(), expected);
    // A refused directory has no descriptor, so there is nothing further to compare.
    if (!dir.IsValid()) {
        EXPECT_EQ(dir.Fd(), -1);
        return;
    }
    struct stat held {
    }, named{};
    ASSERT_EQ(::fstat(dir.Fd(), &held), 0);
    // Equal inode numbers show that the descriptor holds the directory which the reported path
    // names.
    ASSERT_EQ(::stat(Bytes(expected).constData(), &named), 0);
    EXPECT_EQ(held.st_ino, named.st_ino);
    EXPECT_EQ(dir.FilePath(QStringLiteral("a.txt")), expected + QStringLiteral("/a.txt"));
}

// The names become part of the test names, so they must be unique and consist of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, PrivateDirectoryCases, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PrivateDirectory, TheHeldPathStaysWithTheDirectoryWhenItsNameMoves) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString own = MakeDir(root.path(), QStringLiteral("own"), 0700);
    PrivateDirectory dir = PrivateDirectory::Open(own);
    ASSERT_TRUE(dir.IsValid());
    ASSERT_EQ(::rename(Bytes(own).constData(), Bytes(root.filePath("moved")).constData()), 0);
    // A new directory takes the old name, so a write that went by name would succeed there and be
    // caught by the last check below.
    ASSERT_TRUE(QDir().mkpath(own));
    // HeldPath leads to the directory the descriptor holds, wherever that has been moved.
    QFile f(dir.HeldPath() + QStringLiteral("/written"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_TRUE(QFile::exists(root.filePath("moved/written")));
    EXPECT_FALSE(QFile::exists(own + QStringLiteral("/written")));

    // Moving hands the descriptor over; the old object holds nothing any more.
    const int fd = dir.Fd();
    PrivateDirectory taken = std::move(dir);
    // The same number, not a duplicate: the descriptor has one owner at a time.
    EXPECT_EQ(taken.Fd(), fd);
    EXPECT_FALSE(dir.IsValid()); // NOLINT(bugprone-use-after-move): the moved-from state counts
}

} // namespace
