// SPDX-License-Identifier: MIT
// The archive view under the interface font's scale: the default widths hold every bounded
// column's widest text, a larger font scales the band and rows, and a scaled band keeps its
// zones, drags and stored widths in design units.
#include "view/ZZipWindow.h"

#include "platform/DesignFont.h"
#include "platform/DesignScale.h"
#include "resources/ShellTexts.h"
#include "view/SortCodes.h"
#include "view/ZAddExtract.h"

#include <QLabel>
#include <QTest>
#include <QWindow>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

namespace {

// An archive view without settings or archive, narrowed to where its visible columns fit with
// no room to share: each column but the first then shows at its default width. With scale, its
// window is pinned to it from the start (DesignScale::Pin).
struct View {
    explicit View(std::optional<DesignScale> scale = std::nullopt) {
        if (scale)
            DesignScale::Pin(&window, *scale);
        view = std::make_unique<ZZipWindow>(&window, QStringLiteral("/tmp/x.zip"),
                                            ViewContext{nullptr, &selected, &total});
        window.resize(2000, 300);
        window.show();
        for (int w = 50; w < 2000; ++w) {
            view->setGeometry(0, 0, w, 300);
            view->LayoutButtons();
            const XButton* last = LastVisible();
            if (last->Place.right() - last->Place.left() == last->Width)
                break;
        }
    }
    ~View() { SetDesignFontZoom(1); }
    const XButton* LastVisible() const {
        const XButton* last = nullptr;
        for (const XButton* b = view->Buttons.Head; b; b = b->NextButton)
            if (b->Visible)
                last = b;
        return last;
    }
    const XButton& Column(int column) const { return *view->Buttons.Find(column); }
    // The pixels a list cell of column has for its text.
    int Room(int column) const {
        const QRect& r = Column(column).Rect;
        return (r.right() - TListWin::CellTextRight) - (r.left() + TListWin::CellTextLeft) + 1;
    }

    QWidget window;
    QLabel selected;
    QLabel total;
    std::unique_ptr<ZZipWindow> view;
};

struct Text {
    int column;
    const char* text;
};

} // namespace

class TestScaledView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void widestTextsFit_data();
    void widestTextsFit();
    void largerFontScalesEverything();
    void scaledBandKeepsDesignUnits();
    void scaleFollowsFont();
};

void TestScaledView::init() {
    SetDesignFontZoom(1);
}

void TestScaledView::cleanup() {
    SetDesignFontZoom(1);
}

void TestScaledView::widestTextsFit_data() {
    QTest::addColumn<qreal>("zoom");
    QTest::newRow("interface font") << qreal(1);
    QTest::newRow("one and a half times") << qreal(1.5);
    QTest::newRow("twice") << qreal(2);
    QTest::newRow("smaller") << qreal(0.75);
}

// Measured with the font the list draws its rows in.
void TestScaledView::widestTextsFit() {
    QFETCH(qreal, zoom);
    SetDesignFontZoom(zoom);
    View v;
    for (int column = sortcode::Date; column < sortcode::Path; ++column)
        QCOMPARE(v.Column(column).Place.right() - v.Column(column).Place.left(),
                 int(v.Column(column).Width));
    std::vector<Text> texts = {{sortcode::Date, "12-31-2026 23:59"},
                               {sortcode::Date, "08-28-2088 20:08"},
                               {sortcode::OriginalSize, "4294967295"},
                               {sortcode::CompressedSize, "4294967295"},
                               {sortcode::Ratio, "100%"},
                               {sortcode::Attributes, "rhsadv*"},
                               {sortcode::Attributes, "rhsa--*"}};
    std::vector<QByteArray> methods;
    for (int method = 0; method < 16; ++method)
        methods.push_back(ShellTexts::MethodName(method).toLatin1());
    for (const QByteArray& name : methods)
        texts.push_back({sortcode::Method, name.constData()});
    const QFontMetrics fm(v.view->ListControl->ListFont());
    for (const Text& t : texts) {
        const int needs = fm.horizontalAdvance(QString::fromLatin1(t.text));
        QVERIFY2(v.Room(t.column) >= needs, qPrintable(QStringLiteral("%1 needs %2 pixels, has %3")
                                                           .arg(QString::fromLatin1(t.text))
                                                           .arg(needs)
                                                           .arg(v.Room(t.column))));
    }
}

