// SPDX-License-Identifier: MIT
// The header band under real presses: which zone a pixel belongs to, and gestures that lose the
// mouse.
#include "view/TListWin.h"

#include "platform/DesignScale.h"
#include "tests/view/NineColumnBand.h"
#include "view/TrackingBar.h"

#include <QCoreApplication>
#include <QDialog>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>
#include <functional>
#include <memory>

namespace {

// The band's arithmetic is checked here in design units, one to a pixel; the scaled band has
// tests of its own.
class Band : public NineColumnBand {
public:
    Band() : NineColumnBand(DesignScale(1, 1)) {}
};

// Presses and releases go through the window, as the platform delivers them, so that grabs,
// popups and modal blocking decide who receives them.
void Press(QWidget& w, const QPoint& at) {
    QTest::mousePress(w.windowHandle(), Qt::LeftButton, {}, at);
}
void Move(QWidget& w, const QPoint& at) {
    QTest::mouseMove(w.windowHandle(), at);
}
void Release(QWidget& w, const QPoint& at) {
    QTest::mouseRelease(w.windowHandle(), Qt::LeftButton, {}, at);
}

enum class Zone { Boundary, Face, None };

// Where a row's press lands: a column's edge plus an offset, at height y.
struct Spot {
    int column;
    bool fromRight; // offset from the column's right edge, else from its left edge
    int offset;
    int y;
    QPoint In(const Band& band) const {
        const QRect r = band.RectOf(column);
        return QPoint((fromRight ? r.right() : r.left()) + offset, y);
    }
};

} // namespace

Q_DECLARE_METATYPE(Spot)
Q_DECLARE_METATYPE(Zone)

class TestTListWinMouse : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void zones_data();
    void zones();
    void clickReleasedOnTheRightEdge_data();
    void clickReleasedOnTheRightEdge();
    void lostGrabEndsTheGesture_data();
    void lostGrabEndsTheGesture();
    void missedReleaseEndsAtTheNextEvent_data();
    void missedReleaseEndsAtTheNextEvent();
};

void TestTListWinMouse::zones_data() {
    QTest::addColumn<Spot>("spot");
    QTest::addColumn<Zone>("zone");
    QTest::addColumn<int>("column");  // the column whose right edge a drag moves
    QTest::addColumn<int>("command"); // sent when the press is released on the spot; 0 none
    QTest::newRow("face") << Spot{2, false, 20, 8} << Zone::Face << 2 << 21003;
    QTest::newRow("x 0 is a face") << Spot{2, false, 0, 8} << Zone::Face << 2 << 21003;
    QTest::newRow("third pixel from the right is a face")
        << Spot{2, true, -2, 8} << Zone::Face << 2 << 21003;
    QTest::newRow("second pixel from the right")
        << Spot{2, true, -1, 8} << Zone::Boundary << 2 << 0;
    QTest::newRow("exactly on the right edge") << Spot{2, true, 0, 8} << Zone::Boundary << 2 << 0;
    QTest::newRow("right edge on the band's last row")
        << Spot{2, true, 0, 20} << Zone::Boundary << 2 << 0;
    QTest::newRow("left edge belongs to the left column")
        << Spot{3, false, 0, 8} << Zone::Boundary << 2 << 0;
    QTest::newRow("one past the left edge") << Spot{3, false, 1, 8} << Zone::Face << 3 << 21004;
    QTest::newRow("right edge of a middle column")
        << Spot{5, true, 0, 3} << Zone::Boundary << 5 << 0;
    // The last header ends at W - 1, and the window's last two pixels are never a boundary. Its
    // right edge is a face, but not inside the header, so a click released there sorts nothing.
    QTest::newRow("W - 2 is a face") << Spot{9, true, -1, 8} << Zone::Face << 9 << 21010;
    QTest::newRow("W - 1 is a face that does not sort")
        << Spot{9, true, 0, 8} << Zone::Face << 9 << 0;
    QTest::newRow("below the band") << Spot{2, true, 0, 21} << Zone::None << 0 << 0;
}

