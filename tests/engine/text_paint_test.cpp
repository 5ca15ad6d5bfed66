// Painting of text blocks into an offscreen bitmap, checked by the pixels read
// back: where the ink lies, the inverted selection, script offsets, list
// markers, the print colours and the end of a printed page.

#include <algorithm>
#include <string>
#include <vector>

#include "engine/blocks/indent_manager_floats.h"
#include "platform/graphics/bitmap.h"
#include "text_block_model.h"

namespace {

using namespace TextCodes;

// The defaults are an inverted box: the first ink pixel passed through min and max replaces all
// four edges. With inclusive edges a single pixel gives left == right and top == bottom.
struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // right, bottom inclusive
    // Testing one edge is enough because Ink updates all four together, so right stays -1 exactly
    // when no pixel was found.
    bool Empty() const { return right < 0; }
};

// A list item as the list item kinds present themselves to painting.
class TestItem : public TSection {
  public:
    TestItem(TSectionList* document, int level, const TMyFont& font, int listType, char numType,
             bool plain)
        : TSection(document, level, font, nullptr, 1), numType_(numType), plain_(plain) {
        // Set in the body because a derived constructor cannot initialise a base member in its
        // initialiser list. The tests below use 1 for items with a number or letter, 2 for bullets
        // and 3 for a definition item.
        ListType = static_cast<uint8_t>(listType);
    }
    char ListNumType() const override { return numType_; }
    int ListNumber() const override { return Number; }
    bool IsPlainItem() const override { return plain_; }
    int Number = 0;

  private:
    char numType_;
    bool plain_;
};

// The tests follow one order: build a block, give the cell width with StartCell, lay the block
// out, paint it, then read pixels with Ink or Count. DrawX and DrawY of a line may be read only
// after painting, since painting records them. Layout results stay valid for several paints, so a
// test can change the scroll offset, page or selection and paint again.
class TextPaintTest : public TextBlockModel {
  public:
    static constexpr int kW = 400;
    static constexpr int kH = 200;

    // Lays the block out at the bitmap's width and paints it at (x, y).
    void LayOutAndPaint(TSection& block, TBitmap& b, int x = 0, int y = 0, int w = kW, int h = kH) {
        // The cell gets what is left of the bitmap to the right of x: at the default width of 400
        // and x = 10 the block is laid out 390 wide.
        StartCell(w - x);
        LayOut(block, y);
        Paint(block, b, x, y, Rect(0, 0, w, h), w, h);
    }
    void Paint(TSection& block, TBitmap& b, int x, int y, const TRect& clip, int w = kW,
               int h = kH) {
        // The whole bitmap is filled with the document's background before the block is drawn,
        // since Ink counts every pixel of another colour as painted. The clip goes to Draw alone,
        // so a block that ignored it would leave visible ink.
        b.SetSize(w, h);
        TCanvas& c = b.Canvas();
        c.Brush().SetStyle(bsSolid);
        c.Brush().SetColor(doc.Background);
        c.FillRect(Rect(0, 0, w, h));
        drawn = block.Draw(&c, clip, *doc.Indents, x, y);
    }
    // Resolved to plain RGB because the background may be a system colour such as clWindow or
    // clBtnFace, which would not equal the value read back from a pixel.
    TColor Paper() const { return ColorToRGB(doc.Background); }
    // The bounding box of what is not paper in [left, right) x [top, bottom).
    Box Ink(TBitmap& b, int left = 0, int top = 0, int right = kW, int bottom = kH) {
        Box box;
        // Clamped to the bitmap, so callers may pass an edge such as DrawX - 1 or the default kW
        // and kH for a bitmap of another size. The range is half-open although the box returned is
        // inclusive.
        for (int y = std::max(0, top); y < std::min(bottom, b.Height()); ++y)
            for (int x = std::max(0, left); x < std::min(right, b.Width()); ++x)
                if (b.Pixel(x, y) != Paper()) {
                    box.left = std::min(box.left, x);
                    box.right = std::max(box.right, x);
                    box.top = std::min(box.top, y);
                    box.bottom = std::max(box.bottom, y);
                }
        return box;
    }
    // Exact match only: blended pixels at glyph edges are not counted. Unlike Ink, the bounds are
    // used unclamped, and system colours have to be resolved by the caller first.
    static int Count(TBitmap& b, TColor color, int left, int top, int right, int bottom) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                if (b.Pixel(x, y) == color) ++n;
        return n;
    }
    // Assign comes first so that the size and colour are set on top of the copied base font. The
    // caller owns the result.
    std::unique_ptr<TMyFont> Sized(int twelfths, TColor color) {
        auto f = std::make_unique<TMyFont>();
        f->Assign(font);
        f->SetRelativeSize(&doc, twelfths);
        f->SetColor(color);
        return f;
    }

    // What the last Draw returned: the y below the block, which is expected even when the clip
    // kept the block from painting.
    int drawn = 0;
};

