// SPDX-License-Identifier: MIT
// The Archive Information dialog: its field texts, the retry loop, its fields, Help and drops.
#include "view/ZInfoDlg.h"

#include "platform/DropSwitch.h"
#include "platform/MessageBox.h"
#include "platform/MessageBoxResponderScope.h"
#include "tests/platform/DialogDriver.h"
#include "tests/platform/HelpBookFixture.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

namespace {

bool WriteBytes(const QString& path, int count) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(QByteArray(count, 'z')) == count;
}

} // namespace

class TestZInfoDlg : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sizeTexts_data();
    void sizeTexts();
    void ratioText_data();
    void ratioText();
    void folderText_data();
    void folderText();
    void changeTextIsTheCtimeForm();
    void fillsFromTheFile_data();
    void fillsFromTheFile();
    void retriesUntilTheFileIsBack();
    void retryMessageNamesTheArchive_data();
    void retryMessageNamesTheArchive();
    void cancelGivesUp();
    void showsEightReadOnlyFields();
    void helpOpensTheIndex();
    void dropsOffWhileItExists();
};

void TestZInfoDlg::sizeTexts_data() {
    QTest::addColumn<quint64>("count");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("total");
    QTest::newRow("zero") << quint64(0) << "0 bytes"
                          << "0 bytes";
    QTest::newRow("1024") << quint64(1024) << "1024 bytes"
                          << "1024 bytes";
    QTest::newRow("1025") << quint64(1025) << "1 K"
                          << "1 K";
    QTest::newRow("2048") << quint64(2048) << "2 K"
                          << "2 K";
    // Totals stay 64-bit: 5 GiB is not wrapped to 32 bits.
    QTest::newRow("5 GiB") << (quint64(5) << 30) << "5242880 K"
                           << "5242880 K";
}

void TestZInfoDlg::sizeTexts() {
    QFETCH(quint64, count);
    QFETCH(QString, file);
    QFETCH(QString, total);
    QCOMPARE(ZInfoDlg::FileSizeText(count), file);
    QCOMPARE(ZInfoDlg::TotalText(count), total);
}

void TestZInfoDlg::ratioText_data() {
    QTest::addColumn<quint64>("size");
    QTest::addColumn<quint64>("compressed");
    QTest::addColumn<QString>("text");
    QTest::newRow("half") << quint64(1000) << quint64(500) << "50%";
    QTest::newRow("truncated") << quint64(3) << quint64(1) << "66%";
    QTest::newRow("nothing read") << quint64(0) << quint64(0) << "0%";
    QTest::newRow("compressed larger") << quint64(100) << quint64(140) << "0%";
    QTest::newRow("equal") << quint64(100) << quint64(100) << "0%";
    QTest::newRow("beyond 32 bits") << (quint64(8) << 32) << (quint64(2) << 32) << "75%";
    QTest::newRow("near the top") << quint64(UINT64_MAX) << quint64(0) << "100%";
}

void TestZInfoDlg::ratioText() {
    QFETCH(quint64, size);
    QFETCH(quint64, compressed);
    QFETCH(QString, text);
    QCOMPARE(ZInfoDlg::RatioText(size, compressed), text);
}

void TestZInfoDlg::folderText_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("text");
    QTest::newRow("root") << "/a.zip"
                          << "/";
    QTest::newRow("short") << "/home/ann/a.zip"
                           << "/home/ann";
    QTest::newRow("25 exactly") << "/home/ann/abcdefghijklmno/a.zip"
                                << "/home/ann/abcdefghijklmno";
    QTest::newRow("longer than 25") << "/home/ann/projects/archives/old/a.zip"
                                    << "/.../archives/old";
}

void TestZInfoDlg::folderText() {
    QFETCH(QString, path);
    QFETCH(QString, text);
    const QString shown = ZInfoDlg::FolderText(path);
    QCOMPARE(shown, text);
    QVERIFY(shown.size() <= 25);
}

void TestZInfoDlg::changeTextIsTheCtimeForm() {
    const QDateTime early(QDate(1996, 1, 15), QTime(14, 3, 27), Qt::LocalTime);
    QCOMPARE(ZInfoDlg::ChangeText(early), QStringLiteral("Mon Jan 15 14:03:27 1996"));
    // ctime pads a one-digit day with a space.
    const QDateTime padded(QDate(2024, 3, 5), QTime(9, 7, 1), Qt::LocalTime);
    QCOMPARE(ZInfoDlg::ChangeText(padded), QStringLiteral("Tue Mar  5 09:07:01 2024"));
    // A time given in UTC is shown in local time.
    QCOMPARE(ZInfoDlg::ChangeText(early.toUTC()), QStringLiteral("Mon Jan 15 14:03:27 1996"));
}

void TestZInfoDlg::fillsFromTheFile_data() {
    QTest::addColumn<int>("bytes");
    QTest::addColumn<QString>("sizeText");
    QTest::newRow("1024") << 1024 << "1024 bytes";
    QTest::newRow("1025") << 1025 << "1 K";
}

void TestZInfoDlg::fillsFromTheFile() {
    QFETCH(int, bytes);
    QFETCH(QString, sizeText);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("some.zip"));
    QVERIFY(WriteBytes(path, bytes));
    const QDateTime when(QDate(2001, 9, 8), QTime(7, 6, 5), Qt::LocalTime);
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(when, QFileDevice::FileModificationTime));
    }
    InfoBuffer buffer;
    QVERIFY(ZInfoDlg::FillBuffer(nullptr, {path, 3, 1025, 1024}, buffer));
    const InfoBuffer expected{QStringLiteral("some.zip"),
                              ZInfoDlg::FolderText(path),
                              QStringLiteral("Sat Sep  8 07:06:05 2001"),
                              sizeText,
                              QStringLiteral("3 file(s)"),
                              QStringLiteral("1024 bytes"),
                              QStringLiteral("1 K"),
                              QStringLiteral("0%")};
    QCOMPARE(buffer, expected);
}