// A boundary press starts a drag that moves that column's right edge; a face press is a click;
// elsewhere nothing happens.
void TestTListWinMouse::zones() {
    QFETCH(Spot, spot);
    QFETCH(Zone, zone);
    QFETCH(int, column);
    QFETCH(int, command);
    Band band;
    band.show();
    QVERIFY(QTest::qWaitForWindowExposed(&band));
    QCOMPARE(band.RectOf(9).right(), band.width() - 1);
    QSignalSpy commands(&band, &TListWin::ListCommand);
    const QPoint at = spot.In(band);
    Press(band, at);
    QCOMPARE(band.Tracking, zone == Zone::Boundary ? 1 : 0);
    const QPoint to = zone == Zone::Boundary ? at - QPoint(5, 0) : at;
    Move(band, to);
    Release(band, to);
    QCOMPARE(band.Tracking, 0);
    if (zone == Zone::Boundary)
        QCOMPARE(band.RectOf(column).right(), at.x() - 5);
    QCOMPARE(commands.count(), command ? 1 : 0);
    if (command)
        QCOMPARE(commands.at(0).at(0).toInt(), command);
}

void TestTListWinMouse::clickReleasedOnTheRightEdge_data() {
    QTest::addColumn<int>("fromRight"); // release point, from the header's right edge
    QTest::addColumn<bool>("sorts");
    QTest::newRow("one pixel inside") << -1 << true;
    // The right edge is the header's dark outer line: not inside it.
    QTest::newRow("exactly on the right edge") << 0 << false;
    QTest::newRow("on the next header") << 1 << false;
}

void TestTListWinMouse::clickReleasedOnTheRightEdge() {
    QFETCH(int, fromRight);
    QFETCH(bool, sorts);
    Band band;
    band.show();
    QVERIFY(QTest::qWaitForWindowExposed(&band));
    QSignalSpy commands(&band, &TListWin::ListCommand);
    const QRect r = band.RectOf(4);
    Press(band, QPoint(r.left() + 10, 8));
    QCOMPARE(band.Tracking, 0);
    const QPoint release(r.right() + fromRight, 8);
    Move(band, release);
    Release(band, release);
    QCOMPARE(commands.count(), sorts ? 1 : 0);
    if (sorts)
        QCOMPARE(commands.at(0).at(0).toInt(), 21005);
    QCOMPARE(band.RectOf(4), r);
}

// Something takes the mouse while a gesture is in progress: the release never reaches the band.
using Thief = std::function<std::shared_ptr<void>(Band&)>;
Q_DECLARE_METATYPE(Thief)

void TestTListWinMouse::lostGrabEndsTheGesture_data() {
    QTest::addColumn<bool>("drag"); // a boundary drag, else a header click
    QTest::addColumn<Thief>("thief");
    const Thief popup = [](Band& band) {
        auto menu = std::make_shared<QMenu>();
        menu->addAction(QStringLiteral("Item"));
        menu->popup(band.mapToGlobal(QPoint(300, 60)));
        return menu;
    };
    const Thief grab = [](Band& band) {
        auto other = std::make_shared<QWidget>();
        other->setGeometry(band.geometry().translated(0, band.height() + 40));
        other->show();
        other->grabMouse();
        return std::shared_ptr<void>(other.get(), [other](void*) { other->releaseMouse(); });
    };
    const Thief modal = [](Band&) {
        auto dialog = std::make_shared<QDialog>();
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->show();
        return dialog;
    };
    const Thief hidden = [](Band& band) {
        band.hide();
        return std::shared_ptr<void>(&band, [](Band* b) {
            b->show();
            QVERIFY(QTest::qWaitForWindowExposed(b));
        });
    };
    // What the platform sends a window whose grab was broken.
    const Thief ungrab = [](Band& band) {
        QEvent ungrabbed(QEvent::UngrabMouse);
        QCoreApplication::sendEvent(&band, &ungrabbed);
        return std::shared_ptr<void>();
    };
    for (bool drag : {true, false}) {
        const char* gesture = drag ? "drag" : "click";
        QTest::addRow("%s, popup", gesture) << drag << popup;
        QTest::addRow("%s, another widget grabs", gesture) << drag << grab;
        QTest::addRow("%s, modal dialog", gesture) << drag << modal;
        QTest::addRow("%s, band hidden", gesture) << drag << hidden;
        QTest::addRow("%s, ungrab notice", gesture) << drag << ungrab;
    }
}

