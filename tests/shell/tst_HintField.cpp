// SPDX-License-Identifier: MIT
// The frame's message field shows a hint too long for it as its start and "...", drawn as a
// plain label draws that text, and keeps the whole hint for screen readers.
#include "ShellTestSupport.h"

#include "shell/HintField.h"

#include <QImage>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTest>

namespace {

const QString kLong = QStringLiteral(
    "Change view, sort, refresh, toggle status and toolbar, and a few words more to be sure");

// The longest start of text that fits width with "..." after it, blanks before the mark dropped.
QString ExpectedStart(const QString& text, const QFontMetrics& fm, int width) {
    QString start = text;
    while (!start.isEmpty() && fm.horizontalAdvance(start + QStringLiteral("...")) > width)
        start.chop(1);
    return start.trimmed() + QStringLiteral("...");
}

// A plain label like field, showing text.
std::unique_ptr<QLabel> LabelLike(const QLabel& field, const QString& text) {
    auto label = std::make_unique<QLabel>();
    label->setFrameStyle(field.frameStyle());
    label->setAlignment(field.alignment());
    label->setFont(field.font());
    label->setPalette(field.palette());
    label->setText(text);
    label->resize(field.size());
    return label;
}

// What w draws, on the window colour.
QImage Picture(QWidget& w) {
    QImage image(w.size(), QImage::Format_RGB32);
    image.fill(w.palette().color(QPalette::Window));
    w.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace

class HintFieldTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        App().Settings.GetWindowState() = WindowState{};
        App().StartFrame({});
        QVERIFY(QTest::qWaitForWindowExposed(&Frame()));
    }
    void cleanup() { App().EndFrame(); }
    void longHintIsElided();
    void shortHintIsShownWhole();
    void elidedTexts_data();
    void elidedTexts();
};

void HintFieldTest::longHintIsElided() {
    Frame().resize(720, Frame().height());
    QStatusTipEvent tip(kLong);
    QApplication::sendEvent(&Frame(), &tip);
    QLabel* field = Frame().Gadget(0);
    QVERIFY(field);
    QTRY_VERIFY(field->width() > 40);
    QTest::qWait(20); // the bar's layout has settled
    // Readers get the whole hint.
    QCOMPARE(field->text(), kLong);
    const QFontMetrics fm(field->font());
    const int indent = fm.horizontalAdvance(QLatin1Char('x')) / 2;
    const int room = field->contentsRect().width() - indent;
    QVERIFY(fm.horizontalAdvance(kLong) > room);
    const QString expected = ExpectedStart(kLong, fm, room);
    QVERIFY(expected.size() > 3);
    // Drawn exactly as a label draws the elided text.
    auto reference = LabelLike(*field, expected);
    QCOMPARE(Picture(*field), Picture(*reference));
    if (auto* hint = qobject_cast<HintField*>(field))
        QCOMPARE(hint->ShownText(), expected);
}

void HintFieldTest::shortHintIsShownWhole() {
    Frame().resize(900, Frame().height());
    const QString hint = QStringLiteral("Opens an existing archive");
    QStatusTipEvent tip(hint);
    QApplication::sendEvent(&Frame(), &tip);
    QLabel* field = Frame().Gadget(0);
    QTRY_VERIFY(field->width() > QFontMetrics(field->font()).horizontalAdvance(hint) + 20);
    auto reference = LabelLike(*field, hint);
    QCOMPARE(Picture(*field), Picture(*reference));
}

void HintFieldTest::elidedTexts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width"); // in widths of "M"
    QTest::addColumn<QString>("shown");
    QTest::newRow("fits") << "Quits Quillbox Lite" << 40 << "Quits Quillbox Lite";
    QTest::newRow("empty") << "" << 5 << "";
    QTest::newRow("blank before the mark dropped") << "Sort options and more" << 0 << "";
    QTest::newRow("no room at all") << "Sort options" << -1 << "...";
}

void HintFieldTest::elidedTexts() {
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QString, shown);
    const QFontMetrics fm(Frame().Gadget(0)->font());
    if (width > 0) {
        QCOMPARE(HintField::Elided(text, fm, width * fm.horizontalAdvance(QLatin1Char('M'))),
                 shown);
        return;
    }
    if (width < 0) {
        QCOMPARE(HintField::Elided(text, fm, 1), shown);
        return;
    }
    // Every width from nothing to the whole text: a start of the text and the mark that fits,
    // or the whole text once it fits; never a blank before the mark.
    const int whole = fm.horizontalAdvance(text);
    for (int w = fm.horizontalAdvance(QStringLiteral("...")); w <= whole + 2; ++w) {
        const QString got = HintField::Elided(text, fm, w);
        if (w >= whole) {
            QCOMPARE(got, text);
            continue;
        }
        QVERIFY(got.endsWith(QStringLiteral("...")));
        const QString start = got.chopped(3);
        QVERIFY(text.startsWith(start));
        QVERIFY(!start.endsWith(QLatin1Char(' ')));
        QVERIFY(fm.horizontalAdvance(got) <= w);
        // One more character would not have fitted.
        const QString longer = text.left(start.size() + 1).trimmed();
        if (longer.size() > start.size())
            QVERIFY(fm.horizontalAdvance(longer + QStringLiteral("...")) > w);
    }
}

QBX_ZAPP_TEST_MAIN(HintFieldTest)
#include "tst_HintField.moc"
