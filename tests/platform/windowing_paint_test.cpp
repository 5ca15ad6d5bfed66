#include <algorithm>
#include <functional>
#include <vector>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/gdi.h"
#include "platform/graphics/gdi_bitmap.h"
#include "platform/windowing/text_controls.h"
#include "windowing_test_util.h"

namespace {

// The pixels of a window shown on screen that differ from a bitmap of the same
// size, leaving out those the skip test names.
int PixelsThatDiffer(const std::vector<TColor>& shown, TBitmap& bitmap,
                     const std::function<bool(int x, int y)>& skip = nullptr) {
    const int w = bitmap.Width(), h = bitmap.Height();
    EXPECT_EQ(shown.size(), static_cast<size_t>(w) * static_cast<size_t>(h));
    if (shown.size() != static_cast<size_t>(w) * static_cast<size_t>(h)) return -1;
    int differ = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (!(skip && skip(x, y)) &&
                shown[static_cast<size_t>(y * w + x)] != bitmap.Pixel(x, y))
                ++differ;
    return differ;
}

class Painting : public WindowingTest {
  protected:
    void SetUp() override {
        WindowingTest::SetUp();
        host->SetColor(clWhite);
        panel = new TPanel(host);
        panel->SetParent(host);
        panel->SetBevelOuter(bvNone);
        panel->SetBounds(10, 10, 100, 60);
        ShowHost();
    }
    TPanel* panel = nullptr;
};

TEST_F(Painting, APanelShowsItsColourOrItsParentsColour) {
    EXPECT_EQ(test_input::ShownPixel(panel, 50, 30), clWhite);  // ParentColor
    panel->SetColor(clRed);
    EXPECT_EQ(test_input::ShownPixel(panel, 50, 30), clRed);
    EXPECT_EQ(test_input::ShownPixel(host, 5, 5), clWhite);
}

TEST_F(Painting, BorderAndBevelsAreDrawnInsideTheColour) {
    panel->SetColor(clSilver);
    panel->SetBorderStyle(bsSingle);
    panel->SetBevelOuter(bvRaised);
    EXPECT_EQ(test_input::ShownPixel(panel, 0, 0), ColorToRGB(clWindowFrame));
    EXPECT_EQ(test_input::ShownPixel(panel, 1, 1), ColorToRGB(clBtnHighlight));
    EXPECT_EQ(test_input::ShownPixel(panel, 98, 58), ColorToRGB(clBtnShadow));
    EXPECT_EQ(test_input::ShownPixel(panel, 50, 30), clSilver);
}

TEST_F(Painting, OnPaintDrawsOnTheCanvasInPanelCoordinates) {
    panel->OnPaint = [this](TObject* sender) {
        EXPECT_EQ(sender, panel);
        TCanvas& c = panel->Canvas();
        c.Brush().SetColor(clBlue);
        c.FillRect(Rect(20, 10, 30, 20));
    };
    panel->Invalidate();
    EXPECT_EQ(test_input::ShownPixel(panel, 25, 15), clBlue);
    EXPECT_EQ(test_input::ShownPixel(panel, 35, 15), clWhite);
}

// Straight into the window's buffer: strips of every width, the narrow
// ones a window's frame or a bevel is made of, land on exactly their pixels,
// also where a child window covers part of them.
TEST_F(Painting, StripsOfEveryWidthFillExactlyTheirPixels) {
    auto* child = new TPanel(panel);
    child->SetParent(panel);
    child->SetBevelOuter(bvNone);
    child->SetColor(clYellow);
    child->SetBounds(0, 40, 100, 20);
    const int widths[] = {1, 2, 3, 8, 9, 20};
    panel->OnPaint = [&](TObject*) {
        TCanvas& c = panel->Canvas();
        c.Brush().SetColor(clBlue);
        int x = 2;
        for (int w : widths) {
            c.FillRect(Rect(x, 5, x + w, 55));
            x += w + 2;
        }
    };
    panel->Invalidate();
    int x = 2;
    for (int w : widths) {
        SCOPED_TRACE(w);
        EXPECT_EQ(test_input::ShownPixel(panel, x - 1, 20), clWhite);
        EXPECT_EQ(test_input::ShownPixel(panel, x, 5), clBlue);
        EXPECT_EQ(test_input::ShownPixel(panel, x + w - 1, 20), clBlue);
        EXPECT_EQ(test_input::ShownPixel(panel, x + w - 1, 39), clBlue);
        EXPECT_EQ(test_input::ShownPixel(panel, x + w, 20), clWhite);
        EXPECT_EQ(test_input::ShownPixel(panel, x, 4), clWhite);
        // Below row 40 the child lies over the strip.
        EXPECT_EQ(test_input::ShownPixel(panel, x, 45), clYellow);
        EXPECT_EQ(test_input::ShownPixel(panel, x + w - 1, 54), clYellow);
        x += w + 2;
    }
}

TEST_F(Painting, OutsidePaintTheCanvasMeasures) {
    panel->Canvas().Font().SetName("Arial");
    panel->Canvas().Font().SetSize(12);
    EXPECT_GT(panel->Canvas().TextWidth("Lexikon"), 0);
    EXPECT_GT(panel->Canvas().TextHeight("Lexikon"), 0);
}

TEST_F(Painting, UpdatePaintsWhatIsMarkedAndScrollWindowMarksOnlyTheUncoveredStrip) {
    std::vector<TRect> painted;
    panel->OnPaint = [&](TObject*) { painted.push_back(panel->Canvas().ClipRect()); };
    panel->Repaint();
    ASSERT_FALSE(painted.empty());
    painted.clear();
    panel->Update();  // nothing marked: nothing painted
    EXPECT_TRUE(painted.empty());

    ASSERT_TRUE(ScrollWindow(panel->Handle(), 0, -16));
    panel->Update();
    ASSERT_FALSE(painted.empty());
    TRect all = painted[0];
    for (const TRect& r : painted) {
        all.Left = std::min(all.Left, r.Left);
        all.Top = std::min(all.Top, r.Top);
        all.Right = std::max(all.Right, r.Right);
        all.Bottom = std::max(all.Bottom, r.Bottom);
    }
    EXPECT_EQ(std::make_tuple(all.Left, all.Top, all.Right, all.Bottom),
              std::make_tuple(0, 44, 100, 60));
}

TEST_F(Painting, InvalidateOfTheParentRepaintsTheChildren) {
    int paints = 0;
    panel->OnPaint = [&](TObject*) { ++paints; };
    host->Repaint();
    EXPECT_GE(paints, 1);
}

TEST_F(Painting, APaintOfItsOwnDrawsOffscreenAndCopiesTheExposedRectangleInOneStep) {
    // The way a panel that must never show a half-drawn state paints: the
    // exposed rectangle into a memory bitmap, then one block copy to the screen.
    std::vector<TRect> exposed;
    panel->OnPaint = [&](TObject*) {
        HDC screen = panel->Canvas().Handle();
        const TRect r = panel->Canvas().ClipRect();
        exposed.push_back(r);
        HDC memory = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, r.Width(), r.Height());
        HBITMAP old = SelectObject(memory, bitmap);
        HBRUSH green = CreateSolidBrush(clLime);
        FillRect(memory, Rect(0, 0, r.Width(), r.Height()), green);
        DeleteObject(green);
        BitBlt(screen, r.Left, r.Top, r.Width(), r.Height(), memory, 0, 0, SRCCOPY);
        SelectObject(memory, old);
        DeleteObject(bitmap);
        DeleteDC(memory);
    };
    panel->Repaint();
    ASSERT_FALSE(exposed.empty());
    EXPECT_EQ(std::make_tuple(exposed.back().Left, exposed.back().Top, exposed.back().Right,
                              exposed.back().Bottom),
              std::make_tuple(0, 0, 100, 60));
    EXPECT_EQ(test_input::ShownPixel(panel, 0, 0), clLime);
    EXPECT_EQ(test_input::ShownPixel(panel, 99, 59), clLime);
}

