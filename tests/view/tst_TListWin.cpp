// SPDX-License-Identifier: MIT
// The header band: button records, layout passes, hit test, boundary drag and header clicks.
#include "view/TListWin.h"

#include "platform/DesignScale.h"

#include "resources/ResourceImages.h"

#include <QSignalSpy>
#include <QTest>
#include <vector>

namespace {

struct Column {
    int width;
    bool visible;
};

// A band with a plain coloured child standing in for the list control. The band's arithmetic is
// checked here in design units, one to a pixel; the scaled band has tests of its own.
class Band : public TListWin {
public:
    explicit Band(const std::vector<Column>& columns) {
        DesignScale::Pin(this, DesignScale(1, 1));
        list = new QWidget(this);
        list->setAutoFillBackground(true);
        QPalette pal = list->palette();
        pal.setColor(QPalette::Window, QColor(10, 200, 30));
        list->setPalette(pal);
        list->setFocusPolicy(Qt::StrongFocus);
        int n = 0;
        for (const Column& c : columns)
            Buttons.Add(new XButton(QStringLiteral("C%1").arg(++n), c.visible, c.width));
        SetupWindow();
    }
    QWidget* list;
};

const std::vector<Column> kNine = {{5, false}, {95, true}, {85, true}, {50, true}, {50, true},
                                   {40, true}, {70, true}, {40, true}, {120, true}};

// A move with no button held, delivered through the window as the platform would.
void HoverTo(QWidget* w, const QPoint& pos) {
    QTest::mouseMove(w->window()->windowHandle(), w->mapTo(w->window(), pos));
}

QRgb Rgb(const QColor& c) {
    return c.rgb();
}

QRect Coords(int l, int r) {
    QRect rect;
    rect.setCoords(l, 0, r, 20);
    return rect;
}

} // namespace

class TestTListWin : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void barNumbersAndWalks();
    void layout_data();
    void layout();
    void layoutKeepsWidths();
    void hitTest_data();
    void hitTest();
    void drawsRaisedHeaders();
    void boundaryDragIsBoundedAndRecalcs();
    void dragShowsInvertedBarAcrossList();
    void leftEdgeDragResizesVisibleColumnOnTheLeft();
    void click_data();
    void click();
    void pointerShowsBoundaryCursor();
    void focusGoesToList();
    void columnVisibility();
};

void TestTListWin::barNumbersAndWalks() {
    XButtonBar bar;
    QCOMPARE(bar.Find(1), nullptr);
    bar.Rewind();
    QCOMPARE(bar.Next(), nullptr);
    for (const char* caption : {"a", "b", "c"})
        bar.Add(new XButton(QString::fromLatin1(caption), true, 10));
    QCOMPARE(bar.Head->Column, 1);
    QCOMPARE(bar.Tail->Column, 3);
    QCOMPARE(bar.Tail->Rect, QRect(QPoint(0, 0), QPoint(0, 0)));
    bar.Rewind();
    QString walked;
    while (XButton* b = bar.Next())
        walked += b->Caption;
    QCOMPARE(walked, QStringLiteral("abc"));
    bar.Cursor = bar.Tail;
    walked.clear();
    while (XButton* b = bar.Prev())
        walked += b->Caption;
    QCOMPARE(walked, QStringLiteral("cba"));
    QCOMPARE(bar.Find(2)->Caption, QStringLiteral("b"));
}

