// SPDX-License-Identifier: MIT
// Handing files to another program's window: on a private X server, against a target of our own.
#include "platform/XdndHandOver.h"
#include "tests/platform/FakeXdndTarget.h"
#include "tests/platform/PrivateDisplay.h"

#include <gtest/gtest.h>

namespace {
using Result = XdndHandOver::Result;
const QByteArray kFiles = "file:///tmp/out/a.txt\r\nfile:///tmp/out/b%20c.bin\r\n";
// A target that answers is waited for as long as a loaded machine may need; only a silent one
// is given up on quickly, since then the wait running out is the outcome under test.
constexpr XdndTimeouts kAnswered{30000, 30000};
constexpr XdndTimeouts kSilent{300, 30000};

class XdndHandOverTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { display_ = new PrivateDisplay; }
    static void TearDownTestSuite() {
        delete display_;
        display_ = nullptr;
    }
    void SetUp() override {
        if (display_->IsMissing())
            GTEST_SKIP() << "needs Xvfb";
        ASSERT_TRUE(display_->IsUp()) << "Xvfb did not start";
        target_ = std::make_unique<FakeXdndTarget>(display_->Name());
        ASSERT_TRUE(target_->IsUp());
    }
    Result HandOver(uint32_t window, QPoint at, XdndTimeouts timeouts = kAnswered) {
        const XdndWindow aware = target_->X().ReadAware(window);
        return XdndHandOver::Run(aware.IsGiven() ? aware : XdndWindow{window, window, 5}, at,
                                 kFiles, display_->Name(), timeouts);
    }
    uint32_t Atom(const char* name) { return target_->X().Atom(name); }

    static PrivateDisplay* display_;
    std::unique_ptr<FakeXdndTarget> target_;
};
PrivateDisplay* XdndHandOverTest::display_ = nullptr;

TEST_F(XdndHandOverTest, DeliversTheListAtThePointFromAFreshlyOwnedSelection) {
    const uint32_t window = target_->MakeWindow(QRect(100, 100, 200, 150), 5);
    target_->Serve(FakeXdndTarget::Answer::Accept);
    EXPECT_EQ(HandOver(window, QPoint(150, 170)), Result::Delivered);
    const SeenDrop seen = target_->Result();
    EXPECT_EQ(seen.Messages,
              (std::vector<uint32_t>{Atom("XdndEnter"), Atom("XdndPosition"), Atom("XdndDrop")}));
    EXPECT_EQ(seen.Fields, (std::vector<uint32_t>{window, window, window}));
    EXPECT_EQ(seen.Types[0], Atom("text/uri-list"));
    EXPECT_EQ(seen.Types[1], 0u);
    EXPECT_EQ(seen.Position, QPoint(150, 170));
    // A server time, not "current time", and the same one for the drop.
    EXPECT_NE(seen.PositionTime, 0u);
    EXPECT_EQ(seen.DropTime, seen.PositionTime);
    EXPECT_EQ(seen.OwnerAtDrop, seen.Source);
    EXPECT_TRUE(seen.SourceInputOnly);
    EXPECT_FALSE(seen.SourceMapped);
    EXPECT_EQ(seen.Data, kFiles);
    EXPECT_EQ(seen.Targets, "TARGETS text/uri-list ");
    EXPECT_TRUE(seen.OtherAnsweredNone);
}

TEST_F(XdndHandOverTest, SpeaksTheTargetsVersionUpToFive) {
    const struct { int announced, spoken; } cases[] = {{3, 3}, {4, 4}, {5, 5}, {9, 5}};
    int x = 0;
    for (const auto& c : cases) {
        FakeXdndTarget target(display_->Name());
        const uint32_t window = target.MakeWindow(QRect(x, 300, 50, 50), c.announced);
        target.Serve(FakeXdndTarget::Answer::Accept);
        EXPECT_EQ(XdndHandOver::Run(target.X().ReadAware(window), QPoint(x + 10, 310), kFiles,
                                    display_->Name(), kAnswered),
                  Result::Delivered)
            << c.announced;
        EXPECT_EQ(target.Result().Version, c.spoken) << c.announced;
        x += 60;
    }
}

TEST_F(XdndHandOverTest, SendsNothingToAWindowThatIsNoLongerThere) {
    const uint32_t window = target_->MakeWindow(QRect(100, 100, 200, 150), 5);
    const XdndWindow aware = target_->X().ReadAware(window);
    target_->Serve(FakeXdndTarget::Answer::Accept);
    xcb_connection_t* c = target_->X().Connection();
    // Hidden, then covered by another window, then moved away from the point, then gone.
    xcb_unmap_window(c, window);
    target_->Sync();
    EXPECT_EQ(XdndHandOver::Run(aware, QPoint(150, 170), kFiles, display_->Name(), kAnswered),
              Result::Vanished);
    xcb_map_window(c, window);
    const uint32_t cover = target_->MakeWindow(QRect(140, 160, 30, 30), 0);
    EXPECT_EQ(XdndHandOver::Run(aware, QPoint(150, 170), kFiles, display_->Name(), kAnswered),
              Result::Vanished);
    xcb_destroy_window(c, cover);
    const uint32_t moved[] = {400, 400};
    xcb_configure_window(c, window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, moved);
    target_->Sync();
    EXPECT_EQ(XdndHandOver::Run(aware, QPoint(150, 170), kFiles, display_->Name(), kAnswered),
              Result::Vanished);
    xcb_destroy_window(c, window);
    target_->Sync();
    EXPECT_EQ(XdndHandOver::Run(aware, QPoint(450, 450), kFiles, display_->Name(), kAnswered),
              Result::Vanished);
    EXPECT_TRUE(target_->Result(300).Messages.empty());
}