// Text drawn in a window (straight into the window's buffer) is the same, pixel
// for pixel, as the same text drawn on a bitmap through the painter: fonts,
// sizes, styles, colours over colours, clipped by a rectangle and by the
// part of the window being painted.
TEST_F(Painting, TextInAWindowLooksAsOnABitmap) {
    panel->SetBounds(0, 0, 360, 200);
    struct Line {
        const char* name;
        int size;
        TFontStyles style;
        TColor text;
        TColor back;
    };
    const Line lines[] = {
        {"Times New Roman", 12, {}, clBlack, clWhite},
        {"Times New Roman", 9, {fsItalic}, RGB(200, 30, 30), RGB(250, 250, 210)},
        {"Arial", 20, {fsBold}, RGB(10, 20, 240), RGB(200, 100, 50)},
        {"Courier New", 11, {fsUnderline}, clWhite, RGB(30, 30, 30)},
        {"Arial", 14, {fsStrikeOut, fsItalic}, RGB(0, 128, 0), clSilver},
    };
    const std::string text = "Aal \xC4sche Wg|jy_}";
    auto draw = [&](TCanvas& c) {
        int y = 2;
        for (const Line& l : lines) {
            c.Font().SetName(l.name);
            c.Font().SetSize(l.size);
            c.Font().SetStyle(l.style);
            c.Font().SetColor(l.text);
            c.Brush().SetColor(l.back);
            c.Brush().SetStyle(bsSolid);
            const int h = c.TextHeight("Wg") + 4;
            c.FillRect(Rect(0, y, 360, y + h));
            c.Brush().SetStyle(bsClear);
            c.TextOut(3, y + 2, text);
            // Clipped to a rectangle that cuts through letters.
            const TRect cut = Rect(200, y + 3, 260, y + h - 5);
            ExtTextOut(c.Handle(), 190, y + 2, ETO_CLIPPED, &cut, text.data(),
                       static_cast<int>(text.size()), nullptr);
            y += h;
        }
    };
    panel->OnPaint = [&](TObject*) { draw(panel->Canvas()); };
    const std::vector<TColor> shown = test_input::ShownPixels(panel);
    TBitmap bitmap(360, 200);
    draw(bitmap.Canvas());
    EXPECT_EQ(PixelsThatDiffer(shown, bitmap), 0);
    // A paint of one pixel of the window draws that pixel as the whole did.
    for (const auto& [x, y] : {std::pair{10, 10}, std::pair{210, 40}, std::pair{50, 60}})
        EXPECT_EQ(test_input::ShownPixel(panel, x, y), bitmap.Pixel(x, y)) << x << "," << y;
}

