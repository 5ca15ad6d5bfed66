#include "engine/support/drawing_functions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/document/section_list.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/screen.h"

namespace {

constexpr int kW = 300;
constexpr int kH = 120;

class DrawingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        EnsureGuiApplication();
        ResetSysColors();
    }
    // Border3D sets COLOR_WINDOW; without this reset its value would outlive the test and reach
    // code outside this fixture.
    void TearDown() override { ResetSysColors(); }

    static void Prepare(TBitmap& b, TColor background = clWhite) {
        b.SetSize(kW, kH);
        TCanvas& c = b.Canvas();
        c.Brush().SetStyle(bsSolid);
        c.Brush().SetColor(background);
        c.FillRect(Rect(0, 0, kW, kH));
        c.Font().SetName("Arial");
        c.Font().SetSize(12);
        c.Font().SetColor(clBlack);
    }

    static bool SamePixels(TBitmap& a, TBitmap& b) {
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (a.Pixel(x, y) != b.Pixel(x, y)) return false;
        return true;
    }

    // Pixels in the band of rows [top, bottom) that are not the background.
    static int InkIn(TBitmap& b, int left, int top, int right, int bottom,
                     TColor background = clWhite) {
        // Right is exclusive like bottom: InkIn(b, 150, 0, kW, 80) counts columns 150 to 299 in
        // rows 0 to 79.
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                if (b.Pixel(x, y) != background) ++n;
        return n;
    }
};

TEST_F(DrawingTest, TextExtentWidthMeasuresTheFirstCountCharacters) {
    TBitmap b;
    Prepare(b);
    TCanvas& c = b.Canvas();
    const std::string text = "Waldkauz und Uhu";
    // Count 9 ends just behind the first blank, so a trailing blank must be measured too; 0 stands
    // for no text and 16 for the whole string.
    for (int count : {0, 1, 5, 9, static_cast<int>(text.size())})
        EXPECT_EQ(TextExtentWidth(c.Handle(), text.data(), count),
                  c.TextWidth(text.substr(0, count)))
            << count;
    c.Font().SetSize(24);
    EXPECT_EQ(TextExtentWidth(c.Handle(), text.data(), 4), c.TextWidth("Wald"));
}

TEST_F(DrawingTest, WrapTextInRectBreaksBetweenWords) {
    // Each case: text, rectangle width (from the text widths), height in lines,
    // and the lines expected.
    struct Case {
        std::string name;
        std::string text;
        std::string widthOf;  // the rectangle is exactly as wide as this
        int extraWidth;
        int lineRoom;  // the rectangle holds this many lines (minus one pixel when -)
        // Written with one blank after each word, the last word included, however many blanks the
        // input had.
        std::vector<std::string> lines;
    };
    // In the first case "one two " is exactly as wide as the rectangle and must still fit on one
    // line. In the last case the long word is wider than "a b", so it can share a line with
    // neither neighbour and is cut off at the right edge.
    const Case cases[] = {
        {"two lines", "one two three", "one two ", 0, 2, {"one two ", "three "}},
        {"room for one line only", "one two three", "one two ", 0, -2, {"one two "}},
        {"leading and doubled blanks",
         "  one    two  three",
         "one two ",
         1,
         3,
         {"one two ", "three "}},
        {"everything on one line", "one two", "one two three", 0, 1, {"one two "}},
        {"a word wider than the rectangle takes a line of its own",
         "a Wortungeheuer b",
         "a b",
         0,
         3,
         {"a ", "Wortungeheuer ", "b "}},
    };
    for (const auto& c : cases) {
        TBitmap actual, expected;
        Prepare(actual);
        Prepare(expected);
        const int h = actual.Canvas().TextHeight("A");
        const int left = 20, top = 10;
        const int right = left + actual.Canvas().TextWidth(c.widthOf) + c.extraWidth;
        // For lineRoom 2 the bottom is top + 2h and both lines fit; for -2 it is top + 2h - 1, and
        // the second line, one pixel short of room, must be left out altogether.
        const int bottom = c.lineRoom > 0 ? top + c.lineRoom * h : top - c.lineRoom * h - 1;
        WrapTextInRect(actual.Canvas(), left, top, right, bottom, c.text);

        TCanvas& e = expected.Canvas();
        e.Brush().SetStyle(bsClear);
        for (size_t i = 0; i < c.lines.size(); ++i)
            e.TextRect(Rect(left, top, right, bottom), left, top + static_cast<int>(i) * h,
                       c.lines[i]);
        EXPECT_TRUE(SamePixels(actual, expected)) << c.name;
        // Two empty bitmaps would also be equal, so the first line has to show some ink.
        EXPECT_GT(InkIn(actual, 0, top, kW, top + h), 0) << c.name;
        // Nothing outside the rectangle.
        EXPECT_EQ(InkIn(actual, right, 0, kW, kH), 0) << c.name;
        EXPECT_EQ(InkIn(actual, 0, bottom, kW, kH), 0) << c.name;
    }
}

