#include <algorithm>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/gdi_bitmap.h"
#include "platform/graphics/screen.h"
#include "platform/runtime/streams.h"
#include "viewer_test_util.h"

namespace {

class Painting : public ViewerTest {
  protected:
    void SetUp() override {
        // The base set-up comes first, because there must be a host before it can be shown.
        ViewerTest::SetUp();
        ShowHost();
    }
    // A tile of odd size whose every pixel is its own colour.
    static TColor TileColor(int x, int y) { return RGB(40 + x * 30, 40 + y * 35, 200); }
    std::string WriteTile(int w, int h) {
        TBitmap tile(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) tile.SetPixel(x, y, TileColor(x, y));
        TMemoryStream data;
        tile.SaveToStream(data);
        data.SaveToFile((dir / "tile.bmp").string());
        return (dir / "tile.bmp").string();
    }
    TColor Shown(int x, int y) { return test_input::ShownPixel(viewer->DrawPanel, x, y); }
};

TEST_F(Painting, TheDocumentsBackgroundColourAndTextAreShown) {
    LoadHtml("<BODY BGCOLOR=\"#00FF00\"><P>Wwwwwwwwwwww wwwwwwwww</BODY>");
    // The stored colour carries the palette flag on top of the RGB value, while the pixel read
    // back from the panel does not.
    EXPECT_EQ(viewer->Color(), RGB(0, 255, 0) | PaletteRelativeFlag);
    EXPECT_EQ(Shown(5, 150), RGB(0, 255, 0));
    // Somewhere on the first line the text's ink shows.
    bool ink = false;
    for (int x = 10; x < 150 && !ink; ++x)
        for (int y = 5; y < 30 && !ink; ++y) ink = Shown(x, y) != RGB(0, 255, 0);
    EXPECT_TRUE(ink);
}

// The checked points lie 5 pixels inside the right and bottom edges, well past the screen's own
// size. An off-screen buffer made only as large as the screen would leave them unpainted.
TEST_F(Painting, AViewerWiderAndTallerThanTheScreenPaintsAllOfItself) {
    const int width = ScreenWidth() + 300;
    const int height = ScreenHeight() + 200;
    host->SetBounds(0, 0, width, height);
    viewer->SetBounds(0, 0, width, height);
    LoadHtml("<BODY BGCOLOR=\"#00FF00\"><P>x");
    const int right = viewer->DrawPanel->Width() - 5;
    const int bottom = viewer->DrawPanel->Height() - 5;
    EXPECT_EQ(Shown(right, 50), RGB(0, 255, 0));
    EXPECT_EQ(Shown(50, bottom), RGB(0, 255, 0));
    EXPECT_EQ(Shown(right, bottom), RGB(0, 255, 0));
}

TEST_F(Painting, UnderlinedTextShowsOneUnbrokenLineUnderAllOfIt) {
    LoadHtml("<BODY BGCOLOR=WHITE><P><U>mmmm mmmm</U> next");
    const std::vector<TColor> shown = test_input::ShownPixels(viewer->DrawPanel);
    const int width = viewer->DrawPanel->Width();
    // The longest run of ink along one row, and where it starts.
    int longest = 0, start = 0;
    for (int y = 0; y < 60; ++y) {
        int run = 0;
        for (int x = 0; x < width; ++x) {
            // Letters have gaps between them, so only the underline gives a run as long as the
            // text. Any white pixel sets the count back to 0.
            run = shown[static_cast<size_t>(y * width + x)] != clWhite ? run + 1 : 0;
            if (run > longest) {
                longest = run;
                // A run of 9 that reaches x 18 began at 10. Only a longer run replaces the best
                // one, so further rows of a thick line change nothing.
                start = x - run + 1;
            }
        }
    }
    // The line spans both words and the blank between them, from where the
    // text starts (the margin) to its end, not into "next".
    TBitmap measure(10, 10);
    measure.Canvas().Font().SetName(viewer->DefFontName());
    measure.Canvas().Font().SetSize(viewer->DefFontSize());
    measure.Canvas().Font().SetStyle({fsUnderline});
    // Measured with the viewer's default font name and size and with the underline style, so the
    // expected length holds for whatever font is in use.
    const int textWidth = measure.Canvas().TextWidth("mmmm mmmm");
    EXPECT_EQ(longest, textWidth);
    EXPECT_EQ(start, viewer->MarginWidth());
}

TEST_F(Painting, TheTiledBackgroundIsAnchoredToTheDocumentAndScrollsWithIt) {
    const int w = 7, h = 5;
    WriteTile(w, h);
    viewer->SetViewImages(true);
    const std::string page = (dir / "tiled.htm").string();
    WriteFile("tiled.htm", Paragraphs(60, "<BODY BACKGROUND=\"tile.bmp\">"));
    viewer->LoadHTMLFile(page);
    ASSERT_NE(viewer->Document->BackgroundBitmap, nullptr);
    auto expectTiles = [&](int vPos) {
        for (int y : {0, 3, 11, 50, 120})
            for (int x : {0, 2, 6}) {  // left of the text's margin
                SCOPED_TRACE(testing::Message() << "x " << x << " y " << y << " at " << vPos);
                // Only the row depends on the scroll position. At 16 the row y 3 shows tile row 19
                // % 5 = 4. Neither 16 nor 333 is a multiple of 5, so a tile fixed to the window
                // would show the wrong rows.
                EXPECT_EQ(Shown(x, y), TileColor(x % w, (y + vPos) % h));
            }
    };
    // The whole panel painted at once: every tile row and column, not only
    // the first tile of a small exposed rectangle.
    auto expectAllTiles = [&](int vPos) {
        const std::vector<TColor> shown = test_input::ShownPixels(viewer->DrawPanel);
        const int width = viewer->DrawPanel->Width();
        const int height = viewer->DrawPanel->Height();
        ASSERT_EQ(shown.size(), static_cast<size_t>(width * height));
        int wrong = 0;
        // Eight columns are one more than the tile is wide, so the seam to the next tile is
        // checked too.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < 8; ++x)  // left of the text's margin
                if (shown[static_cast<size_t>(y * width + x)] != TileColor(x % w, (y + vPos) % h))
                    ++wrong;
        EXPECT_EQ(wrong, 0) << "at " << vPos;
    };
    expectTiles(0);
    expectAllTiles(0);
    viewer->SetFocus();
    test_input::Key(viewer, VK_DOWN);  // 16 pixels, by moving the window's content
    ASSERT_EQ(viewer->GetScrollPos(), 16);
    expectTiles(16);
    expectAllTiles(16);
    viewer->ScrollTo(333);
    expectTiles(333);
    expectAllTiles(333);
}

TEST_F(Painting, ATransparentBackgroundShowsTheColourUnderItsTransparentPixels) {
    viewer->SetViewImages(true);
    viewer->SetOnBitmapRequest([](TObject*, const std::string&, TBitmap*& bitmap, TColor& color) {
        bitmap = new TBitmap(4, 4);
        // The two left columns have the colour that is reported as transparent and the two right
        // ones are red. Across the panel the page's blue and the red must alternate in pairs.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) bitmap->SetPixel(x, y, x < 2 ? clFuchsia : clRed);
        color = clFuchsia;
    });
    LoadHtml("<BODY BGCOLOR=\"#0000FF\" BACKGROUND=\"see-through.bmp\"><P>x");
    ASSERT_NE(viewer->Document->BackgroundMask, nullptr);
    for (int y : {0, 1, 50, 151})
        for (int x : {0, 1, 2, 3, 4, 5, 6, 7}) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            EXPECT_EQ(Shown(x, y), x % 4 < 2 ? RGB(0, 0, 255) : clRed);
        }
    // Painted at once, every tile of the panel shows the same.
    const std::vector<TColor> shown = test_input::ShownPixels(viewer->DrawPanel);
    const int width = viewer->DrawPanel->Width();
    int wrong = 0;
    for (int y = 0; y < viewer->DrawPanel->Height(); ++y)
        for (int x = 0; x < 8; ++x)
            if (shown[static_cast<size_t>(y * width + x)] != (x % 4 < 2 ? RGB(0, 0, 255) : clRed))
                ++wrong;
    EXPECT_EQ(wrong, 0);
}

