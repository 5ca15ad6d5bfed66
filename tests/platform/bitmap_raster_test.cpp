#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/gdi.h"
#include "platform/graphics/gdi_bitmap.h"
#include "platform/graphics/screen.h"
#include "tests/platform/graphics_test_util.h"

namespace {

using BitmapRaster = GraphicsTest;

// A bitmap of the given pixels, one row.
std::unique_ptr<TBitmap> Row(const std::vector<TColor>& pixels) {
    auto b = std::make_unique<TBitmap>(static_cast<int>(pixels.size()), 1);
    for (size_t i = 0; i < pixels.size(); ++i) b->SetPixel(static_cast<int>(i), 0, pixels[i]);
    return b;
}

// The top row comes first and each row runs from left to right, so pixel x,y stands at index y *
// width + x.
std::vector<TColor> Pixels(TBitmap& b) {
    std::vector<TColor> out;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) out.push_back(b.Pixel(x, y));
    return out;
}

// Runs 25 pairs of colours through each operation. The & 0xFFFFFF removes the top byte that ~
// sets, since a pixel holds 24 bits. For ROP_DSna with s = 0x0F0FF0 and a white destination the
// result is 0xF0F00F.
TEST_F(BitmapRaster, EveryRasterOperationCombinesBitsOfSourceAndDestination) {
    struct Op {
        uint32_t rop;
        const char* name;
        uint32_t (*expect)(uint32_t s, uint32_t d);
    };
    const Op ops[] = {
        {SRCCOPY, "SRCCOPY", [](uint32_t s, uint32_t) { return s; }},
        {SRCAND, "SRCAND", [](uint32_t s, uint32_t d) { return s & d; }},
        {SRCPAINT, "SRCPAINT", [](uint32_t s, uint32_t d) { return s | d; }},
        {SRCINVERT, "SRCINVERT", [](uint32_t s, uint32_t d) { return s ^ d; }},
        {NOTSRCCOPY, "NOTSRCCOPY", [](uint32_t s, uint32_t) { return ~s & 0xFFFFFF; }},
        {ROP_DSna, "0x220326", [](uint32_t s, uint32_t d) { return d & ~s & 0xFFFFFF; }},
        {BLACKNESS, "BLACKNESS", [](uint32_t, uint32_t) { return 0u; }},
        {WHITENESS, "WHITENESS", [](uint32_t, uint32_t) { return 0xFFFFFFu; }},
        {SRCERASE, "SRCERASE", [](uint32_t s, uint32_t d) { return s & ~d & 0xFFFFFF; }},
        {MERGEPAINT, "MERGEPAINT", [](uint32_t s, uint32_t d) { return (~s | d) & 0xFFFFFF; }},
    };
    const std::vector<TColor> values = {clBlack, clWhite, 0x563412, 0x0F0FF0, clRed};
    for (const Op& op : ops)
        for (TColor s : values)
            for (TColor d : values) {
                auto src = Row({s});
                // The destination is made anew for each pair, because the operation overwrites it.
                auto dst = Row({d});
                ASSERT_TRUE(BitBlt(dst->DC(), 0, 0, 1, 1, src->DC(), 0, 0, op.rop));
                EXPECT_EQ(static_cast<uint32_t>(dst->Pixel(0, 0)), op.expect(s, d))
                    << op.name << " s=" << std::hex << s << " d=" << d;
            }
}

TEST_F(BitmapRaster, PatBltUsesTheBrushAsPatternAndTheDestination) {
    auto dst = Row({0x00FF00, 0x0000FF});
    HBRUSH brush = CreateSolidBrush(0x0F0F0F);
    HBRUSH old = SelectObject(dst->DC(), brush);
    // XOR with the brush: 0x00FF00 ^ 0x0F0F0F gives 0x0FF00F. The next call ignores the brush and
    // inverts 0x0000FF to 0xFFFF00.
    PatBlt(dst->DC(), 0, 0, 1, 1, PATINVERT);
    PatBlt(dst->DC(), 1, 0, 1, 1, DSTINVERT);
    // The old brush goes back in first, so the one being deleted is no longer in use by the
    // context.
    SelectObject(dst->DC(), old);
    DeleteObject(brush);
    EXPECT_EQ(Pixels(*dst), (std::vector<TColor>{0x0FF00F, 0xFFFF00}));
    EXPECT_FALSE(PatBlt(dst->DC(), 0, 0, 1, 1, SRCCOPY));  // needs a source
}