TEST_F(XdndHandOverTest, ATargetThatRefusesOrIsSilentGetsALeaveAndNoDrop) {
    const struct {
        FakeXdndTarget::Answer answer;
        Result result;
        XdndTimeouts timeouts;
    } cases[] = {{FakeXdndTarget::Answer::Refuse, Result::Refused, kAnswered},
                 {FakeXdndTarget::Answer::Silent, Result::NoAnswer, kSilent}};
    for (const auto& c : cases) {
        FakeXdndTarget target(display_->Name());
        const uint32_t window = target.MakeWindow(QRect(500, 100, 100, 100), 5);
        target.Serve(c.answer);
        EXPECT_EQ(XdndHandOver::Run(target.X().ReadAware(window), QPoint(510, 110), kFiles,
                                    display_->Name(), c.timeouts),
                  c.result);
        const SeenDrop seen = target.Result();
        EXPECT_EQ(seen.Messages, (std::vector<uint32_t>{Atom("XdndEnter"), Atom("XdndPosition"),
                                                        Atom("XdndLeave")}));
        EXPECT_TRUE(seen.Data.isEmpty());
        xcb_destroy_window(target.X().Connection(), window);
        target.Sync();
    }
}

TEST_F(XdndHandOverTest, AProxyIsFollowedOnlyWhenItNamesItself) {
    for (const bool selfNamed : {true, false}) {
        FakeXdndTarget real(display_->Name());
        FakeXdndTarget proxy(display_->Name());
        const uint32_t window = real.MakeWindow(QRect(100, 400, 100, 100), 5);
        const uint32_t relay = proxy.MakeWindow(QRect(-50, -50, 10, 10), 5);
        real.SetProperty(window, "XdndProxy", XCB_ATOM_WINDOW, relay);
        if (selfNamed)
            proxy.SetProperty(relay, "XdndProxy", XCB_ATOM_WINDOW, relay);
        real.Serve(FakeXdndTarget::Answer::Accept);
        proxy.Serve(FakeXdndTarget::Answer::Accept);
        EXPECT_EQ(XdndHandOver::Run(real.X().ReadAware(window), QPoint(120, 420), kFiles,
                                    display_->Name(), kAnswered),
                  Result::Delivered);
        const SeenDrop atProxy = proxy.Result(selfNamed ? FakeXdndTarget::kPatientMs : 200);
        const SeenDrop atReal = real.Result(selfNamed ? 200 : FakeXdndTarget::kPatientMs);
        const SeenDrop& got = selfNamed ? atProxy : atReal;
        EXPECT_EQ(got.Data, kFiles) << selfNamed;
        ASSERT_FALSE(got.Fields.empty()) << selfNamed;
        EXPECT_EQ(got.Fields.front(), window) << selfNamed;
        EXPECT_TRUE((selfNamed ? atReal : atProxy).Messages.empty()) << selfNamed;
        xcb_destroy_window(real.X().Connection(), window);
        real.Sync();
    }
}

TEST_F(XdndHandOverTest, FindsTheDeepestAwareWindowUnderThePoint) {
    const uint32_t outer = target_->MakeWindow(QRect(0, 0, 300, 300), 5);
    const uint32_t plain = target_->MakeWindow(QRect(10, 10, 200, 200), 0, outer);
    const uint32_t inner = target_->MakeWindow(QRect(20, 20, 50, 50), 4, plain);
    X11Windows& x = target_->X();
    EXPECT_EQ(x.AwareAt(QPoint(40, 40)).Window, inner);
    EXPECT_EQ(x.AwareAt(QPoint(40, 40)).Version, 4);
    EXPECT_EQ(x.AwareAt(QPoint(15, 15)).Window, outer);
    EXPECT_EQ(x.AwareAt(QPoint(250, 250)).Window, outer);
    EXPECT_FALSE(x.AwareAt(QPoint(700, 500)).IsGiven());
    // Our own windows count as taking drops whatever they announce.
    EXPECT_EQ(x.AwareAt(QPoint(15, 15), {plain}).Window, plain);
    // Too old a version takes no files.
    const uint32_t old = target_->MakeWindow(QRect(600, 500, 50, 50), 2);
    EXPECT_FALSE(x.ReadAware(old).IsGiven());
}
} // namespace