void TestTListWin::layout_data() {
    QTest::addColumn<std::vector<Column>>("columns");
    QTest::addColumn<int>("width");
    QTest::addColumn<std::vector<QRect>>("rects"); // of the visible columns, in sequence

    // Narrower than the columns: the one starting inside is cut at W - 1, the rest lie beyond.
    QTest::newRow("narrow") << std::vector<Column>{{95, true}, {85, true}, {50, true}, {40, true}}
                            << 150
                            << std::vector<QRect>{Coords(0, 95), Coords(96, 149), Coords(150, 200),
                                                  Coords(201, 241)};
    // 7 visible columns, 10 pixels of slack: one more each, and the first 3 more besides.
    QTest::newRow("slack 10 over 7")
        << std::vector<Column>{{5, false}, {10, true}, {10, true}, {10, true},
                               {10, true}, {10, true}, {10, true}, {10, true}}
        << 87 << std::vector<QRect>{Coords(0, 14),  Coords(15, 26), Coords(27, 38), Coords(39, 50),
                                    Coords(51, 62), Coords(63, 74), Coords(75, 86)};
    // Only File Name visible: it stretches over the whole width.
    QTest::newRow("optional hidden")
        << std::vector<Column>{{5, false}, {95, true}, {85, false}, {50, false}, {120, false}}
        << 400 << std::vector<QRect>{Coords(0, 399)};
    // Exactly fitting columns are not stretched.
    QTest::newRow("exact fit") << std::vector<Column>{{40, true}, {58, true}} << 100
                               << std::vector<QRect>{Coords(0, 40), Coords(41, 99)};
    // A window one pixel wide leaves every column beyond the edge.
    QTest::newRow("one pixel") << std::vector<Column>{{40, true}, {50, false}, {58, true}} << 1
                               << std::vector<QRect>{Coords(0, 40), Coords(41, 99)};
}

void TestTListWin::layout() {
    QFETCH(std::vector<Column>, columns);
    QFETCH(int, width);
    QFETCH(std::vector<QRect>, rects);
    Band band(columns);
    band.resize(width, 100);
    band.LayoutButtons();
    std::vector<QRect> got;
    for (XButton* b = band.Buttons.Head; b; b = b->NextButton)
        if (b->Visible)
            got.push_back(b->Rect);
    QCOMPARE(got, rects);
}

void TestTListWin::layoutKeepsWidths() {
    Band band(kNine);
    band.resize(1200, 100);
    band.LayoutButtons();
    QCOMPARE(band.Buttons.Find(2)->Width, 95);
    band.resize(300, 100);
    band.LayoutButtons();
    QCOMPARE(band.Buttons.Find(2)->Rect, Coords(0, 95));
}

void TestTListWin::hitTest_data() {
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("column"); // 0: none
    QTest::addColumn<bool>("boundary");

    // Visible 2 (0..100), 4 (101..151), 5 (152..202), 6 (203..299) in a 300-pixel window;
    // column 3 hidden between 2 and 4.
    QTest::newRow("x 0 is no boundary") << 0 << 5 << 2 << false;
    QTest::newRow("inside") << 50 << 5 << 2 << false;
    QTest::newRow("right two pixels") << 99 << 5 << 2 << true;
    QTest::newRow("right edge") << 100 << 10 << 2 << true;
    QTest::newRow("left edge walks back over hidden") << 101 << 10 << 2 << true;
    QTest::newRow("one past left edge") << 102 << 10 << 4 << false;
    QTest::newRow("left edge of 5") << 152 << 20 << 4 << true;
    QTest::newRow("below the band") << 50 << 21 << 0 << false;
    QTest::newRow("last two pixels") << 298 << 5 << 6 << false;
    QTest::newRow("last pixel") << 299 << 5 << 6 << false;
}

void TestTListWin::hitTest() {
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, column);
    QFETCH(bool, boundary);
    Band band({{5, false}, {100, true}, {85, false}, {50, true}, {50, true}, {96, true}});
    band.resize(300, 100);
    band.LayoutButtons();
    QCOMPARE(band.Buttons.Find(4)->Rect, Coords(101, 151));
    const TListWin::HitResult hit = band.HitTest(QPoint(x, y));
    QCOMPARE(hit.Button ? int(hit.Button->Column) : 0, column);
    QCOMPARE(hit.Boundary, boundary);
}

