// SPDX-License-Identifier: MIT
// The frame's bars under the interface font's scale: each status gadget holds its longest text
// for an archive of a million entries, the toolbar follows the font, glyphs stay sharp at DPR 2.
#include "shell/ZZipMDIMainWin.h"

#include "platform/CommandRouter.h"
#include "platform/DesignFont.h"
#include "platform/DesignScale.h"
#include "resources/ResourceImages.h"
#include "resources/ShellTexts.h"
#include "settings/ZINISettings.h"
#include "shell/OpenSaveData.h"
#include "view/ColumnText.h"

#include <QAction>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <memory>

namespace {

// A frame of its own, built with the interface font at zoom.
struct Frame {
    explicit Frame(qreal zoom) {
        SetDesignFontZoom(zoom);
        FrameLinks links;
        links.Name = QStringLiteral("Quillbox Lite");
        links.Router = &router;
        links.Settings = &settings;
        links.OpenData = &open;
        links.CloseQuery = [] { return true; };
        frame = std::make_unique<ZZipMDIMainWin>(links);
        frame->resize(1200, 600);
        frame->show();
    }
    ~Frame() {
        frame.reset();
        SetDesignFontZoom(1);
    }
    QTemporaryDir dir;
    ZINISettings settings{dir.path()};
    CommandRouter router;
    OpenSaveData open;
    std::unique_ptr<ZZipMDIMainWin> frame;
};

// A million entries, and sizes up to 16 TiB: the K form's largest realistic figures, and the
// bytes form's largest count.
QStringList LongestTexts(const QString& bytesFormat, const QString& kFormat) {
    constexpr int64_t files = 1000000;
    return {ColumnText::SizeText(files, uint64_t(1) << 44, bytesFormat, kFormat),
            ColumnText::SizeText(files, 1024, bytesFormat, kFormat),
            ColumnText::SizeText(files, (uint64_t(1) << 44) - 1, bytesFormat, kFormat),
            ShellTexts::SortingText()};
}

// What a framed label has for its text: its contents less the indent a frame brings.
int TextRoom(const QLabel& label) {
    return label.contentsRect().width() - label.fontMetrics().horizontalAdvance(u'x') / 2;
}

} // namespace

class TestScaledFrame : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void gadgetsHoldLongestTexts_data();
    void gadgetsHoldLongestTexts();
    void toolbarFollowsFont();
    void glyphsSharpAtTwice();
};

void TestScaledFrame::gadgetsHoldLongestTexts_data() {
    QTest::addColumn<qreal>("zoom");
    QTest::newRow("interface font") << qreal(1);
    QTest::newRow("one and a half times") << qreal(1.5);
    QTest::newRow("twice") << qreal(2);
}

void TestScaledFrame::gadgetsHoldLongestTexts() {
    QFETCH(qreal, zoom);
    Frame f(zoom);
    struct Gadget {
        int id;
        QStringList texts;
    };
    const Gadget gadgets[] = {
        {1000, LongestTexts(ShellTexts::SelectedBytesFormat(), ShellTexts::SelectedKFormat())},
        {1010, LongestTexts(ShellTexts::TotalBytesFormat(), ShellTexts::TotalKFormat())}};
    QVERIFY(gadgets[0].texts.front().endsWith(QStringLiteral("(17179869184 K)")));
    for (const Gadget& g : gadgets) {
        QLabel* label = f.frame->Gadget(g.id);
        QVERIFY(label);
        for (const QString& text : g.texts) {
            label->setText(text);
            const int needs = label->fontMetrics().horizontalAdvance(text);
            QVERIFY2(needs <= TextRoom(*label), qPrintable(QStringLiteral("%1 needs %2, has %3")
                                                               .arg(text)
                                                               .arg(needs)
                                                               .arg(TextRoom(*label))));
        }
        // Still never narrower than the design's thirty average characters.
        QVERIFY(label->width() >= 30 * label->fontMetrics().averageCharWidth());
    }
}

// The glyphs and the gaps between them grow with the font.
void TestScaledFrame::toolbarFollowsFont() {
    QSize glyph;
    int gadget = 0;
    {
        Frame f(1);
        glyph = f.frame->ToolBar()->iconSize();
        gadget = f.frame->Gadget(1000)->width();
    }
    Frame f(2);
    const DesignScale scale = DesignScale::Current();
    QCOMPARE(f.frame->ToolBar()->iconSize(), QSize(scale.Y(16), scale.Y(16)));
    QVERIFY(f.frame->ToolBar()->iconSize().height() >= glyph.height() * 16 / 10);
    QVERIFY(f.frame->Gadget(1000)->width() >= gadget * 16 / 10);
    // The widest gap, after Open, is twenty border widths.
    int widest = 0;
    for (QWidget* w : f.frame->ToolBar()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!w->inherits("QToolButton") && !w->inherits("QLayout") && w->minimumWidth() > 0 &&
            w->minimumWidth() == w->maximumWidth())
            widest = std::max(widest, w->width());
    QCOMPARE(widest, scale.X(20));
}

// A glyph for a screen of ratio 2 has twice the device pixels, painted at that size, and the
// toolbar's icons carry it.
void TestScaledFrame::glyphsSharpAtTwice() {
    Frame f(1);
    for (int id : {2001, 24041, 24042, 24310, 24328, 24331, 24332}) {
        const QPixmap one = ResourceBitmap(id, 1);
        const QPixmap two = ResourceBitmap(id, 2);
        QCOMPARE(two.size(), QSize(32, 32));
        QCOMPARE(two.devicePixelRatio(), 2.0);
        QCOMPARE(one.size(), QSize(16, 16));
        // Painted at its own size, not the small one scaled up.
        const QImage image = two.toImage();
        const QImage blown = one.toImage().scaled(32, 32);
        QVERIFY2(image != blown, qPrintable(QString::number(id)));
        QAction* action = f.router.Action(id);
        const QPixmap shown = action->icon().pixmap(QSize(16, 16), 2.0);
        QCOMPARE(shown.toImage().convertToFormat(QImage::Format_ARGB32),
                 image.convertToFormat(QImage::Format_ARGB32));
    }
}

QTEST_MAIN(TestScaledFrame)
#include "tst_ScaledFrame.moc"
