// SPDX-License-Identifier: MIT
// The cursors painted for a screen of device pixel ratio 2 are the ratio-1 pictures twice as
// large, with the hot spot on the same point of the picture.
#include "resources/ResourceImages.h"

#include <QImage>
#include <QPixmap>
#include <QtTest>

namespace {

// How many of the 32 x 32 logical pixels are covered in one picture and not in the other, the
// ratio-2 picture taken a 2 x 2 block at a time (covered when most of the block is).
int CoverageDifference(const QImage& one, const QImage& two) {
    int differing = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            int covered = 0;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx)
                    covered += qAlpha(two.pixel(2 * x + dx, 2 * y + dy)) > 127;
            if ((qAlpha(one.pixel(x, y)) > 127) != (covered >= 2))
                ++differing;
        }
    }
    return differing;
}

} // namespace

class TestResourceCursors : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void twiceAsLargeAtRatioTwo_data();
    void twiceAsLargeAtRatioTwo();
    void ratioBelowOneReadsAsOne();
};

void TestResourceCursors::twiceAsLargeAtRatioTwo_data() {
    QTest::addColumn<int>("id");
    QTest::newRow("column boundary") << 24500;
    QTest::newRow("one entry") << 24501;
    QTest::newRow("several entries") << 24502;
    QTest::newRow("no target") << 24503;
}

void TestResourceCursors::twiceAsLargeAtRatioTwo() {
    QFETCH(int, id);
    const QCursor one = ResourceCursor(id, 1.0);
    const QCursor two = ResourceCursor(id, 2.0);
    QCOMPARE(one.pixmap().size(), QSize(32, 32));
    QCOMPARE(two.pixmap().size(), QSize(64, 64));
    QCOMPARE(two.pixmap().devicePixelRatio(), 2.0);
    // The window system takes the hot spot in device pixels.
    QCOMPARE(two.hotSpot(), one.hotSpot() * 2);
    const QImage a = one.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage b = two.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    int covered = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            covered += qAlpha(a.pixel(x, y)) > 127;
    QVERIFY2(covered > 40, "the ratio-1 cursor shows next to nothing");
    // Strokes of whole pixels land on the same pixels, antialiased edges may differ by one.
    const int differing = CoverageDifference(a, b);
    QVERIFY2(
        differing * 10 <= covered,
        qPrintable(QStringLiteral("%1 of %2 covered pixels differ").arg(differing).arg(covered)));
}

void TestResourceCursors::ratioBelowOneReadsAsOne() {
    const QCursor cursor = ResourceCursor(24500, 0.5);
    QCOMPARE(cursor.pixmap().size(), QSize(32, 32));
    QCOMPARE(cursor.hotSpot(), QPoint(16, 16));
    QCOMPARE(ResourceCursor(12345, 2.0).shape(), Qt::ArrowCursor);
}

QTEST_MAIN(TestResourceCursors)
#include "tst_ResourceCursors.moc"
