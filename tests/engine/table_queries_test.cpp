// Table queries: hit tests routed to the cell or the caption under a point,
// with Y made relative to the cell's content, and the text-order queries
// asked of caption and cells in the order their text reads.

#include "table_fixture.h"

namespace {

// Spacing 4 and padding 2: cells a and tall in the first row, c in the
// second; tall spans both rows. Columns are 28 wide, rows 28 high; the grid
// is 60 by 60 and drawn with its left edge at X 10 (130 with the caption,
// which is 300 wide and 15 high).
class TableQueries : public TableFixture {
  public:
    ThtmlTable* Build(bool caption = false, bool onTop = true) {
        auto t = NewTable({{AttrCellSpacing, 4, "4"}, {AttrCellPadding, 2, "2"}});
        TCellList* first = AddRow(*t);
        AddCell(*first, 20, 20, 20, {}, 0, "a");
        AddCell(*first, 20, 20, 40, {{AttrRowSpan, 2, "2"}}, 0, "tall");
        AddCell(*AddRow(*t), 20, 20, 20, {}, 0, "c");
        if (caption) {
            auto block = std::make_unique<SizedBlock>(&doc, 300, 300, 15, "cap");
            blocks["cap"] = block.get();
            t->Caption->Cell->AddSection(std::move(block));
            t->CaptionOnTop = onTop;
        }
        ThtmlTable* table = Join(std::move(t));
        for (auto& [name, block] : blocks) {
            block->Journal = &journal;
            block->Cursors = 1;
        }
        LayOut(1000);
        table->Draw(&canvas, Rect(0, 0, 1000, 1000), *doc.Indents, 10, 0);
        return table;
    }
    // Who was asked the cursor query at (x, y), with the Y it was given,
    // and the answer's YR in table coordinates.
    std::string CursorAt(ThtmlTable& t, int x, int y) {
        for (auto& [name, block] : blocks) block->Asked.clear();
        int xr = 0, yr = 0, caret = 0;
        TCell* cell = nullptr;
        bool inText = false;
        for (auto& [name, block] : blocks) block->Answer = 5;
        const int found = t.FindCursorAt(&canvas, x, y, xr, yr, caret, cell, inText);
        std::string out;
        for (auto& [name, block] : blocks)
            for (const TPoint& p : block->Asked)
                out += name + " x=" + std::to_string(p.X) + " y=" + std::to_string(p.Y);
        if (found < 0) return out.empty() ? "none" : out + " but not found";
        return out + " yr=" + std::to_string(yr);
    }