void TestTListWin::drawsRaisedHeaders() {
    Band band(kNine);
    band.resize(700, 120);
    band.show();
    QVERIFY(QTest::qWaitForWindowExposed(&band));
    const QImage img = band.grab().toImage();
    const QRect r = band.Buttons.Find(3)->Rect;
    QCOMPARE(img.pixel(r.left(), r.top() + 5), Rgb(QColor(255, 255, 255)));
    QCOMPARE(img.pixel(r.left() + 5, r.top()), Rgb(QColor(255, 255, 255)));
    QCOMPARE(img.pixel(r.left() + 5, r.bottom()), Rgb(band.palette().color(QPalette::Dark)));
    QCOMPARE(img.pixel(r.right() - 1, r.top() + 5), Rgb(band.palette().color(QPalette::Dark)));
    QCOMPARE(img.pixel(r.right(), r.top() + 5), Rgb(QColor(0, 0, 0)));
    QCOMPARE(band.list->geometry(), QRect(0, 21, 700, 99));
}

void TestTListWin::boundaryDragIsBoundedAndRecalcs() {
    Band band(kNine);
    band.resize(700, 120);
    band.show();
    QVERIFY(QTest::qWaitForWindowExposed(&band));
    XButton* b = band.Buttons.Find(3);
    XButton* n = band.Buttons.Find(4);
    const int lo = b->Rect.left(), hi = n->Rect.right() - 1, start = b->Rect.right();
    QSignalSpy commands(&band, &TListWin::ListCommand);
    QTest::mousePress(&band, Qt::LeftButton, {}, QPoint(start, 10));
    QCOMPARE(band.Tracking, 1);
    QTest::mouseMove(&band, QPoint(start + 20, 10));
    QTest::mouseMove(&band, QPoint(hi, 10)); // refused: not left of N's right less one
    QTest::mouseMove(&band, QPoint(lo, 10)); // refused: not right of B's left
    QTest::mouseRelease(&band, Qt::LeftButton, {}, QPoint(lo, 10));
    QCOMPARE(band.Tracking, 0);
    QCOMPARE(b->Rect.right(), start + 20);
    QCOMPARE(n->Rect.left(), start + 21);
    QCOMPARE(b->Width, start + 20 - lo);
    QCOMPARE(n->Width, n->Rect.right() - start - 21);
    QCOMPARE(commands.count(), 0);

    // Pulled as far as allowed to each side: each keeps at least a pixel.
    QTest::mousePress(&band, Qt::LeftButton, {}, QPoint(b->Rect.right(), 10));
    QTest::mouseMove(&band, QPoint(lo + 1, 10));
    QTest::mouseRelease(&band, Qt::LeftButton, {}, QPoint(lo + 1, 10));
    QCOMPARE(b->Width, 1);
    QTest::mousePress(&band, Qt::LeftButton, {}, QPoint(b->Rect.right(), 10));
    QTest::mouseMove(&band, QPoint(hi - 1, 10));
    QTest::mouseRelease(&band, Qt::LeftButton, {}, QPoint(hi - 1, 10));
    QCOMPARE(n->Rect.right() - n->Rect.left(), 1);
    QCOMPARE(b->Rect.right() + 1, n->Rect.left());
}

void TestTListWin::dragShowsInvertedBarAcrossList() {
    Band band(kNine);
    band.resize(700, 120);
    band.show();
    QVERIFY(QTest::qWaitForWindowExposed(&band));
    const int start = band.Buttons.Find(2)->Rect.right();
    QTest::mousePress(&band, Qt::LeftButton, {}, QPoint(start, 10));
    QTest::mouseMove(&band, QPoint(start + 10, 10));
    const QImage during = band.grab().toImage();
    for (int x : {start + 9, start + 10, start + 11})
        QCOMPARE(during.pixel(x, 80), Rgb(QColor(245, 55, 225)));
    QCOMPARE(during.pixel(start + 12, 80), Rgb(QColor(10, 200, 30)));
    QCOMPARE(during.pixel(start + 8, 80), Rgb(QColor(10, 200, 30)));
    QTest::mouseRelease(&band, Qt::LeftButton, {}, QPoint(start + 10, 10));
    const QImage after = band.grab().toImage();
    QCOMPARE(after.pixel(start + 10, 80), Rgb(QColor(10, 200, 30)));
}

