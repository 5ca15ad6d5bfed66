#include <gtest/gtest.h>

#include <cstdlib>

#include "graphics_test_util.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/font.h"
#include "platform/system/clipboard.h"

// The DC's state machine: selection answers, clip regions, device caps of the
// virtual screen, and the canvas selecting its tools when they change.

using GraphicsDC = GraphicsTest;

TEST_F(GraphicsDC, SelectObjectAnswersThePreviousObjectOfItsKind) {
    TBitmap bitmap(10, 10);
    HDC dc = bitmap.DC();
    HPEN red = CreatePen(PS_SOLID, 1, clRed);
    HBRUSH blue = CreateSolidBrush(clBlue);
    // A new bitmap's DC starts with the stock black pen and white brush, so these are the first
    // answers.
    HPEN firstPen = SelectObject(dc, red);
    EXPECT_EQ(firstPen, GetStockObject(BLACK_PEN));
    HBRUSH firstBrush = SelectObject(dc, blue);
    EXPECT_EQ(firstBrush, GetStockObject(WHITE_BRUSH));
    // Through the generic handle type as well.
    EXPECT_EQ(SelectObject(dc, static_cast<HGDIOBJ>(firstPen)), static_cast<HGDIOBJ>(red));
    EXPECT_EQ(SelectObject(dc, static_cast<HGDIOBJ>(firstBrush)), static_cast<HGDIOBJ>(blue));
    // Both are out of the DC by now, because the stock objects were selected back above. An object
    // should not be deleted while a DC still uses it.
    DeleteObject(red);
    DeleteObject(blue);
    // A null handle is answered with null and not with the current pen. The cast picks the pen
    // overload.
    EXPECT_EQ(SelectObject(dc, static_cast<HPEN>(nullptr)), nullptr);

    LOGFONT description;
    description.lfFaceName = "Arial";
    // A negative height asks for the character height without internal leading, which is why the
    // leading is subtracted from tmHeight below to get 20.
    description.lfHeight = -20;
    HFONT font = CreateFontIndirect(description);
    HFONT previous = SelectObject(dc, font);
    TEXTMETRIC tm;
    GetTextMetrics(dc, tm);
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 20);
    EXPECT_EQ(SelectObject(dc, previous), font);
    DeleteObject(font);

    // The other state answers its previous value too.
    EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
    // As with the pen and brush, the first call of each setter reveals the default: white
    // background, black text, aligned at the top left.
    EXPECT_EQ(SetBkColor(dc, clRed), clWhite);
    EXPECT_EQ(SetTextColor(dc, clBlue), clBlack);
    EXPECT_EQ(SetTextAlign(dc, TA_BASELINE), TA_LEFT | TA_TOP);
    EXPECT_EQ(GetTextAlign(dc), TA_BASELINE);
}