// The lines of underlined and struck-out text in a window stand on exactly
// the rows and columns a bitmap's painter gives them, at every size (each
// puts the lines at another fraction of a pixel) and on clipped text too.
TEST_F(Painting, TextLinesInAWindowLookAsOnABitmap) {
    panel->SetBounds(0, 0, 400, 560);
    const std::string text = "Aal Wg";
    auto draw = [&](TCanvas& c) {
        c.Brush().SetColor(clWhite);
        c.FillRect(Rect(0, 0, 400, 560));
        c.Brush().SetStyle(bsClear);
        int y = 0;
        for (int size = 6; size <= 30; size += 2) {
            int x = 2;
            for (const char* name : {"Times New Roman", "Arial", "Courier New"}) {
                c.Font().SetName(name);
                c.Font().SetSize(size);
                c.Font().SetStyle(size % 4 == 0 ? TFontStyles{fsUnderline, fsStrikeOut}
                                                : TFontStyles{fsUnderline});
                c.Font().SetColor(size % 3 == 0 ? RGB(0, 0, 238) : RGB(120, 20, 20));
                c.TextOut(x, y, text);
                x += c.TextWidth(text) + 6;
            }
            // Clipped through the middle of the lines.
            const int w = c.TextWidth(text);
            const TRect cut = Rect(x + 3, y, x + w - 3, y + c.TextHeight("Wg"));
            ExtTextOut(c.Handle(), x, y, ETO_CLIPPED, &cut, text.data(),
                       static_cast<int>(text.size()), nullptr);
            y += c.TextHeight("Wg") + 1;
        }
    };
    panel->OnPaint = [&](TObject*) { draw(panel->Canvas()); };
    const std::vector<TColor> shown = test_input::ShownPixels(panel);
    TBitmap bitmap(400, 560);
    draw(bitmap.Canvas());
    EXPECT_EQ(PixelsThatDiffer(shown, bitmap), 0);
}