    std::vector<std::string> journal;
};

TEST_F(TableQueries, CursorHitsRoutedToTheCell) {
    ThtmlTable* t = Build();
    EXPECT_EQ(t->GridHeight, 60);
    EXPECT_EQ(t->TableWidth, 60);
    struct Case {
        const char* where;
        int x, y;
        const char* answer;
    } cases[] = {
        // The hit rectangle includes the cell's spacing at the left and top.
        {"in the spacing left of a's content", 11, 1, "a x=11 y=-5 yr=1"},
        {"inside a", 20, 10, "a x=20 y=4 yr=10"},
        {"tall in its own row", 40, 10, "tall x=40 y=4 yr=10"},
        {"tall in the row below", 40, 40, "tall x=40 y=34 yr=40"},
        {"c", 11, 30, "c x=11 y=-4 yr=30"},
        {"right of the grid", 75, 10, "none"},
        {"left of the grid", 5, 10, "none"},
        {"below the table", 11, 61, "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        EXPECT_EQ(CursorAt(*t, c.x, c.y), c.answer);
    }
}

TEST_F(TableQueries, CaptionAndGridZones) {
    for (bool onTop : {true, false}) {
        SCOPED_TRACE(onTop);
        doc.Clear();
        blocks.clear();
        ThtmlTable* t = Build(true, onTop);
        EXPECT_EQ(t->DrawLeft, 130);
        const int gridTop = onTop ? 15 : 0;
        const int captionTop = onTop ? 0 : 60;
        EXPECT_EQ(CursorAt(*t, 50, captionTop + 5),
                  "cap x=50 y=5 yr=" + std::to_string(captionTop + 5));
        // Beside the grid, under or over the wider caption: nothing.
        EXPECT_EQ(CursorAt(*t, 50, gridTop + 5), "none");
        EXPECT_EQ(CursorAt(*t, 131, gridTop + 5), "a x=131 y=-1 yr=" + std::to_string(gridTop + 5));
        EXPECT_EQ(CursorAt(*t, 320, captionTop + 5), "none");
    }
}

TEST_F(TableQueries, LinksAndObjects) {
    ThtmlTable* t = Build();
    blocks["a"]->Link = "a.htm";
    std::unique_ptr<TUrlTarget> url;
    TFormControlObj* control = nullptr;
    ASSERT_TRUE(t->FindLinkAt(&canvas, 12, 10, url, control));
    EXPECT_EQ(url->Url, "a.htm");
    EXPECT_FALSE(t->FindLinkAt(&canvas, 40, 10, url, control));
    EXPECT_EQ(blocks["tall"]->Asked.size(), 1u);
    // Below the drawn height nobody is asked.
    EXPECT_FALSE(t->FindLinkAt(&canvas, 12, 61, url, control));
    EXPECT_EQ(blocks["a"]->Asked.size(), 1u);
    TObject* obj = nullptr;
    int ix = 0, iy = 0;
    EXPECT_FALSE(t->FindObjectAt(75, 10, obj, ix, iy));
}

// A floating table takes no part in the cursor search of its cell.
TEST_F(TableQueries, FloatingTableHasNoCursorZone) {
    auto t = NewTable({{AttrAlign, 0, "left"}});
    AddCell(*AddRow(*t), 20, 20, 20, {}, 0, "a");
    ThtmlTable* table = Join(std::move(t));
    LayOut(500);
    table->Draw(&canvas, Rect(0, 0, 500, 500), *doc.Indents, 0, 0);
    EXPECT_EQ(CursorAt(*table, 5, 5), "none");
}

TEST_F(TableQueries, TextOrder) {
    struct Case {
        const char* name;
        bool onTop;
        std::function<void(ThtmlTable&)> ask;
        std::vector<std::string> journal;
    } cases[] = {
        {"find, caption on top",
         true,
         [](ThtmlTable& t) { EXPECT_EQ(t.FindText(0, "x", false), -1); },
         {"cap:find", "a:find", "tall:find", "c:find"}},
        {"find, caption at the bottom",
         false,
         [](ThtmlTable& t) { EXPECT_EQ(t.FindText(0, "x", false), -1); },
         {"a:find", "tall:find", "c:find", "cap:find"}},
        {"source position",
         false,
         [](ThtmlTable& t) { EXPECT_EQ(t.CursorToSourcePos(1), -1); },
         {"a:source", "tall:source", "c:source", "cap:source"}},
        {"cursor of a source position: the caption first wherever it stands",
         false,
         [](ThtmlTable& t) { EXPECT_EQ(t.SourcePosToCursor(1, false), -1); },
         {"cap:next", "a:next", "tall:next", "c:next"}},
        {"backwards: the last cell first, the caption last",
         true,
         [](ThtmlTable& t) { EXPECT_EQ(t.SourcePosToCursor(1, true), -1); },
         {"c:prev", "tall:prev", "a:prev", "cap:prev"}},
        {"point of a cursor",
         false,
         [](ThtmlTable& t) {
             int x = 0, y = 0;
             EXPECT_FALSE(t.CursorToPoint(nullptr, 2, x, y));
         },
         {"a:point", "tall:point", "c:point", "cap:point"}},
        {"point of a cursor beyond the table",
         false,
         [](ThtmlTable& t) {
             int x = 0, y = 0;
             EXPECT_FALSE(t.CursorToPoint(nullptr, 5, x, y));
         },
         {}},
        {"character at the caption's cursor, at the bottom",
         false,
         [](ThtmlTable& t) {
             t.Caption->Cell->Section(0)->CursorCount = 1;
             static_cast<SizedBlock*>(t.Caption->Cell->Section(0))->Answer = 1;
             char ch = 0;
             TObject* obj = nullptr;
             EXPECT_TRUE(t.CharAtCursor(3, ch, obj));
         },
         {"cap:char"}},
        {"character beyond the table",
         true,
         [](ThtmlTable& t) {
             char ch = 0;
             TObject* obj = nullptr;
             EXPECT_FALSE(t.CharAtCursor(5, ch, obj));
         },
         {}},
        {"copy",
         true,
         [](ThtmlTable& t) {
             t.Owner->SelBegin = 0;
             t.Owner->SelEnd = 100;
             t.CopyToClipBuffer();
         },
         {"cap:copy", "a:copy", "tall:copy", "c:copy"}},
        {"the first answer wins",
         true,
         [](ThtmlTable& t) {
             static_cast<SizedBlock*>(t.Row(0)->CellObj(1)->Cell->Section(0))->Answer = 7;
             EXPECT_EQ(t.FindText(0, "x", false), 7);
         },
         {"cap:find", "a:find", "tall:find"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc.Clear();
        blocks.clear();
        ThtmlTable* t = Build(true, c.onTop);
        EXPECT_EQ(t->CursorCount, 4);
        journal.clear();
        c.ask(*t);
        EXPECT_EQ(journal, c.journal);
    }
}

}  // namespace