TEST_F(GraphicsDC, ClipRegionKeepsDrawingInside) {
    TBitmap bitmap(30, 30);
    HDC dc = bitmap.DC();
    // Right and bottom edges lie outside a region, so this one covers pixels 2 to 9 in both
    // directions. The next covers x 20 to 24 and y 5 to 27. As they do not touch, their union is a
    // COMPLEXREGION.
    HRGN a = CreateRectRgn(2, 2, 10, 10);
    HRGN b = CreateRectRgn(20, 5, 25, 28);
    CombineRgn(a, a, b, RGN_OR);
    EXPECT_EQ(SelectClipRgn(dc, a), COMPLEXREGION);
    DeleteObject(a);  // the DC keeps a copy
    DeleteObject(b);
    HBRUSH red = CreateSolidBrush(clRed);
    FillRect(dc, Rect(0, 0, 30, 30), red);
    ExpectExactly(bitmap, {Rect(2, 2, 10, 10), Rect(20, 5, 25, 28)}, clRed);
    TRect box;
    // The box encloses both parts: left and top come from the first rectangle, right and bottom
    // from the second. The return value still tells that the clip is no plain rectangle.
    EXPECT_EQ(GetClipBox(dc, box), COMPLEXREGION);
    EXPECT_EQ(box.Left, 2);
    EXPECT_EQ(box.Top, 2);
    EXPECT_EQ(box.Right, 25);
    EXPECT_EQ(box.Bottom, 28);
    // GetPixel answers only inside the clip.
    EXPECT_EQ(GetPixel(dc, 3, 3), static_cast<COLORREF>(clRed));
    EXPECT_EQ(GetPixel(dc, 15, 15), CLR_INVALID);

    // Narrowed to a rectangle, then removed.
    EXPECT_EQ(IntersectClipRect(dc, 5, 0, 22, 30), COMPLEXREGION);
    HBRUSH blue = CreateSolidBrush(clBlue);
    // The clip is now x 5 to 9 in the first part and x 20 to 21 in the second. So the pixels at x
    // 6 and 21 turn blue, while those at x 3 and 23 keep their red.
    FillRect(dc, Rect(0, 0, 30, 30), blue);
    EXPECT_EQ(bitmap.Pixel(3, 3), clRed);
    EXPECT_EQ(bitmap.Pixel(6, 6), clBlue);
    EXPECT_EQ(bitmap.Pixel(21, 6), clBlue);
    EXPECT_EQ(bitmap.Pixel(23, 6), clRed);
    // GetClipRgn fills a region that already exists, hence the empty one made here. It answers 1
    // when the DC has a clip and 0 when it has none.
    HRGN copy = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetClipRgn(dc, copy), 1);
    EXPECT_TRUE(PtInRegion(copy, 6, 6));
    EXPECT_TRUE(PtInRegion(copy, 21, 27));
    EXPECT_FALSE(PtInRegion(copy, 3, 3));
    EXPECT_FALSE(PtInRegion(copy, 23, 6));
    // A null region removes the clip, which is not the same as an empty one: the box grows back to
    // the whole bitmap and the fill reaches all 30 * 30 = 900 pixels.
    SelectClipRgn(dc, nullptr);
    EXPECT_EQ(GetClipRgn(dc, copy), 0);
    GetClipBox(dc, box);
    EXPECT_EQ(box.Right, 30);
    EXPECT_EQ(box.Bottom, 30);
    FillRect(dc, Rect(0, 0, 30, 30), blue);
    EXPECT_EQ(CountColor(bitmap, clBlue, Rect(0, 0, 30, 30)), 900);
    DeleteObject(copy);
    DeleteObject(red);
    DeleteObject(blue);
}

TEST_F(GraphicsDC, ClipAppliesToTextAndFiguresAndEmptyClipDrawsNothing) {
    TBitmap bitmap(100, 40);
    TCanvas& canvas = bitmap.Canvas();
    canvas.Font().SetName("Arial");
    canvas.Font().SetSize(14);
    // Set on the canvas handle before the pen changes, so the clip also has to survive the canvas
    // selecting its tools again. The rectangle drawn below spans x 20 to 90 and must be cut at 30.
    IntersectClipRect(canvas.Handle(), 0, 0, 30, 40);
    canvas.TextOut(2, 2, "Clipped text runs on");
    canvas.Pen().SetColor(clBlue);
    canvas.Rectangle(20, 20, 90, 35);
    EXPECT_LE(InkBounds(bitmap).Right, 30);
    EXPECT_EQ(canvas.ClipRect().Right, 30);

    ExcludeClipRect(canvas.Handle(), 0, 0, 30, 40);  // nothing left
    TRect box;
    EXPECT_EQ(GetClipBox(canvas.Handle(), box), NULLREGION);
    // The text and the rectangle have already left ink, so the count is compared before and after
    // the fill instead of being expected to be zero.
    int inkBefore = CountInk(bitmap, Rect(0, 0, 100, 40));
    canvas.Brush().SetColor(clRed);
    canvas.FillRect(Rect(0, 0, 100, 40));
    EXPECT_EQ(CountInk(bitmap, Rect(0, 0, 100, 40)), inkBefore);
}

TEST_F(GraphicsDC, DeviceCapsFollowTheVirtualScreenDepth) {
    // NUMCOLORS is 2 to the power of the depth at 1 and 4 bits, giving 2 and 16. At 8 bits it is
    // 20, with the 256 palette entries reported by SIZEPALETTE, and above that it is -1.
    struct Case {
        int depth, bits, numColors, sizePalette;
    } cases[] = {
        {1, 1, 2, 0},    {4, 4, 16, 0},   {8, 8, 20, 256},
        {16, 16, -1, 0}, {24, 24, -1, 0}, {32, 32, -1, 0},
    };
    // Holds only if the tests run without that variable in the environment, or with it set to 24.
    EXPECT_EQ(ScreenColorDepth(), 24);  // the default without LEXIKON_SCREEN_DEPTH
    for (const Case& c : cases) {
        SetScreenColorDepth(c.depth);
        // Fetched after the depth is set and released within the same round, so each case asks a
        // DC of its own depth.
        HDC screen = GetDC(nullptr);
        EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), c.bits) << c.depth;
        EXPECT_EQ(GetDeviceCaps(screen, PLANES), 1);
        EXPECT_EQ(GetDeviceCaps(screen, NUMCOLORS), c.numColors) << c.depth;
        EXPECT_EQ(GetDeviceCaps(screen, SIZEPALETTE), c.sizePalette) << c.depth;
        EXPECT_EQ((GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE) != 0, c.depth == 8);
        EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 96);
        EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 96);
        EXPECT_EQ(GetDeviceCaps(screen, TECHNOLOGY), DT_RASDISPLAY);
        ReleaseDC(nullptr, screen);
        // A bitmap made now is compatible with that screen.
        TBitmap bitmap(5, 5);
        EXPECT_EQ(GetDeviceCaps(bitmap.Canvas().Handle(), BITSPIXEL), c.bits);
        // For a bitmap's DC the horizontal resolution is the bitmap's width, not the screen's.
        EXPECT_EQ(GetDeviceCaps(bitmap.DC(), HORZRES), 5);
    }
    // Without this, later tests in the same process would make their bitmaps at 32 bits, the last
    // depth of the table.
    ResetScreenColorDepth();
    EXPECT_EQ(ScreenColorDepth(), 24);
}