// ---- Lines ------------------------------------------------------------------

TEST_F(TextPaintTest, LinesPaintInsideTheirBoxesAndRecordWhere) {
    TSection* block = Paragraph("Im Walde steht ein Haus, im Hause brennt ein Licht");
    TBitmap b;
    const int x = 12, y = 7;
    // Room for the first four words plus 5 pixels, so the sentence has to wrap into at least three
    // lines.
    StartCell(W("Im Walde steht ein ") + 5);
    LayOut(*block, y);
    ASSERT_GE(block->Lines.Count(), 3);
    Paint(*block, b, x, y, Rect(0, 0, kW, kH));
    EXPECT_EQ(drawn, y + block->SectionHeight);
    int top = y;
    Box all;
    // top walks down the block by each line's full step, space before, height and space after,
    // while DrawY lies below the space before. An error in one line's spacing therefore shows up
    // in the lines after it.
    for (int i = 0; i < block->Lines.Count(); ++i) {
        const LineRec* line = block->Line(i);
        EXPECT_EQ(line->DrawX, x + line->LineIndent) << i;
        EXPECT_EQ(line->DrawY, top + line->SpaceBefore) << i;
        const int w = block->TextWidth(&canvas, line->Start, line->Ln, true);
        // Glyphs may reach a pixel beyond their advance.
        const Box inside =
            Ink(b, line->DrawX - 1, line->DrawY, line->DrawX + w + 1, line->DrawY + line->LineHt);
        EXPECT_FALSE(inside.Empty()) << i;
        top += line->SpaceBefore + line->LineHt + line->SpaceAfter;
    }
    const Box ink = Ink(b);
    EXPECT_GE(ink.top, y);
    // Strictly less, because ink.bottom is the last inked row and top is now the first row below
    // the block.
    EXPECT_LT(ink.bottom, top);
    EXPECT_GE(ink.left, x - 1);
    // Scrolled by 3 pixels, everything moves up by 3.
    doc.YOffset = 3;
    // Painted again without a new layout: the scroll offset takes effect in painting alone. Since
    // the ink starts at row 7 or lower, a shift of 3 keeps it all inside the bitmap and the boxes
    // stay comparable.
    TBitmap scrolled;
    Paint(*block, scrolled, x, y, Rect(0, 0, kW, kH));
    const Box moved = Ink(scrolled);
    EXPECT_EQ(moved.top, ink.top - 3);
    EXPECT_EQ(moved.bottom, ink.bottom - 3);
    EXPECT_EQ(moved.left, ink.left);
}

TEST_F(TextPaintTest, BlocksOutsideTheClipPaintNothing) {
    TSection* block = Paragraph("hidden");
    TBitmap b;
    StartCell(kW);
    LayOut(*block, 100);
    // The first clip ends at row 100, exclusive, exactly where the block begins; the second begins
    // one row past its drawn height. Both come right up to the block, so a comparison that is off
    // by more than the edge is caught.
    for (const TRect& clip : {Rect(0, 0, kW, 100), Rect(0, 100 + block->DrawHeight + 1, kW, kH)}) {
        // Ink would still land at Y 100 if the block painted: the clip is not
        // set on the DC, the block decides.
        Paint(*block, b, 0, 100, clip);
        EXPECT_TRUE(Ink(b).Empty());
        // A skipped block still reports its full height, otherwise whatever is stacked below it
        // would move up.
        EXPECT_EQ(drawn, 100 + block->SectionHeight);
    }
    // The counterpart: the same layout with a clip that covers the block does leave ink, so the
    // empty bitmaps above were due to the clip.
    Paint(*block, b, 0, 100, Rect(0, 100, kW, kH));
    EXPECT_FALSE(Ink(b).Empty());
}

