#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <vector>

#include "images/dib_conversion.h"
#include "images/display_setup.h"
#include "images/dither.h"
#include "platform/graphics/gdi.h"
#include "platform/graphics/screen.h"
#include "platform/system/clipboard.h"
#include "platform/windowing/application.h"

namespace {

class DisplayTest : public ::testing::Test {
  protected:
    // Display setup registers cursors, which need the widget application.
    void SetUp() override { Application->Initialize(); }
    void TearDown() override {
        ResetScreenColorDepth();
        InitDisplayGlobals();
    }
    void AtDepth(int bits) {
        SetScreenColorDepth(bits);
        InitDisplayGlobals();
    }
};

TEST_F(DisplayTest, DepthClasses) {
    struct Case {
        int bits;
        uint8_t expect;
    };
    for (Case c : {Case{1, 4}, Case{4, 4}, Case{5, 8}, Case{8, 8}, Case{15, 24}, Case{16, 24},
                   Case{24, 24}, Case{32, 24}, Case{256 + 8, 8}})
        EXPECT_EQ(DisplayDepthClass(c.bits), c.expect) << c.bits;
    for (int bits : {1, 4, 16, 32}) {
        AtDepth(bits);
        EXPECT_EQ(DisplayPalette(), nullptr) << bits;
    }
    AtDepth(8);
    EXPECT_EQ(DisplayColorBits(), 8);
    EXPECT_NE(DisplayPalette(), nullptr);
}

TEST_F(DisplayTest, DisplayPaletteEntries) {
    AtDepth(8);
    HPALETTE palette = DisplayPalette();
    ASSERT_EQ(GetPaletteEntries(palette, 0, 0, nullptr), 256u);
    struct Case {
        int index, r, g, b;
    };
    const Case cases[] = {{0, 0, 0, 0},         {9, 166, 202, 240},   {10, 55, 55, 55},
                          {11, 115, 55, 55},    {16, 55, 115, 55},    {46, 55, 55, 115},
                          {224, 235, 255, 255}, {225, 135, 135, 135}, {231, 170, 170, 170},
                          {245, 250, 250, 250}, {246, 255, 251, 240}, {255, 255, 255, 255}};
    for (const Case& c : cases) {
        PALETTEENTRY e;
        GetPaletteEntries(palette, static_cast<unsigned>(c.index), 1, &e);
        EXPECT_EQ((std::vector<int>{e.peRed, e.peGreen, e.peBlue, e.peFlags}),
                  (std::vector<int>{c.r, c.g, c.b, 0}))
            << c.index;
    }
    EXPECT_EQ(ClonePalette(nullptr), nullptr);
    TPaletteHandle empty({});
    EXPECT_EQ(ClonePalette(&empty), nullptr);
    auto clone = ClonePalette(palette);
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone.get(), palette);
    ASSERT_EQ(clone->Entries.size(), 256u);
    for (size_t i = 0; i < 256; ++i)
        EXPECT_EQ(clone->Entries[i].peGreen, palette->Entries[i].peGreen);
}

TEST_F(DisplayTest, PlaceholdersAndDelayedStreamAreSetUp) {
    TDisplayGlobals& g = DisplayGlobals();
    ASSERT_TRUE(g.DefImageBitmap && g.ErrorImageBitmap && g.ErrorImageMask && g.DelayedImageStream);
    EXPECT_EQ(g.DefImageBitmap->Width(), 16);
    EXPECT_EQ(g.ErrorImageBitmap->Height(), 16);
    EXPECT_TRUE(g.ErrorImageMask->Monochrome());
    EXPECT_EQ(g.DelayedImageStream->Size(), 0);
    FreeDisplayGlobals();
    FreeDisplayGlobals();  // twice is harmless
}