void TestTListWinMouse::lostGrabEndsTheGesture() {
    QFETCH(bool, drag);
    QFETCH(Thief, thief);
    Band band;
    band.show();
    QVERIFY(QTest::qWaitForWindowExposed(&band));
    QSignalSpy commands(&band, &TListWin::ListCommand);
    const QRect name = band.RectOf(2);
    const QPoint start = drag ? QPoint(name.right(), 8) : QPoint(20, 8);
    Press(band, start);
    if (drag) {
        Move(band, start + QPoint(10, 0));
        QCOMPARE(band.Tracking, 1);
        QVERIFY(band.BarShown());
    }
    {
        std::shared_ptr<void> taken = thief(band);
        QTest::qWait(20);
        Release(band, start + QPoint(drag ? 10 : 0, 0));
        QTest::qWait(20);
    }
    QTest::qWait(20);
    // The gesture is over: no tracking, no bar, the header raised again, no sort.
    QCOMPARE(band.Tracking, 0);
    QVERIFY(!band.BarShown());
    QCOMPARE(band.grab().toImage().pixel(name.left(), 5), QColor(255, 255, 255).rgb());
    QCOMPARE(commands.count(), 0);
    QCOMPARE(band.RectOf(2).right() + 1, band.RectOf(3).left());
    // And the next press works.
    const QPoint face(band.RectOf(3).left() + 10, 8);
    Press(band, face);
    Release(band, face);
    QCOMPARE(commands.count(), 1);
    QCOMPARE(commands.at(0).at(0).toInt(), 21004);
}

namespace {

// Eats the band's releases, as a platform that loses one without a word would.
class ReleaseEater : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* event) override {
        return event->type() == QEvent::MouseButtonRelease;
    }
};

} // namespace

void TestTListWinMouse::missedReleaseEndsAtTheNextEvent_data() {
    QTest::addColumn<bool>("drag");
    QTest::addColumn<bool>("hover"); // first a move over the band with no button, else a tap
    for (bool drag : {true, false}) {
        for (bool hover : {true, false})
            QTest::addRow("%s, then %s", drag ? "drag" : "click", hover ? "a move" : "a tap")
                << drag << hover;
    }
}

void TestTListWinMouse::missedReleaseEndsAtTheNextEvent() {
    QFETCH(bool, drag);
    QFETCH(bool, hover);
    Band band;
    band.show();
    QVERIFY(QTest::qWaitForWindowExposed(&band));
    QSignalSpy commands(&band, &TListWin::ListCommand);
    const QRect name = band.RectOf(2);
    const QPoint start = drag ? QPoint(name.right(), 8) : QPoint(20, 8);
    Press(band, start);
    {
        ReleaseEater eater;
        band.installEventFilter(&eater);
        Release(band, start);
    }
    QCOMPARE(band.Tracking, drag ? 1 : 0);
    const QPoint next(band.RectOf(3).left() + 10, 8);
    if (hover) {
        // A move without the button neither drags nor leaves the gesture open.
        Move(band, next);
        QCOMPARE(band.Tracking, 0);
        QVERIFY(!band.BarShown());
        Press(band, next);
        Release(band, next);
    } else {
        // A tap elsewhere (a touch screen's) brings a press with no move before it.
        QTest::mousePress(&band, Qt::LeftButton, {}, next);
        QTest::mouseRelease(&band, Qt::LeftButton, {}, next);
    }
    QCOMPARE(band.Tracking, 0);
    QVERIFY(!band.BarShown());
    QCOMPARE(commands.count(), 1);
    QCOMPARE(commands.at(0).at(0).toInt(), 21004);
    if (hover)
        QCOMPARE(band.RectOf(2), name);
}

QTEST_MAIN(TestTListWinMouse)
#include "tst_TListWinMouse.moc"
