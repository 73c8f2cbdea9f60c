// SPDX-License-Identifier: MIT
// On a screen of device pixel ratio 2 the header band's boundary cursor is painted for that
// screen: twice the pixels, the hot spot on the same point of the picture.
#include "view/TListWin.h"

#include "resources/ResourceImages.h"
#include "tests/view/NineColumnBand.h"

#include <QApplication>
#include <QTest>

class TestScaledCursor : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void boundaryCursorFitsTheScreen();
};

void TestScaledCursor::boundaryCursorFitsTheScreen() {
    NineColumnBand band;
    band.show();
    QVERIFY(QTest::qWaitForWindowExposed(&band));
    QCOMPARE(band.devicePixelRatioF(), 2.0);
    const int edge = band.RectOf(2).right();
    QTest::mouseMove(band.windowHandle(), QPoint(edge, 10));
    QTRY_VERIFY(band.cursor().shape() == Qt::BitmapCursor);
    QCOMPARE(band.cursor().pixmap().size(), QSize(64, 64));
    QCOMPARE(band.cursor().hotSpot(), QPoint(32, 32));
    QCOMPARE(band.cursor().pixmap().toImage(), ResourceCursor(24500, 2.0).pixmap().toImage());
}

int main(int argc, char** argv) {
    // The screen's ratio is fixed when the application starts.
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    TestScaledCursor test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ScaledCursor.moc"
