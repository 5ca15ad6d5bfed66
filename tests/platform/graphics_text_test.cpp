#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "graphics_test_util.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/font.h"

// Text: font resolution and sizes, metrics, measuring, and where ExtTextOut
// puts ink and background. Expectations come from the layer's own measurements.

using GraphicsText = GraphicsTest;

// Either of two families is accepted, since the result depends on the fonts installed on the
// machine. The last row repeats the first in lower case, so the lookup must ignore case.
TEST_F(GraphicsText, FontNamesResolveToMetricCompatibleFamilies) {
    struct Case {
        const char* name;
        const char* first;
        const char* fallback;
    } cases[] = {
        {"Times New Roman", "Liberation Serif", "DejaVu Serif"},
        {"Arial", "Liberation Sans", "DejaVu Sans"},
        {"Courier New", "Liberation Mono", "DejaVu Sans Mono"},
        {"MS Sans Serif", "Liberation Sans", "DejaVu Sans"},
        {"times new roman", "Liberation Serif", "DejaVu Serif"},
    };
    for (const Case& c : cases) {
        std::string family = ResolveFontFamily(c.name);
        EXPECT_TRUE(family == c.first || family == c.fallback) << c.name << " -> " << family;
        // The DC reports the same family for a font of that name.
        TBitmap bitmap(4, 4);
        bitmap.Canvas().Font().SetName(c.name);
        // Asking through Handle() shows that the new font name has reached the device context, and
        // not only the font object.
        EXPECT_EQ(GetTextFace(bitmap.Canvas().Handle()), family);
    }
    // A name outside the table still has to lead to some family, so that text can be drawn.
    EXPECT_FALSE(ResolveFontFamily("Tahoma").empty());
}

// The height is the negative of points * 96 / 72, rounded: 10 points give 13.33 and so -13. Size()
// goes back the same way, 13 * 72 / 96 = 9.75, which rounds to 10 again.
TEST_F(GraphicsText, SizeInPointsFollows96PixelsPerInch) {
    struct Case {
        int points, height;
    } cases[] = {{8, -11}, {9, -12}, {10, -13}, {12, -16}, {18, -24}, {24, -32}};
    for (const Case& c : cases) {
        TFont font;
        font.SetSize(c.points);
        EXPECT_EQ(font.Height(), c.height) << c.points;
        EXPECT_EQ(font.Size(), c.points);
    }
    // Character height: the em is the height asked for, the cell is taller.
    TCanvas canvas;
    canvas.Font().SetName("Times New Roman");
    canvas.Font().SetHeight(-16);
    TEXTMETRIC tm;
    ASSERT_TRUE(GetTextMetrics(canvas.Handle(), tm));
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    // A negative height asks for an em of 16 pixels. Whatever the cell has beyond the em is the
    // internal leading.
    EXPECT_EQ(tm.tmInternalLeading, tm.tmHeight - 16);
    EXPECT_GT(tm.tmHeight, 16);
    EXPECT_EQ(tm.tmOverhang, 0);
    EXPECT_GE(tm.tmExternalLeading, 0);
    // Cell height: a positive Height gives a cell of at most that many pixels, close to it.
    canvas.Font().SetHeight(tm.tmHeight);
    TEXTMETRIC cell;
    GetTextMetrics(canvas.Handle(), cell);
    EXPECT_LE(cell.tmHeight, tm.tmHeight);
    // One pixel less is accepted, because a font size that fits the cell need not fill it exactly.
    EXPECT_GE(cell.tmHeight, tm.tmHeight - 1);
    // TextHeight is the height of the cell, not of the ink of the letters passed in.
    EXPECT_EQ(canvas.TextHeight("Ag"), cell.tmHeight);
}

