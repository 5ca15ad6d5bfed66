#include "engine/blocks/preformatted.h"

#include <gtest/gtest.h>

#include <string>

#include "cell_fixture.h"
#include "engine/support/selection_buffer.h"
#include "platform/graphics/bitmap.h"

namespace {

class PreformattedTest : public CellFixture {
  public:
    // Empty text adds no token at all, which is how the tests get an empty line. Join takes over
    // the block, so the returned pointer is only for looking at it.
    TPreFormated* Pre(const std::string& text, int level = 0) {
        auto block = std::make_unique<TPreFormated>(&doc, level, preFont, nullptr, 1);
        if (!text.empty()) AddText(*block, text);
        return Join(std::move(block));
    }
};

TEST_F(PreformattedTest, TokensKeepEveryBlank) {
    struct Case {
        const char* name;
        std::vector<std::string> tokens;
        std::string stored;
    };
    // Tokens are joined with nothing added or removed: "a ", " " and " b" give three blanks
    // between the letters. The literal with code 5 is split because a hex escape would otherwise
    // take the following b as another digit.
    const Case cases[] = {
        {"leading blanks of the first token", {"   a"}, "   a"},
        {"a run of blanks between words", {"a    b"}, "a    b"},
        {"a lone blank after a blank", {"a ", " ", " b"}, "a   b"},
        {"an empty token is ignored", {"x", "", "y"}, "xy"},
        {"no-break codes pass unchanged",
         {std::string("a\x05"
                      "b")},
         "a\x05"
         "b"},
    };
    for (const Case& c : cases) {
        TPreFormated block(&doc, 0, preFont, nullptr, 1);
        for (const std::string& t : c.tokens) AddText(block, t);
        // Passing the length compares exactly the stored characters, without relying on a closing
        // NUL.
        EXPECT_EQ(std::string(block.Text(), block.Length()), c.stored) << c.name;
    }
}

TEST_F(PreformattedTest, GrowthStopsOnceAboveTwentyThousandCharacters) {
    struct Case {
        int tokenLength;
        int tokens;
        int length;
    };
    // The check comes before appending: the token that starts at exactly
    // 20000 still goes in, the next one does not.
    const Case cases[] = {{1000, 20, 20000},
                          {1000, 21, 21000},
                          {1000, 30, 21000},
                          {7000, 5, 21000},
                          {19999, 3, 39998}};
    // A token is stored whole or not at all, so the length can pass 20000 by nearly a full token.
    // With 7000 the third token starts at 14000 and ends at 21000, and the fourth is refused. With
    // 19999 the second still goes in, giving 39998.
    for (const Case& c : cases) {
        TPreFormated block(&doc, 0, preFont, nullptr, 1);
        const std::string token(static_cast<size_t>(c.tokenLength), 'x');
        for (int i = 0; i < c.tokens; ++i) AddText(block, token);
        EXPECT_EQ(block.Length(), c.length) << c.tokenLength << " x " << c.tokens;
    }
}

TEST_F(PreformattedTest, LongLineStaysOneLineAtAnyWidth) {
    std::string text;
    // 60 times 5 characters make the 300 expected below, so the blank at the very end counts too.
    for (int i = 0; i < 60; ++i) text += "word ";
    TPreFormated* pre = Pre(text);
    // The same block is laid out again at each width, so a line left over from the previous pass
    // would show up in the count.
    for (int width : {50, 200, 1000}) {
        LayOut(width);
        ASSERT_EQ(pre->Lines.Count(), 1) << width;
        EXPECT_EQ(pre->Line(0)->Ln, 300) << width;
        // The cell's width is the layout's again once the line is done.
        EXPECT_EQ(doc.Indents->Width, width);
        // The width the line needs, not the width it was laid out at.
        EXPECT_EQ(maxWidth, W(text, preFont)) << width;
    }
}

TEST_F(PreformattedTest, EmptyLineKeepsItsLineHeightAndPlace) {
    struct Case {
        int points;
    };
    for (const Case c : {Case{10}, Case{12}, Case{24}}) {
        // Blocks of the previous size would add to the height and shift the cursor positions.
        doc.Clear();
        preFont.SetSize(c.points);
        TPreFormated* before = Pre("ab");
        TPreFormated* empty = Pre("");
        TPreFormated* after = Pre("cd");
        const int h = LayOut(300);
        EXPECT_EQ(empty->SectionHeight, c.points);
        EXPECT_EQ(empty->DrawHeight, c.points);
        // The neighbours' heights are read back, because only the empty line must be exactly as
        // high as the font size number.
        EXPECT_EQ(h, before->SectionHeight + c.points + after->SectionHeight);
        // A line of its own, holding no character, at the cursor position
        // where the next line starts.
        ASSERT_EQ(empty->Lines.Count(), 1);
        EXPECT_EQ(empty->Line(0)->Ln, 0);
        EXPECT_EQ(empty->Line(0)->LineHt, c.points);
        // "ab" takes cursors 0 and 1, so the empty line starts at 2. It uses up none, so "cd"
        // starts at 2 as well and the layout ends at 4.
        EXPECT_EQ(empty->FirstCursor, 2);
        EXPECT_EQ(empty->CursorCount, 0);
        EXPECT_EQ(empty->YPosition, before->SectionHeight);
        EXPECT_EQ(after->FirstCursor, 2);
        EXPECT_EQ(cursor, 4);
    }
}

TEST_F(PreformattedTest, EmptyLineStandsAtItsListLevel) {
    TPreFormated* empty = Pre("", 2);
    TPreFormated* after = Pre("x", 2);
    LayOut(300);
    // Two list levels of 35 pixels each. An empty line is indented just like one with text.
    EXPECT_EQ(empty->Line(0)->LineIndent, 70);
    EXPECT_EQ(empty->LeftEdgeAtTop, 70);
    EXPECT_EQ(after->Line(0)->LineIndent, 70);
}

TEST_F(PreformattedTest, EmptyLineReportsNoWidth) {
    Pre("");
    LayOut(300);
    EXPECT_EQ(maxWidth, 0);
}

TEST_F(PreformattedTest, CopiedTextKeepsBlankLines) {
    Pre("ab");
    Pre("");
    Pre("cd");
    LayOut(300);
    struct Case {
        const char* name;
        int selBegin, selEnd;
        const char* copied;
    };
    // The blank line stands at cursor 2, between "ab" (0, 1) and "cd" (2, 3).
    // The text lines copy themselves, each fully copied line with its CR LF;
    // the blank line adds one of its own only when the selection holds it.
    const Case cases[] = {{"selection across it", 0, 4, "ab\r\n\r\ncd\r\n"},
                          {"selection ending where it stands", 0, 2, "ab\r\n"},
                          {"selection starting where it stands", 2, 4, "cd\r\n"},
                          {"selection from just before it", 1, 3, "b\r\n\r\nc"}};
    // Selections exclude their end. The blank line shares cursor 2 with "c", so it is copied only
    // when the selection begins before 2 and ends after 2. From 1 to 3, "b" gets its CR LF because
    // its line is selected through to the end, while "c" gets none because "d" is left out.
    for (const Case& c : cases) {
        char buffer[64] = {};
        SelTextBuf sink(buffer, sizeof buffer);
        doc.ClipBuffer = &sink;
        doc.SelBegin = c.selBegin;
        doc.SelEnd = c.selEnd;
        // The qualified call runs TCell's own version, even if the document's class overrides it.
        doc.TCell::CopyToClipBuffer();
        // The sink lives only for this pass of the loop, so the document must not keep pointing to
        // it.
        doc.ClipBuffer = nullptr;
        sink.FinishText();
        EXPECT_EQ(std::string(buffer), c.copied) << c.name;
    }
}

TEST_F(PreformattedTest, WidthRange) {
    struct Case {
        const char* name;
        std::string text;
        int level;
    };
    const Case cases[] = {{"short line", "abc", 0},
                          {"line wider than 500 pixels", std::string(200, 'M'), 0},
                          {"empty line", "", 0},
                          {"inside a list", "abc", 1},
                          {"wide line inside a list", std::string(200, 'M'), 2}};
    for (const Case& c : cases) {
        // No layout is run here: the range has to come from the block's text and level alone.
        TPreFormated* pre = Pre(c.text, c.level);
        const int w = c.text.empty() ? 0 : W(c.text, preFont);
        const int indent = 35 * c.level;
        // Starting at -1 makes a call that sets nothing fail, even for the empty line, where both
        // results are 0.
        int min = -1, max = -1;
        pre->GetWidthRange(&canvas, min, max);
        EXPECT_EQ(max, w + indent) << c.name;
        // The indent lies inside the 500 limit, not on top of it: the wide line at level 2 has a
        // maximum of its width plus 70, but a minimum of 500.
        EXPECT_EQ(min, std::min(500, w + indent)) << c.name;
    }
}

TEST_F(PreformattedTest, CopyForPrintingStaysPreformatted) {
    Pre(std::string(100, 'x'));
    auto copy = TSectionList::CreateClone(doc);
    ASSERT_EQ(copy->Count(), 1);
    auto* pre = dynamic_cast<TPreFormated*>(copy->Section(0));
    ASSERT_NE(pre, nullptr);
    int w = 0, c = 0;
    // 100 characters do not fit into 50 pixels, so a single line shows that the copy still does
    // not wrap.
    copy->Layout(&canvas, 0, 50, w, c);
    EXPECT_EQ(pre->Lines.Count(), 1);
}

// Pixels not of the page colour in a band of columns.
int Ink(TBitmap& b, int left, int right, TColor page = clWhite) {
    int n = 0;
    // The right edge is exclusive, so neighbouring bands share no column. Only the low 24 bits of
    // the page colour are compared with the pixel.
    for (int y = 0; y < b.Height(); ++y)
        for (int x = left; x < right && x < b.Width(); ++x)
            if (b.Pixel(x, y) != (page & 0xFFFFFF)) ++n;
    return n;
}

TEST_F(PreformattedTest, PaintingClipsToTheVisibleWidth) {
    Pre(std::string(80, 'M'));
    LayOut(100);
    TBitmap b(400, 40);
    struct Case {
        int clipWidth;
    };
    // One clip width is below the layout width of 100 and one above it, so the limit must come
    // from the argument to Draw.
    for (const Case c : {Case{60}, Case{150}}) {
        // Without a fresh page, the first pass's ink would satisfy the check for ink in the
        // second.
        b.Canvas().Brush().SetColor(clWhite);
        b.Canvas().FillRect(Rect(0, 0, 400, 40));
        doc.Draw(&b.Canvas(), Rect(0, 0, 400, 40), c.clipWidth, 0, 0);
        // Some ink must be found first, or a Draw that painted nothing would pass the next check.
        EXPECT_GT(Ink(b, 0, c.clipWidth), 0) << c.clipWidth;
        EXPECT_EQ(Ink(b, c.clipWidth, 400), 0) << c.clipWidth;
    }
}

}  // namespace
