#include "engine/document/layout_dump.h"

#include <gtest/gtest.h>

#include <string>

#include "cell_fixture.h"
#include "engine/blocks/list_items.h"
#include "engine/blocks/preformatted.h"
#include "engine/blocks/simple_blocks.h"
#include "engine/parse/attributes.h"

namespace {

class LayoutDumpTest : public CellFixture {
  public:
    TPreFormated* Pre(const std::string& text) {
        auto block = std::make_unique<TPreFormated>(&doc, 0, preFont, nullptr, 1);
        // A block without text is joined as it is; the dump still shows one empty line for it, 10
        // pixels high.
        if (!text.empty()) AddText(*block, text);
        return Join(std::move(block));
    }
    // The heights come from the installed fonts: the expectation takes them
    // from the layer's own metrics of the same fonts.
    static std::string Fill(std::string text, const std::string& key, int value) {
        // Every pass replaces one occurrence and searches again from the start. The loop ends
        // because the digits put in cannot contain a key with its braces.
        for (size_t at; (at = text.find(key)) != std::string::npos;)
            text.replace(at, key.size(), std::to_string(value));
        return text;
    }
};

TEST_F(LayoutDumpTest, SimpleBlocksPreformattedLinesAndListItems) {
    Join(std::make_unique<THeadingSpace>(&doc, 1));
    TPreFormated* code = Pre("int  main()");
    Pre("");
    Pre("}");
    Join(std::make_unique<TPage>(&doc));
    auto* item = Join(std::make_unique<TOListItem>(&doc, 1, 3, 'a', font, nullptr));
    AddText(*item, "first ");
    TMyFont bold;
    bold.Assign(font);
    bold.SetStyle({fsBold});
    // The bold run starts after the six characters of "first ", so the dump lists it as run 6
    // while both runs share one line.
    item->StartFontRun(bold);
    AddText(*item, "\"item\"");
    Join(std::make_unique<TParagraphSpace>(&doc));
    LayOut(400);

    const int pre = code->Fonts.Run(0)->FontHeight();
    // The item's height is read from its laid-out line and not from one font, because that line
    // holds a plain and a bold run.
    const int text = item->Line(0)->LineHt;
    std::string expected =
        "block heading-space 1 y=0 h=16\n"
        "block pre y=16 h={P}\n"
        "  line x=0 y=16 h={P} \"int  main()\"\n"
        "  run 0 \"Courier New\" 10 color=000000\n"
        "block pre y={Y1} h=10\n"
        "  line x=0 y={Y1} h=10 \"\"\n"
        "  run 0 \"Courier New\" 10 color=000000\n"
        "block pre y={Y2} h={P}\n"
        "  line x=0 y={Y2} h={P} \"}\"\n"
        "  run 0 \"Courier New\" 10 color=000000\n"
        "block page y={Y3} h=0\n"
        "block ol-item a3 y={Y3} h={T}\n"
        "  line x=35 y={Y3} h={T} \"first \\\"item\\\"\"\n"
        "  run 0 \"Times New Roman\" 12 color=000000\n"
        "  run 6 \"Times New Roman\" 12 bold color=000000\n"
        "block paragraph-space y={Y4} h=14\n";
    expected = Fill(expected, "{P}", pre);
    expected = Fill(expected, "{T}", text);
    // The positions add up the heights above: 16 for the heading space, then a code line, then 10
    // for the empty one. With a code line of 15 pixels, Y1 is 31, Y2 is 41 and Y3 is 56. The page
    // block has no height, so the list item starts at the same Y3.
    expected = Fill(expected, "{Y1}", 16 + pre);
    expected = Fill(expected, "{Y2}", 16 + pre + 10);
    expected = Fill(expected, "{Y3}", 16 + 2 * pre + 10);
    expected = Fill(expected, "{Y4}", 16 + 2 * pre + 10 + text);
    EXPECT_EQ(LayoutDump(doc), expected);
}

TEST_F(LayoutDumpTest, ParagraphBrokenAtTheCellWidthInsideAList) {
    auto block = std::make_unique<TSection>(&doc, 1, font, nullptr, 1);
    AddText(*block, "alpha beta gamma");
    TSection* para = Join(std::move(block));
    Join(std::make_unique<THorzLine>(&doc, TAttributeList()));
    // Room for the first two words after the list indent, not for the third.
    const int width = 35 + W("alpha beta ", font) + W("gam", font);
    LayOut(width);
    const int h = para->Fonts.Run(0)->FontHeight();
    std::string expected =
        "block text y=0 h={2H}\n"
        "  line x=35 y=0 h={H} \"alpha beta \"\n"
        "  line x=35 y={H} h={H} \"gamma\"\n"
        "  run 0 \"Times New Roman\" 12 color=000000\n"
        "block rule y={2H} h=20\n";
    expected = Fill(expected, "{2H}", 2 * h);
    expected = Fill(expected, "{H}", h);
    EXPECT_EQ(LayoutDump(doc), expected);
}

TEST_F(LayoutDumpTest, ObjectCodesLinksAndBytesAreSpelledOut) {
    TUrlTarget url;
    url.Url = "next.htm";
    auto block = std::make_unique<TPreFormated>(&doc, 0, preFont, &url, 1);
    // The literal is split after the hex escapes because an escape takes in all hex digits that
    // follow: "\x04c" would be one character, not byte 4 and a "c". The dump must write byte 4 as
    // {object}, byte 2 as {control}, A0 as {nbsp} and E9 as a hex escape, and must double the
    // backslash.
    AddText(*block, std::string("a\\b\x04"
                                "c\x02"
                                "d\xA0"
                                "e\xE9"));
    Join(std::move(block));
    LayOut(400);
    const std::string dump = LayoutDump(doc);
    EXPECT_NE(dump.find("\"a\\\\b{object}c{control}d{nbsp}e\\xE9\""), std::string::npos) << dump;
    EXPECT_NE(dump.find("run 0 \"Courier New\" 10 color=000000 link=\"next.htm\""),
              std::string::npos)
        << dump;
}

TEST_F(LayoutDumpTest, NestedCellsFollowTheirBlockIndented) {
    class Table : public TSectionBase, public CellContainer {
      public:
        explicit Table(TSectionList* doc) : TSectionBase(doc), Cell(std::make_unique<TCell>(doc)) {}
        // Two cells are announced but the second is null, as a gap in a table would be. The dump
        // has to pass over it and list cell 0 alone.
        int CellCount() const override { return 2; }
        TCell* CellAt(int index) const override { return index == 0 ? Cell.get() : nullptr; }
        int Layout(TCanvas* canvas, int y, IndentManager&, int& maxWidth, int& cursor) override {
            // The cell gets the y of its table, so the rule inside is dumped at 14, below the 14
            // pixels of the paragraph space.
            SectionHeight = Cell->Layout(canvas, y, 100, maxWidth, cursor);
            return SectionHeight;
        }
        std::unique_ptr<TCell> Cell;
    };
    Join(std::make_unique<TParagraphSpace>(&doc));
    auto* table = Join(std::make_unique<Table>(&doc));
    table->Cell->AddSection(std::make_unique<THorzLine>(&doc, TAttributeList()));
    LayOut(400);
    EXPECT_EQ(LayoutDump(doc),
              "block paragraph-space y=0 h=14\n"
              "block table y=14 h=20\n"
              "  cell 0 y=14\n"
              "    block rule y=14 h=20\n");
}

}  // namespace