TEST_F(GraphicsText, WidthsAddUpAndGrowWithTheFont) {
    TCanvas canvas;
    canvas.Font().SetName("Arial");
    canvas.Font().SetSize(12);
    const std::string words[] = {"The", "quick", "brown", "fox", "jumps", "over", "lazy", "dogs."};
    // Joining two words must not change their widths: "Thequick" is as wide as "The" plus "quick".
    // Kerning across the join, or fractional advances rounded only at the end, would break the
    // sum. Callers that place text piece by piece depend on this.
    for (const std::string& a : words)
        for (const std::string& b : words)
            EXPECT_EQ(canvas.TextWidth(a + b), canvas.TextWidth(a) + canvas.TextWidth(b)) << a << b;
    EXPECT_EQ(canvas.TextWidth(""), 0);
    // Measured twice (the second from the cache), the same.
    EXPECT_EQ(canvas.TextWidth("quick"), canvas.TextWidth(std::string("quick")));

    int normal = canvas.TextWidth("Lexicon entries");
    canvas.Font().SetStyle({fsBold});
    EXPECT_GT(canvas.TextWidth("Lexicon entries"), normal);
    // Bold is taken off first, so that the growth measured next comes from the size alone.
    canvas.Font().SetStyle({});
    canvas.Font().SetSize(24);
    // Doubling the size should about double the width. The bound of one and a half leaves room for
    // advances rounded to whole pixels.
    EXPECT_GT(canvas.TextWidth("Lexicon entries"), normal * 3 / 2);

    // A fixed-pitch font gives every character the same advance.
    canvas.Font().SetName("Courier New");
    EXPECT_EQ(canvas.TextWidth("iiii"), canvas.TextWidth("MMMM"));
}

// What fits in a width is what measuring the beginnings one by one finds:
// plain text, text of bytes met for the first time (a fresh face each
// round), and text with control bytes, which is measured whole.
TEST_F(GraphicsText, TheBytesThatFitAreTheLongestBeginningWithinTheWidth) {
    const std::string texts[] = {
        "The quick brown fox jumps over the lazy dog.",
        "Gr\xFC\xDF"
        "e aus K\xF6ln, \xE0 bient\xF4t \xA7 \xBD",
        "tab\tand\x01soh inside",
        "\x02"
        "control first",
        "",
    };
    for (int round = 0; round < 2; ++round) {
        ClearFontCache();
        TCanvas canvas;
        canvas.Font().SetName(round == 0 ? "Times New Roman" : "Courier New");
        canvas.Font().SetSize(10 + round);
        HDC dc = canvas.Handle();
        for (const std::string& text : texts) {
            const int count = static_cast<int>(text.size());
            TSize whole;
            GetTextExtentPoint32(dc, text.data(), count, whole);
            for (int maxExtent : {-5, 0, 1, 7, 20, 63, 150, whole.cx - 1, whole.cx, 100000}) {
                // The expected answer, from each beginning's own extent.
                int expectFit = 0;
                int expectWidth = 0;
                for (int n = 1; n <= count; ++n) {
                    TSize s;
                    GetTextExtentPoint32(dc, text.data(), n, s);
                    if (s.cx > maxExtent) break;
                    expectFit = n;
                    expectWidth = s.cx;
                }
                int fit = -1;
                TSize size;
                ASSERT_TRUE(GetTextExtentExPoint(dc, text.data(), count, maxExtent, fit, size));
                EXPECT_EQ(fit, expectFit) << text << " in " << maxExtent;
                EXPECT_EQ(size.cx, expectWidth) << text << " in " << maxExtent;
                EXPECT_EQ(size.cy, whole.cy);
            }
        }
    }
    int fit = 0;
    TSize size;
    EXPECT_FALSE(GetTextExtentExPoint(nullptr, "x", 1, 10, fit, size));
}