TEST_F(DisplayTest, FastLookupCellsAndTies) {
    AtDepth(8);
    TFastColorLookup display(DisplayPalette());
    uint8_t r, g, b;
    EXPECT_EQ(display.MatchColor(55, 55, 55, r, g, b), 10);
    // White's cell belongs to grey 250, the first entry in it.
    EXPECT_EQ(display.MatchColor(255, 255, 255, r, g, b), 245);
    EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{250, 250, 250}));
    // Two colours of one cell: the index found first is kept even where
    // another entry is nearer the second.
    TPaletteHandle pair({{0, 0, 0, 0}, {10, 0, 0, 0}});
    TFastColorLookup cells(&pair);
    EXPECT_EQ(cells.MatchColor(7, 0, 0, r, g, b),
              0);  // entry 1 is nearer, but entry 0 owns the cell
    EXPECT_EQ(cells.MatchColor(1, 0, 0, r, g, b), 0);
    // An empty cell is filled by the nearest entry; ties go to the lower index.
    TPaletteHandle apart({{100, 0, 0, 0}, {0, 100, 0, 0}});
    TFastColorLookup search(&apart);
    EXPECT_EQ(search.ColorCount, 2);
    EXPECT_EQ(search.MatchColor(50, 50, 0, r, g, b), 0);
    EXPECT_EQ(search.MatchColor(20, 90, 0, r, g, b), 1);
    EXPECT_EQ(search.MatchColor(23, 95, 7, r, g, b), 1);  // same cell, remembered
}

std::unique_ptr<TBitmap> Picture(int w, int h, TColor color) {
    auto b = std::make_unique<TBitmap>(w, h);
    b->Canvas().Brush().SetColor(color);
    b->Canvas().FillRect(Rect(0, 0, w, h));
    b->SetPixelFormat(pf24bit);
    return b;
}

TEST_F(DisplayTest, FloydSteinbergCarriesTheErrorAlongSerpentineRows) {
    // Four grey pixels on black and white: the values seen are 128, 73, 160, 87.
    TPaletteHandle bw({{0, 0, 0, 0}, {255, 255, 255, 0}});
    TFastColorLookup lookup(&bw);
    TFloydSteinbergEngine engine(4, lookup);
    std::vector<int> indices;
    uint8_t r, g, b;
    while (engine.Column >= 0 && engine.Column < 4)
        indices.push_back(engine.Dither(128, 128, 128, r, g, b));
    EXPECT_EQ(indices, (std::vector<int>{1, 0, 1, 0}));
    // The second row runs right to left.
    engine.NextLine();
    EXPECT_EQ(engine.Direction, -1);
    EXPECT_EQ(engine.Column, 3);
    engine.NextLine();
    EXPECT_EQ(engine.Column, 0);

    // The plain engine takes the nearest colour and walks the same way.
    TDitherEngine plain(3, lookup);
    EXPECT_EQ(plain.Dither(128, 128, 128, r, g, b), 1);
    EXPECT_EQ(plain.Column, 1);
}

TEST_F(DisplayTest, ReduceColorsToTheDisplayOrStockPalette) {
    AtDepth(8);
    auto grey = Picture(3, 2, RGB(55, 55, 55));
    auto reduced = DitherForDisplay(grey.get());
    ASSERT_NE(reduced, nullptr);
    EXPECT_EQ(reduced->PixelFormat(), pf8bit);
    EXPECT_EQ(grey->PixelFormat(), pf24bit);
    ASSERT_NE(reduced->Palette(), nullptr);
    EXPECT_NE(reduced->Palette(), DisplayPalette());  // its own copy
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(static_cast<uint8_t*>(reduced->ScanLine(y))[x], 10);
    auto white = Picture(2, 1, clWhite);
    EXPECT_EQ(static_cast<uint8_t*>(DitherForDisplay(white.get())->ScanLine(0))[0], 245);

    // Below 8 bits only the 20 stock colours appear.
    AtDepth(4);
    auto ramp = std::make_unique<TBitmap>(16, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 16; ++x) ramp->SetPixel(x, y, RGB(x * 16, y * 60, 255 - x * 16));
    ramp->SetPixelFormat(pf24bit);
    auto stock = DitherForDisplay(ramp.get());
    ASSERT_NE(stock, nullptr);
    ASSERT_EQ(stock->Palette()->Entries.size(), 20u);
    const std::vector<PALETTEENTRY>& statics = StaticSystemColors();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 16; ++x) {
            TColor c = stock->Pixel(x, y);
            bool found = false;
            for (const PALETTEENTRY& e : statics) found |= c == RGB(e.peRed, e.peGreen, e.peBlue);
            EXPECT_TRUE(found) << x << "," << y;
        }

    // A device bitmap comes back as a plain copy; nothing gives nothing.
    auto device = std::make_unique<TBitmap>(2, 2);
    device->SetPixel(0, 0, RGB(1, 2, 3));
    auto copy = DitherForDisplay(device.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->PixelFormat(), pfDevice);
    EXPECT_EQ(copy->Pixel(0, 0), RGB(1, 2, 3));
    EXPECT_EQ(DitherForDisplay(nullptr), nullptr);
    TBitmap empty;
    EXPECT_EQ(DitherForDisplay(&empty), nullptr);
}