// Twice the font: the band, the rows and the columns are about twice as large in pixels, and
// the design widths stay within rounding of what they were.
void TestScaledView::largerFontScalesEverything() {
    std::vector<int> widths;
    int band = 0, row = 0, date = 0;
    {
        View v;
        band = v.view->BandHeightPixels();
        row = v.view->ListControl->ItemHeight();
        date = v.Column(sortcode::Date).Rect.width();
        for (const XButton* b = v.view->Buttons.Head; b; b = b->NextButton)
            widths.push_back(b->Width);
    }
    SetDesignFontZoom(2);
    View v;
    const DesignScale scale = DesignScale::Current();
    QVERIFY2(scale.XFactor() > 1.6 && scale.YFactor() > 1.6, "the scale follows the font");
    QVERIFY(v.view->BandHeightPixels() >= band * 16 / 10);
    QCOMPARE(v.view->BandHeightPixels(), scale.Y(TListWin::BandHeight));
    QCOMPARE(v.view->ListControl->geometry().top(), v.view->BandHeightPixels());
    QVERIFY(v.view->ListControl->ItemHeight() >= row * 16 / 10);
    QVERIFY(v.view->ListControl->ItemHeight() >=
            QFontMetrics(v.view->ListControl->ListFont()).height() + 2);
    QVERIFY(v.Column(sortcode::Date).Rect.width() >= date * 16 / 10);
    std::vector<int> now;
    for (const XButton* b = v.view->Buttons.Head; b; b = b->NextButton)
        now.push_back(b->Width);
    QCOMPARE(now.size(), widths.size());
    for (std::size_t i = 0; i < now.size(); ++i)
        QVERIFY2(std::abs(now[i] - widths[i]) <= 3, qPrintable(QString::number(i + 1)));
}

// At two pixels to a design unit the zones are those of the design, twice as wide, and a
// dragged boundary is stored as design units.
void TestScaledView::scaledBandKeepsDesignUnits() {
    View v(DesignScale(2, 2));
    ZZipWindow& band = *v.view;
    band.setGeometry(0, 0, 1400, 300);
    band.LayoutButtons();
    const XButton& name = v.Column(sortcode::FileName);
    const XButton& date = v.Column(sortcode::Date);
    QCOMPARE(name.Rect.left(), 2 * name.Place.left());
    QCOMPARE(name.Rect.right(), 2 * name.Place.right() + 1);
    QCOMPARE(date.Rect.left(), name.Rect.right() + 1);
    QCOMPARE(v.LastVisible()->Rect.right(), 1399);
    QCOMPARE(v.LastVisible()->Place.right(), 699);
    const int edge = name.Place.right(); // in design units
    // The design's zone: the two rightmost units of a header and the left edge of the next.
    QVERIFY(band.HitTest(QPoint(2 * (edge - 1), 10)).Boundary);
    QVERIFY(!band.HitTest(QPoint(2 * (edge - 2) + 1, 10)).Boundary);
    QCOMPARE(band.HitTest(QPoint(2 * (edge + 1) + 1, 10)).Button, &name);
    QVERIFY(band.HitTest(QPoint(30, 41)).Button);
    QVERIFY(!band.HitTest(QPoint(30, 42)).Button);
    QCOMPARE(band.BandHeightPixels(), 42);
    // Drag the name's right edge 40 pixels to the right: 20 design units.
    QWindow* win = v.window.windowHandle();
    const QPoint at = band.mapTo(&v.window, QPoint(name.Rect.right(), 10));
    QTest::mousePress(win, Qt::LeftButton, {}, at);
    QCOMPARE(band.Tracking, 1);
    QTest::mouseMove(win, at + QPoint(40, 0));
    QTest::mouseRelease(win, Qt::LeftButton, {}, at + QPoint(40, 0));
    QCOMPARE(band.Tracking, 0);
    QCOMPARE(name.Place.right(), edge + 20);
    QCOMPARE(int(name.Width), name.Place.right() - name.Place.left());
    QCOMPARE(name.Rect.right(), 2 * name.Place.right() + 1);
}

// The scale is the interface font's base units over the reference's.
void TestScaledView::scaleFollowsFont() {
    const QSize base = DesignScale::BaseUnits(DesignFont(8));
    const DesignScale scale = DesignScale::Current();
    QCOMPARE(scale.XFactor(), qreal(base.width()) / DesignScale::ReferenceAverageWidth);
    QCOMPARE(scale.YFactor(), qreal(base.height()) / DesignScale::ReferenceHeight);
}

QTEST_MAIN(TestScaledView)
#include "tst_ScaledView.moc"