TEST_F(BitmapRaster, ColourToMonochromeSetsBitsWhereTheSourceHasItsBackgroundColour) {
    auto src = Row({clRed, clWhite, clBlack, clRed, 0x0000FE});
    HDC mono = CreateCompatibleDC(nullptr);
    HBITMAP mask = CreateBitmap(5, 1, 1, 1, nullptr);
    HBITMAP old = SelectObject(mono, mask);
    // The background colour of the source context, not of the mask's, decides which pixels become
    // white. The match is exact: 0x0000FE is one step from red and gives 0.
    SetBkColor(src->DC(), clRed);
    BitBlt(mono, 0, 0, 5, 1, src->DC(), 0, 0, SRCCOPY);
    std::vector<COLORREF> bits;
    for (int x = 0; x < 5; ++x) bits.push_back(GetPixel(mono, x, 0));
    EXPECT_EQ(bits, (std::vector<COLORREF>{0xFFFFFF, 0, 0, 0xFFFFFF, 0}));
    // And back to colour: set bits take the destination's background, clear its text colour.
    auto back = Row({clGreen, clGreen, clGreen, clGreen, clGreen});
    // Both colours differ from the green already there, so any pixel the copy missed would show.
    SetBkColor(back->DC(), clBlue);
    SetTextColor(back->DC(), clYellow);
    BitBlt(back->DC(), 0, 0, 5, 1, mono, 0, 0, SRCCOPY);
    EXPECT_EQ(Pixels(*back), (std::vector<TColor>{clBlue, clYellow, clYellow, clBlue, clYellow}));
    SelectObject(mono, old);
    DeleteObject(mask);
    DeleteDC(mono);
}

TEST_F(BitmapRaster, MasksComposeAsOnAPaletteDevice) {
    // Page, mask (white = transparent), image black where transparent.
    auto page = Row({clGreen, clGreen, clGreen});
    auto image = Row({clRed, clBlack, clBlue});
    TBitmap mask(3, 1);
    mask.SetMonochrome(true);
    mask.SetPixel(0, 0, clBlack);
    mask.SetPixel(1, 0, clWhite);
    mask.SetPixel(2, 0, clBlack);
    // With white as background and black as text, the mask expands to 0xFFFFFF and 0, which either
    // keep or clear the page under SRCAND. Other colours would tint it.
    SetBkColor(page->DC(), clWhite);
    SetTextColor(page->DC(), clBlack);
    // First the AND cuts a hole, then the OR fills it. Pixel 0: green & 0 is 0, and 0 | red is
    // red. Pixel 1: green & 0xFFFFFF stays green, and the image's black adds nothing. In the other
    // order the AND would erase the image.
    BitBlt(page->DC(), 0, 0, 3, 1, mask.DC(), 0, 0, SRCAND);
    BitBlt(page->DC(), 0, 0, 3, 1, image->DC(), 0, 0, SRCPAINT);
    EXPECT_EQ(Pixels(*page), (std::vector<TColor>{clRed, clGreen, clBlue}));
}

TEST_F(BitmapRaster, BitBltIsClippedToSurfacesAndClipRegion) {
    TBitmap src(4, 4), dst(4, 4);
    src.Canvas().Brush().SetColor(clRed);
    src.Canvas().FillRect(Rect(0, 0, 4, 4));
    IntersectClipRect(dst.DC(), 0, 0, 2, 4);
    // The target spans columns -1 to 4 and rows 1 to 2. The surface cuts off column -1, the clip
    // region cuts off columns 2 and up, and columns 0 and 1 remain.
    EXPECT_TRUE(BitBlt(dst.DC(), -1, 1, 6, 2, src.DC(), 0, 0, SRCCOPY));
    SelectClipRgn(dst.DC(), nullptr);
    TRect ink = InkBounds(dst);
    EXPECT_EQ((std::vector<int>{ink.Left, ink.Top, ink.Right, ink.Bottom}),
              (std::vector<int>{0, 1, 2, 3}));
    // A source partly outside leaves those destination pixels alone.
    TBitmap other(4, 1);
    // Source columns 2 to 5 are asked for, but only 2 and 3 exist, so destination columns 2 and 3
    // keep their white.
    BitBlt(other.DC(), 0, 0, 4, 1, src.DC(), 2, 0, SRCCOPY);
    EXPECT_EQ(Pixels(other), (std::vector<TColor>{clRed, clRed, clWhite, clWhite}));
}

