// SPDX-License-Identifier: MIT
// Dragging entries out of the list onto our own windows: the loop, its cursors, the target and
// point it finds, the options dialog and the block the window gets; and the desktop drag's data.
#include "engine/EngineSessions.h"
#include "platform/DropSwitch.h"
#include "platform/FileDropReceiver.h"
#include "platform/LazyUriData.h"
#include "resources/ResourceImages.h"
#include "settings/ZINISettings.h"
#include "tests/settings/ModalStep.h"
#include "view/ZAddExtract.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

// Whether the cursor shown now is the image of resource cursor id.
bool Showing(int id) {
    const QCursor* shown = QGuiApplication::overrideCursor();
    return shown && shown->pixmap().toImage() == ResourceCursor(id).pixmap().toImage() &&
           shown->hotSpot() == ResourceCursor(id).hotSpot();
}

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class DragOutTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void dropOnOurWindowDeliversTheExtractedFiles_data();
    void dropOnOurWindowDeliversTheExtractedFiles();
    void releaseOverNoTargetDoesNothing_data();
    void releaseOverNoTargetDoesNothing();
    void cancelledOptionsExtractNothing();
    void desktopDragExtractsWithTheStoredSettingsWhenAsked();

private:
    void OpenList();
    // Presses on row, leaves the drag square, then runs steps inside the drag loop, one per
    // event-loop turn; the last step must end the drag.
    void Drag(int row, std::vector<std::function<void()>> steps);
    QPoint In(QWidget* w, QPoint at) const { return w->mapToGlobal(at); }
    void MoveTo(QWidget* w, QPoint at) { QTest::mouseMove(w, at); }

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<ZINISettings> settings_;
    QLabel selected_; // gadgets nobody shows
    QLabel total_;
    EngineSessions engine_; // the real engine
    std::unique_ptr<QWidget> host_;
    std::unique_ptr<QWidget> target_;
    std::unique_ptr<QWidget> plain_;
    ZAddExtract* list_ = nullptr;
    QString out_;
    std::vector<DropBlock> got_;
};

void DragOutTest::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    out_ = dir_->filePath(QStringLiteral("out"));
    const QString archive = dir_->filePath(QStringLiteral("set.zip"));
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, zipfile\n"
                                 "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                                 "    z.writestr('a.txt', b'alpha\\n')\n"
                                 "    z.writestr('docs/b.txt', b'beta' * 1000)\n"
                                 "    z.writestr('c.bin', bytes(range(256)))\n"),
                  archive});
    QVERIFY(python.waitForFinished(30000) && python.exitCode() == 0);
    settings_ = std::make_unique<ZINISettings>(dir_->filePath(QStringLiteral("config")));
    settings_->GetDirectories().UnZipPath = out_;
    settings_->GetUnZipSettings().Restore = 1;
    got_.clear();
    OpenList();
    QVERIFY(list_);
}

void DragOutTest::cleanup() {
    host_.reset();
    target_.reset();
    plain_.reset();
    list_ = nullptr;
    settings_.reset();
    dir_.reset();
}

void DragOutTest::OpenList() {
    host_ = std::make_unique<QWidget>();
    host_->setGeometry(0, 0, 400, 300);
    const ViewContext context{*settings_, selected_, total_, engine_};
    list_ = new ZAddExtract(host_.get(), 1000, dir_->filePath(QStringLiteral("set.zip")), nullptr,
                            context);
    list_->resize(400, 300);
    host_->show();
    // A window of ours that takes files, beside the list, and one that takes none.
    target_ = std::make_unique<QWidget>();
    target_->setGeometry(450, 0, 200, 200);
    target_->setAcceptDrops(true);
    FileDropReceiver::Attach(target_.get(),
                             [this](const DropBlock& block) { got_.push_back(block); });
    target_->show();
    plain_ = std::make_unique<QWidget>();
    plain_->setGeometry(450, 250, 200, 100);
    plain_->show();
    if (!QTest::qWaitForWindowExposed(host_.get()) || list_->ReadArchive() != 1)
        list_ = nullptr;
}

void DragOutTest::Drag(int row, std::vector<std::function<void()>> steps) {
    const QPoint press = list_->ItemRect(row).center();
    QTimer stepper;
    size_t next = 0;
    QObject::connect(&stepper, &QTimer::timeout, [&] {
        if (next < steps.size())
            steps[next++]();
        else
            stepper.stop();
    });
    stepper.start(0);
    QTest::mousePress(list_->viewport(), Qt::LeftButton, {}, press);
    // Out of the 10-pixel square: the drag starts here and returns once released.
    QTest::mouseMove(list_->viewport(), press + QPoint(10, 0));
}

void DragOutTest::dropOnOurWindowDeliversTheExtractedFiles_data() {
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<int>("cursor");
    QTest::newRow("one row") << QList<int>{0} << 24501;
    QTest::newRow("three rows") << QList<int>{0, 1, 2} << 24502;
}

