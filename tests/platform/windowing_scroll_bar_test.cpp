#include "platform/windowing/scroll_bar.h"
#include "windowing_test_util.h"

namespace {

const char* CodeName(TScrollCode c) {
    // The code's numeric value picks the name, so the entries must keep the order of the
    // TScrollCode values.
    static const char* const names[] = {"LineUp", "LineDown", "PageUp", "PageDown", "Position",
                                        "Track",  "Top",      "Bottom", "EndScroll"};
    return names[c];
}

class ScrollBarInput : public WindowingTest {
  protected:
    void SetUp() override {
        // The base goes first because it makes host, which the bar needs as its owner and parent.
        WindowingTest::SetUp();
        bar = new TScrollBar(host);
        bar->SetParent(host);
        bar->SetKind(sbVertical);
        bar->SetBounds(0, 0, ScrollBarThickness, 200);
        bar->SetParams(50, 0, 1000);
        bar->SetSmallChange(16);
        bar->SetLargeChange(150);
        bar->SetPageSize(181);
        bar->OnScroll = [this](TObject* sender, TScrollCode code, int& pos) {
            EXPECT_EQ(sender, bar);
            log.push_back(std::string(CodeName(code)) + " " + std::to_string(pos));
            // The position is a reference, so writing it here changes where the bar goes. The log
            // above keeps the bar's own proposal. A negative override leaves the proposal alone,
            // which still lets a test force 0.
            if (override >= 0) pos = override;
        };
        ShowHost();
    }
    TPoint Centre(test_input::ScrollBarPart part) {
        // The rectangle is read at the time of the call, and the thumb and the track beside it
        // move with the position. Set the position before asking for a part.
        const TRect r = test_input::ScrollBarPartRect(bar, part);
        return Point((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
    void ClickPart(test_input::ScrollBarPart part) {
        const TPoint p = Centre(part);
        test_input::Click(bar, mbLeft, p.X, p.Y);
    }
    TScrollBar* bar = nullptr;
    int override = -1;
    std::vector<std::string> log;
};

using Log = std::vector<std::string>;

TEST_F(ScrollBarInput, KindTurnsTheBarAndStartsWithTheClassLibraryDefaults) {
    TScrollBar fresh(nullptr);
    EXPECT_EQ(fresh.Kind(), sbHorizontal);
    EXPECT_EQ(fresh.Width(), 121);
    EXPECT_EQ(fresh.Height(), ScrollBarThickness);
    EXPECT_EQ(std::make_tuple(fresh.Min(), fresh.Max(), fresh.Position()),
              std::make_tuple(0, 100, 0));
    EXPECT_TRUE(fresh.TabStop());
    fresh.SetKind(sbVertical);
    EXPECT_EQ(fresh.Width(), ScrollBarThickness);
    EXPECT_EQ(fresh.Height(), 121);
}

TEST_F(ScrollBarInput, ClicksOnArrowsAndTrackGiveLineAndPageCodes) {
    // Steps are cut off at the ends: 10 - 16 = -6 becomes 0, and 800 + 150 = 950 becomes 820.
    struct Case {
        test_input::ScrollBarPart part;
        int start;
        Log expected;
        int end;
    };
    // Range 0..1000 with a page of 181: positions go to 820.
    const Case cases[] = {
        {test_input::LineDownArrow, 50, {"LineDown 66", "EndScroll 66"}, 66},
        {test_input::LineUpArrow, 50, {"LineUp 34", "EndScroll 34"}, 34},
        {test_input::LineUpArrow, 10, {"LineUp 0", "EndScroll 0"}, 0},
        {test_input::PageDownTrack, 50, {"PageDown 200", "EndScroll 200"}, 200},
        {test_input::PageDownTrack, 800, {"PageDown 820", "EndScroll 820"}, 820},
        {test_input::PageUpTrack, 500, {"PageUp 350", "EndScroll 350"}, 350},
    };
    for (const Case& c : cases) {
        log.clear();
        bar->SetPosition(c.start);
        ClickPart(c.part);
        EXPECT_EQ(log, c.expected) << "part " << c.part << " from " << c.start;
        EXPECT_EQ(bar->Position(), c.end);
    }
}

TEST_F(ScrollBarInput, KeysOnAFocusedBarGiveTheirCodes) {
    bar->SetFocus();
    struct Case {
        uint16_t key;
        Log expected;
    };
    const Case cases[] = {
        {VK_DOWN, {"LineDown 66", "EndScroll 66"}},   {VK_UP, {"LineUp 34", "EndScroll 34"}},
        {VK_NEXT, {"PageDown 200", "EndScroll 200"}}, {VK_PRIOR, {"PageUp 0", "EndScroll 0"}},
        {VK_HOME, {"Top 0", "EndScroll 0"}},          {VK_END, {"Bottom 820", "EndScroll 820"}},
    };
    for (const Case& c : cases) {
        log.clear();
        // Back to 50 before each key, as the key before it moved the bar. From there PageUp
        // reaches 50 - 150 = -100, which is cut to 0.
        bar->SetPosition(50);
        test_input::Key(bar, c.key);
        EXPECT_EQ(log, c.expected) << "key " << c.key;
    }
}

TEST_F(ScrollBarInput, DraggingTheThumbTracksThenReportsThePosition) {
    const TPoint p = Centre(test_input::Thumb);
    test_input::MouseDown(bar, mbLeft, p.X, p.Y);
    test_input::MouseMove(bar, p.X, p.Y + 10000, {ssLeft});  // far past the end
    test_input::MouseUp(bar, mbLeft, p.X, p.Y + 10000);
    // Pressing the button logs nothing. The move gives Track, and the release gives Position and
    // then EndScroll.
    EXPECT_EQ(log, (Log{"Track 820", "Position 820", "EndScroll 820"}));
    EXPECT_EQ(bar->Position(), 820);
}

TEST_F(ScrollBarInput, TheHandlerDecidesThePosition) {
    // The arrow proposes 50 + 16 = 66 and the handler answers 7, for the EndScroll that follows as
    // well.
    override = 7;
    ClickPart(test_input::LineDownArrow);
    EXPECT_EQ(bar->Position(), 7);
}

TEST_F(ScrollBarInput, PositionsAreThirtyTwoBit) {
    bar->SetParams(0, 0, 5000000);
    bar->SetPageSize(400);
    // The last position is 4999601, far beyond what 16 bits hold (65535), so a cut-down value
    // anywhere on the way would fail here.
    EXPECT_EQ(bar->MaxPosition(), 5000000 - 400 + 1);
    bar->SetPosition(4000000);
    EXPECT_EQ(bar->Position(), 4000000);
    bar->SetFocus();
    log.clear();
    test_input::Key(bar, VK_END);
    EXPECT_EQ(log, (Log{"Bottom 4999601", "EndScroll 4999601"}));
    // The End key has left the thumb at the bottom, so this drag crosses the whole range back to
    // 0.
    const TPoint p = Centre(test_input::Thumb);
    test_input::MouseDown(bar, mbLeft, p.X, p.Y);
    test_input::MouseMove(bar, p.X, -10000, {ssLeft});
    test_input::MouseUp(bar, mbLeft, p.X, -10000);
    EXPECT_EQ(bar->Position(), 0);
}

TEST_F(ScrollBarInput, SetParamsKeepsThePositionInRangeAndRaisesNoScroll) {
    struct Case {
        int position, min, max, page;
        int expected;
    };
    // With a page the last position is Max - page + 1, so 1000 - 101 + 1 = 900; with page 0 it is
    // Max itself. A page of 200 over 0..10 would give -189, so Min wins.
    const Case cases[] = {
        {500, 0, 1000, 0, 500}, {2000, 0, 1000, 0, 1000},
        {-5, 0, 1000, 0, 0},    {990, 0, 1000, 101, 900},
        {30, 0, 10, 200, 0},    {5, 10, 3, 0, 10},  // Max below Min counts as Min
    };
    for (const Case& c : cases) {
        bar->SetPageSize(c.page);
        bar->SetParams(c.position, c.min, c.max);
        EXPECT_EQ(bar->Position(), c.expected)
            << c.position << " in " << c.min << ".." << c.max << " page " << c.page;
    }
    EXPECT_TRUE(log.empty());
}

}  // namespace