TEST_F(DisplayTest, ReduceColorsModesThatNoCallerUses) {
    auto picture = Picture(2, 2, RGB(100, 150, 200));
    auto web = ReduceColors(*picture, 3, 0);
    // Levels by (c + 3) div 51: 2, 3, 3.
    EXPECT_EQ(web->Pixel(0, 0), RGB(102, 153, 153));
    EXPECT_EQ(static_cast<uint8_t*>(web->ScanLine(0))[0], 36 * 2 + 6 * 3 + 3);
    auto plain = ReduceColors(*picture, 0, 1);
    EXPECT_EQ(plain->PixelFormat(), pf24bit);
    EXPECT_EQ(plain->Pixel(1, 1), RGB(100, 150, 200));
    for (int mode : {2, 6}) {
        auto blank = ReduceColors(*picture, mode, 1);
        EXPECT_EQ(blank->PixelFormat(), pf8bit);
        EXPECT_EQ(blank->Palette(), nullptr);
    }
}

// The German messages are ANSI (windows-1252) bytes at run time, and reach
// Qt as the same letters: "\xFC" is one byte here and U+00FC there.
TEST_F(DisplayTest, GermanMessagesAreAnsiTextAndReachQtUnchanged) {
    std::string message;
    try {
        TBitmap empty;
        TDIBWriter writer(empty, pf8bit);
    } catch (const GIFException& e) {
        message = e.Message;
    }
    EXPECT_EQ(message, "Bitmap ist ung\xFCltig");
    TBitmap b(1, 1);
    TDIBWriter writer(b, pf8bit);
    try {
        writer.ScanLine(1);
    } catch (const EInvalidGraphicOperation& e) {
        message = e.Message;
    }
    EXPECT_EQ(message.size(), std::string("Bereichsuberschreitung bei Zeilenindex").size());
    Clipboard().SetAsText(message);
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QString("Bereichs") + QChar(0x00FC) + QString("berschreitung bei Zeilenindex"));
    EXPECT_EQ(Clipboard().AsText(), message);
}

TEST_F(DisplayTest, RowWriterChecks) {
    TBitmap empty;
    EXPECT_THROW(TDIBWriter(empty, pf8bit), GIFException);
    TBitmap b(2, 2);
    EXPECT_THROW(TDIBWriter(b, pf16bit), GIFException);
    TDIBWriter writer(b, pf8bit);
    EXPECT_THROW(writer.ScanLine(2), EInvalidGraphicOperation);
    EXPECT_NE(writer.ScanLine(1), nullptr);
}