// Lines, frames, rectangles and ellipses drawn in a window (straight into its
// buffer) are the same, pixel for pixel, as on a bitmap: thin and wide pens,
// lines in every direction, rings and filled shapes, partly outside the window.
TEST_F(Painting, FiguresInAWindowLookAsOnABitmap) {
    panel->SetBounds(0, 0, 200, 120);
    auto draw = [&](TCanvas& c) {
        c.Brush().SetColor(RGB(250, 250, 230));
        c.FillRect(Rect(0, 0, 200, 120));
        for (int width : {1, 2, 3}) {
            const int o = 60 * (width - 1);
            c.Pen().SetWidth(width);
            c.Pen().SetColor(RGB(200, 30, 30));
            c.MoveTo(o + 5, 5);
            c.LineTo(o + 50, 5);
            c.LineTo(o + 50, 40);
            c.LineTo(o + 5, 40);
            c.LineTo(o + 5, 5);
            c.LineTo(o + 50, 40);
            c.Brush().SetColor(RGB(10, 20, 240));
            c.Brush().SetStyle(bsSolid);
            c.Ellipse(o + 10, 50, o + 15, 55);
            c.Rectangle(o + 20, 50, o + 40, 70);
            c.Brush().SetStyle(bsClear);
            c.Ellipse(o + 5, 75, o + 45, 100);
            c.Rectangle(o + 48, 75, o + 58, 125);
        }
        c.Brush().SetColor(clNavy);
        c.FrameRect(Rect(-5, 105, 205, 115));
    };
    panel->OnPaint = [&](TObject*) { draw(panel->Canvas()); };
    const std::vector<TColor> shown = test_input::ShownPixels(panel);
    TBitmap bitmap(200, 120);
    draw(bitmap.Canvas());
    EXPECT_EQ(PixelsThatDiffer(shown, bitmap), 0);
}

// Text in a window carved up by children of its own (a page of form
// fields): around them every pixel of it is what a bitmap shows.
TEST_F(Painting, TextAroundManyChildrenLooksAsOnABitmap) {
    panel->SetBounds(0, 0, 300, 120);
    std::vector<TRect> covered;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 8; ++col) {
            auto* child = new TPanel(panel);
            child->SetParent(panel);
            child->SetBevelOuter(bvNone);
            child->SetColor(clYellow);
            const TRect r = Rect(5 + 37 * col, 4 + 29 * row, 5 + 37 * col + 17, 4 + 29 * row + 9);
            child->SetBounds(r.Left, r.Top, r.Width(), r.Height());
            covered.push_back(r);
        }
    const std::string text = "Wg|jy_} Aal \xC4sche";
    auto draw = [&](TCanvas& c) {
        c.Brush().SetColor(clWhite);
        c.FillRect(Rect(0, 0, 300, 120));
        c.Brush().SetStyle(bsClear);
        c.Font().SetName("Times New Roman");
        c.Font().SetSize(14);
        c.Font().SetStyle({fsItalic});
        c.Font().SetColor(RGB(10, 20, 200));
        for (int y = 0; y < 120; y += 13) c.TextOut(-7 + y % 11, y, text + text);
    };
    panel->OnPaint = [&](TObject*) { draw(panel->Canvas()); };
    const std::vector<TColor> shown = test_input::ShownPixels(panel);
    TBitmap bitmap(300, 120);
    draw(bitmap.Canvas());
    const auto under = [&](int x, int y) {
        return std::any_of(covered.begin(), covered.end(), [&](const TRect& r) {
            return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
        });
    };
    EXPECT_EQ(PixelsThatDiffer(shown, bitmap, under), 0);
}

// A picture stretched far beyond the window, drawn straight into the
// window: only the part the window shows is worked out, however large the
// stretch, and a raster operation the painter has no mode for goes the same way.
TEST_F(Painting, AStretchFarBeyondTheWindowWorksOnlyOnWhatTheWindowShows) {
    TBitmap picture(2, 1);
    picture.SetPixel(0, 0, clRed);
    picture.SetPixel(1, 0, clBlue);
    int64_t largest = -1;
    panel->OnPaint = [&](TObject*) {
        HDC dc = panel->Canvas().Handle();
        ResetLargestBitmapMade();
        SetStretchBltMode(dc, COLORONCOLOR);
        StretchBlt(dc, 0, 0, 60000, 60000, picture.DC(), 0, 0, 2, 1, SRCINVERT);
        StretchBlt(dc, -59950, 30, 60000, 60000, picture.DC(), 0, 0, 2, 1, SRCCOPY);
        largest = LargestBitmapMade();
    };
    const std::vector<TColor> shown = test_input::ShownPixels(panel);
    ASSERT_EQ(shown.size(), 100u * 60u);
    // The painter combines a gathered copy of the visible part.
    EXPECT_GT(largest, 0);
    EXPECT_LE(largest, 100 * 60);
    // White XOR red above; below, the right end of the copy: blue.
    EXPECT_EQ(shown[static_cast<size_t>(10 * 100 + 20)], RGB(0, 255, 255));
    EXPECT_EQ(shown[static_cast<size_t>(40 * 100 + 20)], clBlue);
}

