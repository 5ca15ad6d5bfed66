#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "graphics_test_util.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/region.h"

// Fills, lines and figures: what lands on which pixel.

using GraphicsFigures = GraphicsTest;

TEST_F(GraphicsFigures, FillRectCoversRightAndBottomExclusive) {
    struct Case {
        TRect rect;
        // An empty {} contains no pixel for Inside, so ExpectExactly then demands that the whole
        // bitmap stays white.
        TRect painted;  // expected red area (clipped to the 20 x 20 bitmap)
    } cases[] = {
        {{3, 4, 10, 12}, {3, 4, 10, 12}},
        {{0, 0, 1, 1}, {0, 0, 1, 1}},
        {{-5, -5, 3, 2}, {0, 0, 3, 2}},        // partly outside
        {{15, 15, 40, 40}, {15, 15, 20, 20}},  // beyond the edge
        {{8, 8, 8, 12}, {}},                   // empty: no width
        {{10, 10, 5, 5}, {}},                  // inverted: nothing, as in GDI
    };
    for (const Case& c : cases) {
        TBitmap bitmap(20, 20);
        HBRUSH red = CreateSolidBrush(clRed);
        FillRect(bitmap.DC(), c.rect, red);
        // The fill is complete when FillRect returns, so the brush can be deleted before the
        // pixels are read.
        DeleteObject(red);
        SCOPED_TRACE(testing::Message() << c.rect.Left << "," << c.rect.Top << "," << c.rect.Right
                                        << "," << c.rect.Bottom);
        ExpectExactly(bitmap, {c.painted}, clRed);
    }
}

// Each colour takes two routes, through the canvas brush and through ColorToRGB, and both must end
// at the same plain RGB value. The rows with system colours expect the default table, so a colour
// changed by an earlier test must have been reset.
TEST_F(GraphicsFigures, ColoursResolveSystemColoursAndDropThePaletteFlag) {
    struct Case {
        TColor color;
        TColor drawn;
    } cases[] = {
        {clRed, clRed},          {PaletteRelativeFlag | 0x00A0B0C0, 0x00A0B0C0},
        {clBtnShadow, 0x808080}, {clBtnHighlight, 0xFFFFFF},
        {clWindow, 0xFFFFFF},    {clBtnFace, 0xC0C0C0},
    };
    for (const Case& c : cases) {
        TBitmap bitmap(4, 4);
        bitmap.Canvas().Brush().SetColor(c.color);
        bitmap.Canvas().FillRect(Rect(0, 0, 4, 4));
        EXPECT_EQ(bitmap.Pixel(1, 1), c.drawn) << std::hex << c.color;
        EXPECT_EQ(ColorToRGB(c.color), c.drawn);
    }
    // A changed system colour shows in what is drawn next.
    SetSysColor(COLOR_WINDOW, 0x102030);
    // TearDown undoes the changed window colour through ResetSysColors. Without that, later tests
    // that expect a white clWindow would fail.
    TBitmap bitmap(2, 2);
    bitmap.Canvas().Brush().SetColor(clWindow);
    bitmap.Canvas().FillRect(Rect(0, 0, 2, 2));
    EXPECT_EQ(bitmap.Pixel(0, 0), 0x102030);
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), 0x102030u);
}

// A line one pixel thick is written as a rectangle, so the direction decides which end is missing.
// From x = 9 to x = 2 the pixels 9 down to 3 are painted, which is [3, 10) in half-open form.
TEST_F(GraphicsFigures, LinesLeaveOutTheirEndPoint) {
    struct Case {
        int x0, y0, x1, y1;
        TRect painted;
    } cases[] = {
        {2, 5, 9, 5, {2, 5, 9, 6}},   // rightward: 2..8
        {9, 5, 2, 5, {3, 5, 10, 6}},  // leftward: 9..3
        {4, 1, 4, 7, {4, 1, 5, 7}},   // downward
        {4, 7, 4, 1, {4, 2, 5, 8}},   // upward
        {6, 6, 6, 6, {}},             // a point: nothing
    };
    for (const Case& c : cases) {
        TBitmap bitmap(12, 12);
        TCanvas& canvas = bitmap.Canvas();
        canvas.Pen().SetColor(clBlue);
        canvas.MoveTo(c.x0, c.y0);
        canvas.LineTo(c.x1, c.y1);
        SCOPED_TRACE(testing::Message() << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1);
        ExpectExactly(bitmap, {c.painted}, clBlue);
        // The position moves to the end point although that pixel is not painted. A following
        // LineTo starts there and paints it, so joined lines have no gap. This holds for the
        // zero-length line too.
        EXPECT_EQ(canvas.PenPos().X, c.x1);
        EXPECT_EQ(canvas.PenPos().Y, c.y1);
    }
}