TEST_F(GraphicsText, BytesAreReadInTheCodePageOfTheFontCharset) {
    // 0xE9 is e-acute in 1252 and a Cyrillic letter in 1251: the same byte draws
    // two different glyphs.
    auto draw = [](int charset, const std::string& text) {
        auto bitmap = std::make_unique<TBitmap>(40, 40);
        TCanvas& canvas = bitmap->Canvas();
        canvas.Font().SetName("Arial");
        canvas.Font().SetSize(20);
        canvas.Font().SetCharset(charset);
        canvas.Brush().SetStyle(bsClear);
        canvas.TextOut(5, 2, text);
        return bitmap;
    };
    auto latin = draw(ANSI_CHARSET, "\xE9");
    auto cyrillic = draw(RUSSIAN_CHARSET, "\xE9");
    auto plainE = draw(ANSI_CHARSET, "e");
    int differing = 0, differingFromE = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            // Each comparison yields 0 or 1, so the sums count the pixels that differ.
            differing += latin->Pixel(x, y) != cyrillic->Pixel(x, y);
            differingFromE += latin->Pixel(x, y) != plainE->Pixel(x, y);
        }
    // More than 20 pixels must differ, which asks for another letter shape and not just a few
    // changed shades.
    EXPECT_GT(differing, 20);
    EXPECT_GT(differingFromE, 0);  // the accent
    EXPECT_FALSE(InkBounds(*latin).IsEmpty());
    // e-acute is measured as e is; the width is the charset's glyph's.
    TCanvas canvas;
    canvas.Font().SetName("Arial");
    canvas.Font().SetSize(20);
    // The single byte 0xE9 is not valid UTF-8, so it has to be converted through a code page
    // before it can be measured as a letter.
    EXPECT_EQ(canvas.TextWidth("\xE9"), canvas.TextWidth("e"));
}

TEST_F(GraphicsText, TopAlignedInkLiesBelowTheTopAndBaselineInkAboveTheBaseline) {
    const std::string text = "Hxlk";  // no descenders
    struct Case {
        unsigned align;
        int y;
    } cases[] = {{TA_LEFT | TA_TOP, 20}, {TA_LEFT | TA_BASELINE, 40}, {TA_LEFT | TA_BOTTOM, 50}};
    for (const Case& c : cases) {
        TBitmap bitmap(120, 70);
        TCanvas& canvas = bitmap.Canvas();
        canvas.Font().SetName("Arial");
        canvas.Font().SetSize(14);
        canvas.Brush().SetStyle(bsClear);
        TEXTMETRIC tm;
        GetTextMetrics(canvas.Handle(), tm);
        SetTextAlign(canvas.Handle(), c.align);
        canvas.TextOut(10, c.y, text);
        TRect ink = InkBounds(bitmap);
        ASSERT_FALSE(ink.IsEmpty()) << c.align;
        // TA_BASELINE includes the bit of TA_BOTTOM, so the first test is true for both and the
        // second, comparing the full mask, tells them apart. The given y then leads back to the
        // top of the cell: y - tmAscent for baseline, y - tmHeight for bottom, and y itself for
        // top.
        int top = c.align & TA_BASELINE ? (c.align & TA_BASELINE) == TA_BASELINE ? c.y - tm.tmAscent
                                                                                 : c.y - tm.tmHeight
                                        : c.y;
        int baseline = top + tm.tmAscent;
        SCOPED_TRACE(c.align);
        EXPECT_GE(ink.Top, top);
        EXPECT_LE(ink.Bottom, baseline + 1);  // letters sit on the baseline
        // The two bounds on Bottom let the ink end within one row of the baseline, which allows
        // for smoothing.
        EXPECT_GE(ink.Bottom, baseline - 1);
        EXPECT_LT(ink.Top, top + tm.tmInternalLeading + 3);  // capitals reach the cap height
        EXPECT_GE(ink.Left, 10);
        EXPECT_LE(ink.Right, 10 + canvas.TextWidth(text) + 1);
        // The last letter may have some empty space to its right, so the ink can end a few pixels
        // before the measured width.
        EXPECT_GT(ink.Right, 10 + canvas.TextWidth(text) - 4);
    }
}