TEST_F(DrawingTest, WrapTextInRectIsTransparent) {
    TBitmap b;
    Prepare(b, clYellow);
    b.Canvas().Brush().SetColor(clRed);  // a solid brush the helper must not fill with
    WrapTextInRect(b.Canvas(), 0, 0, kW, kH, "Eule");
    const int w = b.Canvas().TextWidth("Eule");
    const int h = b.Canvas().TextHeight("Eule");
    int red = 0, yellow = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            red += b.Pixel(x, y) == clRed;
            yellow += b.Pixel(x, y) == clYellow;
        }
    EXPECT_EQ(red, 0);
    // Glyph strokes cover less than half of the text's box; a filled background would leave no
    // yellow at all.
    EXPECT_GT(yellow, w * h / 2);
    EXPECT_EQ(b.Canvas().Brush().Style(), bsSolid);
    EXPECT_EQ(b.Canvas().Brush().Color(), clRed);
}

TEST_F(DrawingTest, TextAfterWrapTextInRectKeepsItsBaseline) {
    // A text block sets baseline alignment once and then paints an image's ALT
    // text through the helper; the words after it must stay on the baseline.
    TBitmap withHelper, without;
    Prepare(withHelper);
    Prepare(without);
    const int baseline = 80;
    // The two bitmaps differ in the helper call alone, so a difference from column 150 on must
    // come from the state it leaves behind in the device context.
    for (TBitmap* b : {&withHelper, &without}) {
        SetTextAlign(b->Canvas().Handle(), TA_BASELINE | TA_LEFT);
        if (b == &withHelper) WrapTextInRect(b->Canvas(), 0, 0, 100, 30, "alt");
        b->Canvas().Brush().SetStyle(bsClear);
        b->Canvas().TextOut(150, baseline, "Text");
    }
    EXPECT_EQ(GetTextAlign(withHelper.Canvas().Handle()), TA_BASELINE | TA_LEFT);
    // "Text" has no descenders, so baseline alignment leaves rows 85 and below empty. If the
    // alignment had fallen back to the top, the glyphs would start near row 80 and reach into this
    // area.
    EXPECT_EQ(InkIn(withHelper, 150, baseline + 5, kW, kH), 0);
    EXPECT_GT(InkIn(withHelper, 150, 0, kW, baseline), 0);
    EXPECT_EQ(InkIn(withHelper, 150, 0, kW, kH), InkIn(without, 150, 0, kW, kH));
}

struct Colors {
    TColor first;   // left and top edges
    TColor second;  // right and bottom edges
};

TEST_F(DrawingTest, ControlFrame) {
    struct Case {
        std::string name;
        int depth;
        bool raised;
        int thickness;
        Colors colors;
    };
    // Pixel returns plain colour values, so the system colour has to be resolved before it can be
    // compared.
    const TColor shadow = ColorToRGB(clBtnShadow);
    const Case cases[] = {
        {"raised, colour", 24, true, 2, {clSilver, shadow}},
        {"sunken, colour", 24, false, 2, {shadow, clSilver}},
        {"monochrome", 1, true, 1, {clBlack, clBlack}},
        {"monochrome sunken", 1, false, 1, {clBlack, clBlack}},
    };
    for (const auto& c : cases) {
        TBitmap b;
        b.SetDeviceDepth(c.depth);
        Prepare(b, clAqua);
        TCanvas& canvas = b.Canvas();
        canvas.Pen().SetWidth(3);
        canvas.Pen().SetStyle(psDot);
        canvas.Brush().SetColor(clRed);
        // A monochrome surface holds only black and white: its aqua is white.
        const TColor bg = b.Pixel(0, 0);
        const int l = 50, t = 20, r = 150, bt = 80;
        DrawControlFrame(canvas, l, t, r, bt, c.raised);
        const int midY = (t + bt) / 2, midX = (l + r) / 2;
        // The frame runs along the rectangle less one pixel at right and bottom.
        auto run = [&](int x0, int dx, int y0, int dy) {
            // Walks from the start point until it meets the white inside or the page colour; the
            // limit of 10 ends the walk when it meets neither.
            int n = 0;
            for (int x = x0, y = y0; b.Pixel(x, y) != clWhite && b.Pixel(x, y) != bg && n < 10;
                 x += dx, y += dy)
                ++n;
            return n;
        };
        EXPECT_EQ(b.Pixel(midX, midY), clWhite) << c.name;
        EXPECT_EQ(b.Pixel(l + 1, midY - 10) == c.colors.first || b.Pixel(l, midY) == c.colors.first,
                  true)
            << c.name;
        EXPECT_EQ(b.Pixel(midX, t), c.colors.first) << c.name;
        EXPECT_EQ(
            b.Pixel(midX, bt - 1) == c.colors.second || b.Pixel(midX, bt - 2) == c.colors.second,
            true)
            << c.name;
        EXPECT_EQ(
            b.Pixel(r - 1, midY) == c.colors.second || b.Pixel(r - 2, midY) == c.colors.second,
            true)
            << c.name;
        // Thickness, measured from the outside inwards across the left and top edges.
        int leftOuter = l - 2;
        while (b.Pixel(leftOuter, midY) == bg) ++leftOuter;
        // The search starts two pixels outside the rectangle because a thick line may reach past
        // l. In colour the run then crosses two frame pixels and stops at the white fill, giving
        // 2.
        EXPECT_EQ(run(leftOuter, 1, midY, 0), c.thickness) << c.name;
        int topOuter = t - 2;
        while (b.Pixel(midX, topOuter) == bg) ++topOuter;
        EXPECT_EQ(run(midX, 0, topOuter, 1), c.thickness) << c.name;
        // Pen width and style come back; the brush is untouched.
        EXPECT_EQ(canvas.Pen().Width(), 3) << c.name;
        EXPECT_EQ(canvas.Pen().Style(), psDot) << c.name;
        EXPECT_EQ(canvas.Brush().Color(), clRed) << c.name;
        EXPECT_EQ(canvas.Brush().Style(), bsSolid) << c.name;
    }
}