TEST_F(GraphicsFigures, DiagonalLineStepsOnePixelPerColumn) {
    TBitmap bitmap(12, 12);
    bitmap.Canvas().Pen().SetColor(clBlack);
    bitmap.Canvas().MoveTo(1, 1);
    bitmap.Canvas().LineTo(8, 8);
    for (int i = 1; i < 8; ++i) EXPECT_EQ(bitmap.Pixel(i, i), clBlack) << i;
    EXPECT_EQ(bitmap.Pixel(8, 8), clWhite);
    // The pixels (1, 1) to (7, 7) make seven. The total over the whole bitmap also rules out extra
    // pixels beside the diagonal, which the loop above would not notice.
    EXPECT_EQ(CountColor(bitmap, clBlack, Rect(0, 0, 12, 12)), 7);
}

TEST_F(GraphicsFigures, RectangleOutlinesWithThePenAndFillsWithTheBrush) {
    TBitmap bitmap(20, 20);
    TCanvas& canvas = bitmap.Canvas();
    canvas.Pen().SetColor(clBlue);
    canvas.Brush().SetColor(clRed);
    canvas.Rectangle(2, 3, 12, 10);
    // The outline is exactly the border pixels of [2, 12) x [3, 10).
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            // The last painted column is 11 and the last row is 9, because 12 and 10 are
            // exclusive. The pen takes those edge pixels and the brush gets only [3, 11) x [4, 9).
            bool inBox = x >= 2 && x < 12 && y >= 3 && y < 10;
            bool border = inBox && (x == 2 || x == 11 || y == 3 || y == 9);
            TColor expected = border ? clBlue : inBox ? clRed : clWhite;
            // ASSERT leaves the test at the first wrong pixel, so a shifted rectangle does not
            // report hundreds of failures.
            ASSERT_EQ(bitmap.Pixel(x, y), expected) << x << "," << y;
        }
}

TEST_F(GraphicsFigures, RectangleWithClearBrushOrClearPen) {
    {
        TBitmap bitmap(10, 10);
        bitmap.Canvas().Brush().SetStyle(bsClear);
        bitmap.Canvas().Pen().SetColor(clBlue);
        bitmap.Canvas().Rectangle(1, 1, 9, 9);
        // The box [1, 9) has sides of 8 pixels, and the four corners are shared: 4 * 8 - 4 = 28.
        EXPECT_EQ(CountColor(bitmap, clBlue, Rect(0, 0, 10, 10)), 28);  // 8 x 8 border
        EXPECT_EQ(bitmap.Pixel(4, 4), clWhite);
    }
    {
        // Without a pen GDI fills one pixel less at the right and bottom.
        TBitmap bitmap(10, 10);
        bitmap.Canvas().Pen().SetStyle(psClear);
        bitmap.Canvas().Brush().SetColor(clRed);
        bitmap.Canvas().Rectangle(1, 1, 9, 9);
        // The fill ends at column and row 7, although a pen would have painted up to 8.
        ExpectExactly(bitmap, {Rect(1, 1, 8, 8)}, clRed);
    }
}

// The outer bounds must be the same for every pen width; a wider pen only takes more room from the
// brush.
TEST_F(GraphicsFigures, InsideFramePenKeepsItsWidthInsideTheRectangle) {
    for (int width : {1, 2, 3, 5}) {
        TBitmap bitmap(30, 30);
        TCanvas& canvas = bitmap.Canvas();
        canvas.Pen().SetStyle(psInsideFrame);
        canvas.Pen().SetWidth(width);
        canvas.Pen().SetColor(clBlue);
        canvas.Brush().SetColor(clRed);
        canvas.Rectangle(5, 6, 25, 24);
        SCOPED_TRACE(width);
        EXPECT_EQ(InkBounds(bitmap).Left, 5);
        EXPECT_EQ(InkBounds(bitmap).Top, 6);
        EXPECT_EQ(InkBounds(bitmap).Right, 25);
        EXPECT_EQ(InkBounds(bitmap).Bottom, 24);
        // A line across the middle: width pixels of pen on each side, brush between.
        for (int x = 5; x < 25; ++x) {
            // With width 3 the pen covers x = 5..7 and 22..24, and the brush 8..21. Row 15 is
            // clear of the top and bottom edges even at width 5, where they cover rows 6..10 and
            // 19..23.
            bool pen = x < 5 + width || x >= 25 - width;
            EXPECT_EQ(bitmap.Pixel(x, 15), pen ? clBlue : clRed) << x;
        }
    }
}