// ---- Selection --------------------------------------------------------------

TEST_F(TextPaintTest, SelectionIsPaintedInvertedInItsSpan) {
    const std::string text = "abcdefgh";
    struct Case {
        std::string name;
        int sb, se;  // relative to the block's first cursor
        bool printing;
        std::string selected;  // per character: 'x' selected
    };
    // The span is half-open: 2 to 5 selects characters 2, 3 and 4. Ends outside the block are cut
    // to it, and a reversed span selects nothing instead of being swapped.
    const Case cases[] = {
        {"the middle of a word: three pieces", 2, 5, false, "..xxx..."},
        {"the whole block", 0, 8, false, "xxxxxxxx"},
        {"from before the block", -4, 3, false, "xxx....."},
        {"to beyond the block", 6, 40, false, "......xx"},
        {"empty", 4, 4, false, "........"},
        {"reversed", 5, 2, false, "........"},
        {"not when printing", 2, 5, true, "........"},
    };
    // On silver, so the inverted glyphs show the page's colour and not white.
    doc.SetBackgroundColor(clSilver);
    for (const auto& c : cases) {
        TSection* block = Paragraph(text);
        // Set before LayOut so that the block's first cursor is 50. The case starting at -4 then
        // becomes 46, a position before the block that is still not negative.
        cursor = 50;
        TBitmap b;
        StartCell(kW);
        LayOut(*block);
        doc.SelBegin = 50 + c.sb;
        doc.SelEnd = 50 + c.se;
        doc.Printing = c.printing;
        // Far below the block, so the printing case tests the selection alone and no line is
        // dropped at the end of a page.
        doc.PageBottom = 10000;
        Paint(*block, b, 0, 0, Rect(0, 0, kW, kH));
        const LineRec* line = block->Line(0);
        const TFontObj* run = block->Fonts.Run(0);
        // The text cell: ascent plus descent above the bottom of the line.
        const int cellTop = line->DrawY + line->LineHt - run->TextHeight();
        const int cellBottom = line->DrawY + line->LineHt;
        // Each cell is bounded by the widths of two prefixes: character 2 runs from W("ab") to
        // W("abc"). Glyph strokes cover less than half of a cell, so black holds the majority only
        // where the cell is inverted.
        for (int i = 0; i < 8; ++i) {
            const int left = line->DrawX + W(text.substr(0, i));
            const int right = line->DrawX + W(text.substr(0, i + 1));
            const int area = (right - left) * (cellBottom - cellTop);
            const int dark = Count(b, clBlack, left, cellTop, right, cellBottom);
            if (c.selected[i] == 'x')
                EXPECT_GT(dark * 2, area) << c.name << " char " << i;
            else
                EXPECT_LT(dark * 2, area) << c.name << " char " << i;
        }
        const size_t first = c.selected.find('x');
        if (first != std::string::npos) {
            const size_t last = c.selected.rfind('x');
            const int left = line->DrawX + W(text.substr(0, first));
            const int right = line->DrawX + W(text.substr(0, last + 1));
            // Inside the selection the glyphs must appear in silver, the page's colour. White
            // there would mean the inversion assumed a white page.
            EXPECT_GT(Count(b, Paper(), left, cellTop, right, cellBottom), 0) << c.name;
            EXPECT_EQ(Count(b, clWhite, left, cellTop, right, cellBottom), 0) << c.name;
        }
        // The document is shared by all cases, so the flag must not leak into the next one.
        doc.Printing = false;
    }
}

// ---- Scripts ----------------------------------------------------------------

