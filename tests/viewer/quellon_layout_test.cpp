/*
 * Checks how the viewer sizes its panel and scroll bars and how scrolling input moves the
 * document. The sizing tests write DocHeight and DocWidth by hand or load paragraphs, then compare
 * the resulting geometry with worked numbers. The scrolling tests start from sixty loaded
 * paragraphs and send keys, wheel turns, bar codes or mouse events. Whatever the input, the scroll
 * position, the document's YOffset and the vertical bar's position have to agree and stay between
 * 0 and MaxScroll(). Keys need a shown, focused viewer, which the second fixture's setup provides.
 */
#include "viewer_test_util.h"

namespace {

// The viewer is 300 x 200 with margins 10 and 5 and bars 17 pixels thick.
struct BarCase {
    const char* name;
    TScrollStyle bars;
    THTMLBorderStyle border;
    int docHeight;
    int docWidth;
    bool vertical;
    bool horizontal;
    int panelWidth;
    int panelHeight;
    // The larger of the panel width and 20 + docWidth, with docWidth capped at 2000: 281 against
    // 120 gives 281, 281 against 290 gives 290.
    int horzMax;
};

using ScrollBarSizing = ViewerTest;

TEST_F(ScrollBarSizing, BarsShowAndThePanelShrinksForEveryCombination) {
    // M = 20 + docWidth; the vertical bar shows from H - 2 = 198, or from
    // H - 2 - S = 181 when the horizontal bar shows as well.
    const std::vector<BarCase> cases = {
        {"height H-2 shows the vertical bar", ssBoth, htFocused, 198, 100, true, false, 281, 198,
         281},
        {"one pixel less does not", ssBoth, htFocused, 197, 100, false, false, 298, 198, 298},
        {"wide enough for both from H-2-S", ssBoth, htFocused, 181, 270, true, true, 281, 181, 290},
        {"one pixel less shows neither", ssBoth, htFocused, 180, 270, false, false, 298, 198, 298},
        {"wider than the control", ssBoth, htFocused, 100, 290, false, true, 298, 181, 310},
        {"tall and wide", ssBoth, htFocused, 1000, 400, true, true, 281, 181, 420},
        {"capped at 2000", ssBoth, htFocused, 100, 5000, false, true, 298, 181, 2020},
        {"none shows no bar", ssNone, htFocused, 1000, 400, false, false, 298, 198, 420},
        {"vertical only", ssVertical, htFocused, 1000, 400, true, false, 281, 198, 420},
        {"vertical only, short", ssVertical, htFocused, 197, 400, false, false, 298, 198, 420},
        {"horizontal only", ssHorizontal, htFocused, 1000, 400, false, true, 298, 181, 420},
        {"horizontal only, narrow", ssHorizontal, htFocused, 1000, 200, false, false, 298, 198,
         298},
        {"no border: the panel fills the control", ssBoth, htNone, 198, 100, true, false, 283, 200,
         283},
        {"no border, short", ssBoth, htNone, 197, 100, false, false, 300, 200, 300},
        {"single border", ssBoth, htSingle, 198, 100, true, false, 281, 198, 281},
    };
    for (const BarCase& c : cases) {
        SCOPED_TRACE(c.name);
        viewer->SetBorderStyle(c.border);
        viewer->SetScrollBars(c.bars);
        // Assigned after the two setters because SetScrollBars lays the document out again and can
        // replace DocHeight, as a test below shows.
        viewer->DocHeight = c.docHeight;
        viewer->DocWidth = c.docWidth;
        viewer->UpdateScrollBars();
        EXPECT_EQ(viewer->VertBar->Visible(), c.vertical);
        EXPECT_EQ(viewer->HorzBar->Visible(), c.horizontal);
        EXPECT_EQ(viewer->DrawPanel->Width(), c.panelWidth);
        EXPECT_EQ(viewer->DrawPanel->Height(), c.panelHeight);
        // The border costs the panel a pixel on each side, but the bar threshold stays 198 without
        // one, as the two htNone rows with 198 and 197 show.
        const int b = c.border == htNone ? 0 : 1;
        EXPECT_EQ(viewer->DrawPanel->Left(), b);
        EXPECT_EQ(viewer->DrawPanel->Top(), b);
        EXPECT_EQ(viewer->EdgePanel->Visible(), b == 1);
        EXPECT_EQ(viewer->HorzBar->Max(), c.horzMax);
        EXPECT_EQ(viewer->DocWidth, std::min(c.docWidth, 2000));
        EXPECT_EQ(viewer->VertBar->Max32, c.docHeight);
        EXPECT_EQ(viewer->VertBar->Page32, c.panelHeight + 1);
        EXPECT_EQ(viewer->VertBar->LargeChange(), c.panelHeight - 16);
        // The vertical bar keeps the full inner height even beside a horizontal bar, and its place
        // is checked while hidden too. With a border that is 282, 1, 299, 199.
        EXPECT_TRUE(
            SameRect(viewer->VertBar->BoundsRect(), Rect(300 - 17 - b, b, 300 - b, 200 - b)));
        // The horizontal bar's right edge: 283 when the vertical bar takes its 17 pixels, else
        // 300. The page step is 20 less, so 263 or 280.
        const int pw = c.vertical ? 283 : 300;
        EXPECT_TRUE(SameRect(viewer->HorzBar->BoundsRect(), Rect(b, 200 - 17 - b, pw, 200 - b)));
        EXPECT_EQ(viewer->HorzBar->LargeChange(), pw - 20);
    }
}

TEST_F(ScrollBarSizing, TheVerticalBarIsSentOnlyWhatChanged) {
    viewer->DocHeight = 1000;
    viewer->UpdateScrollBars();
    // The first update sets the baseline; a repeat with equal values must add nothing, and one
    // pixel more of height exactly one window update.
    const int updates = viewer->VertBar->WindowUpdates;
    viewer->UpdateScrollBars();
    EXPECT_EQ(viewer->VertBar->WindowUpdates, updates);
    viewer->DocHeight = 1001;
    viewer->UpdateScrollBars();
    EXPECT_EQ(viewer->VertBar->WindowUpdates, updates + 1);
}

TEST_F(ScrollBarSizing, WithoutAVerticalBarTheDocumentHasNoBottomMargin) {
    LoadHtml(Paragraphs(3));
    const int withBar = viewer->DocHeight;
    viewer->SetScrollBars(ssNone);
    EXPECT_EQ(viewer->DocHeight, withBar - viewer->MarginHeight());
    // The layout width gains the bar's width when no bar may show.
}

TEST_F(ScrollBarSizing, LayoutWidthZeroOrLessStillLaysOut) {
    viewer->SetBounds(0, 0, 10, 100);  // narrower than margins and bar
    LoadHtml(Paragraphs(3));
    EXPECT_GT(viewer->DocHeight, 0);
    EXPECT_EQ(viewer->Document->Count() > 0, true);
    viewer->SetBounds(0, 0, 0, 0);
    EXPECT_NO_THROW(viewer->DoLayout());
}

class Scrolling : public ViewerTest {
  protected:
    void SetUp() override {
        ViewerTest::SetUp();
        // ShowHost comes before SetFocus because a window must be visible to take the focus, and
        // the key tests rely on it; ProcessMessages then works off the messages this queued.
        ShowHost();
        LoadHtml(Paragraphs(60));
        viewer->SetFocus();
        Application->ProcessMessages();
    }
    int Pos() const { return viewer->GetScrollPos(); }
};

// Each row: a key from a start position, and where it leads.
struct KeyCase {
    const char* name;
    uint16_t key;
    int from;      // -1: the bottom
    int expected;  // -1: the bottom; -2: from + LargeChange; -3: from - LargeChange
};

TEST_F(Scrolling, KeysMoveByLinePageAndToTheEnds) {
    // A page is the panel height less one line of 16, so one line stays in sight. For a panel 198
    // high it is 182: page down from 0 reaches 182, page up from 300 reaches 118.
    const int large = viewer->DrawPanel->Height() - 16;
    const std::vector<KeyCase> cases = {
        {"down one line", VK_DOWN, 0, 16},
        {"up one line", VK_UP, 40, 24},
        {"up at the top stays", VK_UP, 0, 0},
        {"page down", VK_NEXT, 0, -2},
        {"page up", VK_PRIOR, 300, -3},
        {"page up near the top", VK_PRIOR, 10, 0},
        {"end shows the last panel-full", VK_END, 0, -1},
        {"down at the bottom stays", VK_DOWN, -1, -1},
        {"page down at the bottom stays", VK_NEXT, -1, -1},
        {"home", VK_HOME, 500, 0},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int from = c.from == -1 ? MaxScroll() : c.from;
        viewer->ScrollTo(from);
        ASSERT_EQ(Pos(), from);
        test_input::Key(viewer, c.key);
        int expected = c.expected;
        if (expected == -1) expected = MaxScroll();
        if (expected == -2) expected = from + large;
        if (expected == -3) expected = from - large;
        EXPECT_EQ(Pos(), expected);
        EXPECT_EQ(viewer->Document->YOffset, expected);
        EXPECT_EQ(viewer->VertBar->Position(), expected);
    }
}

TEST_F(Scrolling, TheHostsKeyHandlerRunsFirstAndMayChangeTheKey) {
    viewer->OnKeyDown = [](TObject*, uint16_t& key, TShiftState) {
        if (key == VK_DOWN) key = VK_END;
    };
    test_input::Key(viewer, VK_DOWN);
    EXPECT_EQ(Pos(), MaxScroll());
}

TEST_F(Scrolling, PageStepsNeverGoBackwardsOnASmallPanel) {
    // At heights 12 and 6 the panel height less 16 is negative, and an unlimited step would make
    // page down move up. LargeChange therefore has a floor of 1.
    for (int height : {40, 20, 12, 6}) {
        SCOPED_TRACE(height);
        viewer->SetBounds(0, 0, 300, height);
        viewer->ScrollTo(100);
        test_input::Key(viewer, VK_NEXT);
        EXPECT_GT(Pos(), 100);
        const int after = Pos();
        test_input::Key(viewer, VK_PRIOR);
        EXPECT_LT(Pos(), after);
        EXPECT_GE(viewer->VertBar->LargeChange(), 1);
    }
}

TEST_F(Scrolling, LeftAndRightMoveTheHorizontalBarInsideItsRange) {
    // Gives the bar a range of 0 to 400 by hand, so no wide document is needed. Right moves to 15,
    // and the second left stops at 0 instead of -15.
    viewer->HorzBar->SetParams(0, 0, 400);
    test_input::Key(viewer, VK_RIGHT);
    EXPECT_EQ(viewer->HorzBar->Position(), 15);
    test_input::Key(viewer, VK_LEFT);
    test_input::Key(viewer, VK_LEFT);
    EXPECT_EQ(viewer->HorzBar->Position(), 0);
}

TEST_F(Scrolling, TheWheelScrollsHalfItsDeltaAndStaysInRange) {
    test_input::Wheel(viewer->DrawPanel, -120, 50, 50);
    EXPECT_EQ(Pos(), 60);
    test_input::Wheel(viewer->DrawPanel, 360, 50, 50);
    EXPECT_EQ(Pos(), 0);
    viewer->ScrollTo(MaxScroll() - 10);
    test_input::Wheel(viewer->DrawPanel, -120, 50, 50);
    EXPECT_EQ(Pos(), MaxScroll());
}

TEST_F(Scrolling, ScrollToAndSetScrollPosClampToTheDocument) {
    viewer->ScrollTo(-50);
    EXPECT_EQ(Pos(), 0);
    viewer->ScrollTo(1 << 30);
    EXPECT_EQ(Pos(), MaxScroll());
    viewer->SetScrollPos(-1);
    EXPECT_EQ(Pos(), 0);
}

TEST_F(Scrolling, TheVerticalBarScrollsByItsCodes) {
    viewer->ScrollTo(300);
    int pos = 0;
    viewer->VerticalBarScrollForTest(scLineDown, pos);
    EXPECT_EQ(Pos(), 316);
    EXPECT_EQ(pos, 316);
    viewer->VerticalBarScrollForTest(scPageUp, pos);
    EXPECT_EQ(Pos(), 316 - viewer->VertBar->LargeChange());
    // With a page step above 158 the second page up would pass the top, as 316 less two steps is
    // below 0; it stops there.
    viewer->VerticalBarScrollForTest(scPageUp, pos);
    EXPECT_EQ(Pos(), 0);
    viewer->VerticalBarScrollForTest(scBottom, pos);
    EXPECT_EQ(Pos(), MaxScroll());
    // For scTrack pos is the input, the place to scroll to; for the line step above it came back
    // holding the new position.
    pos = 77;
    viewer->VerticalBarScrollForTest(scTrack, pos);
    EXPECT_EQ(Pos(), 77);
    viewer->VerticalBarScrollForTest(scTop, pos);
    EXPECT_EQ(Pos(), 0);
}

TEST_F(Scrolling, ClickingTheBarArrowScrollsALine) {
    const TRect arrow = test_input::ScrollBarPartRect(viewer->VertBar, test_input::LineDownArrow);
    test_input::Click(viewer->VertBar, mbLeft, (arrow.Left + arrow.Right) / 2,
                      (arrow.Top + arrow.Bottom) / 2);
    EXPECT_EQ(Pos(), 16);
    EXPECT_EQ(viewer->Document->YOffset, 16);
}

TEST_F(Scrolling, ADocumentTallerThan32767PixelsScrollsToItsEnd) {
    LoadHtml(Paragraphs(2500));
    // The last scroll position then lies above 32767, the limit of a signed 16-bit value, so a
    // position cut to 16 bits would fail below.
    ASSERT_GT(viewer->DocHeight, 40000);
    test_input::Key(viewer, VK_END);
    EXPECT_EQ(Pos(), MaxScroll());
    EXPECT_EQ(viewer->VertBar->Position(), MaxScroll());
    test_input::Key(viewer, VK_HOME);
    // Dragging the thumb to the bar's end reaches the document's end.
    const TRect thumb = test_input::ScrollBarPartRect(viewer->VertBar, test_input::Thumb);
    const int x = (thumb.Left + thumb.Right) / 2;
    test_input::MouseDown(viewer->VertBar, mbLeft, x, (thumb.Top + thumb.Bottom) / 2);
    // Moving 50 pixels past the bar's lower end pushes the thumb to its limit whatever its size.
    test_input::MouseMove(viewer->VertBar, x, viewer->VertBar->Height() + 50, {ssLeft});
    test_input::MouseUp(viewer->VertBar, mbLeft, x, viewer->VertBar->Height() + 50);
    EXPECT_EQ(Pos(), MaxScroll());
    EXPECT_EQ(viewer->Document->YOffset, MaxScroll());
}

TEST_F(Scrolling, AHeightChangeReclampsWithoutLayoutAWidthChangeKeepsTheReadingPlace) {
    viewer->ScrollTo(MaxScroll());
    const int layouts = viewer->LayoutCount;
    // The taller panel leaves less to scroll, so the old position is too large and must be
    // lowered. Line breaks depend on the width alone, so no layout runs.
    viewer->SetBounds(0, 0, 300, 300);
    EXPECT_EQ(viewer->LayoutCount, layouts);
    EXPECT_EQ(Pos(), MaxScroll());
    viewer->ScrollTo(400);
    const int place = viewer->GetPosition();
    viewer->SetBounds(0, 0, 250, 300);
    EXPECT_EQ(viewer->LayoutCount, layouts + 1);
    EXPECT_EQ(viewer->GetPosition(), place);
    // Taller than the document: back to the top.
    viewer->SetBounds(0, 0, 250, viewer->DocHeight + 100);
    EXPECT_EQ(Pos(), 0);
}

}  // namespace