TEST_F(BitmapRaster, StretchEnlargesByRepeatingAndShrinksByTheStretchMode) {
    auto src = Row({clRed, clBlue});
    TBitmap big(4, 2);
    StretchBlt(big.DC(), 0, 0, 4, 2, src->DC(), 0, 0, 2, 1, SRCCOPY);
    EXPECT_EQ(Pixels(big),
              (std::vector<TColor>{clRed, clRed, clBlue, clBlue, clRed, clRed, clBlue, clBlue}));
    // Mirrored by a negative width.
    TBitmap mirrored(2, 1);
    // Starting at 2 with width -2 covers columns 0 and 1, filled from right to left.
    StretchBlt(mirrored.DC(), 2, 0, -2, 1, src->DC(), 0, 0, 2, 1, SRCCOPY);
    EXPECT_EQ(Pixels(mirrored), (std::vector<TColor>{clBlue, clRed}));

    struct Case {
        int mode;
        TColor expect;
    };
    // Four pixels, white, black, white and white, shrink to one. BLACKONWHITE combines them with
    // AND and gives black, WHITEONBLACK uses OR and gives white, COLORONCOLOR drops pixels, and
    // HALFTONE averages: 3 * 255 / 4 is 191.
    const Case cases[] = {{BLACKONWHITE, clBlack},
                          {WHITEONBLACK, clWhite},
                          {COLORONCOLOR, clWhite},
                          {HALFTONE, RGB(191, 191, 191)}};
    auto stripes = Row({clWhite, clBlack, clWhite, clWhite});
    for (const Case& c : cases) {
        TBitmap one(1, 1);
        // The call returns the previous mode, so this also checks that a new context starts with
        // BLACKONWHITE.
        EXPECT_EQ(SetStretchBltMode(one.DC(), c.mode), BLACKONWHITE);
        StretchBlt(one.DC(), 0, 0, 1, 1, stripes->DC(), 0, 0, 4, 1, SRCCOPY);
        EXPECT_EQ(one.Pixel(0, 0), c.expect) << "mode " << c.mode;
    }
}