TEST_F(GraphicsText, RightAndCentreAlignmentEndOrCentreAtX) {
    const std::string text = "HHHH";
    for (unsigned h : {TA_RIGHT, TA_CENTER}) {
        TBitmap bitmap(200, 40);
        TCanvas& canvas = bitmap.Canvas();
        canvas.Font().SetName("Courier New");
        canvas.Font().SetSize(12);
        canvas.Brush().SetStyle(bsClear);
        int w = canvas.TextWidth(text);
        SetTextAlign(canvas.Handle(), h | TA_TOP);
        canvas.TextOut(100, 5, text);
        TRect ink = InkBounds(bitmap);
        // This is where the text should start if x = 100 is its right end or its middle. A width
        // of 40 would give 60 for right and 80 for centre alignment.
        int left = h == TA_RIGHT ? 100 - w : 100 - w / 2;
        EXPECT_GE(ink.Left, left) << h;
        EXPECT_LE(ink.Right, left + w) << h;
        // Together with the bound above, this pins the right end of the ink to within a few
        // pixels, so text placed too far left fails as well.
        EXPECT_GT(ink.Right, left + w - 4) << h;
    }
}

TEST_F(GraphicsText, UpdateCurrentPositionMovesOnByTheTextWidth) {
    TBitmap bitmap(300, 40);
    TCanvas& canvas = bitmap.Canvas();
    canvas.Font().SetName("Arial");
    HDC dc = canvas.Handle();
    SetBkMode(dc, TRANSPARENT);
    // With TA_UPDATECP the first text starts at this position, and each call moves X on by the
    // width of its text. Y stays at 3.
    MoveToEx(dc, 7, 3, nullptr);
    SetTextAlign(dc, TA_UPDATECP | TA_TOP);
    ExtTextOut(dc, 200, 200, 0, nullptr, "one", 3, nullptr);  // x and y are ignored
    ExtTextOut(dc, 200, 200, 0, nullptr, "two", 3, nullptr);
    TPoint p;
    GetCurrentPositionEx(dc, &p);
    EXPECT_EQ(p.X, 7 + canvas.TextWidth("one") + canvas.TextWidth("two"));
    EXPECT_EQ(p.Y, 3);
    EXPECT_LT(InkBounds(bitmap).Bottom, 40);
    // Without the flag the position stays where it is.
    SetTextAlign(dc, TA_NOUPDATECP);
    ExtTextOut(dc, 10, 10, 0, nullptr, "three", 5, nullptr);
    GetCurrentPositionEx(dc, &p);
    // Widths add up without kerning, so "onetwo" measures the same as the two words drawn before.
    // "three" must not have moved the position.
    EXPECT_EQ(p.X, 7 + canvas.TextWidth("onetwo"));
}

TEST_F(GraphicsText, OpaqueBackgroundFillsTheRectOrTheTextCell) {
    TBitmap bitmap(200, 60);
    TCanvas& canvas = bitmap.Canvas();
    canvas.Font().SetName("Arial");
    canvas.Font().SetColor(clBlack);
    HDC dc = canvas.Handle();
    SetBkColor(dc, clRed);
    SetBkMode(dc, TRANSPARENT);  // ETO_OPAQUE fills whatever the mode
    TRect r = Rect(20, 10, 150, 50);
    // The rectangle is filled first and the text goes on top, so the bounds of everything not
    // white are those of the rectangle, however small the text is.
    ExtTextOut(dc, 25, 15, ETO_OPAQUE, &r, "Text", 4, nullptr);
    EXPECT_EQ(InkBounds(bitmap).Left, 20);
    EXPECT_EQ(InkBounds(bitmap).Right, 150);
    EXPECT_EQ(InkBounds(bitmap).Top, 10);
    EXPECT_EQ(InkBounds(bitmap).Bottom, 50);
    EXPECT_EQ(bitmap.Pixel(149, 49), clRed);
    EXPECT_EQ(bitmap.Pixel(148, 12), clRed);
    // Red counts as the background here, which leaves only the pixels of the letters.
    EXPECT_GT(CountInk(bitmap, r, clRed), 0);  // the text on top

    // OPAQUE mode without a rect fills exactly the text's cell.
    TBitmap cell(200, 60);
    TCanvas& c2 = cell.Canvas();
    c2.Font().SetName("Arial");
    c2.Brush().SetColor(clLime);  // a solid brush makes the canvas background opaque, lime
    c2.TextOut(30, 12, "Cell");
    // The cell starts at the point given to TextOut and is as wide and high as the canvas measures
    // the text, including space that no letter touches.
    TRect expected = Rect(30, 12, 30 + c2.TextWidth("Cell"), 12 + c2.TextHeight("Cell"));
    TRect ink = InkBounds(cell);
    EXPECT_EQ(ink.Left, expected.Left);
    EXPECT_EQ(ink.Top, expected.Top);
    EXPECT_EQ(ink.Right, expected.Right);
    EXPECT_EQ(ink.Bottom, expected.Bottom);
    // The last pixel inside the cell holds the background colour, so the fill reaches the final
    // row and column.
    EXPECT_EQ(cell.Pixel(expected.Right - 1, expected.Bottom - 1), clLime);
}

