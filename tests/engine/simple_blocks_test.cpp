#include "engine/blocks/simple_blocks.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/blocks/indent_manager_floats.h"
#include "engine/document/section_list.h"
#include "engine/parse/attributes.h"
#include "engine/support/selection_buffer.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/screen.h"

namespace {

using AttrRow = std::tuple<THtmlSymbol, int, std::string>;

// Keeps the order of the rows, which matters when an attribute is repeated: the case with ALIGN
// left and then right expects right.
std::unique_ptr<TAttributeList> Attributes(const std::vector<AttrRow>& rows) {
    auto list = std::make_unique<TAttributeList>();
    for (const auto& [sy, value, text] : rows)
        list->Add(std::make_unique<TAttribute>(sy, value, text));
    return list;
}

// GoogleTest makes a new fixture object for each test, so blocks and settings left in the document
// do not reach the next test. Within one test they do accumulate unless Clear is called.
class SimpleBlocksTest : public ::testing::Test {
  protected:
    void SetUp() override {
        EnsureGuiApplication();
        ResetSysColors();
        // Set before any block is added, since the expected heights of 14 for a paragraph space
        // and 20 for a plain rule hold for size 12.
        doc.FontSize = 12;
        doc.Background = clWhite;
    }

    // Adds the block to the document (which sets its height) and returns it.
    template <typename T>
    T* Add(std::unique_ptr<T> block) {
        // The pointer is taken before the move, which leaves block empty. The document owns the
        // block from then on and the caller merely borrows it.
        T* result = block.get();
        doc.AddSection(std::move(block));
        return result;
    }

    THorzLine* Rule(const std::vector<AttrRow>& rows) {
        // The attribute list is a temporary that dies at the end of this statement, so a rule must
        // take what it needs from it while it is being constructed.
        return Add(std::make_unique<THorzLine>(&doc, *Attributes(rows)));
    }

