// SPDX-License-Identifier: MIT
// Design units and pixels: rounding both ways, covering widths, the font's scale and pinning.
#include "platform/DesignScale.h"

#include "platform/DesignFont.h"
#include "platform/DialogBuilder.h"
#include "platform/ListBox.h"

#include <QDialog>
#include <QTest>

class TestDesignScale : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void roundTrips_data();
    void roundTrips();
    void followsTheInterfaceFont();
    void pinFixesTheScale();
    void listRowSpacingScales();
};

void TestDesignScale::cleanup() {
    SetDesignFontZoom(1);
}

void TestDesignScale::roundTrips_data() {
    QTest::addColumn<qreal>("factor");
    for (qreal f : {1.0, 7.0 / 6, 1.5, 2.0, 2.25, 0.8})
        QTest::newRow(qPrintable(QString::number(f))) << f;
}

// Every pixel belongs to the one design unit whose span holds it; CoverX is the least width
// that reaches a pixel count.
void TestDesignScale::roundTrips() {
    QFETCH(qreal, factor);
    const DesignScale s(factor, factor);
    for (int d = 0; d < 400; ++d) {
        QCOMPARE(s.X(d), qRound(d * factor));
        for (int px = s.X(d); px < s.X(d + 1); ++px) {
            QCOMPARE(s.FromX(px), d);
            QCOMPARE(s.FromY(px), d);
        }
    }
    for (int px = 0; px < 500; ++px) {
        const int d = s.CoverX(px);
        QVERIFY(s.X(d) >= px);
        QVERIFY(d == 0 || s.X(d - 1) < px);
    }
}

// The factors are the interface font's base units over the reference's, measured as dialogs
// measure theirs; a zoomed font scales them with it.
void TestDesignScale::followsTheInterfaceFont() {
    const QSize base = DialogBuilder::BaseUnits(DesignFont(8));
    DesignScale s = DesignScale::Current();
    QCOMPARE(s.XFactor(), qreal(base.width()) / DesignScale::ReferenceAverageWidth);
    QCOMPARE(s.YFactor(), qreal(base.height()) / DesignScale::ReferenceHeight);
    SetDesignFontZoom(3);
    const DesignScale big = DesignScale::Current();
    QVERIFY2(big.XFactor() > 2.5 * s.XFactor(), qPrintable(QString::number(big.XFactor())));
    QVERIFY2(big.YFactor() > 2.5 * s.YFactor(), qPrintable(QString::number(big.YFactor())));
    SetDesignFontZoom(1);
    QCOMPARE(DesignScale::Current().XFactor(), s.XFactor());
}

// A pin holds for its window and the windows that window owns, for no other window; the pin
// nearest a widget wins.
void TestDesignScale::pinFixesTheScale() {
    QWidget window;
    auto* child = new QWidget(&window);
    QDialog dialog(child);
    QWidget other;
    DesignScale::Pin(child, DesignScale(2, 3));
    SetDesignFontZoom(2);
    const DesignScale measured = DesignScale::ForFont(DesignFont(8));
    for (const QWidget* w : {&window, child, static_cast<QWidget*>(&dialog)}) {
        QCOMPARE(DesignScale::Of(w).X(10), 20);
        QCOMPARE(DesignScale::Of(w).Y(10), 30);
    }
    QCOMPARE(DesignScale::Of(&other).XFactor(), measured.XFactor());
    QCOMPARE(DesignScale::Of(nullptr).XFactor(), measured.XFactor());
    QCOMPARE(DesignScale::Current().XFactor(), measured.XFactor());
    DesignScale::Pin(&dialog, DesignScale(4, 4));
    QCOMPARE(DesignScale::Of(&dialog).X(10), 40);
    QCOMPARE(DesignScale::Of(child).X(10), 20);
    DesignScale::Pin(&dialog, std::nullopt);
    QCOMPARE(DesignScale::Of(&dialog).X(10), 20);
    DesignScale::Pin(&window, std::nullopt);
    QCOMPARE(DesignScale::Of(child).XFactor(), measured.XFactor());
    QCOMPARE(DesignScale::Of(&dialog).XFactor(), measured.XFactor());
    QCOMPARE(DesignScale(0, -1).XFactor(), 1.0);
}

// A list box's rows are a line of its font and the design's spacing of 2, scaled.
void TestDesignScale::listRowSpacingScales() {
    for (int factor : {1, 3}) {
        QWidget window;
        DesignScale::Pin(&window, DesignScale(1, factor));
        ListBox box(&window);
        QCOMPARE(box.ItemHeight(), box.fontMetrics().height() + 2 * factor);
    }
}

QTEST_MAIN(TestDesignScale)
#include "tst_DesignScale.moc"
