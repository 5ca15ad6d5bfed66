// Table painting, read back from an offscreen bitmap: the border colour in
// the spacing and in empty cells, cell backgrounds, the 3-D frames, and the
// page breaks between rows of a printed table.

#include "platform/graphics/bitmap.h"
#include "table_fixture.h"

namespace {

constexpr TColor White = 0xFFFFFF;
constexpr TColor Red = 0x0000FF;
constexpr TColor Blue = 0xFF0000;

class TablePaint : public TableFixture {
  public:
    void SetUp() override {
        TableFixture::SetUp();
        bitmap.SetSize(200, 100);
        bitmap.Canvas().Brush().SetColor(clWhite);
        bitmap.Canvas().FillRect(Rect(0, 0, 200, 100));
    }
    // One row: a cell with a 20 by 20 block, and an empty cell. Spacing 4,
    // padding 0 and WIDTH 100 give the columns 58 and 38: the first cell
    // covers (14,14)-(68,34) when the table is drawn at (10,10), the second
    // (72,14)-(106,34); the grid ends at 110 and at Y 38.
    ThtmlTable* TwoCells(std::vector<Attr> table, std::vector<Attr> cell = {}) {
        table.push_back(Width("100"));
        auto t = NewTable(std::move(table));
        TCellList* row = AddRow(*t);
        AddCell(*row, 20, 20, 20, cell, 0, "a");
        AddCell(*row, 0, 0, -1);
        return Join(std::move(t));
    }
    static Attr Width(const std::string& w) { return {AttrWidth, std::atoi(w.c_str()), w}; }
    void DrawAt(ThtmlTable& t, int x, int y) {
        t.Draw(&bitmap.Canvas(), Rect(0, 0, 200, 100), *doc.Indents, x, y);
    }
    TColor At(int x, int y) { return bitmap.Canvas().Pixels(x, y) & 0xFFFFFF; }

    TBitmap bitmap;
};

TEST_F(TablePaint, BorderColourFillsSpacingAndEmptyCells) {
    ThtmlTable* t = TwoCells({{AttrCellSpacing, 4, "4"}, {AttrBorderColor, 0, "FF0000"}});
    LayOut(400);
    DrawAt(*t, 10, 10);
    EXPECT_EQ(t->DrawLeft, 10);
    struct Probe {
        const char* where;
        int x, y;
        TColor colour;
    } probes[] = {
        {"spacing left of the first cell", 12, 20, Red},
        {"spacing above the cells", 40, 11, Red},
        {"spacing between the cells", 70, 20, Red},
        {"spacing below the cells", 50, 36, Red},
        {"inside the cell with content", 40, 20, White},
        {"inside the empty cell", 90, 20, Red},
        {"left of the table", 5, 20, White},
        {"right of the table", 112, 20, White},
        {"below the table", 50, 40, White},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.where);
        EXPECT_EQ(At(p.x, p.y), p.colour);
    }
    ASSERT_EQ(blocks["a"]->DrawnAt.size(), 1u);
    EXPECT_EQ(blocks["a"]->DrawnAt[0].X, 14);
    EXPECT_EQ(blocks["a"]->DrawnAt[0].Y, 14);
}

TEST_F(TablePaint, WithoutBorderColourTheSpacingShowsWhatIsBeneath) {
    ThtmlTable* t = TwoCells({{AttrCellSpacing, 4, "4"}}, {{AttrBgColor, 0, "0000FF"}});
    LayOut(400);
    DrawAt(*t, 10, 10);
    EXPECT_EQ(At(12, 20), White);
    EXPECT_EQ(At(90, 20), White);
    // The background covers the cell from its spacing edge on.
    EXPECT_EQ(At(14, 14), Blue);
    EXPECT_EQ(At(67, 33), Blue);
    EXPECT_EQ(At(68, 20), White);
    EXPECT_EQ(At(13, 20), White);
}

// Each cell has a lowered frame one pixel outside its spacing edge, the
// grid a raised one. On a white page silver stands for the highlight.
TEST_F(TablePaint, ThreeDimensionalFrames) {
    ThtmlTable* t = TwoCells({{AttrBorder, 1, ""}, {AttrCellSpacing, 2, "2"}});  // spacing 4
    LayOut(400);
    DrawAt(*t, 10, 10);
    const TColor silver = ColorToRGB(clSilver) & 0xFFFFFF;
    const TColor shadow = ColorToRGB(clBtnShadow) & 0xFFFFFF;
    struct Probe {
        const char* where;
        int x, y;
        TColor colour;
    } probes[] = {
        {"grid left", 10, 20, silver},
        {"grid top", 50, 10, silver},
        {"grid right", 109, 20, shadow},
        {"grid bottom", 50, 37, shadow},
        {"cell left", 13, 20, shadow},
        {"cell top", 30, 13, shadow},
        {"cell right", 68, 20, silver},
        {"cell bottom", 30, 34, silver},
        {"inside the cell", 30, 20, White},
        // The empty cell has no frame.
        {"empty cell's left", 71, 20, White},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.where);
        EXPECT_EQ(At(p.x, p.y), p.colour);
    }
}

// With a border colour and a border, the frames stay visible: the cells
// are cut out of the colour one pixel wider.
TEST_F(TablePaint, BorderColourLeavesTheFrames) {
    ThtmlTable* t =
        TwoCells({{AttrBorder, 1, ""}, {AttrCellSpacing, 2, "2"}, {AttrBorderColor, 0, "FF0000"}});
    LayOut(400);
    DrawAt(*t, 10, 10);
    EXPECT_EQ(At(13, 20), ColorToRGB(clBtnShadow) & 0xFFFFFF);
    EXPECT_EQ(At(68, 20), ColorToRGB(clSilver) & 0xFFFFFF);
    EXPECT_EQ(At(12, 20), Red);
    EXPECT_EQ(At(90, 20), Red);
}

