// Table structure: the TABLE, TR, TD and TH attributes, the cells'
// backgrounds, the print copy and the column limit.

#include <chrono>
#include <climits>

#include "engine/support/process_error.h"
#include "table_fixture.h"

namespace {

// Builds tables by hand and checks what the engine reads from their attributes and makes of their
// spans, colours and copies. The attribute cases construct a table or a cell directly and compare
// its fields at once, with no layout in between. The other tests add rows and cells first, then
// either call ExpandSpans themselves or hand the table to the document with Join and lay it out.
// Join takes ownership, so pointers needed for the checks are taken from the objects beforehand.
// The limit tests follow the same steps with a table too wide to expand and with a row span longer
// than the table.
struct TableAttrCase {
    const char* name;
    std::vector<Attr> attrs;
    // The three flags floating, border and percent are written as 0 or 1 and compared with != 0. A
    // width given in percent is expected in tenths, so 50% is 500 here.
    int alignment, floating, border, padding, spacing, width, percent, hspace;
};

// TEST_P needs both bases: the fixture supplies the document and the Attributes helper, the
// interface supplies GetParam.
class TableAttributes : public TableFixture, public ::testing::WithParamInterface<TableAttrCase> {};

TEST_P(TableAttributes, ReadIntoTheTable) {
    const TableAttrCase& c = GetParam();
    // The block around the table is right-aligned (3).
    ThtmlTable t(&doc, *Attributes(c.attrs), 3, &doc, 0);
    // Without a usable ALIGN the block's 3 remains, as it does for "middle", while left, center
    // and right give 1, 2 and 3 in any letter case.
    EXPECT_EQ(t.Alignment, c.alignment);
    EXPECT_EQ(t.Floating, c.floating != 0);
    EXPECT_EQ(t.HasBorder, c.border != 0);
    EXPECT_EQ(t.CellPadding, c.padding);
    // The limit of 40 applies to the attribute's value and the border's 2 pixels come on top:
    // CELLSPACING 60 is cut to 40 and with a border becomes 42. Without the attribute the start
    // value is 2, so a border alone gives 4. BORDER=0 counts as no border and adds nothing.
    EXPECT_EQ(t.CellSpacing, c.spacing);
    EXPECT_EQ(t.WidthAttr, c.width);
    EXPECT_EQ(t.WidthIsPercent, c.percent != 0);
    // A negative HSPACE counts by its size and is cut at 20, so -30 gives 20. INT_MIN has no
    // positive counterpart in an int, which is why it has a case of its own; it must end at the
    // limit too.
    EXPECT_EQ(t.HSpace, c.hspace);
    EXPECT_TRUE(t.CaptionOnTop);
    EXPECT_FALSE(t.Expanded);
    // The constructor reads attributes and nothing more. Columns are counted, and Expanded is set,
    // when the spans are expanded.
    EXPECT_EQ(t.ColumnCount, 0);
}

// name, attributes, alignment floating border padding spacing width percent hspace
INSTANTIATE_TEST_SUITE_P(
    Cases, TableAttributes,
    ::testing::Values(
        TableAttrCase{"Defaults", {}, 3, 0, 0, 1, 2, 0, 0, 5},
        TableAttrCase{"BorderWithoutValue", {{AttrBorder, 1, ""}}, 3, 0, 1, 1, 4, 0, 0, 5},
        TableAttrCase{"BorderZeroSpacingZero",
                      {{AttrBorder, 0, "0"}, {AttrCellSpacing, 0, "0"}},
                      3,
                      0,
                      0,
                      1,
                      0,
                      0,
                      0,
                      5},
        TableAttrCase{"LimitsOfPaddingAndSpacing",
                      {{AttrCellPadding, 80, "80"}, {AttrCellSpacing, 60, "60"}},
                      3,
                      0,
                      0,
                      50,
                      40,
                      0,
                      0,
                      5},
        TableAttrCase{"SpacingLimitPlusBorder",
                      {{AttrCellSpacing, 60, "60"}, {AttrBorder, 2, "2"}},
                      3,
                      0,
                      1,
                      1,
                      42,
                      0,
                      0,
                      5},
        TableAttrCase{
            "NegativePaddingIgnored", {{AttrCellPadding, -3, "-3"}}, 3, 0, 0, 1, 2, 0, 0, 5},
        TableAttrCase{
            "NegativeHSpaceTakenAbsolute", {{AttrHSpace, -30, "-30"}}, 3, 0, 0, 1, 2, 0, 0, 20},
        TableAttrCase{
            "HSpaceOfMostNegative", {{AttrHSpace, INT_MIN, "x"}}, 3, 0, 0, 1, 2, 0, 0, 20},
        TableAttrCase{"HSpace", {{AttrHSpace, 7, "7"}}, 3, 0, 0, 1, 2, 0, 0, 7},
        TableAttrCase{"WidthPercent", {{AttrWidth, 50, "50%"}}, 3, 0, 0, 1, 2, 500, 1, 5},
        TableAttrCase{"WidthPercentOutOfRange", {{AttrWidth, 150, "150%"}}, 3, 0, 0, 1, 2, 0, 1, 5},
        TableAttrCase{"WidthPixels", {{AttrWidth, 300, "300"}}, 3, 0, 0, 1, 2, 300, 0, 5},
        TableAttrCase{"WidthNegativeKept", {{AttrWidth, -5, "-5"}}, 3, 0, 0, 1, 2, -5, 0, 5},
        TableAttrCase{"AlignLeftFloats", {{AttrAlign, 0, "left"}}, 1, 1, 0, 1, 2, 0, 0, 5},
        TableAttrCase{"AlignRightFloats", {{AttrAlign, 0, "RIGHT"}}, 3, 1, 0, 1, 2, 0, 0, 5},
        TableAttrCase{"AlignCenter", {{AttrAlign, 0, "Center"}}, 2, 0, 0, 1, 2, 0, 0, 5},
        TableAttrCase{"AlignMiddleKeepsBlock", {{AttrAlign, 0, "middle"}}, 3, 0, 0, 1, 2, 0, 0, 5},
        TableAttrCase{"FloatingStaysAfterLaterAlign",
                      {{AttrAlign, 0, "left"}, {AttrAlign, 0, "center"}},
                      2,
                      1,
                      0,
                      1,
                      2,
                      0,
                      0,
                      5},
        TableAttrCase{"LaterWidthWins",
                      {{AttrWidth, 50, "50%"}, {AttrWidth, 200, "200"}},
                      3,
                      0,
                      0,
                      1,
                      2,
                      200,
                      1,
                      5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TableFixture, TableColours) {
    ThtmlTable t(&doc, *Attributes({{AttrBgColor, 0, "#FF0000"}, {AttrBorderColor, 0, "00FF00"}}),
                 1, &doc, 0);
    EXPECT_TRUE(t.HasBackground);
    // Red sits in the lowest byte of a colour value, so FF0000 in the attribute reads back as
    // 0x0000FF. The mask leaves the byte above the three colour bytes out of the comparison.
    EXPECT_EQ(t.BackgroundColor & 0xFFFFFF, 0x0000FF);
    EXPECT_TRUE(t.HasBorderColor);
    EXPECT_EQ(t.BorderColor & 0xFFFFFF, 0x00FF00);
    // A later invalid colour switches the background off.
    ThtmlTable off(&doc, *Attributes({{AttrBgColor, 0, "red"}, {AttrBgColor, 0, "nocolour"}}), 1,
                   &doc, 0);
    EXPECT_FALSE(off.HasBackground);
}

struct CellAttrCase {
    const char* name;
    std::vector<Attr> attrs;
    // A percent width is in tenths here too, so 25% is 250. Widths of 0%, 101% and -5 are expected
    // to leave the cell as if it had no WIDTH, whereas a negative height is kept.
    int colSpan, rowSpan, width, percent, height;
};

class CellAttributes : public TableFixture, public ::testing::WithParamInterface<CellAttrCase> {};

TEST_P(CellAttributes, ReadIntoTheCell) {
    const CellAttrCase& c = GetParam();
    TCellObj cell(&doc, 2, Attributes(c.attrs).get());
    EXPECT_EQ(cell.ColSpan, c.colSpan);
    EXPECT_EQ(cell.RowSpan, c.rowSpan);
    EXPECT_EQ(cell.WidthAttr, c.width);
    EXPECT_EQ(cell.WidthIsPercent, c.percent != 0);
    EXPECT_EQ(cell.HeightAttr, c.height);
    // 2 is the value passed to the constructor. It is expected even in the case with VALIGN=top,
    // so the constructor itself does not evaluate that attribute.
    EXPECT_EQ(cell.VerticalAlign, 2);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CellAttributes,
    ::testing::Values(CellAttrCase{"Defaults", {}, 1, 1, 0, 0, 0},
                      CellAttrCase{"ColSpanOne", {{AttrColSpan, 1, "1"}}, 1, 1, 0, 0, 0},
                      CellAttrCase{"ColSpanZero", {{AttrColSpan, 0, "0"}}, 1, 1, 0, 0, 0},
                      CellAttrCase{
                          "Spans", {{AttrColSpan, 3, "3"}, {AttrRowSpan, 2, "2"}}, 3, 2, 0, 0, 0},
                      CellAttrCase{"WidthZeroPercent", {{AttrWidth, 0, "0%"}}, 1, 1, 0, 0, 0},
                      CellAttrCase{"Width101Percent", {{AttrWidth, 101, "101%"}}, 1, 1, 0, 0, 0},
                      CellAttrCase{"WidthNegative", {{AttrWidth, -5, "-5"}}, 1, 1, 0, 0, 0},
                      CellAttrCase{"WidthPixels", {{AttrWidth, 40, "40"}}, 1, 1, 40, 0, 0},
                      CellAttrCase{"WidthPercent", {{AttrWidth, 25, "25%"}}, 1, 1, 250, 1, 0},
                      CellAttrCase{"HeightNegativeKept", {{AttrHeight, -5, "-5"}}, 1, 1, 0, 0, -5},
                      CellAttrCase{"VAlignIgnoredHere", {{AttrVAlign, 0, "top"}}, 1, 1, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Own colour, else the row's, else the table's; a nested table without a
// colour continues its enclosing cell's.
TEST_F(TableFixture, BackgroundPrecedence) {
    // Table, row and cell get three different colours, so that each check below shows which level
    // the colour came from.
    auto t = NewTable({{AttrBgColor, 0, "0000FF"}});
    TCellList* coloured = AddRow(*t, {{AttrBgColor, 0, "00FF00"}});
    TCellObj* own = AddCell(*coloured, 1, 1, 1, {{AttrBgColor, 0, "FF0000"}});
    TCellObj* fromRow = AddCell(*coloured, 1, 1, 1);
    TCellList* plain = AddRow(*t);
    TCellObj* fromTable = AddCell(*plain, 1, 1, 1);
    // A nested table in the cell with its own colour.
    auto nested = std::make_unique<ThtmlTable>(&doc, *Attributes({}), 1, own->Cell.get(), 0);
    TCellObj* inner = AddCell(*AddRow(*nested), 1, 1, 1);
    // The raw pointer is taken before the move on the next line, after which the unique_ptr is
    // empty.
    ThtmlTable* innerTable = nested.get();
    own->Cell->AddSection(std::move(nested));
    Join(std::move(t));
    // The colours are checked after the layout, when the spans have been expanded and the colours
    // handed down to the cells.
    LayOut(500);
    EXPECT_EQ(own->Cell->BackgroundColor & 0xFFFFFF, 0x0000FF);
    EXPECT_EQ(fromRow->Cell->BackgroundColor & 0xFFFFFF, 0x00FF00);
    EXPECT_EQ(fromTable->Cell->BackgroundColor & 0xFFFFFF, 0xFF0000);
    // The nested table has no BGCOLOR of its own. Its background comes from the enclosing cell,
    // and its cell then takes it from the table, so red passes through two levels.
    EXPECT_TRUE(innerTable->HasBackground);
    EXPECT_TRUE(inner->Cell->HasBackground);
    EXPECT_EQ(inner->Cell->BackgroundColor & 0xFFFFFF, 0x0000FF);
}

// The print copy is made expanded; backgrounds and border colour go along
// only with the document's option.
TEST_F(TableFixture, PrintCopy) {
    for (bool printBackgrounds : {false, true}) {
        SCOPED_TRACE(printBackgrounds);
        // A fresh document for each pass keeps the option and the table of the first pass out of
        // the second.
        TSectionList screen;
        screen.PrintTableBackground = printBackgrounds;
        auto t = std::make_unique<ThtmlTable>(&screen,
                                              *Attributes({{AttrBgColor, 0, "0000FF"},
                                                           {AttrBorderColor, 0, "00FF00"},
                                                           {AttrBorder, 1, ""},
                                                           {AttrCellPadding, 3, "3"}}),
                                              2, &screen, 1);
        auto row = std::make_unique<TCellList>();
        auto cell =
            std::make_unique<TCellObj>(&screen, 1, Attributes({{AttrColSpan, 2, "2"}}).get());
        cell->Cell->AddSection(std::make_unique<SizedBlock>(&screen, 10, 20, 5));
        row->AddCell(std::move(cell));
        t->AddRow(std::move(row));
        // A new table starts with the caption on top, so the copy can show false only if the
        // setting was carried over. The padding of 3 serves the same end, as the default is 1.
        t->CaptionOnTop = false;
        // The original is expanded before it is copied. The copy must arrive with its two columns
        // in place and not need another expansion.
        t->ExpandSpans();
        screen.AddSection(std::move(t));
        auto copy = TSectionList::CreateClone(screen);
        auto* c = dynamic_cast<ThtmlTable*>(copy->Section(0));
        // The assertion leaves the test when the copy is not a table; the checks below would
        // otherwise go through a null pointer.
        ASSERT_NE(c, nullptr);
        EXPECT_TRUE(c->Expanded);
        EXPECT_EQ(c->ColumnCount, 2);
        EXPECT_EQ(c->Rows.Count(), 1);
        // One cell with COLSPAN 2 fills two places in the row: the cell itself and the place its
        // span covers.
        EXPECT_EQ(c->Row(0)->Count(), 2);
        EXPECT_EQ(c->Row(0)->CellObj(0)->Cell->Count(), 1);
        EXPECT_EQ(c->Row(0)->CellObj(0)->VerticalAlign, 1);
        // The copied table stands directly in the document and carries no enclosing cell.
        EXPECT_EQ(c->EnclosingCell, nullptr);
        EXPECT_FALSE(c->CaptionOnTop);
        EXPECT_EQ(c->CellPadding, 3);
        EXPECT_EQ(c->ListLevel, 1);
        EXPECT_EQ(c->Alignment, 2);
        EXPECT_TRUE(c->HasBorder);
        EXPECT_EQ(c->HasBackground, printBackgrounds);
        EXPECT_EQ(c->HasBorderColor, printBackgrounds);
        // The cell's background was derived from the table's, so it must disappear from the copy
        // together with it when the option is off.
        EXPECT_EQ(c->Row(0)->CellObj(0)->Cell->HasBackground, printBackgrounds);
    }
}

// 200 columns are accepted, 201 raise, however they come about.
TEST_F(TableFixture, ColumnLimit) {
    struct Case {
        const char* name;
        // The first cell takes colSpan columns and the others one each, so a row needs cells - 1 +
        // colSpan. 101 cells with a span of 101 need 100 + 101 = 201 and fail; 100 cells need 99 +
        // 101 = 200 and pass.
        int cells;
        int colSpan;  // of the first cell
        bool fails;
    } cases[] = {
        {"200 cells", 200, 1, false},
        {"201 cells", 201, 1, true},
        {"101 cells, one spanning 101", 101, 101, true},
        {"100 cells, one spanning 101", 100, 101, false},
        {"one cell spanning 2000000000", 1, 2000000000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto t = NewTable();
        TCellList* row = AddRow(*t);
        for (int i = 0; i < c.cells; ++i)
            AddCell(
                *row, 1, 1, 1,
                i == 0 ? std::vector<Attr>{{AttrColSpan, c.colSpan, "x"}} : std::vector<Attr>{});
        // The clock starts once the row is built, so the time measured is that of the expansion.
        const auto start = std::chrono::steady_clock::now();
        if (c.fails) {
            // Caught by hand, because the message is checked as well as the type. ADD_FAILURE
            // records the missing error and lets the remaining checks run.
            try {
                t->ExpandSpans();
                ADD_FAILURE() << "no error";
            } catch (const EProcessError& e) {
                EXPECT_EQ(e.Message, "Table has too many Columns");
            }
            EXPECT_FALSE(t->Expanded);
            // Nothing was expanded beyond the limit first.
            EXPECT_LE(t->Row(0)->Count(), std::max(c.cells, ThtmlTable::MaxColumns));
        } else {
            t->ExpandSpans();
            EXPECT_TRUE(t->Expanded);
            EXPECT_EQ(t->ColumnCount, 200);
        }
        // A generous bound that tells a refusal up front from work done for two billion columns
        // one by one.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    }
}

// A row span is cut at the last row, also a huge one, and costs no more
// than the rows there are.
TEST_F(TableFixture, HugeRowSpanIsCutAtTheLastRow) {
    auto t = NewTable();
    AddCell(*AddRow(*t), 1, 1, 1, {{AttrRowSpan, 2000000000, "2000000000"}});
    AddCell(*AddRow(*t), 1, 1, 1);
    AddCell(*AddRow(*t), 1, 1, 1);
    ThtmlTable* table = Join(std::move(t));
    LayOut(300);
    // The span of 2000000000 has become 3, the number of rows. In the second and third row the
    // covered place comes before the row's own cell, which makes two columns although the first
    // row was given a single cell.
    EXPECT_EQ(Shape(*table), "1x3\n-0 1x1\n-0 1x1\n");
    EXPECT_EQ(table->ColumnCount, 2);
}

// A table with too many columns inside a cell leaves that cell alone; the
// table around it stays, and the message is shown once.
TEST_F(TableFixture, NestedTableWithTooManyColumnsRemovesOnlyItself) {
    auto outer = NewTable();
    TCellObj* holder = AddCell(*AddRow(*outer), 40, 60, 10);
    auto inner = std::make_unique<ThtmlTable>(&doc, *Attributes({}), 1, holder->Cell.get(), 0);
    TCellList* wide = AddRow(*inner);
    // 201 cells are one more than the limit, so expanding the inner table raises during the layout
    // of the outer one.
    for (int i = 0; i < 201; ++i) AddCell(*wide, 1, 1, 1);
    holder->Cell->AddSection(std::move(inner));
    ThtmlTable* table = Join(std::move(outer));
    LayOut(500);
    // The outer table must still be there before Section(0) is read.
    ASSERT_EQ(doc.Count(), 1);
    EXPECT_EQ(doc.Section(0), table);
    EXPECT_EQ(holder->Cell->Count(), 1);
    // The column has the 60 that was given to AddCell for the holder's own content; the removed
    // table has no share in it.
    EXPECT_EQ(table->ColumnWidths[0], 60);
    // Comparing the whole list also catches a message repeated by a second attempt at the same
    // table.
    EXPECT_EQ(Messages, std::vector<std::string>{"Table has too many Columns"});
}

}  // namespace