TEST_F(GraphicsText, ClippedTextStaysInsideItsRect) {
    TBitmap bitmap(200, 60);
    TCanvas& canvas = bitmap.Canvas();
    canvas.Font().SetName("Times New Roman");
    canvas.Font().SetSize(20);
    canvas.Brush().SetStyle(bsClear);
    TRect r = Rect(10, 10, 40, 30);
    // The text starts 5 pixels above the rectangle and is far wider than its 30 columns, so it
    // would spill over the top and the right if it were not clipped.
    canvas.TextRect(r, 10, 5, "Wide words go on and on");
    TRect ink = InkBounds(bitmap);
    ASSERT_FALSE(ink.IsEmpty());
    EXPECT_GE(ink.Left, r.Left);
    EXPECT_GE(ink.Top, r.Top);
    EXPECT_LE(ink.Right, r.Right);
    EXPECT_LE(ink.Bottom, r.Bottom);
    // The clip of one call does not outlive it.
    canvas.TextOut(100, 35, "after");
    // This text lies wholly outside the earlier rectangle, so a clip left behind would hide it.
    EXPECT_GT(InkBounds(bitmap).Right, 100);
}

TEST_F(GraphicsText, TextColourComesFromTheFontUntilSetOnTheHandle) {
    TBitmap bitmap(100, 30);
    TCanvas& canvas = bitmap.Canvas();
    canvas.Font().SetName("Arial");
    canvas.Font().SetSize(16);
    // Thick strokes have pixels fully covered by the text colour. CountColor needs those, since
    // smoothed edges are blends that match neither blue nor red.
    canvas.Font().SetStyle({fsBold});
    canvas.Font().SetColor(clBlue);
    canvas.Brush().SetStyle(bsClear);
    canvas.TextOut(2, 2, "III");
    EXPECT_GT(CountColor(bitmap, clBlue, Rect(0, 0, 50, 30)), 10);
    SetTextColor(canvas.Handle(), clRed);  // stays until the font changes
    canvas.TextOut(50, 2, "III");
    // The second text is drawn and counted in the right half only, away from the blue one.
    EXPECT_GT(CountColor(bitmap, clRed, Rect(50, 0, 100, 30)), 10);
    EXPECT_EQ(GetTextColor(canvas.Handle()), clRed);
    // Changing the font, even only its colour, replaces the colour set on the handle.
    canvas.Font().SetColor(clGreen);
    EXPECT_EQ(GetTextColor(canvas.Handle()), clGreen);
}

TEST_F(GraphicsText, UnderlineDrawsBelowTheBaseline) {
    TBitmap plain(100, 40), underlined(100, 40);
    // Both bitmaps get the same text and font, and differ only in the underline style.
    for (TBitmap* b : {&plain, &underlined}) {
        TCanvas& canvas = b->Canvas();
        canvas.Font().SetName("Arial");
        canvas.Font().SetSize(14);
        if (b == &underlined) canvas.Font().SetStyle({fsUnderline});
        canvas.Brush().SetStyle(bsClear);
        SetTextAlign(canvas.Handle(), TA_BASELINE);
        canvas.TextOut(5, 25, "xxxx");
    }
    // The letter x has no descender, so its ink ends at the baseline, y = 25, with one row allowed
    // for smoothing.
    EXPECT_LE(InkBounds(plain).Bottom, 26);
    EXPECT_GT(InkBounds(underlined).Bottom, 25);
}