TEST_F(GraphicsFigures, WideSolidPenIsCentredOnTheOutline) {
    TBitmap bitmap(30, 30);
    TCanvas& canvas = bitmap.Canvas();
    canvas.Pen().SetWidth(3);
    canvas.Pen().SetColor(clBlue);
    canvas.Brush().SetStyle(bsClear);
    canvas.Rectangle(10, 10, 20, 20);
    // The outline of [10, 20) runs through x = 10 and x = 19; three pixels centred there.
    TRect ink = InkBounds(bitmap);
    // The left edge covers x = 9..11 and the right edge 18..20, so the ink reaches one pixel
    // beyond the box on both sides and the exclusive right bound is 21.
    EXPECT_EQ(ink.Left, 9);
    EXPECT_EQ(ink.Right, 21);
    EXPECT_EQ(bitmap.Pixel(11, 15), clBlue);
    EXPECT_EQ(bitmap.Pixel(12, 15), clWhite);
}

TEST_F(GraphicsFigures, EllipseStaysInsideItsBox) {
    // The 5-pixel bullet of list items: Ellipse(x - 2, y - 2, x + 3, y + 3).
    TBitmap bitmap(20, 20);
    TCanvas& canvas = bitmap.Canvas();
    canvas.Pen().SetColor(clNavy);
    canvas.Brush().SetColor(clNavy);
    // The box [8, 13) is five pixels wide with its centre at 10. The ink must touch all four sides
    // of the box and still leave the corners white.
    canvas.Ellipse(8, 8, 13, 13);
    TRect ink = InkBounds(bitmap);
    EXPECT_EQ(ink.Left, 8);
    EXPECT_EQ(ink.Top, 8);
    EXPECT_EQ(ink.Right, 13);
    EXPECT_EQ(ink.Bottom, 13);
    EXPECT_EQ(bitmap.Pixel(10, 10), clNavy);  // centre filled
    EXPECT_EQ(bitmap.Pixel(8, 8), clWhite);   // corners stay out
    EXPECT_EQ(bitmap.Pixel(12, 12), clWhite);

    // Hollow: the outline in the pen, the centre untouched.
    TBitmap hollow(20, 20);
    hollow.Canvas().Pen().SetColor(clRed);
    hollow.Canvas().Brush().SetStyle(bsClear);
    hollow.Canvas().Ellipse(4, 4, 16, 16);
    EXPECT_EQ(hollow.Pixel(10, 10), clWhite);
    // Row 10 runs close to the middle of [4, 16), where the outline reaches its outermost columns,
    // 4 and 15.
    EXPECT_EQ(hollow.Pixel(4, 10), clRed);
    EXPECT_EQ(hollow.Pixel(15, 10), clRed);
    EXPECT_EQ(InkBounds(hollow).Right, 16);
}