void TestZInfoDlg::retriesUntilTheFileIsBack() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gone.zip"));
    QList<MessageBoxCall> calls;
    QWidget list;
    AttachMessageBoxResponder(&list, [&](const MessageBoxCall& call) {
        calls.append(call);
        // The second Retry finds the file in place again.
        if (calls.size() == 2 && !WriteBytes(path, 10))
            return mb::IDCANCEL;
        return mb::IDRETRY;
    });
    InfoBuffer buffer;
    const bool filled = ZInfoDlg::FillBuffer(&list, {path, 1, 10, 10}, buffer);
    QVERIFY(filled);
    QCOMPARE(calls.size(), 2);
    for (const MessageBoxCall& call : calls) {
        QCOMPARE(call.owner, &list);
        QCOMPARE(call.style, mb::RETRYCANCEL | mb::ICONSTOP);
        QCOMPARE(call.caption, QStringLiteral("Error"));
        QCOMPARE(call.text, QStringLiteral("%1 not found\nCheck that the archive has not been "
                                           "moved, renamed or deleted")
                                .arg(path));
    }
    QCOMPARE(buffer[3], QStringLiteral("10 bytes"));
}

void TestZInfoDlg::retryMessageNamesTheArchive_data() {
    QTest::addColumn<QString>("archive"); // below a fresh folder
    QTest::addColumn<QString>("make");    // what the test makes there first
    QTest::addColumn<bool>("notFound");
    QTest::newRow("file gone, folder there") << "gone.zip"
                                             << "" << true;
    QTest::newRow("folder gone") << "sub/gone.zip"
                                 << "" << false;
    QTest::newRow("a file where the folder was") << "sub/gone.zip"
                                                 << "file sub" << false;
    QTest::newRow("folder not searchable") << "sub/there.zip"
                                           << "locked sub" << false;
}

void TestZInfoDlg::retryMessageNamesTheArchive() {
    QFETCH(QString, archive);
    QFETCH(QString, make);
    QFETCH(bool, notFound);
    QTemporaryDir dir;
    const QString path = dir.filePath(archive);
    const QString sub = dir.filePath(QStringLiteral("sub"));
    if (make.startsWith(QStringLiteral("file")))
        QVERIFY(WriteBytes(sub, 3));
    if (make.startsWith(QStringLiteral("locked"))) {
        if (geteuid() == 0)
            QSKIP("a folder without search permission stops no root process");
        QVERIFY(QDir().mkpath(sub));
        QVERIFY(WriteBytes(path, 10));
        QVERIFY(QFile::setPermissions(sub, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    }
    QStringList texts;
    InfoBuffer buffer;
    bool filled = false;
    {
        const MessageBoxResponderScope answer([&texts](const MessageBoxCall& call) {
            texts << call.text;
            return mb::IDCANCEL;
        });
        filled = ZInfoDlg::FillBuffer(nullptr, {path, 1, 10, 10}, buffer);
    }
    QFile::setPermissions(sub,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QVERIFY(!filled);
    const QString expected =
        notFound ? QStringLiteral("%1 not found\nCheck that the archive has not been moved, "
                                  "renamed or deleted")
                 : QStringLiteral("%1 is inaccessible\nCheck network connection or floppy disk");
    QCOMPARE(texts, QStringList{expected.arg(path)});
}

void TestZInfoDlg::cancelGivesUp() {
    int shown = 0;
    InfoBuffer buffer;
    bool filled = false;
    {
        const MessageBoxResponderScope answer([&](const MessageBoxCall&) {
            ++shown;
            return mb::IDCANCEL;
        });
        filled =
            ZInfoDlg::FillBuffer(nullptr, {QStringLiteral("/nonexistent/x.zip"), 1, 1, 1}, buffer);
    }
    QVERIFY(!filled);
    QCOMPARE(shown, 1);
    QVERIFY(buffer[0].isEmpty());
}

void TestZInfoDlg::showsEightReadOnlyFields() {
    const InfoBuffer buffer{"a", "b", "c", "d", "e", "f", "g", "h"};
    ZInfoDlg dlg(nullptr, buffer);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Archive Information"));
    QVERIFY(!dlg.Control(dlgid::Cancel));
    for (std::size_t i = 0; i < ZInfoDlg::FieldIds.size(); ++i) {
        auto* edit = dlg.Control<QLineEdit>(ZInfoDlg::FieldIds[i]);
        QVERIFY(edit);
        QCOMPARE(edit->text(), buffer[i]);
        QVERIFY(!edit->isEnabled());
        QVERIFY(edit->isReadOnly());
    }
    QCOMPARE(RunDriven(dlg, [](QDialog& d) { Click(d, dlgid::Ok); }), 1);
}

void TestZInfoDlg::helpOpensTheIndex() {
    const InfoBuffer buffer;
    ZInfoDlg dlg(nullptr, buffer);
    QVERIFY(HelpButtonShowsTheBook(dlg));
}

void TestZInfoDlg::dropsOffWhileItExists() {
    QWidget frame, viewport;
    frame.setAcceptDrops(true);
    viewport.setAcceptDrops(true);
    DropSwitch::Install(&frame, {&viewport, &frame});
    {
        const InfoBuffer buffer;
        ZInfoDlg dlg(&frame, buffer);
        QVERIFY(!frame.acceptDrops());
        QVERIFY(!viewport.acceptDrops());
    }
    QVERIFY(frame.acceptDrops());
    QVERIFY(viewport.acceptDrops());
}

QTEST_MAIN(TestZInfoDlg)
#include "tst_ZInfoDlg.moc"
