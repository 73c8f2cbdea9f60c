// SPDX-License-Identifier: MIT
// Where a drag released over one of our windows lands: the receiver, the point in its window's
// coordinates, and the outside flag for a point beyond that window's rectangle.
#include "platform/DragTracker.h"
#include "platform/FileDropReceiver.h"

#include <QTest>
#include <memory>

class DragTrackerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void ownTarget_data();
    void ownTarget();
    void windowTakingNoDropsIsNoTarget();

private:
    std::unique_ptr<QWidget> window_;
    QWidget* area_ = nullptr; // a part of the window with a receiver of its own
};

void DragTrackerTest::init() {
    window_ = std::make_unique<QWidget>();
    window_->setGeometry(100, 100, 300, 200);
    window_->setAcceptDrops(true);
    FileDropReceiver::Attach(window_.get(), {});
    area_ = new QWidget(window_.get());
    area_->setObjectName(QStringLiteral("area"));
    area_->setGeometry(0, 50, 300, 150);
    area_->setAcceptDrops(true);
    FileDropReceiver::Attach(area_, {});
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
}

void DragTrackerTest::cleanup() {
    window_.reset();
}

void DragTrackerTest::ownTarget_data() {
    QTest::addColumn<QPoint>("at"); // in the window's coordinates
    QTest::addColumn<bool>("onArea");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<bool>("outside");
    QTest::newRow("on the window") << QPoint(40, 20) << false << QPoint(40, 20) << false;
    QTest::newRow("on its part") << QPoint(40, 80) << true << QPoint(40, 30) << false;
    QTest::newRow("above it, as in its title bar")
        << QPoint(40, -18) << false << QPoint(40, -18) << true;
    QTest::newRow("left of it, as on its border")
        << QPoint(-3, 20) << false << QPoint(-3, 20) << true;
    QTest::newRow("below it") << QPoint(40, 200) << false << QPoint(40, 200) << true;
    QTest::newRow("top-left corner") << QPoint(0, 0) << false << QPoint(0, 0) << false;
}

void DragTrackerTest::ownTarget() {
    QFETCH(QPoint, at);
    QFETCH(bool, onArea);
    QFETCH(QPoint, point);
    QFETCH(bool, outside);
    const DragRelease got = DragTracker::OwnTarget(window_.get(), window_->mapToGlobal(at));
    QVERIFY(got.Own);
    QCOMPARE(got.Own->Window(), onArea ? area_ : window_.get());
    QCOMPARE(got.Point, point);
    QCOMPARE(got.NonClient, outside);
}

void DragTrackerTest::windowTakingNoDropsIsNoTarget() {
    window_->setAcceptDrops(false);
    const DragRelease got =
        DragTracker::OwnTarget(window_.get(), window_->mapToGlobal(QPoint(5, -10)));
    QVERIFY(!got.HasTarget());
    QVERIFY(!got.NonClient);
    // Its part still takes them.
    QVERIFY(DragTracker::OwnTarget(window_.get(), window_->mapToGlobal(QPoint(5, 60))).HasTarget());
}

QTEST_MAIN(DragTrackerTest)
#include "tst_DragTracker.moc"
