#include <gtest/gtest.h>

#include "frame_host.h"
#include "platform/windowing/test_input.h"

namespace {

// Three columns 100, 200 and 100 wide; the frames' bevels (2 pixels) are
// where the mouse meets the frame itself rather than its viewer.
class BorderDrag : public BrowserTest {
  protected:
    void SetUp() override {
        BrowserTest::SetUp();
        host.Serve("proto://h/three.htm", Document());
        host.Serve("proto://h/a.htm", Coloured("#FFFFFF"));
        browser->LoadURL("proto://h/three.htm");
        ASSERT_EQ(Frames().size(), 3u);
    }
    // Called from SetUp, not from a constructor, so a derived fixture's override takes effect. The
    // star column gets what the fixed ones leave, 400 - 100 - 100 = 200, which puts the lines at
    // 100 and 300.
    virtual std::string Document() {
        return "<FRAMESET COLS=\"100,*,100\"><FRAME SRC=\"a.htm\"><FRAME SRC=\"a.htm\">"
               "<FRAME SRC=\"a.htm\"></FRAMESET>";
    }
    TcvFrame* Left() { return Frames()[0]; }
};

TEST_F(BorderDrag, TheSplitCursorShowsWithinFourPixelsOfALine) {
    TcvFrameSet* set = browser->CurrentSet;
    ASSERT_EQ(set->LinePos[1], 100);
    // Five pixels left of the line: the normal cursor.
    set->BorderMouseMove(Left(), {}, 95, 150);
    EXPECT_EQ(Left()->Cursor(), browser->Cursor());
    set->BorderMouseMove(Left(), {}, 96, 150);
    EXPECT_EQ(Left()->Cursor(), crHSplit);
    // Through the frame itself, with its own coordinates.
    test_input::MouseMove(Left(), 50, 1);
    EXPECT_EQ(Left()->Cursor(), browser->Cursor());
    test_input::MouseMove(Left(), 98, 150);
    EXPECT_EQ(Left()->Cursor(), crHSplit);
}

// The line goes to the mouse position itself: pressed at 98 and released at 160, it ends at 160,
// without the 2 pixels of offset. The middle frame then spans 160 to 300, which is 140.
TEST_F(BorderDrag, ADragMovesTheLineAndOnlyTheTwoNeighboursChange) {
    TcvFrameSet* set = browser->CurrentSet;
    test_input::MouseMove(Left(), 98, 150);
    test_input::MouseDown(Left(), mbLeft, 98, 150);
    EXPECT_EQ(set->DraggingSet, set);
    test_input::MouseMove(Left(), 160, 150, {ssLeft});
    test_input::MouseUp(Left(), mbLeft, 160, 150);
    EXPECT_EQ(set->DraggingSet, nullptr);
    EXPECT_EQ(Frames()[0]->Width(), 160);
    EXPECT_EQ(Frames()[1]->Left(), 160);
    EXPECT_EQ(Frames()[1]->Width(), 140);
    EXPECT_EQ(Frames()[2]->Width(), 100);
}

TEST_F(BorderDrag, TheDragIsConfinedBetweenTheNeighbouringLines) {
    TcvFrameSet* set = browser->CurrentSet;
    test_input::MouseMove(Left(), 98, 150);
    test_input::MouseDown(Left(), mbLeft, 98, 150);
    // Far beyond the next line (at 300): the tracked position stops before it.
    test_input::MouseMove(Left(), 390, 150, {ssLeft});
    // The bar is 2 pixels wide around the tracked position, here 299, one short of the next line.
    // The middle frame so keeps 300 - 299 = 1 pixel.
    EXPECT_EQ(set->DragBar.Left, 298);
    EXPECT_EQ(set->DragBar.Right, 300);
    test_input::MouseUp(Left(), mbLeft, 390, 150);
    EXPECT_EQ(set->LinePos[1], 299);
    EXPECT_EQ(Frames()[2]->Width(), 100);
    EXPECT_GE(Frames()[1]->Width(), 1);
}

TEST_F(BorderDrag, TheDragLineIsDrawnInTheWindow) {
    test_input::MouseMove(Left(), 98, 150);
    test_input::MouseDown(Left(), mbLeft, 98, 150);
    test_input::MouseMove(Left(), 200, 150, {ssLeft});
    auto during = Paint();
    // For a position of 200 the bar covers columns 199 and 200; the sample at y = 10 shows that it
    // also reaches up near the top.
    EXPECT_EQ(during->Pixel(199, 150), clGray);
    EXPECT_EQ(during->Pixel(200, 150), clGray);
    EXPECT_EQ(during->Pixel(199, 10), clGray);
    test_input::MouseUp(Left(), mbLeft, 200, 150);
    // Released: the bar is gone and the frames meet at the new line.
    auto after = Paint();
    EXPECT_NE(after->Pixel(199, 150), clGray);
    EXPECT_EQ(browser->CurrentSet->LinePos[1], 200);
}

class FixedBorder : public BorderDrag {
  protected:
    std::string Document() override {
        return "<FRAMESET COLS=\"100,*,100\"><FRAME SRC=\"a.htm\" NORESIZE><FRAME SRC=\"a.htm\">"
               "<FRAME SRC=\"a.htm\"></FRAMESET>";
    }
};

TEST_F(FixedBorder, ALineTouchingANoresizeFrameCannotBeDragged) {
    TcvFrameSet* set = browser->CurrentSet;
    EXPECT_TRUE(set->LineFixed[1]);
    EXPECT_FALSE(set->LineFixed[2]);
    set->BorderMouseMove(Frames()[1], {}, 102, 150);
    EXPECT_EQ(Frames()[1]->Cursor(), browser->Cursor());
    set->BorderMouseDown(Frames()[1], mbLeft, {}, 102, 150);
    EXPECT_EQ(set->DraggingSet, nullptr);
    // The other line still moves.
    set->BorderMouseMove(Frames()[1], {}, 298, 150);
    EXPECT_EQ(Frames()[1]->Cursor(), crHSplit);
}

}  // namespace

namespace {

class NestedBorderDrag : public BorderDrag {
  protected:
    std::string Document() override {
        return "<FRAMESET COLS=\"100,*\"><FRAME SRC=\"a.htm\"><FRAMESET ROWS=\"*,*\">"
               "<FRAME SRC=\"a.htm\"><FRAME SRC=\"a.htm\"></FRAMESET></FRAMESET>";
    }
};

TEST_F(NestedBorderDrag, ALineOfANestedSetIsDraggedInThatSet) {
    TcvFrame* upper = Frames()[1];
    TcvSubFrameSet* nested = upper->ParentSet;
    ASSERT_NE(nested, browser->CurrentSet);
    ASSERT_EQ(nested->LinePos[1], 150);
    // On the upper frame's lower bevel, 2 pixels above the row line.
    test_input::MouseMove(upper, 150, 148);
    EXPECT_EQ(upper->Cursor(), crVSplit);
    test_input::MouseDown(upper, mbLeft, 150, 148);
    EXPECT_EQ(browser->CurrentSet->DraggingSet, nested);
    test_input::MouseMove(upper, 150, 200, {ssLeft});
    EXPECT_EQ(nested->DragBar.Top, 199);
    test_input::MouseUp(upper, mbLeft, 150, 200);
    EXPECT_EQ(nested->LinePos[1], 200);
    EXPECT_EQ(upper->Height(), 200);
    EXPECT_EQ(Frames()[2]->Top(), 200);
    EXPECT_EQ(Frames()[2]->Height(), 100);
    // The page's own line stayed where it was.
    EXPECT_EQ(browser->CurrentSet->LinePos[1], 100);
}

}  // namespace