TEST_F(BitmapRaster, AStretchFarLargerThanTheTargetWorksOnlyOnWhatTheTargetShows) {
    // Two columns stretched to 60000 x 60000: the target's 4 x 2 pixels lie in
    // the left half, unless the stretch is mirrored or moved far to the left.
    auto src = Row({clRed, clBlue});
    struct Case {
        const char* name;
        int x, y, w, h;
        // The colours change at the middle of the stretch. Moved left, that is -59990 + 30000 =
        // -29990, so the visible columns are all blue. In the case over most of 32 bits the middle
        // falls at -0.5, just left of column 0. Sums such as x + w must not be formed in a way
        // that overflows int.
        TColor expect;
    } cases[] = {
        {"at the origin", 0, 0, 60000, 60000, clRed},
        {"mirrored", 60000, 0, -60000, 60000, clBlue},
        {"moved left", -59990, -5, 60000, 60000, clBlue},
        {"over most of 32 bits", -(1 << 30), 0, std::numeric_limits<int>::max(), 10, clBlue},
        {"mirrored from the 32-bit edge", std::numeric_limits<int>::max(), 0,
         std::numeric_limits<int>::min(), 10, clBlue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TBitmap target(4, 2);
        // Reset after the target exists, so that making the target does not count and what follows
        // belongs to the stretch.
        ResetLargestBitmapMade();
        EXPECT_TRUE(StretchBlt(target.DC(), c.x, c.y, c.w, c.h, src->DC(), 0, 0, 2, 1, SRCCOPY));
        EXPECT_EQ(Pixels(target), std::vector<TColor>(8, c.expect));
        // 0 means that no bitmap was made on the way; a full-size intermediate would need 60000 x
        // 60000 pixels.
        EXPECT_EQ(LargestBitmapMade(), 0);
    }
    // A clip narrows the work further; what lies outside it stays.
    TBitmap clipped(4, 2);
    HRGN clip = CreateRectRgn(0, 0, 1, 1);
    SelectClipRgn(clipped.DC(), clip);
    // The context keeps its own copy of the region, so the handle can go before the drawing.
    DeleteObject(clip);
    StretchBlt(clipped.DC(), 0, 0, 60000, 60000, src->DC(), 0, 0, 2, 1, SRCCOPY);
    EXPECT_EQ(clipped.Pixel(0, 0), clRed);
    EXPECT_EQ(clipped.Pixel(1, 0), clWhite);
}

TEST_F(BitmapRaster, MemoryDcsSelectBitmapsAndAnswerTheOneReplaced) {
    HDC dc = CreateCompatibleDC(nullptr);
    // A new memory context already holds a bitmap, 1 x 1 with one bit, which is why a bitmap
    // compatible with it is monochrome below.
    HBITMAP stock = GetCurrentBitmap(dc);
    ASSERT_NE(stock, nullptr);
    BITMAP info;
    ASSERT_GT(GetObject(stock, sizeof(info), &info), 0);
    EXPECT_EQ(info.bmWidth, 1);
    EXPECT_EQ(info.bmBitsPixel, 1);
    // Compatible with a DC holding a monochrome bitmap: monochrome.
    HBITMAP mono = CreateCompatibleBitmap(dc, 3, 2);
    ASSERT_EQ(GetObject(mono, sizeof(info), &info), static_cast<int>(sizeof(info)));
    EXPECT_EQ(info.bmBitsPixel, 1);
    // Set before the screen context is fetched, so the bitmap made from that context gets 8 bits.
    SetScreenColorDepth(8);
    HDC screen = GetDC(nullptr);
    HBITMAP colour = CreateCompatibleBitmap(screen, 3, 2);
    GetObject(colour, sizeof(info), &info);
    EXPECT_EQ(info.bmBitsPixel, 8);
    EXPECT_EQ(SelectObject(dc, colour), stock);
    EXPECT_EQ(SelectObject(dc, mono), colour);
    // The depth of a memory context is that of the bitmap selected into it.
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 1);
    // Freeing a selected bitmap leaves the DC with nothing to draw on.
    DeleteObject(mono);
    EXPECT_EQ(GetPixel(dc, 0, 0), CLR_INVALID);
    EXPECT_FALSE(SelectObject(screen, colour));  // not a memory DC
    ReleaseDC(nullptr, screen);
    DeleteDC(dc);
    DeleteObject(colour);
    EXPECT_EQ(CreateCompatibleBitmap(nullptr, MaxBitmapSide + 1, 1), nullptr);
    // 16384 x 16384 pixels at 3 bytes each would take 768 MiB, and the call answers null instead
    // of trying.
    EXPECT_EQ(CreateBitmap(1 << 14, 1 << 14, 1, 24, nullptr), nullptr);
}