TEST_F(TextPaintTest, SuperscriptsSitHigherAndSubscriptsLower) {
    // One block with a normal, a superscript and a subscript x; a second with
    // the same three-quarter fonts but no script, to measure the offsets.
    struct Built {
        TSection* block;
        std::vector<int> starts;
    };
    // The script state has to be set before StartFontRun, which picks the smaller font from it.
    // Clearing SScript on the finished run afterwards removes the vertical offset but keeps that
    // font, so both blocks have equal widths and differ only in height.
    auto build = [&](bool scripts) {
        auto block = NewBlock();
        AddText(*block, "x");
        for (int script : {2, 1}) {
            doc.BuildState.CurrentScript = static_cast<uint8_t>(script);
            block->StartFontRun(font);
            AddText(*block, "x");
            if (!scripts) block->Fonts.Run(block->Fonts.Count() - 1)->SScript = 0;
        }
        // Back to normal, or the first x of the next block would start out as a script.
        doc.BuildState.CurrentScript = 0;
        return Join(std::move(block));
    };
    TSection* scripted = build(true);
    TSection* plain = build(false);
    TBitmap a, p;
    LayOutAndPaint(*scripted, a);
    LayOutAndPaint(*plain, p);
    const TFontObj* super = scripted->Fonts.Run(1);
    const TFontObj* sub = scripted->Fonts.Run(2);
    ASSERT_EQ(super->SScript, 2);
    ASSERT_EQ(sub->SScript, 1);
    ASSERT_LT(super->FontHeight(), scripted->Fonts.Run(0)->FontHeight());
    // The columns are computed from the scripted block but also used on the plain one, which works
    // because both have the same fonts and text.
    const int x0 = scripted->Line(0)->DrawX;
    const int x1 = x0 + W("x");
    const int x2 = x1 + W("x", *super->TheFont);
    const int x3 = x2 + W("x", *sub->TheFont);
    const Box normalInk = Ink(a, x0, 0, x1, kH);
    const Box superInk = Ink(a, x1, 0, x2, kH);
    const Box subInk = Ink(a, x2, 0, x3, kH);
    ASSERT_FALSE(normalInk.Empty() || superInk.Empty() || subInk.Empty());
    EXPECT_LT(superInk.top, normalInk.top);
    EXPECT_GT(subInk.bottom, normalInk.bottom);
    // Exactly a third of the font height up, half the descent plus one down.
    EXPECT_EQ(superInk.bottom, Ink(p, x1, 0, x2, kH).bottom - super->FontHeight() / 3);
    EXPECT_EQ(subInk.bottom, Ink(p, x2, 0, x3, kH).bottom + sub->Descent() / 2 + 1);
}

// ---- Print colours ----------------------------------------------------------

TEST_F(TextPaintTest, LightTextPrintsGrey) {
    struct Case {
        std::string name;
        TColor color;
        bool printing;
        bool tableBackground;
        int depth;
        TColor ink;  // the colour of fully covered pixels
    };
    const TColor grey = ColorToRGB(0x02A0A0A0);
    // The two tints with equal red and blue differ only in green: 0xE8 turns grey and 0xC0 is left
    // alone, so the limit lies between them. Grey replaces light colours only when printing
    // without table backgrounds; at a depth of 1 even red becomes black.
    const Case cases[] = {
        {"yellow on screen", clYellow, false, false, 24, clYellow},
        {"yellow printed", clYellow, true, false, 24, grey},
        {"yellow printed with table backgrounds", clYellow, true, true, 24, clYellow},
        {"a pale tint printed", RGB(0xF0, 0xE8, 0x40), true, false, 24, grey},
        {"green below the limit prints as it is", RGB(0xF0, 0xC0, 0x40), true, false, 24,
         RGB(0xF0, 0xC0, 0x40)},
        {"a system colour is resolved first", clInfoBk, true, false, 24, grey},
        {"navy printed", clNavy, true, false, 24, clNavy},
        {"a two-colour printer prints black", clRed, true, false, 1, clBlack},
    };
    for (const auto& c : cases) {
        auto block = NewBlock();
        // A large size gives strokes wide enough to contain fully covered pixels, the only ones
        // that carry the exact colour counted below.
        block->StartFontRun(*Sized(36, c.color));
        AddText(*block, "HM");
        TSection* b = Join(std::move(block));
        doc.Printing = c.printing;
        doc.PrintTableBackground = c.tableBackground;
        doc.PageBottom = 10000;
        TBitmap bmp;
        bmp.SetDeviceDepth(c.depth);
        LayOutAndPaint(*b, bmp);
        EXPECT_GT(Count(bmp, ColorToRGB(c.ink), 0, 0, kW, kH), 20) << c.name;
        // Compared after resolving. Where the colour is expected to survive, a count of zero would
        // contradict the check above, so those cases are left out.
        if (ColorToRGB(c.ink) != ColorToRGB(c.color)) {
            EXPECT_EQ(Count(bmp, ColorToRGB(c.color), 0, 0, kW, kH), 0) << c.name;
        }
    }
    doc.Printing = false;
}