TEST_F(TablePaint, TableWithoutRowsDrawsOnlyItsFrame) {
    auto t = NewTable({{AttrBorder, 1, ""}, {AttrCellSpacing, 2, "2"}});  // 4 by 4
    ThtmlTable* table = Join(std::move(t));
    LayOut(400);
    DrawAt(*table, 10, 10);
    const TColor silver = ColorToRGB(clSilver) & 0xFFFFFF;
    const TColor shadow = ColorToRGB(clBtnShadow) & 0xFFFFFF;
    EXPECT_EQ(At(10, 12), silver);
    EXPECT_EQ(At(12, 10), silver);
    EXPECT_EQ(At(13, 12), shadow);
    EXPECT_EQ(At(12, 13), shadow);
    EXPECT_EQ(At(14, 12), White);
    EXPECT_EQ(At(12, 14), White);
}

// A print copy made without table backgrounds paints neither the cells'
// colours nor the border colour, but still the frames.
TEST_F(TablePaint, PrintCopyWithoutBackgrounds) {
    TwoCells({{AttrBorder, 1, ""}, {AttrCellSpacing, 2, "2"}, {AttrBorderColor, 0, "FF0000"}},
             {{AttrBgColor, 0, "0000FF"}});
    LayOut(400);
    auto copy = TSectionList::CreateClone(doc);
    copy->Printing = true;
    int maxWidth = 0, c = 0;
    copy->Layout(&canvas, 0, 400, maxWidth, c);
    auto& t = dynamic_cast<ThtmlTable&>(*copy->Section(0));
    copy->PageBottom = 1000;
    t.Draw(&bitmap.Canvas(), Rect(0, 0, 200, 100), *copy->Indents, 10, 10);
    EXPECT_EQ(At(30, 20), White);
    EXPECT_EQ(At(12, 20), White);
    EXPECT_EQ(At(90, 20), White);
    EXPECT_EQ(At(13, 20), ColorToRGB(clBtnShadow) & 0xFFFFFF);
}

// Pages of 100 pixels: a table or row that starts in the lower half and
// would cross the bottom moves to the next page, if it fits on one.
TEST_F(TablePaint, PageBreaks) {
    struct Case {
        const char* name;
        int rows;  // rows of one 26 pixel cell: 30 per row with the spacing
        int y;     // where the table is drawn
        int pageBottom;
        int rowsPainted;
    } cases[] = {
        {"short table in the lower half moves whole", 2, 60, 60, 0},
        {"short table in the upper half stays", 2, 30, 100, 2},
        {"long table breaks between rows, in the gap above a row", 6, 0, 92, 3},
        {"long table whose first row crosses: the page ends at the table", 6, 80, 80, 0},
        {"a table exactly at the page's bottom waits for the next page", 2, 100, 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc.Clear();
        blocks.clear();
        auto t = NewTable({{AttrCellSpacing, 4, "4"}});
        for (int r = 0; r < c.rows; ++r) AddCell(*AddRow(*t), 10, 10, 26, {}, 0, std::to_string(r));
        ThtmlTable* table = Join(std::move(t));
        LayOut(200);
        doc.Printing = true;
        doc.YOffset = 0;
        doc.PageBottom = 100;
        EXPECT_EQ(table->Draw(&bitmap.Canvas(), Rect(0, 0, 200, 100), *doc.Indents, 0, c.y),
                  c.y + table->SectionHeight);
        EXPECT_EQ(doc.PageBottom, c.pageBottom);
        int painted = 0;
        for (int r = 0; r < c.rows; ++r)
            painted += blocks[std::to_string(r)]->DrawnAt.empty() ? 0 : 1;
        EXPECT_EQ(painted, c.rowsPainted);
    }
}

// Only the rows inside the clip rectangle are visited; a row whose cell
// reaches down into the clip paints with that cell.
TEST_F(TablePaint, RowsOutsideTheClipAreSkipped) {
    auto t = NewTable();
    TCellList* first = AddRow(*t);
    AddCell(*first, 10, 10, 10, {}, 0, "top");
    AddCell(*first, 10, 10, 60, {{AttrRowSpan, 3, "3"}}, 0, "tall");
    for (int r = 1; r < 5; ++r) AddCell(*AddRow(*t), 10, 10, 20, {}, 0, "r" + std::to_string(r));
    ThtmlTable* table = Join(std::move(t));
    LayOut(200);
    doc.YOffset = 0;
    // The tall cell's 60 pixels go to the three rows it spans: 13, 23 and
    // 24 high, so the rows start at 0, 13, 36, 60 and 80.
    EXPECT_EQ(table->Row(2)->RowHeight, 24);
    table->Draw(&bitmap.Canvas(), Rect(0, 45, 200, 80), *doc.Indents, 0, 0);
    EXPECT_EQ(blocks["top"]->DrawnAt.size(), 1u);
    EXPECT_EQ(blocks["tall"]->DrawnAt.size(), 1u);
    EXPECT_TRUE(blocks["r1"]->DrawnAt.empty());
    EXPECT_EQ(blocks["r2"]->DrawnAt.size(), 1u);
    EXPECT_EQ(blocks["r3"]->DrawnAt.size(), 1u);
    EXPECT_TRUE(blocks["r4"]->DrawnAt.empty());
}

}  // namespace