TEST_F(BitmapRaster, DibRowsRoundTripAtEveryDepth) {
    TBitmap source(5, 3);
    const TColor colors[] = {clBlack, clWhite, clRed, clLime, clBlue, clYellow, clGray};
    // The colour index (x + 2 * y) % 7 shifts from row to row, so a flipped or shifted picture
    // cannot pass for the right one. These colours also survive 4 bits without change.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) source.SetPixel(x, y, colors[(x + 2 * y) % 7]);
    for (int bits : {4, 8, 24, 32}) {
        for (int direction : {1, -1}) {
            BITMAPINFO info{};
            info.bmiHeader.biWidth = 5;
            // A positive height means rows stored from the bottom up, a negative one from the top
            // down.
            info.bmiHeader.biHeight = 3 * direction;
            info.bmiHeader.biBitCount = static_cast<uint16_t>(bits);
            // Rows are padded to a multiple of four bytes: 5 pixels at 24 bits take 15 bytes,
            // stored as 16, so three rows need 48.
            std::vector<uint8_t> rows(static_cast<size_t>(DibRowBytes(5, bits) * 3));
            ASSERT_EQ(
                GetDIBits(source.DC(), source.Handle(), 0, 3, rows.data(), &info, DIB_RGB_COLORS),
                3)
                << bits;
            EXPECT_EQ(info.bmiHeader.biSizeImage, rows.size());
            TBitmap copy(5, 3);
            // Reads the rows with the very header and colour table that GetDIBits filled in, so
            // the two calls must agree on layout and colours.
            ASSERT_EQ(SetDIBits(copy.DC(), copy.Handle(), 0, 3, rows.data(), &info, DIB_RGB_COLORS),
                      3);
            EXPECT_EQ(Pixels(copy), Pixels(source)) << bits << " bits, direction " << direction;
            // StretchDIBits draws the same picture, also doubled.
            TBitmap drawn(10, 6);
            // The result counts source rows, so it is 3 although 6 rows are drawn.
            EXPECT_EQ(StretchDIBits(drawn.DC(), 0, 0, 10, 6, 0, 0, 5, 3, rows.data(), &info,
                                    DIB_RGB_COLORS, SRCCOPY),
                      3);
            for (int y = 0; y < 6; ++y)
                for (int x = 0; x < 10; ++x)
                    ASSERT_EQ(drawn.Pixel(x, y), source.Pixel(x / 2, y / 2));
        }
    }
    // Bottom-up: the first stored row is the picture's last.
    BITMAPINFO info{};
    info.bmiHeader.biWidth = 5;
    info.bmiHeader.biHeight = 3;
    info.bmiHeader.biBitCount = 24;
    std::vector<uint8_t> rows(static_cast<size_t>(DibRowBytes(5, 24) * 3));
    // At 24 bits no palette is involved, and the call works without a device context.
    GetDIBits(nullptr, source.Handle(), 0, 3, rows.data(), &info, DIB_RGB_COLORS);
    TColor last = source.Pixel(0, 2);
    // Pixels are stored as blue, green, red, so the bytes are passed to RGB in reverse.
    EXPECT_EQ(RGB(rows[2], rows[1], rows[0]), last);
    // Unsupported formats and sizes are refused.
    info.bmiHeader.biCompression = BI_RLE8;
    EXPECT_EQ(GetDIBits(nullptr, source.Handle(), 0, 3, rows.data(), &info, DIB_RGB_COLORS), 0);
    // A fresh header clears the compression set above, so the next refusals come from the size
    // alone: 2^20 x 2^20 pixels, far more than `rows` holds.
    info.bmiHeader = BITMAPINFOHEADER{};
    info.bmiHeader.biWidth = 1 << 20;
    info.bmiHeader.biHeight = 1 << 20;
    info.bmiHeader.biBitCount = 24;
    EXPECT_EQ(StretchDIBits(source.DC(), 0, 0, 1, 1, 0, 0, 1, 1, rows.data(), &info, DIB_RGB_COLORS,
                            SRCCOPY),
              0);
    EXPECT_EQ(
        CreateDIBitmap(nullptr, &info.bmiHeader, CBM_INIT, rows.data(), &info, DIB_RGB_COLORS),
        nullptr);
}

TEST_F(BitmapRaster, GetDIBitsTakesTheBitmapsOwnTableOrTheSelectedPalette) {
    TBitmap b(2, 1);
    LOGPALETTE lp;
    lp.palNumEntries = 3;
    lp.palPalEntry[0] = {10, 20, 30, 0};
    lp.palPalEntry[1] = {200, 0, 0, 0};
    lp.palPalEntry[2] = {0, 0, 200, 0};
    HPALETTE palette = CreatePalette(&lp);
    // Close to entry 1 but not equal to it: 10 away in red and 10 in green, so the conversion has
    // to search for the nearest entry.
    b.SetPixel(0, 0, RGB(190, 10, 0));
    b.SetPixel(1, 0, RGB(0, 0, 250));
    HDC dc = CreateCompatibleDC(nullptr);
    HPALETTE old = SelectPalette(dc, palette, false);
    EXPECT_EQ(old, GetStockObject(DEFAULT_PALETTE));
    EXPECT_EQ(RealizePalette(dc), 3u);
    BITMAPINFO info{};
    info.bmiHeader.biWidth = 2;
    info.bmiHeader.biHeight = 1;
    info.bmiHeader.biBitCount = 8;
    // Two one-byte pixels, padded to the four bytes of a DIB row.
    uint8_t rows[4] = {};
    // The bitmap has no palette yet, so the indices and the returned colour table come from the
    // palette selected into `dc`.
    ASSERT_EQ(GetDIBits(dc, b.Handle(), 0, 1, rows, &info, DIB_RGB_COLORS), 1);
    EXPECT_EQ(rows[0], 1);
    EXPECT_EQ(rows[1], 2);
    // Entry 0 is red 10, green 20, blue 30. The table stores blue first, so a mix-up of the order
    // would show here.
    EXPECT_EQ(info.bmiColors[0].rgbBlue, 30);
    EXPECT_EQ(info.bmiColors[0].rgbRed, 10);
    // The bitmap's own table wins for its own format.
    b.SetPalette(palette);
    b.SetPixelFormat(pf8bit);
    // Writes index 0 straight into the row, so the next call shows whether stored indices are
    // handed back as they are.
    static_cast<uint8_t*>(b.ScanLine(0))[0] = 0;
    // Takes the palette out of the context again; what comes next can rest only on the bitmap's
    // own table.
    SelectPalette(dc, old, false);
    ASSERT_EQ(GetDIBits(dc, b.Handle(), 0, 1, rows, &info, DIB_RGB_COLORS), 1);
    EXPECT_EQ(rows[0], 0);
    EXPECT_EQ(b.Pixel(0, 0), RGB(10, 20, 30));
    DeleteDC(dc);
    DeleteObject(palette);
}