// ---- Pages ------------------------------------------------------------------

TEST_F(TextPaintTest, PrintedPagesEndOnWholeLines) {
    TSection* block = Paragraph("eins zwei drei");
    // Fits one word and 2 spare pixels, so each of the three words gets its own line.
    StartCell(W("eins ") + 2);
    LayOut(*block);
    ASSERT_EQ(block->Lines.Count(), 3);
    const int lh = block->Line(0)->LineHt;
    struct Case {
        std::string name;
        int yOffset;  // the page's top in the document
        int pageHeight;
        int pageBottomAfter;           // -1: unchanged
        std::vector<int> linesOnPage;  // window row of each painted line's top
    };
    // With a line height of 16 the second case has a page of 24. The second line covers 16 to 32
    // and crosses it, so PageBottom moves up to 16 and only the first line is painted. The last
    // case begins one line down: the first line lies above the page and the second appears in row
    // 0.
    const Case cases[] = {
        {"the page holds the block", 0, 10 * lh, -1, {0, lh, 2 * lh}},
        {"the second line crosses the bottom", 0, lh + lh / 2, lh, {0}},
        {"the third line crosses the bottom", 0, 2 * lh + 1, 2 * lh, {0, lh}},
        {"the next page starts with the second line", lh, 10 * lh, -1, {0, lh}},
    };
    for (const auto& c : cases) {
        doc.Printing = true;
        doc.YOffset = c.yOffset;
        // PageBottom is in document coordinates, hence the offset added to the height. It is set
        // anew for each case because painting may lower it.
        doc.PageBottom = c.yOffset + c.pageHeight;
        TBitmap b;
        // The bitmap is four lines high whatever the page height, so a line wrongly painted below
        // the page end would show up in the rows checked.
        Paint(*block, b, 0, 0, Rect(0, 0, kW, c.pageHeight), kW, 4 * lh);
        EXPECT_EQ(doc.PageBottom,
                  c.pageBottomAfter < 0 ? c.yOffset + c.pageHeight : c.pageBottomAfter)
            << c.name;
        for (int row = 0; row < 3; ++row) {
            const bool expected = std::find(c.linesOnPage.begin(), c.linesOnPage.end(), row * lh) !=
                                  c.linesOnPage.end();
            EXPECT_EQ(!Ink(b, 0, row * lh, kW, (row + 1) * lh).Empty(), expected)
                << c.name << " row " << row;
        }
    }
    doc.Printing = false;
    doc.YOffset = 0;
}

// The image makes the line at least 150 high on a page of 100. Moving the page end up to the
// line's top would leave a page of no height, and the line would fit on no later page either; so
// PageBottom stays and the line runs past it.
TEST_F(TextPaintTest, ALineTallerThanThePageIsPaintedWhereItStarts) {
    auto block = NewBlock();
    AddImage(*block, 20, 150, TFloatingObj::AlignBottom);
    AddText(*block, "tall");
    TSection* b = Join(std::move(block));
    StartCell(kW);
    LayOut(*b);
    doc.Printing = true;
    doc.PageBottom = 100;
    TBitmap bmp;
    // Taller than the page, so that ink below row 100 can be seen at all.
    Paint(*b, bmp, 0, 0, Rect(0, 0, kW, 100), kW, 300);
    EXPECT_EQ(doc.PageBottom, 100);
    const Box ink = Ink(bmp, 0, 0, kW, 300);
    ASSERT_FALSE(ink.Empty());
    EXPECT_GT(ink.bottom, 100);
    doc.Printing = false;
}

