#include "platform/runtime/color.h"
#include "platform/windowing/scroll_box.h"
#include "windowing_test_util.h"

namespace {

// A box of 200 x 100 in the host, with one panel inside as its content.
class ScrollBoxTest : public WindowingTest {
  protected:
    void SetUp() override {
        WindowingTest::SetUp();
        box = new TScrollBox(host);
        box->SetParent(host);
        box->SetBounds(10, 10, 200, 100);
        box->SetColor(clBtnFace);
        // Set after SetBounds, so the sizing done in the setup is not recorded. The client size is
        // read inside the handler, which shows what a handler would see at that moment.
        box->OnResize = [this](TObject*) {
            resizes.push_back(Size(box->ClientWidth(), box->ClientHeight()));
        };
        content = new TPanel(box);
        content->SetBevelOuter(bvNone);
        content->SetColor(clRed);
        content->SetParent(box);
    }
    // The content and the ranges the box scrolls over it.
    void Content(int w, int h) {
        // Left and Top are kept because they carry the scroll offset. The two ranges are then set
        // one after the other, so the box may pass through a state with only the first one
        // changed.
        content->SetBounds(content->Left(), content->Top(), w, h);
        box->HorzScrollBar().SetRange(w);
        box->VertScrollBar().SetRange(h);
    }
    static TPoint Size(int w, int h) { return Point(w, h); }
    // The box has two bars, so the caller names the one whose part is meant.
    TPoint Centre(TScrollBar* bar, test_input::ScrollBarPart part) {
        const TRect r = test_input::ScrollBarPartRect(bar, part);
        return Point((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }

    TScrollBox* box = nullptr;
    TPanel* content = nullptr;
    std::vector<TPoint> resizes;
};

TEST_F(ScrollBoxTest, ABarShowsWhenItsRangeExceedsTheRoomTheOtherBarLeaves) {
    // The table holds for a thickness from 11 to 17: 190 must not fit in 200 - t, while 183 must.
    // Another thickness needs new rows. In the 190 x 150 case, 150 exceeds 100 and brings the
    // vertical bar, which leaves less than 190 across and so brings the horizontal one too. A
    // range equal to the room, as in 200 x 100, shows no bar.
    const int t = ScrollBarThickness;
    struct Case {
        int w, h;
        bool horz, vert;
    } cases[] = {
        {150, 80, false, false},
        {200, 100, false, false},
        {300, 80, true, false},
        {150, 150, false, true},
        {300, 300, true, true},
        // Each fits alone, but the other bar takes the room it needed.
        {190, 150, true, true},
        {300, 90, true, true},
        {183, 150, false, true},
        {300, 83, true, false},
    };
    for (const Case& c : cases) {
        Content(c.w, c.h);
        EXPECT_EQ(box->HorzScrollBar().IsScrollBarVisible(), c.horz) << c.w << "x" << c.h;
        EXPECT_EQ(box->VertScrollBar().IsScrollBarVisible(), c.vert) << c.w << "x" << c.h;
        EXPECT_EQ(box->HorzScrollBar().Bar()->Visible(), c.horz);
        EXPECT_EQ(box->VertScrollBar().Bar()->Visible(), c.vert);
        EXPECT_EQ(box->ClientWidth(), 200 - (c.vert ? t : 0));
        EXPECT_EQ(box->ClientHeight(), 100 - (c.horz ? t : 0));
    }
    // A bar that is not Visible never shows, however far the range reaches.
    Content(1000, 1000);
    box->HorzScrollBar().SetVisible(false);
    EXPECT_FALSE(box->HorzScrollBar().IsScrollBarVisible());
    EXPECT_TRUE(box->VertScrollBar().IsScrollBarVisible());
    // With the horizontal bar gone its strip returns to the client area, though the range still
    // reaches to 1000.
    EXPECT_EQ(box->ClientHeight(), 100);
    box->VertScrollBar().SetVisible(false);
    EXPECT_EQ(box->ClientWidth(), 200);
}

TEST_F(ScrollBoxTest, PositionsStayInTheRangeAndMoveTheContent) {
    Content(400, 300);
    ShowHost();
    const int t = ScrollBarThickness;
    box->HorzScrollBar().SetPosition(1000);
    box->VertScrollBar().SetPosition(50);
    // Both bars show, so the view is 200 - t wide and the last position is the range less that
    // width.
    EXPECT_EQ(box->HorzScrollBar().Position(), 400 - (200 - t));
    EXPECT_EQ(box->VertScrollBar().Position(), 50);
    EXPECT_EQ(content->Left(), -(400 - (200 - t)));
    EXPECT_EQ(content->Top(), -50);
    EXPECT_EQ(box->HorzScrollBar().Bar()->Position(), 400 - (200 - t));
    EXPECT_EQ(box->VertScrollBar().Bar()->Position(), 50);
    box->VertScrollBar().SetPosition(-5);
    EXPECT_EQ(content->Top(), 0);
    // A smaller range pulls the position back; a bar that goes holds 0.
    box->HorzScrollBar().SetRange(250);
    EXPECT_EQ(box->HorzScrollBar().Position(), 250 - (200 - t));
    EXPECT_EQ(content->Left(), -(250 - (200 - t)));
    box->HorzScrollBar().SetVisible(false);
    EXPECT_EQ(box->HorzScrollBar().Position(), 0);
    EXPECT_EQ(content->Left(), 0);
    // A hidden bar has nowhere to scroll, so the request for 30 is dropped.
    box->HorzScrollBar().SetPosition(30);
    EXPECT_EQ(box->HorzScrollBar().Position(), 0);
}

TEST_F(ScrollBoxTest, TheThumbMovesTheContentWhileDraggedOnlyWithTracking) {
    // This width just fits beside the vertical bar, so no horizontal bar appears.
    Content(200 - ScrollBarThickness, 1000);
    ShowHost();
    TScrollBar* bar = box->VertScrollBar().Bar();
    for (bool tracking : {true, false}) {
        // Back to the top before the thumb is located, as the round before has moved it.
        box->VertScrollBar().SetPosition(0);
        box->VertScrollBar().SetTracking(tracking);
        const TPoint p = Centre(bar, test_input::Thumb);
        test_input::MouseDown(bar, mbLeft, p.X, p.Y);
        test_input::MouseMove(bar, p.X, p.Y + 20, {ssLeft});
        // Without this the checks below could pass with 0 on both sides although the drag did
        // nothing.
        ASSERT_GT(bar->Position(), 0);
        if (tracking) {
            EXPECT_EQ(box->VertScrollBar().Position(), bar->Position());
            EXPECT_EQ(content->Top(), -bar->Position());
        } else {
            // Without tracking the inner bar runs ahead of the box during the drag, and the two
            // agree again on release.
            EXPECT_EQ(box->VertScrollBar().Position(), 0);
            EXPECT_EQ(content->Top(), 0);
        }
        test_input::MouseUp(bar, mbLeft, p.X, p.Y + 20);
        EXPECT_EQ(box->VertScrollBar().Position(), bar->Position()) << tracking;
        EXPECT_EQ(content->Top(), -bar->Position());
    }
    // The arrow steps by the increment.
    box->VertScrollBar().SetPosition(0);
    // Tracking is still off from the last round, so this also shows that arrow steps don't depend
    // on it.
    box->VertScrollBar().SetIncrement(7);
    const TPoint down = Centre(bar, test_input::LineDownArrow);
    test_input::Click(bar, mbLeft, down.X, down.Y);
    EXPECT_EQ(box->VertScrollBar().Position(), 7);
    EXPECT_EQ(content->Top(), -7);
}

TEST_F(ScrollBoxTest, TheWheelScrollsVerticallyOrGoesOnWhenThereIsNoBar) {
    int hostTurns = 0;
    host->OnMouseWheel = [&](TObject*, TShiftState, int, TPoint, bool& handled) {
        ++hostTurns;
        handled = true;
    };
    Content(100, 50);
    ShowHost();
    // The wheel goes to the panel inside, which has no handler. With no bar to move, the box lets
    // it pass on to the host.
    test_input::Wheel(content, -120, 10, 10);
    EXPECT_EQ(hostTurns, 1);
    Content(100, 1000);
    test_input::Wheel(content, -120, 10, 10);
    EXPECT_EQ(hostTurns, 1);
    // A delta of -120 scrolls down three increments. The count of 1 above shows that the box kept
    // this turn from the host.
    EXPECT_EQ(box->VertScrollBar().Position(), 3 * box->VertScrollBar().Increment());
    EXPECT_EQ(content->Top(), -box->VertScrollBar().Position());
    // Twice the distance back up would end three increments above the top, so it stops at 0.
    test_input::Wheel(content, 2 * 120, 10, 10);
    EXPECT_EQ(box->VertScrollBar().Position(), 0);
    // The box's own handler comes first.
    box->OnMouseWheel = [](TObject*, TShiftState, int, TPoint, bool& handled) { handled = true; };
    // Without the handler this turn would scroll down three increments; marking it handled leaves
    // the box at 0.
    test_input::Wheel(content, -120, 10, 10);
    EXPECT_EQ(box->VertScrollBar().Position(), 0);
}

TEST_F(ScrollBoxTest, ABarThatComesOrGoesRaisesOnResizeWithTheNewClientArea) {
    Content(100, 50);
    resizes.clear();
    Content(100, 500);
    // Only the vertical range changes between the two calls, so one bar comes and one event is
    // due.
    ASSERT_EQ(resizes.size(), 1u);
    EXPECT_EQ(resizes[0].X, 200 - ScrollBarThickness);
    EXPECT_EQ(resizes[0].Y, 100);
    Content(100, 400);  // the bar stays: no change of the client area
    EXPECT_EQ(resizes.size(), 1u);
    Content(100, 50);
    ASSERT_EQ(resizes.size(), 2u);
    EXPECT_EQ(resizes[1].X, 200);
    // A change of size shows the bars the new size needs before OnResize.
    resizes.clear();
    Content(300, 50);
    resizes.clear();
    // At 400 wide the range of 300 fits and the bar goes. The last event must report the full
    // height of 100; one measured with the bar still there would report 100 - t. Several events
    // may come, so only the last is checked.
    box->SetBounds(10, 10, 400, 100);
    ASSERT_FALSE(resizes.empty());
    EXPECT_EQ(resizes.back().Y, 100);
    EXPECT_FALSE(box->HorzScrollBar().IsScrollBarVisible());
}

TEST_F(ScrollBoxTest, TheBarsAndTheirCornerLieAboveTheContent) {
    const int t = ScrollBarThickness;
    Content(400, 300);
    // A control put into the box later still lies beneath the bars.
    auto* later = new TPanel(box);
    later->SetBevelOuter(bvNone);
    later->SetColor(clLime);
    later->SetParent(box);
    later->SetBounds(0, 0, 400, 300);
    ShowHost();
    const TColor red = ColorToRGB(clRed), lime = ColorToRGB(clLime);
    // Proves that the later panel is painted and covers the content. Otherwise the checks for "not
    // lime" would pass on an empty picture.
    EXPECT_EQ(test_input::ShownPixel(box, 50, 50), lime);
    for (TPoint p : {Point(50, 100 - t / 2), Point(200 - t / 2, 50), Point(200 - t / 2, 100 - 2)}) {
        const TColor c = test_input::ShownPixel(box, p.X, p.Y);
        EXPECT_NE(c, lime) << p.X << "," << p.Y;
        EXPECT_NE(c, red) << p.X << "," << p.Y;
    }
    // The corner belongs to neither bar and shows the box's own colour from the setup. That is a
    // system colour, so it is resolved to RGB before it is compared with a pixel.
    EXPECT_EQ(test_input::ShownPixel(box, 200 - t / 2, 100 - t / 2), ColorToRGB(clBtnFace));
    // The content moves under them.
    box->HorzScrollBar().SetPosition(100);
    EXPECT_EQ(later->Left(), -100);
    EXPECT_EQ(content->Left(), -100);
}

}  // namespace