void TestTListWin::leftEdgeDragResizesVisibleColumnOnTheLeft() {
    Band band({{5, false}, {100, true}, {85, false}, {50, true}, {50, true}, {96, true}});
    band.resize(300, 100);
    band.show();
    QVERIFY(QTest::qWaitForWindowExposed(&band));
    QCOMPARE(band.Buttons.Find(4)->Rect.left(), 101);
    QTest::mousePress(&band, Qt::LeftButton, {}, QPoint(101, 10));
    QTest::mouseMove(&band, QPoint(120, 10));
    QTest::mouseRelease(&band, Qt::LeftButton, {}, QPoint(120, 10));
    // Column 2 (left of the hidden 3) grew; column 4 shrank by as much.
    QCOMPARE(band.Buttons.Find(2)->Rect, Coords(0, 120));
    QCOMPARE(band.Buttons.Find(4)->Rect, Coords(121, 151));
    QCOMPARE(band.Buttons.Find(2)->Width, 120);
    QCOMPARE(band.Buttons.Find(4)->Width, 30);
    QCOMPARE(band.Buttons.Find(3)->Width, 85);
}

void TestTListWin::click_data() {
    QTest::addColumn<QPoint>("release");
    QTest::addColumn<int>("command"); // 0: none
    QTest::newRow("released inside") << QPoint(30, 8) << 21003;
    QTest::newRow("released below") << QPoint(30, 40) << 0;
    QTest::newRow("released on the next header") << QPoint(130, 8) << 0;
}

void TestTListWin::click() {
    QFETCH(QPoint, release);
    QFETCH(int, command);
    Band band(kNine);
    band.resize(700, 120);
    band.show();
    QVERIFY(QTest::qWaitForWindowExposed(&band));
    QSignalSpy commands(&band, &TListWin::ListCommand);
    const QRect r = band.Buttons.Find(2)->Rect;
    QTest::mousePress(&band, Qt::LeftButton, {}, QPoint(20, 8));
    // Pressed: shadow top and left edges.
    QCOMPARE(band.grab().toImage().pixel(r.left(), 5), Rgb(band.palette().color(QPalette::Dark)));
    QTest::mouseMove(&band, release);
    QTest::mouseRelease(&band, Qt::LeftButton, {}, release);
    QCOMPARE(band.grab().toImage().pixel(r.left(), 5), Rgb(QColor(255, 255, 255)));
    if (command) {
        QCOMPARE(commands.count(), 1);
        QCOMPARE(commands.at(0).at(0).toInt(), command);
    } else {
        QCOMPARE(commands.count(), 0);
    }
}

void TestTListWin::pointerShowsBoundaryCursor() {
    Band band(kNine);
    band.resize(700, 120);
    band.show();
    QVERIFY(QTest::qWaitForWindowExposed(&band));
    const int edge = band.Buttons.Find(2)->Rect.right();
    HoverTo(&band, QPoint(edge, 10));
    const Qt::CursorShape boundary = band.cursor().shape();
    QVERIFY(boundary != Qt::ArrowCursor);
    QCOMPARE(boundary, ResourceCursor(24500).shape());
    HoverTo(&band, QPoint(edge - 20, 10));
    QCOMPARE(band.cursor().shape(), Qt::ArrowCursor);
}

void TestTListWin::focusGoesToList() {
    Band band(kNine);
    band.resize(700, 120);
    band.show();
    QVERIFY(QTest::qWaitForWindowActive(&band));
    band.setFocus();
    QVERIFY(band.list->hasFocus());
}

void TestTListWin::columnVisibility() {
    Band band(kNine);
    QCOMPARE(band.GetColumnVisible(1), 0);
    QCOMPARE(band.GetColumnVisible(2), 1);
    QCOMPARE(band.GetColumnVisible(10), 0);
    band.SetColumnVisible(3, false);
    QCOMPARE(band.GetColumnVisible(3), 0);
    band.SetColumnVisible(10, true);
    QCOMPARE(band.GetColumnVisible(10), 0);
}

QTEST_MAIN(TestTListWin)
#include "tst_TListWin.moc"
