// SPDX-License-Identifier: MIT
// The archive list's Add Files, Delete Files and Archive Information commands: enabling, the
// help book they open, the archive left alone, and the information dialog they show.
#include "view/ZAddExtract.h"

#include "platform/CommandTarget.h"
#include "platform/HelpWindow.h"
#include "resources/CommandIds.h"
#include "tests/platform/HelpBookFixture.h"
#include "tests/view/ScratchView.h"
#include "view/XButtonBar.h"
#include "view/ZInfoDlg.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

namespace {

QByteArray Digest(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// An archive list over a file of the given bytes, with rows added by hand.
struct Fixture {
    explicit Fixture(int rows, int bytes = 100) {
        path = dir.filePath(QStringLiteral("kept.zip"));
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(QByteArray(bytes, 'k'));
        f.close();
        auto* name = new XButton(QStringLiteral("File Name"), true, 100);
        name->Column = 2;
        buttons.Add(name);
        host.resize(300, 200);
        list = new ZAddExtract(&host, 1000, path, &buttons, scratch.Context());
        list->setGeometry(0, 21, 300, 179);
        for (int i = 0; i < rows; ++i) {
            ZIPRECORDSTRUCT record;
            record.Index = uint32_t(i);
            record.FileName = QStringLiteral("F%1").arg(i);
            qstrcpy(record.AttrText, "---a-- ");
            list->AddItem(list->Rows().AddRecord(std::move(record)));
        }
        host.show();
    }
    bool Enabled(int id) {
        CommandState state;
        return list->CommandEnable(id, state) && state.enabled;
    }

    QTemporaryDir dir;
    QString path;
    ScratchView scratch;
    QWidget host;
    XButtonBar buttons;
    ZAddExtract* list = nullptr;
};

} // namespace

class TestArchiveCommands : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void enabling_data();
    void enabling();
    void helpCommandsOpenTheContents_data();
    void helpCommandsOpenTheContents();
    void infoShowsTheListsFacts();
};

void TestArchiveCommands::enabling_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<int>("command");
    QTest::addColumn<bool>("enabled");
    const QList<int> none;
    const QList<int> one{1};
    QTest::newRow("add, empty list") << 0 << none << cmd::AddFiles << true;
    QTest::newRow("add, no selection") << 3 << none << cmd::AddFiles << true;
    QTest::newRow("delete, no selection") << 3 << none << cmd::DeleteFiles << false;
    QTest::newRow("delete, one selected") << 3 << one << cmd::DeleteFiles << true;
    QTest::newRow("extract, no selection") << 3 << none << cmd::ExtractFiles << false;
    QTest::newRow("extract, one selected") << 3 << one << cmd::ExtractFiles << true;
    QTest::newRow("info, empty list") << 0 << none << cmd::ArchiveInfo << true;
    QTest::newRow("info, one selected") << 3 << one << cmd::ArchiveInfo << true;
}

void TestArchiveCommands::enabling() {
    QFETCH(int, rows);
    QFETCH(QList<int>, selected);
    QFETCH(int, command);
    QFETCH(bool, enabled);
    Fixture f(rows);
    for (int r : selected)
        f.list->SetSelected(r, true);
    QCOMPARE(f.Enabled(command), enabled);
}

void TestArchiveCommands::helpCommandsOpenTheContents_data() {
    QTest::addColumn<int>("command");
    QTest::newRow("add files") << cmd::AddFiles;
    QTest::newRow("delete files") << cmd::DeleteFiles;
}

void TestArchiveCommands::helpCommandsOpenTheContents() {
    QFETCH(int, command);
    QTemporaryDir books;
    QVERIFY(WriteHelpBook(books, QStringLiteral("qboxlite"), "<html><body>Contents</body></html>"));
    Fixture f(3);
    f.list->SetSelected(0, true);
    f.list->SetSelected(2, true);
    const QByteArray before = Digest(f.path);
    QVERIFY(!before.isEmpty());
    QVERIFY(f.Enabled(command));
    f.list->CommandRun(command);
    HelpWindow* help = HelpWindow::Current();
    const bool shown = help && help->isVisible();
    const bool overTheList = help && help->parentWidget() == f.list->window();
    const QString page = help ? help->source().fileName() : QString();
    HelpWindow::Run(nullptr, QStringLiteral("qboxlite.hlp"), HelpWindow::Quit);
    qunsetenv("QUILLBOX_HELP_DIR");
    QVERIFY(shown);
    QVERIFY(overTheList);
    QCOMPARE(page, QStringLiteral("index.html"));
    // Nothing touched the archive or the list.
    QCOMPARE(Digest(f.path), before);
    QCOMPARE(f.list->Count(), 3);
}

void TestArchiveCommands::infoShowsTheListsFacts() {
    Fixture f(2, 1025);
    f.list->TotalFiles = 2;
    f.list->TotalSize = quint64(6) << 30;
    f.list->TotalCompressed = quint64(3) << 30;
    QStringList texts;
    QWidget* owner = nullptr;
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<ZInfoDlg*>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        owner = dlg->parentWidget();
        for (int id : ZInfoDlg::FieldIds)
            texts << dlg->Control<QLineEdit>(id)->text();
        dlg->done(1);
    });
    f.list->CommandRun(cmd::ArchiveInfo);
    QCOMPARE(owner, f.list);
    QCOMPARE(texts.size(), 8);
    QCOMPARE(texts[0], QStringLiteral("kept.zip"));
    QCOMPARE(texts[1], ZInfoDlg::FolderText(f.path));
    QCOMPARE(texts[3], QStringLiteral("1 K"));
    QCOMPARE(texts[4], QStringLiteral("2 file(s)"));
    QCOMPARE(texts[5], QStringLiteral("3145728 K"));
    QCOMPARE(texts[6], QStringLiteral("6291456 K"));
    QCOMPARE(texts[7], QStringLiteral("50%"));
}

QTEST_MAIN(TestArchiveCommands)
#include "tst_ArchiveCommands.moc"