void DragOutTest::dropOnOurWindowDeliversTheExtractedFiles() {
    QFETCH(QList<int>, rows);
    QFETCH(int, cursor);
    for (int r : rows)
        list_->SetSelected(r, true);
    bool overTarget = false, overPlain = false, overList = false;
    bool optionsShown = false;
    ModalStep accept(QStringLiteral("ZUnZipOptionsDlg"), [&](QDialog& d) {
        optionsShown = true;
        d.done(1);
    });
    Drag(rows.front(),
         {
             [&] { MoveTo(plain_.get(), QPoint(20, 20)); },
             [&] { overPlain = Showing(24503); },
             [&] { MoveTo(target_.get(), QPoint(30, 40)); },
             [&] { overTarget = Showing(cursor); },
             [&] { MoveTo(list_->viewport(), QPoint(5, 5)); },
             [&] { overList = Showing(24503); },
             [&] { MoveTo(target_.get(), QPoint(70, 90)); },
             [&] { QTest::mouseRelease(target_.get(), Qt::LeftButton, {}, QPoint(70, 90)); },
         });
    QVERIFY(overPlain);
    QVERIFY(overTarget);
    QVERIFY(overList);
    QVERIFY(optionsShown);
    QVERIFY(QTest::qWaitFor([this] { return !got_.empty(); }, 5000));
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    const DropBlock& block = got_.front();
    QCOMPARE(block.Point(), QPoint(70, 90));
    QVERIFY(block.InClientArea());
    QStringList names;
    for (int i = 0; i < block.Count(); ++i)
        names << block.FileName(i);
    QStringList expected;
    for (int r : rows) {
        const ZIPRECORDSTRUCT* record = list_->RecordOf(r);
        expected << out_ + QLatin1Char('/') +
                        (record->DirPath.isEmpty() ? QString() : record->DirPath + '/') +
                        record->FileName;
    }
    QCOMPARE(names, expected);
    for (const QString& name : names)
        QVERIFY2(!ReadAll(name).isEmpty(), qPrintable(name));
}

void DragOutTest::releaseOverNoTargetDoesNothing_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("over a window taking no files") << "plain";
    QTest::newRow("over our window while it takes none") << "held";
    QTest::newRow("escape") << "escape";
}

void DragOutTest::releaseOverNoTargetDoesNothing() {
    QFETCH(QString, how);
    list_->SetSelected(0, true);
    bool optionsShown = false;
    bool refused = false;
    ModalStep never(QStringLiteral("ZUnZipOptionsDlg"), [&](QDialog& d) {
        optionsShown = true;
        d.done(2);
    });
    std::vector<std::function<void()>> steps;
    if (how == QLatin1String("plain")) {
        steps = {[&] { MoveTo(plain_.get(), QPoint(20, 20)); },
                 [&] { QTest::mouseRelease(plain_.get(), Qt::LeftButton, {}, QPoint(20, 20)); }};
    } else if (how == QLatin1String("held")) {
        steps = {[&] { target_->setAcceptDrops(false); },
                 [&] { MoveTo(target_.get(), QPoint(20, 20)); }, [&] { refused = Showing(24503); },
                 [&] { QTest::mouseRelease(target_.get(), Qt::LeftButton, {}, QPoint(20, 20)); }};
    } else {
        steps = {[&] { MoveTo(target_.get(), QPoint(20, 20)); },
                 [&] { QTest::keyClick(list_, Qt::Key_Escape); },
                 [&] { QTest::mouseRelease(target_.get(), Qt::LeftButton, {}, QPoint(20, 20)); }};
    }
    Drag(0, steps);
    QTest::qWait(200);
    QVERIFY(!optionsShown);
    QVERIFY(got_.empty());
    QVERIFY(!QFile::exists(out_));
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    if (how == QLatin1String("held"))
        QVERIFY(refused);
}

void DragOutTest::cancelledOptionsExtractNothing() {
    list_->SetSelected(0, true);
    ModalStep cancel(QStringLiteral("ZUnZipOptionsDlg"), [](QDialog& d) { d.done(2); });
    Drag(0, {[&] { MoveTo(target_.get(), QPoint(20, 20)); },
             [&] { QTest::mouseRelease(target_.get(), Qt::LeftButton, {}, QPoint(20, 20)); }});
    QVERIFY(cancel.Ran());
    QTest::qWait(200);
    QVERIFY(got_.empty());
    QVERIFY(!QFile::exists(out_));
}

void DragOutTest::desktopDragExtractsWithTheStoredSettingsWhenAsked() {
    list_->SetSelected(1, true);
    list_->SetSelected(2, true);
    bool optionsShown = false;
    ModalStep never(QStringLiteral("ZUnZipOptionsDlg"), [&](QDialog& d) {
        optionsShown = true;
        d.done(2);
    });
    LazyUriData data([this] { return list_->ExtractForDrag(); });
    QVERIFY(!QFile::exists(out_));
    QCOMPARE(data.formats(), QStringList{QStringLiteral("text/uri-list")});
    // Nothing is extracted until the target asks.
    QVERIFY(!data.WasAsked());
    const QList<QUrl> urls = data.urls();
    QVERIFY(!optionsShown);
    QCOMPARE(urls.size(), 2);
    QStringList expected;
    for (int r : {1, 2}) {
        const ZIPRECORDSTRUCT* record = list_->RecordOf(r);
        expected << out_ + QLatin1Char('/') +
                        (record->DirPath.isEmpty() ? QString() : record->DirPath + '/') +
                        record->FileName;
    }
    QCOMPARE(QStringList({urls[0].toLocalFile(), urls[1].toLocalFile()}), expected);
    for (const QString& file : expected)
        QVERIFY2(!ReadAll(file).isEmpty(), qPrintable(file));
    // Asked again, the same files come back without a second run.
    QFile::remove(expected.front());
    QCOMPARE(QString::fromUtf8(data.data(QStringLiteral("text/uri-list"))),
             QUrl::fromLocalFile(expected[0]).toString() + QStringLiteral("\r\n") +
                 QUrl::fromLocalFile(expected[1]).toString() + QStringLiteral("\r\n"));
    QVERIFY(!QFile::exists(expected.front()));
}

QTEST_MAIN(DragOutTest)
#include "tst_DragOut.moc"
