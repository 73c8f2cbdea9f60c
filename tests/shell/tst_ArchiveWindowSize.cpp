// SPDX-License-Identifier: MIT
// An archive window opens at the same size whatever application style sheet is in force.
#include "ShellTestSupport.h"
#include "SmallArchive.h"

#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTest>

class ArchiveWindowSizeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void sizeDoesNotDependOnTheStyleSheet_data();
    void sizeDoesNotDependOnTheStyleSheet();

private:
    // Opens the archive in a new frame under sheet and returns its window's size.
    QSize OpenedSize(const QString& sheet);

    QTemporaryDir dir_;
    QString archive_;
};

void ArchiveWindowSizeTest::initTestCase() {
    std::vector<SmallEntry> entries;
    for (int i = 0; i < 40; ++i)
        entries.emplace_back(QStringLiteral("f%1.txt").arg(i), QString(i, QLatin1Char('x')));
    archive_ = MakeSmallArchive(dir_, QStringLiteral("styled.zip"), entries);
    QVERIFY2(!archive_.isEmpty(), "python3 (installed by scripts) could not make the archive");
}

void ArchiveWindowSizeTest::cleanup() {
    qApp->setStyleSheet(QString());
}

QSize ArchiveWindowSizeTest::OpenedSize(const QString& sheet) {
    qApp->setStyleSheet(sheet);
    App().Settings.GetWindowState() = WindowState{};
    App().StartFrame({});
    QSize size;
    if (QTest::qWaitForWindowExposed(&Frame())) {
        App().Client->OpenArchive(archive_);
        if (QMdiSubWindow* child = Frame().Client()->currentSubWindow())
            size = child->size();
    }
    App().EndFrame();
    return size;
}

void ArchiveWindowSizeTest::sizeDoesNotDependOnTheStyleSheet_data() {
    QTest::addColumn<QString>("sheet");
    QTest::newRow("a rule for labels") << "QLabel { color: black; }";
    QTest::newRow("a rule for tool tips") << "QToolTip { border: 1px solid gray; }";
    QTest::newRow("a rule for every widget") << "* { selection-color: white; }";
}

void ArchiveWindowSizeTest::sizeDoesNotDependOnTheStyleSheet() {
    QFETCH(QString, sheet);
    const QSize plain = OpenedSize(QString());
    // Large enough for the list: far more than a title bar.
    QVERIFY(plain.width() > 300);
    QVERIFY(plain.height() > 150);
    QCOMPARE(OpenedSize(sheet), plain);
}

QBX_ZAPP_TEST_MAIN(ArchiveWindowSizeTest)
#include "tst_ArchiveWindowSize.moc"