// The lines of underlined and struck-out text are rows of ink as wide as the
// text, the underline below the baseline and within the cell, the
// strike-out above it and below the top of the cell.
TEST_F(GraphicsText, TextLinesRunTheWholeWidthOfTheText) {
    struct Case {
        const char* name;
        int size;
        TFontStyles style;
        bool underline;
    };
    const Case cases[] = {
        {"Times New Roman", 8, {fsUnderline}, true},
        {"Times New Roman", 12, {fsUnderline}, true},
        {"Arial", 24, {fsUnderline, fsBold}, true},
        {"Courier New", 10, {fsUnderline}, true},
        {"Times New Roman", 12, {fsStrikeOut}, false},
        {"Arial", 30, {fsStrikeOut, fsItalic}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " " << c.size);
        TBitmap bitmap(300, 80);
        TCanvas& canvas = bitmap.Canvas();
        canvas.Font().SetName(c.name);
        canvas.Font().SetSize(c.size);
        canvas.Font().SetStyle(c.style);
        canvas.Brush().SetStyle(bsClear);
        HDC dc = canvas.Handle();
        SetTextAlign(dc, TA_BASELINE);
        const int x = 7, baseline = 50;
        // Spaces and gaps between the letters keep any row of plain glyphs from being filled from
        // end to end. A full row can therefore only come from the underline or strike-out, and the
        // spaces must be covered as well.
        canvas.TextOut(x, baseline, "o o.o");
        const int width = canvas.TextWidth("o o.o");
        TEXTMETRIC tm;
        GetTextMetrics(dc, tm);
        // Rows whose every pixel from x to the end of the text is ink.
        std::vector<int> lines;
        for (int y = 0; y < 80; ++y)
            if (CountInk(bitmap, Rect(x, y, x + width, y + 1)) == width) lines.push_back(y);
        // Without a full row the loop below would check nothing and pass, so the test stops here.
        ASSERT_FALSE(lines.empty());
        for (int y : lines) {
            if (c.underline) {
                EXPECT_GE(y, baseline);
                // The underline has to fit in the tmDescent rows from the baseline down; lower, it
                // would leave the text cell.
                EXPECT_LT(y, baseline + tm.tmDescent);
            } else {
                EXPECT_LT(y, baseline);
                EXPECT_GT(y, baseline - tm.tmAscent);
            }
        }
        // Nothing of the line before the text or after it.
        EXPECT_EQ(CountInk(bitmap, Rect(0, 0, x, 80)), 0);
        // One column after the measured end is left out as slack, while nothing at all is allowed
        // before x.
        EXPECT_EQ(CountInk(bitmap, Rect(x + width + 1, 0, 300, 80)), 0);
    }
}

TEST_F(GraphicsText, ExplicitAdvancesPlaceEveryCharacter) {
    TBitmap bitmap(200, 30);
    TCanvas& canvas = bitmap.Canvas();
    canvas.Font().SetName("Arial");
    HDC dc = canvas.Handle();
    SetBkMode(dc, TRANSPARENT);
    // The given advances replace the font's own, so the characters start at x = 10, 50 and 90,
    // much farther apart than a narrow "I" would place them.
    const int dx[] = {40, 40, 40};
    ExtTextOut(dc, 10, 5, 0, nullptr, "III", 3, dx);
    // Three strokes, each in its own 40-pixel column.
    for (int i = 0; i < 3; ++i)
        EXPECT_GT(CountInk(bitmap, Rect(10 + 40 * i, 0, 30 + 40 * i, 30)), 0) << i;
    // The stretch between the first and the second stroke must stay empty. With the font's own
    // advances the strokes would stand close together near x = 10.
    EXPECT_EQ(CountInk(bitmap, Rect(30, 0, 50, 30)), 0);
}