    TSectionList doc;
};

// Runs the same blocks at three font sizes to pin both the scaling and the rounding.
TEST_F(SimpleBlocksTest, HeightsFollowTheDocumentFontSize) {
    struct Case {
        int fontSize;
        int paragraph;
        int headings[7];  // levels 1 to 6, then an unknown level
        int rule;
        int rule10;  // a rule with SIZE 10
    };
    // The figures fit the size 12 heights scaled by fontSize / 12 and rounded: a paragraph space
    // at size 10 is 14 * 10 / 12 = 11.67, so 12. A rule adds its thickness beyond the default 2
    // unscaled: SIZE 10 at font size 24 gives 40 + 8 = 48. The unknown level matches level 4 in
    // each row.
    const Case cases[] = {{12, 14, {16, 12, 10, 8, 6, 4, 8}, 20, 28},
                          {10, 12, {13, 10, 8, 7, 5, 3, 7}, 17, 25},
                          {24, 28, {32, 24, 20, 16, 12, 8, 16}, 40, 48}};
    for (const auto& c : cases) {
        doc.Clear();
        doc.FontSize = c.fontSize;
        EXPECT_EQ(Add(std::make_unique<TParagraphSpace>(&doc))->SectionHeight, c.paragraph);
        for (int level = 1; level <= 7; ++level)
            EXPECT_EQ(Add(std::make_unique<THeadingSpace>(&doc, level))->SectionHeight,
                      c.headings[level - 1])
                << c.fontSize << " level " << level;
        EXPECT_EQ(Rule({})->SectionHeight, c.rule);
        EXPECT_EQ(Rule({{AttrSize, 10, "10"}})->SectionHeight, c.rule10);
        // A page break takes no room in the layout; its effect shows in Draw when printing.
        EXPECT_EQ(Add(std::make_unique<TPage>(&doc))->SectionHeight, 0);
    }
}

// Blocks already in the document have to follow a later font change, without being added again.
TEST_F(SimpleBlocksTest, HeightsAreRecomputedWhenTheFontsChange) {
    auto* space = Add(std::make_unique<THeadingSpace>(&doc, 1));
    auto* rule = Rule({{AttrSize, 4, "4"}});
    // Doubling the font size from 12 to 24 takes the level 1 space from 16 to 32. The rule becomes
    // 40 for the scaled part plus 4 - 2 for its thickness, which is 42.
    doc.SetFonts("Arial", "Courier New", 24, clBlack, clBlue, clPurple, clRed, clWhite, false);
    EXPECT_EQ(space->SectionHeight, 32);
    EXPECT_EQ(rule->SectionHeight, 42);
}

// Expected Align values are 1 for left, 2 for centre and 3 for right; a Width of -1 means that no
// usable width was given.
TEST_F(SimpleBlocksTest, RuleAttributes) {
    struct Case {
        std::string name;
        std::vector<AttrRow> attrs;
        int vsize, width;
        bool percent;
        int align;
        bool noShade, useColor;
        TColor color;
    };
    // SIZE counts from 1 to 20, and a value outside that range leaves the default thickness of 2.
    // The percent sign is found in the attribute's text, as its number is the same with or without
    // it. A width of 101% drops the number but still sets Percent, whereas 0% leaves both
    // untouched.
    const Case cases[] = {
        {"defaults", {}, 2, -1, false, 2, false, false, 0},
        {"ALIGN LEFT", {{AttrAlign, 0, "LEFT"}}, 2, -1, false, 1, false, false, 0},
        {"ALIGN Left", {{AttrAlign, 0, "Left"}}, 2, -1, false, 1, false, false, 0},
        {"ALIGN right", {{AttrAlign, 0, "right"}}, 2, -1, false, 3, false, false, 0},
        {"ALIGN middle centres", {{AttrAlign, 0, "middle"}}, 2, -1, false, 2, false, false, 0},
        {"a later ALIGN wins",
         {{AttrAlign, 0, "left"}, {AttrAlign, 0, "right"}},
         2,
         -1,
         false,
         3,
         false,
         false,
         0},
        {"SIZE 20", {{AttrSize, 20, "20"}}, 20, -1, false, 2, false, false, 0},
        {"SIZE 0", {{AttrSize, 0, "0"}}, 2, -1, false, 2, false, false, 0},
        {"SIZE 21", {{AttrSize, 21, "21"}}, 2, -1, false, 2, false, false, 0},
        {"SIZE -3", {{AttrSize, -3, "-3"}}, 2, -1, false, 2, false, false, 0},
        {"WIDTH pixels", {{AttrWidth, 300, "300"}}, 2, 300, false, 2, false, false, 0},
        {"WIDTH 100%", {{AttrWidth, 100, "100%"}}, 2, 100, true, 2, false, false, 0},
        {"WIDTH 101% is full width", {{AttrWidth, 101, "101%"}}, 2, -1, true, 2, false, false, 0},
        {"WIDTH 0 is ignored", {{AttrWidth, 0, "0%"}}, 2, -1, false, 2, false, false, 0},
        {"COLOR by name", {{AttrColor, 0, "red"}}, 2, -1, false, 2, false, true, clRed},
        {"COLOR by number", {{AttrColor, 0, "#0000FF"}}, 2, -1, false, 2, false, true, clBlue},
        {"NOSHADE", {{AttrNoShade, 0, ""}}, 2, -1, false, 2, true, false, 0},
    };
    for (const auto& c : cases) {
        THorzLine* r = Rule(c.attrs);
        EXPECT_EQ(r->VSize, c.vsize) << c.name;
        EXPECT_EQ(r->Width, c.width) << c.name;
        EXPECT_EQ(r->Percent, c.percent) << c.name;
        EXPECT_EQ(r->Align, c.align) << c.name;
        EXPECT_EQ(r->NoShade, c.noShade) << c.name;
        EXPECT_EQ(r->UseColor, c.useColor) << c.name;
        // Color has a meaning just when UseColor is set, so the 0 in the other cases is a filler
        // and is not compared.
        if (c.useColor) {
            EXPECT_EQ(r->Color, c.color) << c.name;
        }
    }
}

// Paints a rule into a bitmap with the cell from x 20 to 420 and reports the
// columns and rows it covers.
struct Ink {
    // A value of -1 means that no ink was found; the clip test relies on this to tell an unpainted
    // rule.
    int left = -1, right = -1, top = -1, bottom = -1;
};

class RuleDrawTest : public SimpleBlocksTest {
  protected:
    // Returns the bounds of the ink and keeps Draw's own result in drawResult, so a test can check
    // both after one call.
    Ink Paint(THorzLine* rule, int y = 10, TRect clip = Rect(0, 0, 440, 100)) {
        bitmap.SetSize(440, 100);
        TCanvas& c = bitmap.Canvas();
        c.Brush().SetColor(clWhite);
        // The bitmap is shared by all paints of a test, so it is wiped first or the previous rule
        // would be measured as well.
        c.FillRect(Rect(0, 0, 440, 100));
        IndentManager indents;
        // The edges and the width describe the same cell, 420 - 20 = 400, and have to be changed
        // together.
        indents.Reset(20, 420);
        indents.Width = 400;
        drawResult = rule->Draw(&c, clip, indents, 20, y);
        Ink ink;
        // Rows are scanned from the top, so the first inked row is kept as top and the latest one
        // overwrites bottom; columns need comparing because each row starts again at 0. White
        // counts as no ink, so a colour to be measured must differ from white.
        for (int yy = 0; yy < 100; ++yy)
            for (int x = 0; x < 440; ++x)
                if (bitmap.Pixel(x, yy) != clWhite) {
                    if (ink.left < 0 || x < ink.left) ink.left = x;
                    if (x > ink.right) ink.right = x;
                    if (ink.top < 0) ink.top = yy;
                    ink.bottom = yy;
                }
        return ink;
    }