TEST_F(GraphicsFigures, AnEllipseIsTheSameShapeWhereverAndHoweverOftenItIsPainted) {
    // Each pixel of an outlined ellipse is the pen's on the ring between the
    // outer and the inner ellipse, the brush's inside, white elsewhere; the
    // same size painted again (elsewhere, partly off the bitmap, with a
    // wider pen) must still land on exactly those pixels.
    struct Case {
        int left, top, width, height, pen;
    } cases[] = {
        {8, 8, 5, 5, 1},   {3, 11, 5, 5, 1},  {-2, -1, 5, 5, 1}, {30, 27, 5, 5, 1},
        {4, 4, 14, 14, 1}, {9, 2, 14, 14, 1}, {5, 6, 12, 7, 2},  {1, 20, 12, 7, 2},
        {8, 8, 5, 5, 1},   {2, 3, 9, 16, 3},  {0, 0, 1, 1, 1},   {6, 6, 2, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.left << "," << c.top << " " << c.width << "x"
                                        << c.height << " pen " << c.pen);
        TBitmap bitmap(32, 32);
        TCanvas& canvas = bitmap.Canvas();
        canvas.Pen().SetColor(clNavy);
        canvas.Pen().SetWidth(c.pen);
        canvas.Pen().SetStyle(psInsideFrame);
        canvas.Brush().SetColor(clRed);
        canvas.Ellipse(c.left, c.top, c.left + c.width, c.top + c.height);
        std::unique_ptr<TRegion> whole(
            CreateEllipticRgn(c.left, c.top, c.left + c.width, c.top + c.height));
        std::unique_ptr<TRegion> inner(CreateEllipticRgn(
            c.left + c.pen, c.top + c.pen, c.left + c.width - c.pen, c.top + c.height - c.pen));
        int wrong = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const TColor want = PtInRegion(inner.get(), x, y)   ? clRed
                                    : PtInRegion(whole.get(), x, y) ? clNavy
                                                                    : clWhite;
                if (bitmap.Pixel(x, y) != want) ++wrong;
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(GraphicsFigures, PolygonFillsItsInteriorAndOutlinesItsEdges) {
    TBitmap bitmap(20, 20);
    TCanvas& canvas = bitmap.Canvas();
    canvas.Pen().SetColor(clBlue);
    canvas.Brush().SetColor(clRed);
    // The points are pixels of the outline themselves, unlike the right and bottom of Rectangle:
    // the vertex at x = 17 is painted, so the ink ends at 18. The edge from the last point back to
    // the first is drawn without repeating that point.
    canvas.Polygon({{2, 2}, {17, 2}, {17, 17}, {2, 17}});
    EXPECT_EQ(bitmap.Pixel(2, 2), clBlue);
    EXPECT_EQ(bitmap.Pixel(17, 17), clBlue);  // a closed outline reaches every corner
    EXPECT_EQ(bitmap.Pixel(9, 9), clRed);
    EXPECT_EQ(bitmap.Pixel(18, 9), clWhite);
    EXPECT_EQ(InkBounds(bitmap).Right, 18);

    // A triangle: points inside filled, points outside its slanted edge not.
    TBitmap triangle(20, 20);
    triangle.Canvas().Pen().SetStyle(psClear);
    triangle.Canvas().Brush().SetColor(clRed);
    triangle.Canvas().Polygon({{0, 0}, {16, 0}, {0, 16}});
    EXPECT_EQ(triangle.Pixel(2, 2), clRed);
    // The slanted edge lies on x + y = 16. The point (2, 2) has the sum 4 and is inside; (12, 12)
    // has 24 and is outside, though still within the bounding box.
    EXPECT_EQ(triangle.Pixel(12, 12), clWhite);
}

// SetColor changes the style as well, so the order of the two setters matters. Restoring the style
// first and the colour second would leave a solid brush.
TEST_F(GraphicsFigures, BrushColourMakesAClearBrushSolid) {
    TBrush brush;
    brush.SetStyle(bsClear);
    brush.SetColor(clRed);
    EXPECT_EQ(brush.Style(), bsSolid);
    // Restoring colour, then style, as the drawing helpers do, gives back a clear brush.
    brush.SetColor(clWhite);
    brush.SetStyle(bsClear);
    EXPECT_EQ(brush.Style(), bsClear);
    // The GDI object behind the brush has to follow the style, as that is what drawing on a device
    // context uses.
    EXPECT_EQ(brush.Handle()->Style, BS_NULL);

    TBitmap bitmap(6, 6);
    bitmap.Canvas().Brush().SetStyle(bsClear);
    bitmap.Canvas().FillRect(Rect(0, 0, 6, 6));
    EXPECT_TRUE(InkBounds(bitmap).IsEmpty());
}

TEST_F(GraphicsFigures, MonochromeBitmapDrawsOnlyBlackAndWhite) {
    TBitmap bitmap(8, 8);
    bitmap.SetDeviceDepth(1);
    struct Case {
        TColor color, drawn;
    } cases[] = {{clRed, clBlack}, {clSilver, clWhite}, {clNavy, clBlack}, {clYellow, clWhite}};
    for (const Case& c : cases) {
        // One bitmap serves all cases because each fill covers it completely. Red, with one full
        // channel, comes out black; yellow, with two, comes out white.
        bitmap.Canvas().Brush().SetColor(c.color);
        bitmap.Canvas().FillRect(Rect(0, 0, 8, 8));
        EXPECT_EQ(bitmap.Pixel(3, 3), c.drawn) << std::hex << c.color;
    }
}

TEST_F(GraphicsFigures, ResizingKeepsPixelsAndWhitensTheNewArea) {
    TBitmap bitmap(4, 4);
    bitmap.Canvas().Brush().SetColor(clRed);
    bitmap.Canvas().FillRect(Rect(0, 0, 4, 4));
    // The brush colour is not set again after the resize, so the later fill also shows that the
    // canvas keeps its brush.
    bitmap.SetSize(8, 6);
    EXPECT_EQ(bitmap.Width(), 8);
    EXPECT_EQ(bitmap.Height(), 6);
    ExpectExactly(bitmap, {Rect(0, 0, 4, 4)}, clRed);
    // Drawing goes on after the resize, to the new size.
    bitmap.Canvas().FillRect(Rect(6, 4, 8, 6));
    EXPECT_EQ(bitmap.Pixel(7, 5), clRed);
    // Reading outside the bitmap gives -1, which is no RGB value. Column 8 is the first one past
    // the new width.
    EXPECT_EQ(bitmap.Pixel(-1, 0), -1);
    EXPECT_EQ(bitmap.Pixel(8, 0), -1);
}