TEST_F(BitmapRaster, PalettesAreColourTablesAndSelectionIsRecorded) {
    LOGPALETTE lp;
    // The count is cut to 256, as the next line checks by asking for no entries, which returns the
    // total.
    lp.palNumEntries = 300;  // more than a palette holds
    for (int i = 0; i < 256; ++i)
        lp.palPalEntry[i] = {static_cast<uint8_t>(i), 0, static_cast<uint8_t>(255 - i), 0};
    HPALETTE palette = CreatePalette(&lp);
    EXPECT_EQ(GetPaletteEntries(palette, 0, 0, nullptr), 256u);
    PALETTEENTRY some[4];
    // Only entries 254 and 255 exist from that start, so two are copied and the rest of `some`
    // stays unset.
    EXPECT_EQ(GetPaletteEntries(palette, 254, 4, some), 2u);
    EXPECT_EQ(some[1].peRed, 255);
    EXPECT_EQ(GetPaletteEntries(palette, 256, 4, some), 0u);
    EXPECT_EQ(GetNearestPaletteIndex(palette, RGB(100, 0, 155)), 100u);
    // The green of 255 adds the same amount to the distance of every entry, since all have green
    // 0, so entry 100 stays the nearest.
    EXPECT_EQ(GetNearestPaletteIndex(palette, RGB(100, 255, 155)), 100u);
    EXPECT_EQ(GetNearestPaletteIndex(nullptr, clRed), CLR_INVALID);
    // Ties go to the lower index.
    LOGPALETTE two;
    two.palNumEntries = 2;
    two.palPalEntry[0] = {0, 0, 0, 0};
    two.palPalEntry[1] = {2, 0, 0, 0};
    HPALETTE pair = CreatePalette(&two);
    // RGB(1, 0, 0) is exactly 1 away from both entries.
    EXPECT_EQ(GetNearestPaletteIndex(pair, RGB(1, 0, 0)), 0u);
    // The system palette: static colours at both ends, black between.
    PALETTEENTRY system[256];
    EXPECT_EQ(GetSystemPaletteEntries(nullptr, 0, 256, system), 256u);
    EXPECT_EQ(system[1].peRed, 128);
    EXPECT_EQ(system[9].peBlue, 240);
    EXPECT_EQ(system[100].peRed, 0);
    EXPECT_EQ(system[249].peRed, 255);
    EXPECT_EQ(system[255].peGreen, 255);
    // On an 8-bit DC a palette-relative colour lands on the nearest entry.
    TBitmap b(1, 1);
    b.SetDeviceDepth(8);
    SelectPalette(b.DC(), pair, false);
    // From (3, 1, 1) the squared distance to (2, 0, 0) is 3 and to black 11, so the pixel becomes
    // the former.
    SetPixel(b.DC(), 0, 0, PALETTERGB(3, 1, 1));
    EXPECT_EQ(b.Pixel(0, 0), RGB(2, 0, 0));
    // The default palette replaces `pair` in the context before `pair` is deleted.
    SelectPalette(b.DC(), static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), false);
    DeleteObject(pair);
    DeleteObject(palette);
}