    TBitmap bitmap;
    int drawResult = 0;
};

// All cases share the cell from 20 to 420. Half of its 400 pixels is 200, which centred leaves 100
// on either side: 20 + 100 = 120 up to 320. A 100 pixel rule centred leaves 150, giving 170 to
// 270.
TEST_F(RuleDrawTest, HorizontalExtent) {
    struct Case {
        std::string name;
        std::vector<AttrRow> attrs;
        int left, right;  // outermost painted columns
    };
    // The outline's last line ends on XR itself; a coloured rule fills up to XR - 1.
    const Case cases[] = {
        {"no WIDTH: 10 pixels inside each edge", {}, 30, 410},
        {"101 percent: the same", {{AttrWidth, 101, "101%"}}, 30, 410},
        {"100 percent: the whole width", {{AttrWidth, 100, "100%"}}, 20, 420},
        {"50 percent centred", {{AttrWidth, 50, "50%"}}, 120, 320},
        {"50 percent left", {{AttrWidth, 50, "50%"}, {AttrAlign, 0, "left"}}, 20, 220},
        {"50 percent right", {{AttrWidth, 50, "50%"}, {AttrAlign, 0, "right"}}, 220, 420},
        {"100 pixels centred", {{AttrWidth, 100, "100"}}, 170, 270},
        {"coloured, 100 pixels left",
         {{AttrWidth, 100, "100"}, {AttrAlign, 0, "left"}, {AttrColor, 0, "red"}},
         20,
         119},
    };
    for (const auto& c : cases) {
        Ink ink = Paint(Rule(c.attrs));
        EXPECT_EQ(ink.left, c.left) << c.name;
        EXPECT_EQ(ink.right, c.right) << c.name;
        // Draw returns where the next block starts: the y of 10 plus the section height of 20, not
        // the lower edge of the painted line.
        EXPECT_EQ(drawResult, 10 + 20) << c.name;
    }
}

TEST_F(RuleDrawTest, VerticalPlaceAndThickness) {
    // Section 28 high with SIZE 10: the rule's top is 9 pixels down.
    THorzLine* thick = Rule({{AttrSize, 10, "10"}, {AttrColor, 0, "red"}});
    // The rule is centred in its section: (28 - 10) / 2 = 9 pixels of space above it, so it covers
    // rows 40 + 9 = 49 to 58.
    Ink ink = Paint(thick, 40);
    EXPECT_EQ(ink.top, 49);
    EXPECT_EQ(ink.bottom, 58);
    EXPECT_EQ(bitmap.Pixel(200, 50), clRed);
    // Scrolled by YOffset.
    doc.YOffset = 30;
    // The y passed in is a document position, and YOffset is subtracted when painting: 49 - 30 =
    // 19.
    ink = Paint(thick, 40);
    EXPECT_EQ(ink.top, 19);
}

// The top and left sides share one colour and the bottom and right sides another, which gives the
// sunken look. NOSHADE makes all four black.
TEST_F(RuleDrawTest, OutlineColours) {
    struct Case {
        std::string name;
        TColor background;
        bool noShade;
        TColor top, bottom;
    };
    // System colours are symbolic values, while a bitmap pixel holds plain RGB, so they are
    // resolved before comparing.
    const TColor shadow = ColorToRGB(clBtnShadow), highlight = ColorToRGB(clBtnHighlight);
    const Case cases[] = {
        {"white page", clWhite, false, shadow, clSilver},
        {"window colour while white", clWindow, false, shadow, clSilver},
        {"dark page", clNavy, false, shadow, highlight},
        {"NOSHADE", clNavy, true, clBlack, clBlack},
    };
    for (const auto& c : cases) {
        // The rule takes its edge colours from this setting. The bitmap itself stays white even
        // for the dark page, which keeps the ink scan working.
        doc.Background = c.background;
        THorzLine* rule =
            Rule(c.noShade ? std::vector<AttrRow>{{AttrNoShade, 0, ""}} : std::vector<AttrRow>{});
        Ink ink = Paint(rule);
        EXPECT_EQ(bitmap.Pixel(200, ink.top), c.top) << c.name;
        EXPECT_EQ(bitmap.Pixel(200, ink.bottom), c.bottom) << c.name;
        EXPECT_EQ(bitmap.Pixel(ink.left, (ink.top + ink.bottom) / 2), c.top) << c.name;
        EXPECT_EQ(bitmap.Pixel(ink.right, (ink.top + ink.bottom) / 2), c.bottom) << c.name;
    }
}

// The clip is tested against the whole section, not the visible line. At y 10 the section ends at
// 30, so a clip starting at 30 still paints and one starting at 31 does not.
TEST_F(RuleDrawTest, NothingOutsideTheClipOrBelowThePage) {
    struct Case {
        std::string name;
        bool printing;
        int y, pageBottom;
        TRect clip;
        bool painted;
    };
    // PageBottom counts when printing and is ignored on screen, where 0 does no harm. A section
    // starting at 10 belongs to this page if the bottom is 11, and to the next if it is 10.
    const Case cases[] = {
        {"inside", false, 10, 0, Rect(0, 0, 440, 100), true},
        {"above the clip", false, 10, 0, Rect(0, 31, 440, 100), false},
        {"reaching into the clip", false, 10, 0, Rect(0, 30, 440, 100), true},
        {"at the clip's bottom", false, 100, 0, Rect(0, 0, 440, 100), false},
        {"printing, above the page bottom", true, 10, 11, Rect(0, 0, 440, 100), true},
        {"printing, on the next page", true, 10, 10, Rect(0, 0, 440, 100), false},
    };
    for (const auto& c : cases) {
        doc.Printing = c.printing;
        doc.PageBottom = c.pageBottom;
        Ink ink = Paint(Rule({{AttrColor, 0, "red"}}), c.y, c.clip);
        EXPECT_EQ(ink.left >= 0, c.painted) << c.name;
        // An unpainted rule still reports its full height, so the blocks after it keep their
        // positions.
        EXPECT_EQ(drawResult, c.y + 20) << c.name;
    }
}

// When printing, Draw moves PageBottom up to the break so that later content falls on the next
// page. It never moves it down: a break at 1300 leaves an earlier 1200 alone. A break 3 pixels
// below the top is ignored and one 6 pixels below counts, which avoids ending a page that has
// barely begun.
TEST_F(SimpleBlocksTest, PageBreakEndsThePrintedPage) {
    struct Case {
        std::string name;
        bool printing;
        int y, yOffset, pageBottomBefore, pageBottomAfter;
    };
    // The page shows document Y 1000 to 1500 (clip 0 to 500 at YOffset 1000).
    const Case cases[] = {
        {"on screen nothing happens", false, 1200, 1000, 1500, 1500},
        {"in the middle of the page", true, 1200, 1000, 1500, 1200},
        {"3 pixels below the top", true, 1003, 1000, 1500, 1500},
        {"6 pixels below the top", true, 1006, 1000, 1500, 1006},
        {"an earlier break set it higher", true, 1300, 1000, 1200, 1200},
        {"below the page", true, 1600, 1000, 1500, 1500},
    };
    for (const auto& c : cases) {
        doc.Printing = c.printing;
        doc.YOffset = c.yOffset;
        doc.PageBottom = c.pageBottomBefore;
        auto* page = Add(std::make_unique<TPage>(&doc));
        IndentManager indents;
        // The canvas may be null because a page break paints nothing, and the result equals y
        // because it has no height.
        EXPECT_EQ(page->Draw(nullptr, Rect(0, 0, 600, 500), indents, 0, c.y), c.y) << c.name;
        EXPECT_EQ(page->YPosition, c.y) << c.name;
        EXPECT_EQ(doc.PageBottom, c.pageBottomAfter) << c.name;
    }
}

// Four blocks are copied but three line breaks expected, as the page break adds no text.
TEST_F(SimpleBlocksTest, SpacesAndRulesCopyAsLineBreaks) {
    char buffer[32];
    SelTextBuf sink(buffer, sizeof buffer);
    doc.ClipBuffer = &sink;
    Add(std::make_unique<TParagraphSpace>(&doc))->CopyToClipBuffer();
    Add(std::make_unique<THeadingSpace>(&doc, 2))->CopyToClipBuffer();
    Rule({})->CopyToClipBuffer();
    Add(std::make_unique<TPage>(&doc))->CopyToClipBuffer();
    // Has to come before the buffer is compared as a C string, since the array starts
    // uninitialised.
    sink.FinishText();
    EXPECT_STREQ(buffer, "\r\n\r\n\r\n");
    // The sink is local and the document outlives it, so the pointer is withdrawn before it would
    // dangle.
    doc.ClipBuffer = nullptr;
}

// A space fills whatever width the cell offers, yet asks for none of its own, so it cannot widen a
// table column. It holds no characters, so the cursor stays at 41.
TEST_F(SimpleBlocksTest, BaseLayoutTakesTheCellsWidth) {
    auto* space = Add(std::make_unique<TParagraphSpace>(&doc));
    IndentManager indents;
    indents.Width = 377;
    int maxWidth = 0, cursor = 41;
    EXPECT_EQ(space->Layout(nullptr, 5, indents, maxWidth, cursor), 14);
    EXPECT_EQ(maxWidth, 377);
    EXPECT_EQ(space->FirstCursor, 41);
    EXPECT_EQ(cursor, 41);
    EXPECT_EQ(space->DrawHeight, 14);
    // Starting from -1 proves that the zeros are written by the call.
    int min = -1, max = -1;
    space->GetWidthRange(nullptr, min, max);
    EXPECT_EQ(min, 0);
    EXPECT_EQ(max, 0);
}

// Attributes must survive cloning unchanged, while heights have to come from the new document's
// font size.
TEST_F(SimpleBlocksTest, CopiesForPrintingRecomputeTheirHeights) {
    auto* heading = Add(std::make_unique<THeadingSpace>(&doc, 3));
    THorzLine* rule = Rule({{AttrSize, 6, "6"},
                            {AttrWidth, 40, "40%"},
                            {AttrAlign, 0, "right"},
                            {AttrColor, 0, "green"},
                            {AttrNoShade, 0, ""}});
    auto* paragraph = Add(std::make_unique<TParagraphSpace>(&doc));
    auto* page = Add(std::make_unique<TPage>(&doc));

    TSectionList copy;
    // Twice the original size and set before the clones are added, so a height carried over from
    // the source would show up as a mismatch.
    copy.FontSize = 24;
    // The casts give the braced list one common element type, which the loop needs to deduce it.
    for (TSectionBase* block :
         {static_cast<TSectionBase*>(heading), static_cast<TSectionBase*>(rule),
          static_cast<TSectionBase*>(paragraph), static_cast<TSectionBase*>(page)})
        copy.AddSection(block->CreateClone(&copy));
    ASSERT_EQ(copy.Count(), 4);
    auto* h = dynamic_cast<THeadingSpace*>(copy.Section(0));
    auto* r = dynamic_cast<THorzLine*>(copy.Section(1));
    ASSERT_NE(h, nullptr);
    ASSERT_NE(r, nullptr);
    EXPECT_NE(dynamic_cast<TParagraphSpace*>(copy.Section(2)), nullptr);
    EXPECT_NE(dynamic_cast<TPage*>(copy.Section(3)), nullptr);
    EXPECT_EQ(h->Level, 3);
    // A level 3 space is 10 high at size 12 and so 20 here. The rule below comes to 40 + 6 - 2 =
    // 44.
    EXPECT_EQ(h->SectionHeight, 20);
    EXPECT_EQ(h->Owner, &copy);
    EXPECT_EQ(r->VSize, 6);
    EXPECT_EQ(r->Width, 40);
    EXPECT_TRUE(r->Percent);
    EXPECT_EQ(r->Align, THorzLine::AlignRight);
    EXPECT_TRUE(r->UseColor);
    EXPECT_EQ(r->Color, clGreen);
    EXPECT_TRUE(r->NoShade);
    EXPECT_EQ(r->SectionHeight, 44);
    EXPECT_EQ(copy.Section(2)->SectionHeight, 28);
}

}  // namespace