TEST_F(GraphicsDC, ScreenDcMeasuresLikeABitmapDc) {
    TFont font;
    font.SetName("Times New Roman");
    font.SetSize(12);
    HDC screen = GetDC(nullptr);
    HFONT old = SelectObject(screen, font.Handle());
    TSize onScreen;
    // The 7 is the length of "Lexicon": the call measures as many characters as it is told.
    GetTextExtentPoint32(screen, "Lexicon", 7, onScreen);
    TEXTMETRIC tm;
    GetTextMetrics(screen, tm);
    // The old font goes back while the TFont still exists, so the DC is not released with this
    // font selected.
    SelectObject(screen, old);
    // Drawing on the screen DC goes nowhere, without failing.
    EXPECT_TRUE(TextOut(screen, 0, 0, "x", 1));
    EXPECT_EQ(GetPixel(screen, 0, 0), CLR_INVALID);
    ReleaseDC(nullptr, screen);

    TBitmap bitmap(10, 10);
    bitmap.Canvas().SetFont(font);
    // Both DCs must agree, otherwise text laid out with screen measurements would not fit when
    // drawn into a bitmap.
    EXPECT_EQ(bitmap.Canvas().TextWidth("Lexicon"), onScreen.cx);
    EXPECT_EQ(bitmap.Canvas().TextHeight("Lexicon"), tm.tmHeight);
    EXPECT_EQ(onScreen.cy, tm.tmHeight);
}

TEST_F(GraphicsDC, CanvasSelectsItsToolsAgainAfterTheyChange) {
    TBitmap bitmap(40, 10);
    TCanvas& canvas = bitmap.Canvas();
    canvas.Brush().SetColor(clRed);
    canvas.FillRect(Rect(0, 0, 10, 10));
    // No tool is selected by hand between the fills, so the canvas itself has to notice the new
    // colour. Red covers x 0 to 9, blue x 10 to 19, and the lime line runs from x 20 along y 5.
    canvas.Brush().SetColor(clBlue);
    canvas.FillRect(Rect(10, 0, 20, 10));
    canvas.Pen().SetColor(clLime);
    canvas.MoveTo(20, 5);
    canvas.LineTo(30, 5);
    EXPECT_EQ(bitmap.Pixel(5, 5), clRed);
    EXPECT_EQ(bitmap.Pixel(15, 5), clBlue);
    EXPECT_EQ(bitmap.Pixel(25, 5), clLime);

    // A clear brush makes the background transparent, a solid one opaque in its colour.
    canvas.Brush().SetStyle(bsClear);
    EXPECT_EQ(GetBkMode(canvas.Handle()), TRANSPARENT);
    // Giving a clear brush a colour makes it solid again, so the mode turns opaque without a call
    // to SetStyle.
    canvas.Brush().SetColor(clYellow);
    EXPECT_EQ(GetBkMode(canvas.Handle()), OPAQUE);
    EXPECT_EQ(GetBkColor(canvas.Handle()), clYellow);
    // State set on the handle stays while the brush does not change.
    SetBkMode(canvas.Handle(), TRANSPARENT);
    // Drawing must not select the unchanged brush again, as that would put the background mode
    // back to OPAQUE.
    canvas.TextOut(0, 0, "a");
    EXPECT_EQ(GetBkMode(canvas.Handle()), TRANSPARENT);

    // The font: the canvas measures with the font as it is now.
    canvas.Font().SetSize(8);
    // The reference width for two routes to size 8: changing the canvas font in place here, and
    // replacing it with another TFont below. They can match because neither font is given a name,
    // so both keep the default face.
    int small = canvas.TextWidth("measure");
    canvas.Font().SetSize(20);
    EXPECT_GT(canvas.TextWidth("measure"), small);
    TFont other;
    other.SetSize(8);
    canvas.SetFont(other);
    EXPECT_EQ(canvas.TextWidth("measure"), small);
}