TEST_F(DrawingTest, Border3D) {
    struct Case {
        std::string name;
        TColor background;
        bool printing;
        int depth;
        bool raised;
        Colors colors;
        COLORREF windowColor = 0xFFFFFF;
    };
    const TColor shadow = ColorToRGB(clBtnShadow);
    const TColor highlight = ColorToRGB(clBtnHighlight);
    // The light edge is silver where the page resolves to white and the button highlight on other
    // pages. Printing in colour takes silver even for navy, and depth 1 turns both edges black.
    const Case cases[] = {
        {"white, raised", clWhite, false, 24, true, {clSilver, shadow}},
        {"white, sunken", clWhite, false, 24, false, {shadow, clSilver}},
        {"white with the palette flag is still light",
         clWhite | PaletteRelativeFlag,
         false,
         24,
         true,
         {clSilver, shadow}},
        {"dark page, raised", clNavy, false, 24, true, {highlight, shadow}},
        {"dark page, sunken", clNavy, false, 24, false, {shadow, highlight}},
        {"window colour while white", clWindow, false, 24, true, {clSilver, shadow}},
        {"window colour while grey", clWindow, false, 24, true, {highlight, shadow}, 0xC0C0C0},
        {"printed in colour", clNavy, true, 24, true, {clSilver, shadow}},
        {"printed on a monochrome printer", clWhite, true, 1, true, {clBlack, clBlack}},
    };
    for (const auto& c : cases) {
        SetSysColor(COLOR_WINDOW, c.windowColor);
        TSectionList doc;
        doc.Background = c.background;
        doc.Printing = c.printing;
        TBitmap b;
        b.SetDeviceDepth(c.depth);
        // The surface is aqua whatever doc.Background says, so the edge colours must come from the
        // document and not from the pixels underneath.
        Prepare(b, clAqua);
        const TColor bg = b.Pixel(0, 0);
        const int l = 40, t = 20, r = 200, bt = 90;
        DrawBorder3D(doc, b.Canvas(), l, t, r, bt, c.raised);
        const int midX = (l + r) / 2, midY = (t + bt) / 2;
        EXPECT_EQ(b.Pixel(l, midY), c.colors.first) << c.name;
        EXPECT_EQ(b.Pixel(midX, t), c.colors.first) << c.name;
        // Here the right and bottom edges lie on r and bt themselves, not one pixel before them as
        // in DrawControlFrame.
        EXPECT_EQ(b.Pixel(r, midY), c.colors.second) << c.name;
        EXPECT_EQ(b.Pixel(midX, bt), c.colors.second) << c.name;
        // One pixel wide: the neighbours inside are untouched.
        EXPECT_EQ(b.Pixel(l + 1, midY), bg) << c.name;
        EXPECT_EQ(b.Pixel(midX, t + 1), bg) << c.name;
        EXPECT_EQ(b.Pixel(r - 1, midY), bg) << c.name;
    }
}

}  // namespace
