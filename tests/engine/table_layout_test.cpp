// Table layout: span expansion, width ranges, fitting the columns, the
// percentages, row heights, vertical alignment, floating tables and
// captions. The cells hold blocks of a set width range and height, so every
// width below is the algorithm's own integer arithmetic.

#include "engine/document/layout_dump.h"
#include "table_fixture.h"

namespace {

// A cell of a test table: its block's width range and height (a negative
// height: an empty cell), its attributes.
struct C {
    // The defaults matter: a cell written as {} still holds a block 0 wide and 10 high. Only a
    // negative height, as in {0, 0, -1}, makes a cell with no block.
    int min = 0, max = 0, height = 10;
    std::vector<Attr> attrs = {};
};
using Rows = std::vector<std::vector<C>>;

// Tests build a table with Build, lay out the document with LayOut, then compare text dumps or
// fields. Span expansion and the width range are asked of the table directly, with no layout
// before them.
class TableLayout : public TableFixture {
  public:
    // Alignment 1 puts the table at the left edge, 2 in the centre, 3 at the right. The returned
    // pointer is for inspection; loops that build several tables call doc.Clear first, so each
    // case has its table alone in the document.
    ThtmlTable* Build(const Rows& rows, std::vector<Attr> tableAttrs = {}, int alignment = 1) {
        auto t = NewTable(std::move(tableAttrs), alignment);
        for (const auto& cells : rows) {
            TCellList* row = AddRow(*t);
            for (const C& c : cells) AddCell(*row, c.min, c.max, c.height, c.attrs);
        }
        return Join(std::move(t));
    }
    // Cuts the dump between "widths=" (7 characters) and " box=", so the result keeps the table
    // width too: "100,200 table=300". Without columns it starts with the blank, " table=2". A
    // change to either marker in the dump breaks this.
    static std::string Widths(const ThtmlTable& t) {
        const std::string dump = GridDump(t);
        const size_t from = dump.find("widths=");
        const size_t to = dump.find(" box=");
        return dump.substr(from + 7, to - from - 7);
    }
};

// atoi stops at the percent sign, so "50%" and "50" both give the value 50 and differ only in the
// text. The text must therefore be passed on whole.
Attr Width(const std::string& text) {
    return {AttrWidth, std::atoi(text.c_str()), text};
}
Attr ColSpan(int n) {
    return {AttrColSpan, n, std::to_string(n)};
}
Attr RowSpan(int n) {
    return {AttrRowSpan, n, std::to_string(n)};
}

// ---- Span expansion ---------------------------------------------------------------

TEST_F(TableLayout, SpanExpansion) {
    // In a shape, 3x1 is a cell spanning three columns and one row. A placeholder in the spanning
    // cell's own row shows that cell's row span (-1 beside 3x1, -2 beside 2x2). -0 stands for a
    // place covered from the row above, or for filler in a short row.
    struct Case {
        const char* name;
        Rows rows;
        // Counts the widest row after expansion. In the second case the placeholder pushes both
        // cells of row two to the right, which makes three columns, while the first row stays at
        // two entries. Its span of 5 is cut to 1, as no row follows.
        int columns;
        const char* shape;
    } cases[] = {
        {"row span of 5 in the second of three rows spans two",
         {{{}, {}}, {{.attrs = {RowSpan(5)}}, {}}, {{}}},
         2,
         "1x1 1x1\n1x2 1x1\n-0 1x1\n"},
        {"placeholder pushes the next row; a pushed span is only cut",
         {{{.attrs = {RowSpan(2)}}, {}}, {{}, {.attrs = {RowSpan(5)}}}},
         3,
         "1x2 1x1\n-0 1x1 1x1\n"},
        {"column span of 3", {{{.attrs = {ColSpan(3)}}}}, 3, "3x1 -1 -1\n"},
        {"column and row span",
         {{{.attrs = {ColSpan(2), RowSpan(2)}}, {}}, {{}}},
         3,
         "2x2 -2 1x1\n-0 -0 1x1\n"},
        {"a short row is filled up to the spanning column",
         {{{}, {}, {.attrs = {RowSpan(2)}}}, {{}}},
         3,
         "1x1 1x1 1x2\n1x1 -0 -0\n"},
        {"column span of 0 and 1 leave one column",
         {{{.attrs = {ColSpan(0)}}, {.attrs = {ColSpan(1)}}}},
         2,
         "1x1 1x1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc.Clear();
        ThtmlTable* t = Build(c.rows);
        t->ExpandSpans();
        EXPECT_EQ(Shape(*t), c.shape);
        EXPECT_EQ(t->ColumnCount, c.columns);
        // A second expansion changes nothing.
        t->ExpandSpans();
        // Placeholders must not be expanded again: a table can be laid out more than once, and
        // extra ones would push cells to the right and add columns.
        EXPECT_EQ(Shape(*t), c.shape);
    }
}

// ---- Width ranges -------------------------------------------------------------------

TEST_F(TableLayout, WidthRange) {
    // The table's range is the sum of its columns' ranges, raised to a pixel WIDTH or to the
    // caption if that is wider. A cell's pixel width moves both of its ends: 20 to 300 with WIDTH
    // 100 becomes 100 to 100, so the totals are 100 + 10 = 110 and 100 + 50 = 150.
    struct Case {
        const char* name;
        Rows rows;
        std::vector<Attr> table;
        int captionMin;
        int min, max;
    } cases[] = {
        // Pad 4 per column (padding 1, spacing 2), plus 2 at the right.
        {"padding and spacing",
         {{{50, 100}, {30, 200}}},
         {{AttrCellPadding, 1, "1"}, {AttrCellSpacing, 2, "2"}},
         0,
         90,
         310},
        {"a pixel width is a floor for both",
         {{{50, 100}, {30, 200}}},
         {Width("400")},
         0,
         400,
         400},
        {"a percentage width is no floor", {{{50, 100}, {30, 200}}}, {Width("50%")}, 0, 80, 300},
        {"a pixel-wide cell fixes its maximum",
         {{{20, 300, 10, {Width("100")}}, {10, 50}}},
         {},
         0,
         110,
         150},
        // Negative WIDTH means no width, as in the layout: the fixed path.
        {"negative table width",
         {{{20, 300, 10, {Width("100")}}, {10, 50}}},
         {Width("-5")},
         0,
         110,
         150},
        {"a wider caption", {{{50, 100}}}, {}, 500, 500, 500},
        {"no rows", {}, {{AttrCellSpacing, 2, "2"}}, 0, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc.Clear();
        ThtmlTable* t = Build(c.rows, c.table);
        // Zero leaves the caption empty. Otherwise the block has equal minimum and maximum, so a
        // caption of 500 lifts both ends of the table's range to 500.
        if (c.captionMin)
            t->Caption->Cell->AddSection(
                std::make_unique<SizedBlock>(&doc, c.captionMin, c.captionMin, 5));
        // No case expects -1, so a result that was never written fails the comparison.
        int min = -1, max = -1;
        t->GetWidthRange(&canvas, min, max);
        EXPECT_EQ(min, c.min);
        EXPECT_EQ(max, c.max);
    }
}

// ---- Fitting the columns ------------------------------------------------------------

TEST_F(TableLayout, ColumnWidths) {
    // Without percentages, columns start from their minima and share the rest by maximum less
    // minimum. With 200 available, 120 remain above the minima of 80, and the first column gets 50
    // + 50 * 120 / 220 = 77, leaving 123. A 100% table of 1000 has 920 above the minima, far more
    // than the ranges can take, so each column gets 460: 510 and 490.
    struct Case {
        const char* name;
        // A cell's percentage can set the table's width: a natural 300 at 50% asks for a table of
        // 600, so the other column grows from 100 to 300. Where only 400 are available, 50% is
        // simply 200.
        Rows rows;
        // With a given width of 200, 80% and 50% are scaled by their sum: 200 * 80 / 130 = 123,
        // leaving 77. If the second column needs 90, it keeps 90 and the first gets 110. Three
        // columns at 10% would get 20 each, so they take their minima of 50 and the first also
        // takes the 50 left over.
        std::vector<Attr> table;
        int avail;
        // Column widths include padding and spacing, and the table adds one more spacing at the
        // right: a column of 20 with spacing 2 gives 22. Division drops remainders, so a cell of
        // 301 over three columns gives 100 each and a table of 300.
        const char* widths;  // the columns, then the grid's width
    } cases[] = {
        {"natural width", {{{50, 100}, {30, 200}}}, {}, 1000, "100,200 table=300"},
        {"between minimum and maximum", {{{50, 100}, {30, 200}}}, {}, 200, "77,123 table=200"},
        {"minima when too narrow", {{{50, 100}, {30, 200}}}, {}, 60, "50,30 table=80"},
        {"fitted to 20 pixels at least",
         {{{0, 100}}},
         {{AttrCellSpacing, 2, "2"}},
         10,
         "20 table=22"},
        {"100% in equal shares when the slack is small",
         {{{50, 100}, {30, 200}}},
         {Width("100%")},
         1000,
         "510,490 table=1000"},
        {"100% by the slack", {{{10, 600}, {10, 400}}}, {Width("100%")}, 500, "299,201 table=500"},
        {"natural width with a percentage",
         {{{10, 300, 10, {Width("50%")}}, {10, 100}}},
         {},
         1000,
         "300,300 table=600"},
        {"percentages above 100 in sum are ignored",
         {{{10, 100, 10, {Width("30%")}}, {10, 100, 10, {Width("80%")}}}},
         {},
         1000,
         "100,100 table=200"},
        {"a percentage in a narrow table",
         {{{100, 400, 10, {Width("50%")}}, {50, 300}}},
         {},
         400,
         "200,200 table=400"},
        {"percentages shrink until the minima fit",
         {{{100, 1000, 10, {Width("60%")}}, {100, 1000, 10, {Width("30%")}}, {100, 100}}},
         {},
         400,
         "201,99,100 table=400"},
        {"given width: the rest to the column without a percentage",
         {{{50, 300, 10, {Width("20%")}}, {50, 100}}},
         {Width("500")},
         1000,
         "100,400 table=500"},
        {"given width too small: the percentages shrink",
         {{{50, 60, 10, {Width("80%")}}, {60, 70, 10, {Width("50%")}}}},
         {Width("200")},
         1000,
         "123,77 table=200"},
        {"given width too small: a column stops at its minimum",
         {{{50, 60, 10, {Width("80%")}}, {90, 100, 10, {Width("50%")}}}},
         {Width("200")},
         1000,
         "110,90 table=200"},
        {"given width, every percentage below its minimum",
         {{{50, 60, 10, {Width("10%")}},
           {50, 60, 10, {Width("10%")}},
           {50, 60, 10, {Width("10%")}}}},
         {Width("200")},
         1000,
         "100,50,50 table=200"},
        {"a pixel-wide cell, between minimum and maximum",
         {{{20, 300, 10, {Width("100")}}, {10, 50}}},
         {},
         130,
         "100,30 table=130"},
        {"a pixel-wide cell, room enough",
         {{{20, 300, 10, {Width("100")}}, {10, 50}}},
         {},
         1000,
         "100,50 table=150"},
        {"negative table width is no width",
         {{{20, 300, 10, {Width("100")}}, {10, 50}}},
         {Width("-5")},
         1000,
         "100,50 table=150"},
        {"a cell's pixel width against the given width",
         {{{10, 50, 10, {Width("100")}}, {10, 50}}},
         {Width("400")},
         1000,
         "100,300 table=400"},
        {"a spanning cell spreads over its columns",
         {{{200, 400, 10, {ColSpan(2)}}}, {{50, 100}, {50, 100}}},
         {},
         1000,
         "200,200 table=400"},
        {"three columns of a third each, remainders dropped",
         {{{100, 301, 10, {ColSpan(3)}}}},
         {},
         1000,
         "100,100,100 table=300"},
        {"a spanning cell's percentage goes to its columns",
         {{{20, 20, 10, {ColSpan(2), Width("60%")}}}, {{10, 100}, {10, 100}}},
         {},
         1000,
         "100,100 table=200"},
        // Both columns take a share of the percentage and none is left to
        // take the spanning cell's minimum: nothing divides by zero.
        {"a span over empty columns that took its percentage",
         {{{300, 300, 10, {ColSpan(2), Width("60%")}}}, {{0, 0, -1}, {0, 0, -1}}},
         {},
         1000,
         "0,0 table=0"},
        {"no rows", {}, {{AttrCellSpacing, 2, "2"}}, 1000, " table=2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc.Clear();
        ThtmlTable* t = Build(c.rows, c.table);
        LayOut(c.avail);
        EXPECT_EQ(Widths(*t), c.widths);
    }
}

// ---- Row heights, vertical alignment, captions ----------------------------------------

TEST_F(TableLayout, HeightAttributeSetsTheRow) {
    auto t = NewTable({}, 1, false);  // padding 1, spacing 2
    // The attribute wins over the content's 19 pixels. The row is 200 plus spacing 2, the grid
    // adds the bottom spacing for 204, and the content starts at spacing 2 plus padding 1, which
    // is Y 3.
    AddCell(*AddRow(*t), 10, 10, 19, {{AttrHeight, 200, "200"}}, 0, "c");
    ThtmlTable* table = Join(std::move(t));
    LayOut(500);
    EXPECT_EQ(GridDump(*table),
              "columns=1 widths=14 table=16 box=16 boxleft=0 left=0 grid=204 h=204\n"
              "row 0 h=202: [1x1 w=14 h=202 y=3]\n");
    // The block gets the column's 14 less the spacing of 2 and the padding of 1 on both sides.
    EXPECT_EQ(blocks["c"]->LaidOutWidth, 10);
}

TEST_F(TableLayout, RowSpanShareGoesToTheRowsItSpans) {
    // The two rows have 20 pixels of their own and the spanning cell needs 101. The missing 81 are
    // split into 40 and 41, the odd pixel going to the last row, so the heights add up exactly.
    ThtmlTable* t = Build({{{10, 10, 101, {RowSpan(2)}}, {10, 10, 10}}, {{10, 10, 10}}});
    LayOut(500);
    EXPECT_EQ(GridDump(*t),
              "columns=2 widths=10,10 table=20 box=20 boxleft=0 left=0 grid=101 h=101\n"
              "row 0 h=50: [1x2 w=10 h=101 y=0] [1x1 w=10 h=50 y=0]\n"
              "row 1 h=51: -0 [1x1 w=10 h=51 y=50]\n");
}

TEST_F(TableLayout, VerticalAlignment) {
    auto t = NewTable();
    TCellList* row = AddRow(*t);
    AddCell(*row, 10, 10, 100);
    // The first cell makes the row 100 high, which leaves these 20 pixel blocks 80 to spare: none
    // of it above for 0, half for 1, all for 2. The cells themselves are 100 high in each case.
    for (int valign : {0, 1, 2}) AddCell(*row, 10, 10, 20, {}, valign);
    ThtmlTable* table = Join(std::move(t));
    LayOut(500);
    EXPECT_EQ(GridDump(*table),
              "columns=4 widths=10,10,10,10 table=40 box=40 boxleft=0 left=0 grid=100 h=100\n"
              "row 0 h=100: [1x1 w=10 h=100 y=0] [1x1 w=10 h=100 y=0] [1x1 w=10 h=100 y=40] "
              "[1x1 w=10 h=100 y=80]\n");
}

TEST_F(TableLayout, CaptionWiderThanTheGrid) {
    for (bool onTop : {true, false}) {
        SCOPED_TRACE(onTop);
        doc.Clear();
        blocks.clear();
        // The box is as wide as the caption, and both are centred in turn: the box at (1000 - 300)
        // / 2 = 350, the grid within it at 350 + (300 - 100) / 2 = 450. The grid height of 10
        // leaves out the caption; h is 25 with it.
        ThtmlTable* t = Build({{{100, 100, 10}}}, {}, 2);
        t->CaptionOnTop = onTop;
        t->Caption->Cell->AddSection(std::make_unique<SizedBlock>(&doc, 300, 300, 15));
        LayOut(1000);
        EXPECT_EQ(GridDump(*t),
                  std::string("columns=1 widths=100 table=100 box=300 boxleft=350 left=450 grid=10 "
                              "h=25\nrow 0 h=10: [1x1 w=100 h=10 y=") +
                      (onTop ? "15" : "0") + "]\n");
        // The caption and the grid swap places: on top, the caption moves the cells down by its 15
        // pixels; at the bottom, it starts where the grid's 10 pixels end.
        EXPECT_EQ(t->Caption->Cell->TopY, onTop ? 0 : 10);
        EXPECT_EQ(t->CaptionHeight, 15);
    }
}

TEST_F(TableLayout, Position) {
    // With no caption the box is exactly the grid, so both left edges agree. Alignment 0 behaves
    // like 1.
    struct Case {
        int alignment;
        int boxLeft;
    } cases[] = {{1, 0}, {2, 450}, {3, 900}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alignment);
        doc.Clear();
        ThtmlTable* t = Build({{{100, 100}}}, {}, c.alignment);
        LayOut(1000);
        EXPECT_EQ(t->BoxLeft, c.boxLeft);
        EXPECT_EQ(t->TableLeft, c.boxLeft);
    }
}

TEST_F(TableLayout, TableWithoutRows) {
    ThtmlTable* t = Build({}, {{AttrBorder, 1, ""}});  // spacing 0 + 2
    LayOut(1000);
    EXPECT_EQ(GridDump(*t), "columns=0 widths= table=2 box=2 boxleft=0 left=0 grid=2 h=2\n");
}

TEST_F(TableLayout, FloatingTable) {
    // The edges are those left for text beside the float: from 106 on for a left table, up to 894
    // for a right one. Either way 894 pixels remain for the next block.
    struct Case {
        const char* align;
        int boxLeft;
        int leftEdge, rightEdge;
    } cases[] = {{"left", 0, 106, 1000}, {"right", 900, 0, 894}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.align);
        doc.Clear();
        ThtmlTable* t = Build({{{100, 100, 30}}}, {{AttrAlign, 0, c.align}});
        auto after = std::make_unique<SizedBlock>(&doc, 0, 0, 10);
        // The pointer is taken before ownership moves to the document. The block has to be added
        // after the table to be laid out beside it.
        SizedBlock* next = after.get();
        doc.AddSection(std::move(after));
        // The table adds no height to the flow, yet the document's height covers the float: 30,
        // not the following block's 10.
        EXPECT_EQ(LayOut(1000), 30);
        EXPECT_EQ(t->SectionHeight, 0);
        EXPECT_EQ(t->DrawHeight, 30);
        EXPECT_EQ(t->BoxLeft, c.boxLeft);
        // The float is the box and HSpace (5) and one pixel wide.
        EXPECT_EQ(next->YPosition, 0);
        EXPECT_EQ(doc.Indents->LeftEdgeAt(0), c.leftEdge);
        EXPECT_EQ(doc.Indents->RightEdgeAt(0), c.rightEdge);
        EXPECT_EQ(next->LaidOutWidth, 894);
        // The float ends above Y 30, so text there starts at the left edge again.
        EXPECT_EQ(doc.Indents->LeftEdgeAt(30), 0);
    }
}

// The cells take their cursor positions in document order: a top caption,
// the cells row by row, a bottom caption.
TEST_F(TableLayout, CursorPositionsInDocumentOrder) {
    for (bool onTop : {true, false}) {
        SCOPED_TRACE(onTop);
        doc.Clear();
        // The map holds plain pointers into the previous round's table, and the loop below writes
        // through each entry, so it must be emptied together with the document.
        blocks.clear();
        auto t = NewTable();
        TCellList* row = AddRow(*t);
        AddCell(*row, 10, 10, 10, {}, 0, "a");
        AddCell(*row, 10, 10, 10, {}, 0, "b");
        AddCell(*AddRow(*t), 10, 10, 10, {}, 0, "c");
        auto caption = std::make_unique<SizedBlock>(&doc, 10, 10, 10, "caption");
        blocks["caption"] = caption.get();
        t->Caption->Cell->AddSection(std::move(caption));
        t->CaptionOnTop = onTop;
        ThtmlTable* table = Join(std::move(t));
        // The counts must be set before LayOut, which hands out the positions. Four blocks of 3
        // take 0, 3, 6 and 9, and the running count ends at 12.
        for (auto& [name, block] : blocks) block->Cursors = 3;
        LayOut(500);
        EXPECT_EQ(blocks["caption"]->FirstCursor, onTop ? 0 : 9);
        EXPECT_EQ(blocks["a"]->FirstCursor, onTop ? 3 : 0);
        EXPECT_EQ(blocks["b"]->FirstCursor, onTop ? 6 : 3);
        EXPECT_EQ(blocks["c"]->FirstCursor, onTop ? 9 : 6);
        EXPECT_EQ(table->FirstCursor, 0);
        EXPECT_EQ(table->CursorCount, 12);
        EXPECT_EQ(cursor, 12);
    }
}

// The document's layout dump shows the table's cells (caption first) with
// their blocks.
TEST_F(TableLayout, LayoutDump) {
    // Cell 0 is the empty caption, listed without a block. The first row is as high as its taller
    // cell, so cell 3 starts at Y 12 and the table is 12 + 10 = 22 high.
    Build({{{10, 10, 10}, {10, 10, 12}}, {{10, 10, 10}}});
    LayOut(500);
    EXPECT_EQ(LayoutDump(doc),
              "block table y=0 h=22\n"
              "  cell 0 y=0\n"
              "  cell 1 y=0\n"
              "    block block y=0 h=10\n"
              "  cell 2 y=0\n"
              "    block block y=0 h=12\n"
              "  cell 3 y=12\n"
              "    block block y=12 h=10\n");
}

// Every layout starts afresh: a narrower second layout narrows the columns.
TEST_F(TableLayout, RelayoutAtAnotherWidth) {
    ThtmlTable* t = Build({{{50, 100}, {30, 200}}});
    LayOut(1000);
    EXPECT_EQ(Widths(*t), "100,200 table=300");
    // The same table object is laid out again, not rebuilt, so widths kept from the first layout
    // would show up here as 100 and 200.
    LayOut(200);
    EXPECT_EQ(Widths(*t), "77,123 table=200");
}

}  // namespace
