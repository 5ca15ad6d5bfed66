#include "engine/blocks/cell.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cell_fixture.h"
#include "engine/blocks/simple_blocks.h"
#include "engine/document/url_target.h"
#include "engine/support/selection_buffer.h"

namespace {

// GoogleTest builds a new object for every test, so the cell starts empty. The document sits in
// the base class, which is built before the cell and destroyed after it, so the cell's pointer to
// it holds for the cell's whole life.
class CellTest : public CellFixture {
  public:
    // A cell of the document, as a table cell holds one.
    TCell cell{&doc};

    // Layout reads and updates both cursor and maxWidth, so they are reset here; otherwise a
    // second layout in one test would go on from the first one's results. Afterwards cursor holds
    // the end position and maxWidth the widest block, while the return value is the cell's height.
    int LayOutCell(int width, int y = 0, int startCursor = 0) {
        cursor = startCursor;
        maxWidth = 0;
        return cell.Layout(&canvas, y, width, maxWidth, cursor);
    }
};

// Heights 10, 0 and 20 give the bands [0,10), nothing and [10,30). At y 10 the answer has to be
// block 2, not the empty block 1 that starts at the same place.
TEST_F(CellTest, SectionAtYSkipsBlocksWithoutHeight) {
    StandIn(10, 0, &cell);
    StandIn(0, 0, &cell);
    StandIn(20, 0, &cell);
    struct Case {
        int y;
        int index;  // -1: none
        int top;
    };
    const Case cases[] = {{0, 0, 0},   {9, 0, 0},   {10, 2, 10}, {15, 2, 10},
                          {29, 2, 10}, {30, -1, 0}, {500, -1, 0}};
    for (const Case& c : cases) {
        int top = -1, index = -1;
        TSectionBase* block = cell.SectionAtY(c.y, top, index);
        // On a miss only the null result is checked; top and index are left open.
        if (c.index < 0) {
            EXPECT_EQ(block, nullptr) << c.y;
            continue;
        }
        ASSERT_NE(block, nullptr) << c.y;
        EXPECT_EQ(block, cell.Section(c.index)) << c.y;
        EXPECT_EQ(index, c.index) << c.y;
        EXPECT_EQ(top, c.top) << c.y;
    }
}

TEST_F(CellTest, LayoutStacksBlocksAndCountsCursors) {
    StandInBlock* a = StandIn(10, 3, &cell);
    StandInBlock* b = StandIn(0, 0, &cell);
    StandInBlock* c = StandIn(25, 4, &cell);
    a->Width = 120;
    c->Width = 80;
    // Traced from y 100 and cursor 7: the first block takes 100 to 109 and positions 7 to 9, the
    // empty one sits at 110, the third also starts at 110 with cursor 10 and ends at 14.
    // CursorCount is the difference 14 - 7, and maxWidth the larger of 120 and 80, not the 400
    // offered.
    const int h = LayOutCell(400, 100, 7);
    EXPECT_EQ(h, 35);
    EXPECT_EQ(a->LaidOutAt, 100);
    EXPECT_EQ(b->LaidOutAt, 110);
    EXPECT_EQ(c->LaidOutAt, 110);
    EXPECT_EQ(c->FirstCursor, 10);
    EXPECT_EQ(cursor, 14);
    EXPECT_EQ(cell.TopY, 100);
    EXPECT_EQ(cell.FirstCursor, 7);
    EXPECT_EQ(cell.CursorCount, 7);
    EXPECT_EQ(maxWidth, 120);
    EXPECT_EQ(cell.Indents->Width, 400);
}

TEST_F(CellTest, LayoutStartsFromCleanIndents) {
    StandInBlock* a = StandIn(10, 0, &cell);
    // The float hangs 50 below the block's bottom at 10, which makes the height 60. An indent left
    // over from the first layout would raise the count checked at the end above 1.
    a->FloatBelow = 50;
    LayOutCell(400);
    // A second layout does not find the first one's float.
    EXPECT_EQ(LayOutCell(400), 60);
    EXPECT_EQ(cell.Indents->LeftIndents.Count(), 1);
}

TEST_F(CellTest, FloatBelowTheLastBlockMakesTheCellTaller) {
    struct Case {
        int top;
        int floatBelow;
        int height;
    };
    // The blocks end at 30 and the float 50 lower, at 80. With top 40 the height is still 80,
    // because it is measured from the cell's top and not from y 0.
    for (const Case c : {Case{0, 50, 80}, Case{40, 50, 80}, Case{0, 0, 30}}) {
        cell.Clear();
        StandIn(10, 0, &cell);
        StandIn(20, 0, &cell)->FloatBelow = c.floatBelow;
        EXPECT_EQ(LayOutCell(300, c.top), c.height) << c.top << " " << c.floatBelow;
    }
}

TEST_F(CellTest, TooManyColumnsCostsOnlyThatBlock) {
    StandInBlock* before = StandIn(10, 2, &cell);
    // The failing block is taken out of the cell and uses up neither its 40 pixels nor its 5
    // positions: the next block is laid out at 10 with cursor 2, and the total is 2 + 3 positions.
    StandIn(40, 5, &cell)->Fails = true;
    StandInBlock* after = StandIn(20, 3, &cell);
    const int h = LayOutCell(300);
    EXPECT_EQ(h, 30);
    ASSERT_EQ(cell.Count(), 2);
    EXPECT_EQ(cell.Section(0), before);
    EXPECT_EQ(cell.Section(1), after);
    EXPECT_EQ(after->LaidOutAt, 10);
    EXPECT_EQ(after->FirstCursor, 2);
    EXPECT_EQ(cell.CursorCount, 5);
    // The cell's layout runs inside the document's: no box yet.
    EXPECT_TRUE(messages.empty());
    // The document's layout delivers the message held back so far. The list is not emptied between
    // the two layouts, so a size of 1 after the second means that no further message came.
    LayOut(300);
    EXPECT_EQ(messages, std::vector<std::string>{"Table has too many Columns"});
    LayOut(300);
    EXPECT_EQ(messages.size(), 1u);
}

TEST_F(CellTest, OtherExceptionsPassOn) {
    // Only the column error costs a block its place. Any other exception, such as this one, leaves
    // Layout and the block stays in the cell.
    StandIn(10, 0, &cell)->OnLayout = [](StandInBlock&) { throw EInOutError("disk"); };
    EXPECT_THROW(LayOutCell(300), EInOutError);
    EXPECT_EQ(cell.Count(), 1);
}

TEST_F(CellTest, WidthRangeIsTheWidestOfTheBlocks) {
    StandInBlock* a = StandIn(10, 0, &cell);
    StandInBlock* b = StandIn(10, 0, &cell);
    a->MinWidth = 50;
    a->Width = 100;
    b->MinWidth = 70;
    b->Width = 90;
    int min = -1, max = -1;
    // The two limits are taken independently: the minimum 70 comes from the second block, the
    // maximum 100 from the first.
    cell.GetWidthRange(&canvas, min, max);
    EXPECT_EQ(min, 70);
    EXPECT_EQ(max, 100);
    // min and max still hold 70 and 100 here, so the zeros show that an empty cell writes both
    // instead of leaving them alone.
    TCell empty(&doc);
    empty.GetWidthRange(&canvas, min, max);
    EXPECT_EQ(min, 0);
    EXPECT_EQ(max, 0);
}

TEST_F(CellTest, DrawChainsYAndMovesTheEdges) {
    StandInBlock* a = StandIn(10, 0, &cell);
    StandInBlock* b = StandIn(15, 0, &cell);
    a->FloatBelow = 30;
    LayOutCell(200);
    // Starts at y 5, so the blocks are drawn at 5 and 15 and the result is 5 + 10 + 15 = 30; the
    // float, which reaches lower, does not count here. The right edge is X 40 plus the layout
    // width 200, not the clip width 180.
    const int bottom = cell.Draw(&canvas, Rect(0, 0, 500, 500), 180, 40, 5);
    EXPECT_EQ(bottom, 30);
    EXPECT_EQ(a->DrawnAt, std::vector<int>{5});
    EXPECT_EQ(b->DrawnAt, std::vector<int>{15});
    EXPECT_EQ(b->DrawX, 40);
    EXPECT_EQ(b->ClipWidthAtDraw, 180);
    // The float band of the layout stays, now measured from X.
    EXPECT_EQ(cell.Indents->LeftEdge, 40);
    EXPECT_EQ(cell.Indents->RightEdge, 240);
    EXPECT_EQ(b->EdgeAtDraw, 50);
}

TEST_F(CellTest, FindLinkAtWalksDrawnBands) {
    // The first block's painting reaches 5 pixels into the second's band.
    StandInBlock* a = StandIn(10, 0, &cell);
    StandInBlock* b = StandIn(10, 0, &cell);
    // The first block now covers [0,15) and the second starts at 10. At y 12 both are candidates
    // and are asked in order, each with y relative to its own top: 12, then 2. The second is asked
    // only when the first has no answer.
    a->Overhang = 5;
    LayOutCell(300);
    struct Case {
        const char* name;
        int y;
        std::string aAnswer;
        std::vector<int> askedA, askedB;
        std::string found;
    };
    const Case cases[] = {
        {"inside the first block", 5, "", {5}, {}, ""},
        {"in the overhang, first block has nothing", 12, "", {12}, {2}, ""},
        {"in the overhang, first block answers", 12, "a.htm", {12}, {}, "a.htm"},
        {"below the overhang", 17, "a.htm", {}, {7}, ""},
        {"below all blocks", 40, "a.htm", {}, {}, ""},
    };
    for (const Case& c : cases) {
        a->AskedY.clear();
        b->AskedY.clear();
        a->LinkAnswer = c.aAnswer;
        // Both outputs start non-null, so the checks show that a miss clears url and that control
        // is cleared too. The cell's address serves merely as a non-null value and is not used as
        // a control.
        std::unique_ptr<TUrlTarget> url = std::make_unique<TUrlTarget>();
        TFormControlObj* control = reinterpret_cast<TFormControlObj*>(&cell);
        const bool found = cell.FindLinkAt(&canvas, 3, c.y, url, control);
        EXPECT_EQ(a->AskedY, c.askedA) << c.name;
        EXPECT_EQ(b->AskedY, c.askedB) << c.name;
        EXPECT_EQ(found, !c.found.empty()) << c.name;
        EXPECT_EQ(control, nullptr) << c.name;
        if (c.found.empty())
            EXPECT_EQ(url, nullptr) << c.name;
        else
            EXPECT_EQ(url->Url, c.found) << c.name;
    }
}

TEST_F(CellTest, FindCursorAtTranslatesIntoTheBlock) {
    StandIn(10, 0, &cell);
    StandInBlock* b = StandIn(20, 0, &cell);
    b->CursorAnswer = 42;
    int xr = 0, yr = 0, caret = 0;
    bool inText = false;
    TCell* found = nullptr;
    // y 17 lies in the second block, whose top is 10, so that block is asked with 7, while yr
    // comes back in the cell's coordinates.
    EXPECT_EQ(cell.FindCursorAt(&canvas, 5, 17, xr, yr, caret, found, inText), 42);
    EXPECT_EQ(b->AskedY, std::vector<int>{7});
    EXPECT_EQ(yr, 12);
    EXPECT_EQ(caret, 7);
    EXPECT_EQ(found, &cell);
    // A deeper cell that answered stays.
    TCell inner(&doc);
    found = &inner;
    cell.FindCursorAt(&canvas, 5, 17, xr, yr, caret, found, inText);
    EXPECT_EQ(found, &inner);
    // No answer from the block: no cell.
    b->CursorAnswer = -1;
    found = nullptr;
    EXPECT_EQ(cell.FindCursorAt(&canvas, 5, 17, xr, yr, caret, found, inText), -1);
    EXPECT_EQ(found, nullptr);
    // 30 is the sum of the heights and so the first y below the last block.
    EXPECT_EQ(cell.FindCursorAt(&canvas, 5, 30, xr, yr, caret, found, inText), -1);
}

TEST_F(CellTest, SearchesTakeTheFirstAnswerInTheirDirection) {
    StandInBlock* a = StandIn(10, 0, &cell);
    StandInBlock* b = StandIn(10, 0, &cell);
    StandInBlock* c = StandIn(10, 0, &cell);
    a->CursorAnswer = -1;
    b->CursorAnswer = 5;
    c->CursorAnswer = 9;
    // The flag turns the walk round. Forward, the first block declines and the second answers 5,
    // so the third is not reached; backward, the third answers 9 at once.
    EXPECT_EQ(cell.SourcePosToCursor(100, false), 5);
    EXPECT_EQ(c->Asked, 0);
    EXPECT_EQ(cell.SourcePosToCursor(100, true), 9);
    EXPECT_EQ(a->Asked, 1);  // only by the forward walk
    EXPECT_EQ(cell.FindText(0, "x", false), 5);
    b->CursorAnswer = -1;
    c->CursorAnswer = -1;
    EXPECT_EQ(cell.FindText(0, "x", false), -1);
    EXPECT_EQ(cell.SourcePosToCursor(100, true), -1);
}

TEST_F(CellTest, CharAtCursorAsksOnlyInsideTheCell) {
    StandInBlock* a = StandIn(10, 4, &cell);
    LayOutCell(300, 0, 10);
    struct Case {
        int cursor;
        bool asked;
    };
    // The cell covers 10 to 13; its end position 14 still counts as inside.
    for (const Case c : {Case{9, false}, Case{10, true}, Case{14, true}, Case{15, false}}) {
        // The counter adds up over calls, so it is reset to judge each case by itself.
        a->Asked = 0;
        char ch = 0;
        TObject* obj = nullptr;
        EXPECT_EQ(cell.CharAtCursor(c.cursor, ch, obj), c.asked) << c.cursor;
        EXPECT_EQ(a->Asked, c.asked ? 1 : 0) << c.cursor;
    }
}

TEST_F(CellTest, CopyWalkTakesTheBlocksInTheSelection) {
    // Blocks at cursors [0,5), [5,10), a block without positions at 10,
    // [10,15), [15,20).
    std::vector<StandInBlock*> blocks = {StandIn(10, 5, &cell), StandIn(10, 5, &cell),
                                         StandIn(10, 0, &cell), StandIn(10, 5, &cell),
                                         StandIn(10, 5, &cell)};
    LayOutCell(300);
    struct Case {
        int selBegin, selEnd;
        std::vector<int> copies;
    };
    // A block is copied when the selection overlaps its positions: 5..12 leaves out the first,
    // which ends at 5. The block without positions at 10 is copied only when 10 lies strictly
    // inside, so 10..15 and 9..10 skip it. Empty and reversed selections copy nothing.
    const Case cases[] = {{5, 12, {0, 1, 1, 1, 0}}, {0, 20, {1, 1, 1, 1, 1}},
                          {4, 5, {1, 0, 0, 0, 0}},  {10, 15, {0, 0, 0, 1, 0}},
                          {9, 10, {0, 1, 0, 0, 0}}, {7, 7, {0, 0, 0, 0, 0}},
                          {12, 3, {0, 0, 0, 0, 0}}};
    for (const Case& c : cases) {
        for (StandInBlock* b : blocks) b->Copies = 0;
        doc.SelBegin = c.selBegin;
        doc.SelEnd = c.selEnd;
        cell.CopyToClipBuffer();
        std::vector<int> copies;
        for (StandInBlock* b : blocks) copies.push_back(b->Copies);
        EXPECT_EQ(copies, c.copies) << c.selBegin << ".." << c.selEnd;
    }
}

TEST_F(CellTest, CopyForPrintingCopiesEveryBlockWithItsClass) {
    // The two sizes differ so that the copy's 12 can only come from the cell. The space's height
    // uses the document's 10 instead: 14 * 10 / 12 = 11.67, rounded to 12.
    doc.FontSize = 10;
    cell.FontSize = 12;
    cell.AddSection(std::make_unique<TParagraphSpace>(&doc));
    cell.AddSection(std::make_unique<THeadingSpace>(&doc, 1));
    auto copyDoc = TSectionList::CreateClone(doc);
    TCell copy(copyDoc.get(), cell);
    EXPECT_EQ(copy.Owner, copyDoc.get());
    EXPECT_EQ(copy.FontSize, 12);
    ASSERT_EQ(copy.Count(), 2);
    // The cast succeeds only if the copy kept the block's derived class; a copy made as the base
    // type would lose the level.
    auto* heading = dynamic_cast<THeadingSpace*>(copy.Section(1));
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->Level, 1);
    EXPECT_EQ(heading->Owner, copyDoc.get());
    // Heights come from the copy's document.
    EXPECT_EQ(copy.Section(0)->SectionHeight, 12);  // MulDiv(14, 10, 12)
}

}  // namespace