// A soft hyphen inside a line shows nothing and takes no room, in a window
// as on a bitmap.
TEST_F(Painting, ASoftHyphenInsideALineShowsNothing) {
    panel->SetBounds(0, 0, 200, 40);
    auto draw = [](TCanvas& c, const std::string& text) {
        c.Font().SetName("Arial");
        c.Font().SetSize(14);
        c.Brush().SetColor(clWhite);
        c.FillRect(Rect(0, 0, 200, 40));
        c.Brush().SetStyle(bsClear);
        c.TextOut(3, 3, text);
    };
    panel->OnPaint = [&](TObject*) {
        draw(panel->Canvas(),
             "Donau\xAD"
             "dampf");
    };
    const std::vector<TColor> shown = test_input::ShownPixels(panel);
    TBitmap plain(200, 40);
    draw(plain.Canvas(), "Donaudampf");
    EXPECT_EQ(PixelsThatDiffer(shown, plain), 0);
}

TEST(PaintTo, DrawsAControlAndItsChildrenIntoABitmapWithoutAScreen) {
    TApplication::Initialize();
    TPanel window(nullptr);  // never shown
    window.SetBevelOuter(bvNone);
    window.SetBounds(0, 0, 60, 40);
    window.SetColor(clRed);
    auto* child = new TPanel(&window);
    child->SetParent(&window);
    child->SetBevelOuter(bvNone);
    child->SetBounds(10, 10, 20, 20);
    child->SetColor(clBlue);
    TBitmap bitmap(70, 50);
    window.PaintTo(bitmap.DC(), 5, 5);
    EXPECT_EQ(bitmap.Pixel(2, 2), clWhite);  // outside the control
    EXPECT_EQ(bitmap.Pixel(6, 6), clRed);
    EXPECT_EQ(bitmap.Pixel(20, 20), clBlue);
    EXPECT_EQ(bitmap.Pixel(64, 44), clRed);
}

TEST(AccelChars, LabelsHideTheKeyLetterMarkAndPanelsShowTheirTextAsItIs) {
    const std::pair<const char*, const char*> cases[] = {
        {"&Print...", "Print..."},
        {"Pre&v", "Prev"},
        {"Click && drag", "Click & drag"},
        {"&&&1", "&1"},
        {"end&", "end"},
        {"", ""},
        {"no marks", "no marks"},
        {"a=1&&b=2", "a=1&b=2"},
    };
    for (const auto& [caption, shown] : cases)
        EXPECT_EQ(CaptionWithoutAccelChars(caption), shown) << caption;

    TApplication::Initialize();
    auto draw = [](TTextPanel& control, const std::string& caption) {
        control.SetBevelOuter(bvNone);
        control.SetBounds(0, 0, 120, 24);
        control.SetAlignment(taLeftJustify);
        control.SetCaption(caption);
        TBitmap bitmap(120, 24);
        control.PaintTo(bitmap.DC(), 0, 0);
        std::vector<TColor> pixels;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 120; ++x) pixels.push_back(bitmap.Pixel(x, y));
        return pixels;
    };
    TLabel marked(nullptr);
    TTextPanel plain(nullptr);
    TTextPanel panel(nullptr), panelPlain(nullptr);
    // The label's caption drawn equals the same text on a panel, which takes it as it is.
    EXPECT_EQ(draw(marked, "&Print && go"), draw(plain, "Print & go"));
    // A status panel keeps a URL's "&".
    EXPECT_NE(draw(panel, "a=1&b=2"), draw(panelPlain, "a=1b=2"));
}

}  // namespace