TEST_F(Painting, AnEmptyBackgroundPictureFillsWithTheColourInstead) {
    LoadHtml("<BODY BGCOLOR=\"#0000FF\"><P>x");
    viewer->SetViewImages(true);
    TBitmap empty;
    // The picture is put straight into the document and marked as loaded. It has no size to step
    // by, so the tiling must give way to a plain fill.
    viewer->Document->BackgroundBitmap = &empty;
    viewer->Document->BackgroundLoaded = true;
    EXPECT_EQ(Shown(5, 150), RGB(0, 0, 255));
    // The bitmap is a local of this test, so the document must let go of it before it is
    // destroyed.
    viewer->Document->BackgroundBitmap = nullptr;
}

TEST_F(Painting, NothingIsPaintedWhileALayoutRuns) {
    viewer->SetViewImages(true);
    bool askedDuringLayout = false;
    int paintsBefore = 0;
    // The request arrives in the middle of the layout, which makes it the place to try a paint.
    // The repaint asked for here must leave the count as it was, and the one after loading must
    // raise it.
    viewer->SetOnImageRequest([&](TObject*, const std::string&, TMemoryStream*& stream) {
        stream = nullptr;
        askedDuringLayout = viewer->PaintSuppressed;
        paintsBefore = viewer->DrawPanel->PaintCount;
        viewer->DrawPanel->Repaint();
        EXPECT_EQ(viewer->DrawPanel->PaintCount, paintsBefore);
    });
    LoadHtml("<BODY BACKGROUND=\"x.bmp\"><P>x");
    EXPECT_TRUE(askedDuringLayout);
    EXPECT_FALSE(viewer->PaintSuppressed);
    viewer->DrawPanel->Repaint();
    EXPECT_GT(viewer->DrawPanel->PaintCount, paintsBefore);
}

