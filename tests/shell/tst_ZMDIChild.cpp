// SPDX-License-Identifier: MIT
// The archive window and its view: the reading's result decides whether it closes, Refresh reads
// again through the view, and the view's selection signal reaches the command route at once.
#include "shell/ZMDIChild.h"

#include "platform/CommandRouter.h"
#include "resources/CommandIds.h"
#include "shell/ArchiveView.h"
#include "tests/view/ScratchView.h"
#include "view/ZAddExtract.h"
#include "view/ZZipWindow.h"

#include <QAction>
#include <QMdiArea>
#include <QPointer>
#include <QTest>
#include <deque>

namespace {

// A view whose readings return the results queued for them, 1 once none is left.
struct ScriptedView {
    std::deque<int> results;
    int reads = 0;
    ZMDIChild::ViewHooks Hooks() {
        return {
            [](QWidget* parent, const QString&, const ViewContext&) { return new QWidget(parent); },
            [this](QWidget*) {
                ++reads;
                if (results.empty())
                    return 1;
                const int result = results.front();
                results.pop_front();
                return result;
            },
            [](QWidget*) { return true; }, [](QWidget*, QObject*, std::function<void()>) {}};
    }
};

struct Fixture {
    ZMDIChild* Open(ZMDIChild::ViewHooks hooks) {
        auto* child =
            new ZMDIChild(&area, QStringLiteral("/tmp/a.zip"), QStringLiteral("/tmp/a.zip"),
                          std::move(hooks), scratch.Context(), router);
        area.addSubWindow(child);
        child->show();
        return child;
    }

    ScratchView scratch;
    CommandRouter router;
    QMdiArea area;
};

} // namespace

class TestZMDIChild : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readingResultDecidesTheClose_data();
    void readingResultDecidesTheClose();
    void refreshReadsAgainAndClosesWhenItFails();
    void viewSelectionReachesTheRouteAtOnce();
};

void TestZMDIChild::readingResultDecidesTheClose_data() {
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("closes");
    QTest::newRow("read") << 1 << false;
    QTest::newRow("failed or cancelled") << 2 << true;
}

void TestZMDIChild::readingResultDecidesTheClose() {
    QFETCH(int, result);
    QFETCH(bool, closes);
    Fixture f;
    ScriptedView view;
    view.results = {result};
    QPointer<ZMDIChild> child = f.Open(view.Hooks());
    child->ReadArchive();
    QCOMPARE(view.reads, 1);
    // Posted: the window is still there when the reading returns.
    QVERIFY(child);
    QCOMPARE(f.area.subWindowList().size(), 1);
    if (closes) {
        QTRY_VERIFY(!child);
        QCOMPARE(f.area.subWindowList().size(), 0);
    } else {
        QTest::qWait(20);
        QVERIFY(child);
        delete child.data();
    }
}

void TestZMDIChild::refreshReadsAgainAndClosesWhenItFails() {
    Fixture f;
    ScriptedView view;
    view.results = {1, 1, 2};
    QPointer<ZMDIChild> child = f.Open(view.Hooks());
    child->ReadArchive();
    CommandState state;
    QVERIFY(child->CommandEnable(cmd::Refresh, state));
    QVERIFY(state.enabled);
    child->CommandRun(cmd::Refresh);
    QCOMPARE(view.reads, 2);
    QTest::qWait(20);
    QVERIFY(child);
    child->CommandRun(cmd::Refresh);
    QCOMPARE(view.reads, 3);
    QTRY_VERIFY(!child);
}

// The real view: a row selected by the program, not the user, changes what Extract may do
// before any queued work runs.
void TestZMDIChild::viewSelectionReachesTheRouteAtOnce() {
    Fixture f;
    QAction* extract = f.router.Action(cmd::ExtractFiles);
    ZMDIChild* child = f.Open(ArchiveView::Hooks());
    auto* view = qobject_cast<ZZipWindow*>(child->View());
    QVERIFY(view);
    ZAddExtract& list = *view->ListControl;
    f.router.SetStartHook([&list] { return &list; });
    ZIPRECORDSTRUCT record;
    record.FileName = QStringLiteral("a.txt");
    list.AddItem(list.Rows().AddRecord(std::move(record)));
    f.router.Update();
    QVERIFY(!extract->isEnabled());
    list.SetSelected(0, true);
    QVERIFY(extract->isEnabled());
    list.SetSelected(0, false);
    QVERIFY(!extract->isEnabled());
    f.router.SetStartHook({});
    delete child;
}

QTEST_MAIN(TestZMDIChild)
#include "tst_ZMDIChild.moc"