TEST_F(BitmapRaster, PixelFormatsHoldRowsThatScanLineHandsOut) {
    TBitmap b(3, 2);
    EXPECT_EQ(b.PixelFormat(), pfDevice);
    EXPECT_EQ(b.HandleType(), bmDDB);
    b.SetPixel(0, 0, clRed);
    b.SetPixelFormat(pf24bit);
    EXPECT_EQ(b.HandleType(), bmDIB);
    // The pointer gives direct access to the row's bytes, and what is written through it shows in
    // the next Pixel call.
    auto* row = static_cast<uint8_t*>(b.ScanLine(0));
    EXPECT_EQ(row[2], 255);  // blue, green, red
    row[3] = 0xFF;           // pixel 1 blue
    row[4] = row[5] = 0;
    EXPECT_EQ(b.Pixel(1, 0), clBlue);
    // Three pixels take 9 bytes, padded to 12.
    EXPECT_EQ(b.ScanLineBytes(), 12);
    EXPECT_THROW(b.ScanLine(2), EInvalidGraphicOperation);
    EXPECT_THROW(b.ScanLine(-1), EInvalidGraphicOperation);

    // 8 bits: indices into the palette; a new palette keeps the indices.
    LOGPALETTE lp;
    lp.palNumEntries = 2;
    lp.palPalEntry[0] = {0, 0, 0, 0};
    lp.palPalEntry[1] = {255, 0, 0, 0};
    // Passing a unique_ptr hands the palette over, so nothing is deleted here, unlike with the
    // plain handle below.
    b.SetPalette(std::unique_ptr<TPaletteHandle>(CreatePalette(&lp)));
    b.SetPixelFormat(pf8bit);
    EXPECT_EQ(static_cast<uint8_t*>(b.ScanLine(0))[0], 1);
    EXPECT_EQ(b.Pixel(1, 0), clBlack);  // blue's nearest entry
    lp.palPalEntry[1] = {0, 255, 0, 0};
    HPALETTE green = CreatePalette(&lp);
    b.SetPalette(green);  // copied: ours to free
    DeleteObject(green);
    // The stored index is still 1, but entry 1 is now green, so the former red pixel changes
    // colour without being written.
    EXPECT_EQ(b.Pixel(0, 0), clLime);
    // Drawing lands on the palette's colours.
    b.Canvas().Brush().SetColor(RGB(10, 200, 10));
    b.Canvas().FillRect(Rect(0, 1, 3, 2));
    EXPECT_EQ(b.Pixel(2, 1), clLime);

    struct FormatCase {
        TPixelFormat format;
        TColor in;
        TColor out;
    };
    // Expected values follow from cutting a channel to its bits and repeating the high ones. At 5
    // bits, 130 becomes 16 and expands to 16 * 8 + 4 = 132, while 7 becomes 0. At 6 bits for
    // green, 130 becomes 32 and expands to 32 * 4 + 2 = 130.
    const FormatCase formats[] = {{pf15bit, RGB(255, 130, 7), RGB(255, 132, 0)},
                                  {pf16bit, RGB(255, 130, 7), RGB(255, 130, 0)},
                                  {pf32bit, RGB(1, 2, 3), RGB(1, 2, 3)},
                                  {pf4bit, RGB(250, 5, 5), clRed},
                                  {pf1bit, RGB(200, 200, 200), clWhite}};
    for (const FormatCase& f : formats) {
        TBitmap p(1, 1);
        p.SetPixel(0, 0, f.in);
        p.SetPixelFormat(f.format);
        EXPECT_EQ(p.Pixel(0, 0), f.out) << f.format;
        EXPECT_EQ(p.PixelFormat(), f.format);
    }
}