TEST_F(DisplayTest, DitheredFramesKeepTransparentPixelsBlack) {
    AtDepth(8);
    // A frame whose middle pixel is transparent (mask set). Whatever colour
    // reaches that pixel on the way (here red; diffused error in real
    // frames), the masked result is black there.
    auto frame = Picture(3, 1, RGB(200, 200, 200));
    frame->SetPixel(1, 0, clRed);
    TBitmap mask(3, 1);
    mask.SetMonochrome(true);
    mask.Canvas().Brush().SetColor(clBlack);
    mask.Canvas().FillRect(Rect(0, 0, 3, 1));
    mask.SetPixel(1, 0, clWhite);
    auto unmasked = DitherForDisplay(frame.get());
    EXPECT_EQ(unmasked->Pixel(1, 0), clRed);
    auto masked = DitherMaskedForDisplay(frame.get(), &mask);
    ASSERT_NE(masked, nullptr);
    EXPECT_EQ(masked->Pixel(1, 0), clBlack);
    EXPECT_EQ(masked->Pixel(0, 0), unmasked->Pixel(0, 0));
    EXPECT_EQ(masked->Pixel(2, 0), unmasked->Pixel(2, 0));
    EXPECT_EQ(static_cast<uint8_t*>(masked->ScanLine(0))[1], 0);  // black's entry
    auto opaque = DitherMaskedForDisplay(frame.get(), nullptr);
    EXPECT_EQ(opaque->Pixel(2, 0), unmasked->Pixel(2, 0));
}

TEST_F(DisplayTest, DibCopiesTakeHeapOrGlobalMemoryByTheirSize) {
    struct Case {
        int size;
        TPixelFormat format;
        int bitCount;
        int infoSize;
        bool global;
    };
    const Case cases[] = {{100, pf24bit, 24, 40, false},
                          {200, pf24bit, 24, 40, true},
                          {10, pf16bit, 24, 40, false},
                          {10, pf8bit, 8, 40 + 4 * 256, false}};
    for (const Case& c : cases) {
        TBitmap b(c.size, c.size);
        b.SetPixel(0, c.size - 1, clRed);
        b.SetPixelFormat(c.format);
        TDib dib(b.DC(), b);
        EXPECT_EQ(dib.Info().bmiHeader.biBitCount, c.bitCount) << c.size;
        EXPECT_EQ(dib.InfoSize(), c.infoSize);
        EXPECT_EQ(dib.ImageSize(), DibRowBytes(c.size, c.bitCount) * c.size);
        EXPECT_EQ(dib.InGlobalMemory(), c.global) << c.size;
        // Drawn back, the picture is the same.
        TBitmap target(c.size, c.size);
        dib.DrawDIB(target.DC(), 0, 0, c.size, c.size, SRCCOPY);
        EXPECT_EQ(target.Pixel(0, c.size - 1), b.Pixel(0, c.size - 1));
        EXPECT_EQ(target.Pixel(1, 1), b.Pixel(1, 1));
    }
}

TEST_F(DisplayTest, ConvertForDisplayByScreenDepth) {
    AtDepth(32);
    auto deep = Picture(4, 4, clRed);
    TBitmap* original = deep.get();
    auto kept = ConvertForDisplay(std::move(deep));
    EXPECT_EQ(kept.get(), original);
    auto eight = Picture(4, 4, clRed);
    eight->SetPixelFormat(pf8bit);
    auto device = ConvertForDisplay(std::move(eight));
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->HandleType(), bmDDB);
    EXPECT_EQ(device->Pixel(3, 3), clRed);
    EXPECT_EQ(ConvertForDisplay(nullptr), nullptr);

    AtDepth(8);
    auto dib = Picture(4, 4, RGB(55, 55, 55));
    auto dithered = ConvertForDisplay(std::move(dib));
    ASSERT_NE(dithered, nullptr);
    EXPECT_EQ(dithered->PixelFormat(), pf8bit);
    EXPECT_EQ(static_cast<uint8_t*>(dithered->ScanLine(0))[0], 10);
    auto ddb = std::make_unique<TBitmap>(2, 2);
    auto onPalette = ConvertForDisplay(std::move(ddb));
    ASSERT_NE(onPalette, nullptr);
    ASSERT_NE(onPalette->Palette(), nullptr);
    EXPECT_EQ(onPalette->Palette()->Entries.size(), 256u);
    EXPECT_EQ(onPalette->Pixel(1, 1), clWhite);
}

}  // namespace