// ---- List markers -----------------------------------------------------------

TEST_F(TextPaintTest, MarkerTexts) {
    struct Case {
        char type;
        int number;
        std::string text;
    };
    // Letters stop at the 26th, so 30 still gives "Z", and Roman numerals stop at 20, so 24 gives
    // "XX". Zero, negative numbers and unknown types come out as decimal digits.
    const Case cases[] = {
        {'a', 3, "c"},
        {'A', 1, "A"},
        {'A', 30, "Z"},
        {'a', 26, "z"},
        {'I', 24, "XX"},
        {'i', 4, "iv"},
        {'I', 9, "IX"},
        {'i', 14, "xiv"},
        {'I', 18, "XVIII"},
        {'1', 12, "12"},
        {'x', 1234567, "1234567"},
        {'a', 0, "0"},
        {'I', -2, "-2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ListMarkerText(c.type, c.number), c.text) << c.type << " " << c.number;
}

TEST_F(TextPaintTest, NumberedItemsDrawTheirMarkerBeforeTheText) {
    for (const auto& [type, number, text] :
         std::vector<std::tuple<char, int, std::string>>{{'a', 3, "c."}, {'I', 24, "XX."}}) {
        auto item = std::make_unique<TestItem>(&doc, 2, font, 1, type, false);
        item->Number = number;
        AddText(*item, "item");
        TestItem* it = Join(std::move(item));
        TBitmap b;
        LayOutAndPaint(*it, b, 10);
        // 35 pixels of indent per level: level 2 puts the text edge at 70 inside the block, and
        // painting at x = 10 moves it to 80. What lies left of that is the marker alone.
        const int mx = 10 + 2 * 35;
        ASSERT_EQ(it->LeftEdgeAtTop, 70);
        const Box marker = Ink(b, 0, 0, mx, kH);
        ASSERT_FALSE(marker.Empty()) << text;
        // Right-aligned 5 pixels before the text edge.
        EXPECT_GE(marker.left, mx - 5 - W(text) - 1) << text;
        EXPECT_LE(marker.right, mx - 5) << text;
        EXPECT_GE(marker.right, mx - 5 - 3) << text;
        // Drawn as the text would be: the same ink as the string painted alone.
        TBitmap alone;
        alone.SetSize(kW, kH);
        TCanvas& c = alone.Canvas();
        c.Brush().SetColor(clWhite);
        c.FillRect(Rect(0, 0, kW, kH));
        c.SetFont(*it->FirstFont());
        // Switched to clear only after the fill, so that TextOut adds glyphs without a background
        // box.
        c.Brush().SetStyle(bsClear);
        SetTextAlign(c.Handle(), TA_BASELINE);
        const LineRec* line = it->Line(0);
        // With TA_BASELINE the y given is the baseline, which lies the line's descent above its
        // bottom. The x places the end of the string 5 pixels before the text edge.
        c.TextOut(mx - 5 - W(text), line->DrawY + line->LineHt - line->Descent, text);
        const Box expected = Ink(alone);
        EXPECT_EQ(marker.left, expected.left) << text;
        EXPECT_EQ(marker.top, expected.top) << text;
        EXPECT_EQ(marker.bottom, expected.bottom) << text;
    }
}

TEST_F(TextPaintTest, BulletsByLevelAndBackground) {
    struct Case {
        std::string name;
        TColor background;
        int level;
        int listType;
        bool plain;
        TColor disc;  // the centre's colour; the paper for a hollow or no bullet
        bool ring;    // an outline in the text colour
    };
    const TColor darkBlue = RGB(0, 0, 0x60);
    // On light backgrounds the colours repeat every three levels: 1 and 4 navy, 2 and 5 maroon, 3
    // red. On a dark one the bullet is only an outline, so its centre keeps the background's
    // colour.
    const Case cases[] = {
        {"white, level 1: navy", clWhite, 1, 2, false, clNavy, false},
        {"white, level 3: red", clWhite, 3, 2, false, clRed, false},
        {"white, level 2: maroon", clWhite, 2, 2, false, clMaroon, false},
        {"silver, level 4: navy", clSilver, 4, 2, false, clNavy, false},
        {"button face, level 5: maroon", clBtnFace, 5, 2, false, clMaroon, false},
        {"the window colour while white", clWindow, 1, 2, false, clNavy, false},
        {"dark blue: hollow in the text colour", darkBlue, 1, 2, false, darkBlue, true},
        {"a plain item has none", clWhite, 1, 2, true, clWhite, false},
        {"a definition item has none", clWhite, 1, 3, false, clWhite, false},
    };
    for (const auto& c : cases) {
        doc.SetBackgroundColor(c.background);
        // Yellow is none of the bullet colours, so yellow pixels around the centre can only belong
        // to an outline.
        doc.FontColor = clYellow;
        auto item = std::make_unique<TestItem>(&doc, c.level, font, c.listType, '1', c.plain);
        AddText(*item, "item");
        TestItem* it = Join(std::move(item));
        TBitmap b;
        LayOutAndPaint(*it, b);
        const LineRec* line = it->Line(0);
        // The centre lies 8 pixels left of the text and half a line above the bottom. The halving
        // is done before subtracting, so a height of 17 puts it 8 rows up, not 9.
        const int cx = it->LeftEdgeAtTop - 8;
        const int cy = line->DrawY + line->LineHt - line->LineHt / 2;
        EXPECT_EQ(b.Pixel(cx, cy), ColorToRGB(c.disc)) << c.name;
        // A square of 5 by 5 pixels around the centre, the end bounds being exclusive.
        const int ring = Count(b, ColorToRGB(clYellow), cx - 2, cy - 2, cx + 3, cy + 3);
        if (c.ring)
            EXPECT_GT(ring, 4) << c.name;
        else
            EXPECT_EQ(ring, 0) << c.name;
        // Singles out the items without a bullet. They must leave the entire indent empty, not
        // just the centre pixel.
        if (c.disc == c.background && !c.ring) {
            EXPECT_TRUE(Ink(b, 0, 0, it->LeftEdgeAtTop, kH).Empty()) << c.name;
        }
    }
}

}  // namespace

namespace {

TEST_F(TextPaintTest, TheDummyCaretStandsAtAnEmptySelection) {
    TSection* block = Paragraph("abcd");
    cursor = 20;
    StartCell(kW);
    LayOut(*block);
    const LineRec* line = block->Line(0);
    const TFontObj* run = block->Fonts.Run(0);
    // The block starts at cursor 20, so the selection at 22 stands after two characters, between b
    // and c.
    const int cx = line->DrawX + W("ab");
    for (bool shown : {false, true}) {
        doc.ShowDummyCaret = shown;
        doc.SelBegin = doc.SelEnd = 22;
        TBitmap b;
        Paint(*block, b, 0, 0, Rect(0, 0, kW, kH));
        // From the bottom of the text cell up by the font's height.
        const int bottom = line->DrawY + line->LineHt - line->Descent + run->Descent();
        // A single column: the caret fills it with black over the whole font height, which glyph
        // strokes at that place do not.
        const int column = Count(b, clBlack, cx, bottom - run->FontHeight(), cx + 1, bottom);
        if (shown)
            EXPECT_EQ(column, run->FontHeight());
        else
            EXPECT_LT(column, run->FontHeight() / 2);
        // The text on both sides of the caret is painted as ever.
        EXPECT_FALSE(Ink(b, line->DrawX, 0, cx - 1, kH).Empty());
        // Starts two pixels past the caret so that the caret itself cannot count as the text after
        // it.
        EXPECT_FALSE(Ink(b, cx + 2, 0, kW, kH).Empty());
    }
    doc.ShowDummyCaret = false;
}

TEST_F(TextPaintTest, TheDocumentStacksItsBlocksAndFloatsReachIntoTheNext) {
    auto first = NewBlock();
    TImageObj* image = AddImage(*first, 60, 100, TFloatingObj::AlignLeft);
    AddText(*first, "beside the float");
    TSection* a = Join(std::move(first));
    TSection* b = Paragraph("still beside it");
    int maxW = 0;
    cursor = 0;
    // Lays out the whole document, which sets each block's YPosition and FirstCursor and moves
    // cursor on by the total length. The float counts in the first block's DrawHeight but not in
    // its SectionHeight, so the second block starts right under the first line of text, still
    // beside the image.
    const int height = doc.Layout(&canvas, 0, kW, maxW, cursor);
    EXPECT_EQ(b->YPosition, a->SectionHeight);
    EXPECT_EQ(b->FirstCursor, a->Length());
    EXPECT_EQ(cursor, a->Length() + b->Length());
    EXPECT_EQ(a->DrawHeight, 100);
    EXPECT_GE(height, 100);
    EXPECT_EQ(b->Line(0)->LineIndent, 60 + image->HSpace);
    TBitmap bmp;
    bmp.SetSize(kW, kH);
    bmp.Canvas().Brush().SetColor(clWhite);
    bmp.Canvas().FillRect(Rect(0, 0, kW, kH));
    doc.Draw(&bmp.Canvas(), Rect(0, 0, kW, kH), kW, 0, 0);
    for (TSection* s : {a, b}) {
        const LineRec* line = s->Line(0);
        // Both lines begin at the same x: the float narrows the second block just as it does the
        // one that contains it.
        EXPECT_EQ(line->DrawX, 60 + image->HSpace);
        EXPECT_EQ(line->DrawY, s->YPosition);
        EXPECT_FALSE(Ink(bmp, line->DrawX, line->DrawY, kW, line->DrawY + line->LineHt).Empty());
    }
    // The image paints its own box where it stands, and nothing reaches into
    // the space kept beside it.
    EXPECT_FALSE(Ink(bmp, 0, 0, 60, 100).Empty());
    // Columns from 60 up to the text edge: the gap must stay free of both the image's frame and
    // the glyphs.
    EXPECT_TRUE(Ink(bmp, 60, 0, 60 + image->HSpace, 100).Empty());
}

}  // namespace

namespace {

TEST_F(TextPaintTest, TextAfterAnObjectStartsWhereLayoutMeasuredIt) {
    struct Case {
        std::string name;
        int kind;  // 0 image, 1 form control with its control
        int align;
        int advance;  // pixels the object takes on the line
    };
    const Case cases[] = {
        {"an inline image", 0, TFloatingObj::AlignBottom, 30},
        {"a float mid-line takes no room on its line", 0, TFloatingObj::AlignLeft, 0},
        {"a form control", 1, 0, 45},
    };
    // Where "b" alone paints its first ink, relative to its start.
    TSection* reference = Paragraph("b");
    TBitmap r;
    LayOutAndPaint(*reference, r);
    // The distance from a glyph's origin to its first ink, which can be negative. Adding it to the
    // expected start lets the first ink of "b" be predicted to the pixel.
    const int bearing = Ink(r).left - reference->Line(0)->DrawX;
    for (const auto& c : cases) {
        auto block = NewBlock();
        AddText(*block, "a ");
        if (c.kind == 0) {
            AddImage(*block, 30, 10, c.align);
        } else {
            TFormControlObj* control = block->AddFormControl(TagInput, nullptr, nullptr, 0);
            // Width and height are given directly, so layout can measure the control without a
            // real window behind it.
            control->HasControl = true;
            control->ControlWidth = 45;
            control->ControlHeight = 10;
        }
        AddText(*block, "b");
        TSection* b = Join(std::move(block));
        TBitmap bmp;
        LayOutAndPaint(*b, bmp);
        const int bStart = b->Line(0)->DrawX + W("a ") + c.advance;
        // Three positions: "a", the space and the object, which occupies one place in the text. A
        // float there adds nothing to the width, as it stands outside the line.
        EXPECT_EQ(b->TextWidth(&canvas, 0, 3, false), W("a ") + c.advance) << c.name;
        // An inline image's placeholder frame ends right before bStart.
        const int scanFrom = bStart - (c.kind == 0 ? 0 : 1) + std::min(0, bearing);
        EXPECT_EQ(Ink(bmp, scanFrom, 0, kW, kH).left, bStart + bearing) << c.name;
    }
}

}  // namespace