TEST_F(GraphicsDC, TextOutMovesThePenToTheEndOfTheText) {
    TBitmap bitmap(100, 20);
    TCanvas& canvas = bitmap.Canvas();
    canvas.TextOut(4, 3, "word");
    // The pen moves by the text width from the starting x of 4. Its y stays at the 3 that was
    // passed in.
    EXPECT_EQ(canvas.PenPos().X, 4 + canvas.TextWidth("word"));
    EXPECT_EQ(canvas.PenPos().Y, 3);
}

TEST_F(GraphicsDC, FontPropertiesNotifyAndAssignCopiesThem) {
    TFont font;
    EXPECT_EQ(font.Name(), "MS Sans Serif");
    EXPECT_EQ(font.Size(), 8);
    EXPECT_EQ(font.Color(), clWindowText);
    EXPECT_EQ(font.Charset(), DEFAULT_CHARSET);
    int changes = 0;
    font.OnChange = [&](TObject* sender) {
        EXPECT_EQ(sender, &font);
        ++changes;
    };
    // The six setters below each move a property away from its default, so each one raises
    // OnChange once.
    font.SetName("Arial");
    font.SetSize(12);
    font.SetStyle({fsBold, fsItalic});
    font.SetColor(clRed);
    font.SetCharset(EASTEUROPE_CHARSET);
    font.SetPitch(fpVariable);
    EXPECT_EQ(changes, 6);
    font.SetColor(clRed);  // no change, no notice
    font.SetName("");      // an empty name is ignored
    EXPECT_EQ(changes, 6);
    EXPECT_EQ(font.Name(), "Arial");

    HFONT before = font.Handle();
    EXPECT_EQ(before->Description.lfWeight, FW_BOLD);
    EXPECT_TRUE(before->Description.lfItalic);
    EXPECT_EQ(before->Description.lfCharSet, EASTEUROPE_CHARSET);
    // 12 points at 96 pixels per inch are 12 * 96 / 72 = 16 pixels, negative because Size means
    // the character height.
    EXPECT_EQ(before->Description.lfHeight, -16);

    TFont copy;
    int copyChanges = 0;
    copy.OnChange = [&](TObject*) { ++copyChanges; };
    copy.Assign(font);
    // Assign copies all the properties but raises a single notice, unlike the setters above.
    EXPECT_EQ(copyChanges, 1);
    EXPECT_EQ(copy.Name(), "Arial");
    EXPECT_EQ(copy.Size(), 12);
    EXPECT_TRUE(copy.Style() == (TFontStyles{fsBold, fsItalic}));
    EXPECT_EQ(copy.Color(), clRed);
    EXPECT_EQ(copy.Charset(), EASTEUROPE_CHARSET);
    EXPECT_EQ(copy.Pitch(), fpVariable);

    // A positive Height is a cell height; Size then comes out negative.
    copy.SetHeight(20);
    // The same conversion backwards: 20 * 72 / 96 = 15, with the sign turned.
    EXPECT_EQ(copy.Size(), -15);
}

TEST_F(GraphicsDC, ClipboardCarriesTextAcrossTheCodePage) {
    Clipboard().SetAsText("caf\xE9 \x80");  // 1252: e-acute and the euro sign
    EXPECT_TRUE(Clipboard().HasText());
    EXPECT_EQ(Clipboard().AsText(), "caf\xE9 \x80");
    EXPECT_EQ(Clipboard().AsText(RUSSIAN_CHARSET),
              "caf? \x88");  // no e-acute in 1251; euro is 0x88
    // The line break is carriage return plus line feed and must come back unchanged.
    const char buffer[] = "line one\r\nline two";
    Clipboard().SetTextBuf(buffer);
    EXPECT_EQ(Clipboard().AsText(), buffer);
    // These are Cyrillic letters in code page 1251. They come back as the same bytes only if the
    // charset is applied both on storing and on reading.
    Clipboard().SetAsText("\xC6\xE4\xE8", RUSSIAN_CHARSET);
    EXPECT_EQ(Clipboard().AsText(RUSSIAN_CHARSET), "\xC6\xE4\xE8");
    Clipboard().Clear();
    EXPECT_FALSE(Clipboard().HasText());
}