TEST_F(Painting, ALineScrollMovesTheShownPixelsByALine) {
    LoadHtml(Paragraphs(60, "<BODY BGCOLOR=WHITE>"));
    viewer->SetFocus();
    std::vector<TColor> before;
    // Entry 0 is the row at y 16. After a scroll of 16 pixels that row is at y 0, so the 164 noted
    // rows match 0 to 163 in order.
    for (int y = 16; y < 180; ++y) before.push_back(Shown(40, y));
    test_input::Key(viewer, VK_DOWN);
    for (int y = 0; y < 164; ++y) {
        SCOPED_TRACE(y);
        ASSERT_EQ(Shown(40, y), before[static_cast<size_t>(y)]);
    }
}

TEST_F(Painting, AHorizontalScrollDrawsTheDocumentShiftedLeft) {
    // Preformatted text does not wrap, so the 200 letters make the page wider than the window and
    // bring up the horizontal bar.
    const std::string wide = "<BODY BGCOLOR=WHITE><PRE>" + std::string(200, 'W') + "</PRE>";
    LoadHtml(wide);
    ASSERT_TRUE(viewer->HorzBar->Visible());
    std::vector<TColor> before;
    for (int x = 60; x < 200; ++x) before.push_back(Shown(x, 12));
    viewer->HorzBar->SetPosition(30);
    viewer->DrawPanel->Invalidate();
    for (int x = 30; x < 170; ++x) {
        SCOPED_TRACE(x);
        // Entry 0 was noted at x 60 and the page moves 30 to the left, so it is now expected at x
        // 30.
        ASSERT_EQ(Shown(x, 12), before[static_cast<size_t>(x - 30)]);
    }
}

TEST_F(Painting, ARenderIntoABitmapShowsWhatTheWindowShows) {
    // The render tool's way: a window never shown, painted into a bitmap.
    const std::string page = WriteFile("page.htm", Paragraphs(20, "<BODY BGCOLOR=WHITE>"));
    TPanel window(nullptr);
    window.SetBevelOuter(bvNone);
    window.SetBounds(0, 0, 300, 200);
    auto* offscreen = new TQuellon(&window);
    offscreen->SetParent(&window);
    offscreen->SetBounds(0, 0, 300, 200);
    offscreen->LoadHTMLFile(page);
    offscreen->SetScrollPos(40);
    TBitmap bitmap(300, 200);
    window.PaintTo(bitmap.DC(), 0, 0);

    viewer->LoadHTMLFile(page);
    viewer->SetScrollPos(40);
    int differing = 0;
    for (int y = 2; y < 190; y += 3)
        for (int x = 2; x < 270; x += 3)
            if (bitmap.Pixel(x + 1, y + 1) != Shown(x, y)) ++differing;
    EXPECT_EQ(differing, 0);
}

}  // namespace

namespace {

// A page whose picture is shown far larger than the window, and a page whose
// sizes are at the edges of 32 bits: the viewer lays them out, scrolls through
// them and paints them with no bitmap larger than its window.
TEST_F(Painting, PicturesFarLargerThanTheWindowPaintOnlyWhatItShows) {
    TBitmap red(2, 2);
    red.Canvas().Brush().SetColor(clRed);
    red.Canvas().FillRect(Rect(0, 0, 2, 2));
    TMemoryStream data;
    red.SaveToStream(data);
    viewer->SetOnImageRequest([&](TObject*, const std::string&, TMemoryStream*& stream) {
        // The same stream serves each request. Reading moves its position, so it must be set back
        // to 0 or a later request would find no data.
        data.SetPosition(0);
        stream = &data;
    });
    viewer->SetViewImages(true);
    // The product is taken in 64 bits, and it is the limit for the area of any single bitmap made
    // during a paint.
    const int64_t window = int64_t{viewer->Width()} * viewer->Height();
    for (const std::string page :
         {"<BODY BGCOLOR=WHITE><P>a<IMG SRC=x WIDTH=60000 HEIGHT=60000>b<P>c",
          "<BODY BGCOLOR=WHITE><P>a<IMG SRC=x WIDTH=2147483647 HEIGHT=2147483647>b<P>c"}) {
        SCOPED_TRACE(page);
        LoadHtml(page);
        // The top, a point deep inside the picture and the very end. The last value is read after
        // the page is loaded, because it depends on that page's height.
        for (const int position : {0, 30000, viewer->VertBar->Max32}) {
            viewer->ScrollTo(position);
            // Reset before each paint, so that the largest size seen belongs to this paint and not
            // to the loading or to an earlier position.
            ResetLargestBitmapMade();
            const std::vector<TColor> shown = test_input::ShownPixels(viewer->DrawPanel);
            EXPECT_LE(LargestBitmapMade(), window);
            if (position == 30000) {
                const auto reds = std::count(shown.begin(), shown.end(), clRed);
                // At 30000 the window lies inside the picture on both pages, so more than half of
                // its pixels must be red. Skipping a picture for its size would keep the bitmaps
                // small but fail here.
                EXPECT_GT(reds, static_cast<long>(shown.size() / 2));
            }
        }
        EXPECT_GT(viewer->VertBar->Max32, 60000);
    }
}

}  // namespace