TEST_F(BitmapRaster, RowsWrittenInAnyOrderReachThePixelsOnlyThroughTheirOwnRows) {
    TBitmap b(2, 6);
    b.SetPixelFormat(pf24bit);
    // Writes just the first pixel of the row, three bytes, so column 1 shows whether the rest of
    // the row was kept.
    auto paint = [&](int y, uint8_t red) {
        auto* row = static_cast<uint8_t*>(b.ScanLine(y));
        row[0] = row[1] = 0;
        row[2] = red;
    };
    // Rows far apart written before one read, then one row between reads.
    paint(4, 40);
    paint(1, 10);
    EXPECT_EQ(b.Pixel(0, 4), RGB(40, 0, 0));
    EXPECT_EQ(b.Pixel(0, 1), RGB(10, 0, 0));
    EXPECT_EQ(b.Pixel(0, 2), clWhite);
    paint(5, 50);
    EXPECT_EQ(b.Pixel(0, 5), RGB(50, 0, 0));
    // Drawing after rows were written keeps both; rows written after the
    // drawing win over it.
    paint(0, 1);
    b.Canvas().Brush().SetColor(clLime);
    // Fills column 1 in all six rows and leaves column 0, where the written pixels stand.
    b.Canvas().FillRect(Rect(1, 0, 2, 6));
    paint(3, 30);
    // Row 0 was written but not read before the drawing, so its bytes had to reach the pixels
    // first or be lost.
    EXPECT_EQ(b.Pixel(0, 0), RGB(1, 0, 0));
    EXPECT_EQ(b.Pixel(1, 2), clLime);
    EXPECT_EQ(b.Pixel(0, 3), RGB(30, 0, 0));
    EXPECT_EQ(b.Pixel(1, 3), clLime);  // the row was taken from the drawn pixels
}

TEST_F(BitmapRaster, MonochromeBitmapsHoldOnlyBlackAndWhite) {
    TBitmap b(3, 1);
    b.SetPixel(0, 0, clWhite);
    b.SetPixel(1, 0, clSilver);
    b.SetPixel(2, 0, clBlack);
    // The conversion keeps white as white and turns all else here black, even the light silver.
    // That differs from SetPixelFormat(pf1bit), which takes the nearer of the two and made a light
    // grey white in the format test.
    b.SetMonochrome(true);
    EXPECT_TRUE(b.Monochrome());
    EXPECT_EQ(b.PixelFormat(), pf1bit);
    EXPECT_EQ(Pixels(b), (std::vector<TColor>{clWhite, clBlack, clBlack}));
    EXPECT_EQ(GetDeviceCaps(b.DC(), BITSPIXEL), 1);
    b.Canvas().Brush().SetColor(clYellow);  // light: white on one bit
    b.Canvas().FillRect(Rect(1, 0, 2, 1));
    EXPECT_EQ(b.Pixel(1, 0), clWhite);
    // Leaving monochrome brings the device format back, not the pf1bit it had before.
    b.SetMonochrome(false);
    EXPECT_FALSE(b.Monochrome());
    EXPECT_EQ(b.PixelFormat(), pfDevice);
}

TEST_F(BitmapRaster, HandlesAndPalettesChangeOwnersOnce) {
    TBitmap b(2, 2);
    b.SetPixel(1, 1, clRed);
    // The handle moves out and leaves `b` empty; SetHandle then makes `other` its holder, so this
    // test has no bitmap to delete.
    HBITMAP h = b.ReleaseHandle();
    EXPECT_TRUE(b.Empty());
    TBitmap other;
    other.SetHandle(h);
    EXPECT_EQ(other.Width(), 2);
    EXPECT_EQ(other.Pixel(1, 1), clRed);
    other.Canvas().Pixels(0, 0);
    // Assign copies pixels, format and palette.
    other.SetPalette(static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)));
    other.SetPixelFormat(pf8bit);
    TBitmap copy;
    copy.Assign(other);
    EXPECT_EQ(copy.PixelFormat(), pf8bit);
    ASSERT_NE(copy.Palette(), nullptr);
    // The copy has a palette object of its own, so freeing one cannot affect the other bitmap.
    EXPECT_NE(copy.Palette(), other.Palette());
    // The default palette has 20 entries, and red is among them, so the pixel checked next is
    // unchanged by the 8-bit format.
    EXPECT_EQ(copy.Palette()->Entries.size(), 20u);
    EXPECT_EQ(copy.Pixel(1, 1), clRed);
    // After the release the caller holds the palette and has to delete it; the bitmap answers null
    // from then on.
    HPALETTE released = copy.ReleasePalette();
    EXPECT_EQ(copy.Palette(), nullptr);
    DeleteObject(released);
}

}  // namespace
