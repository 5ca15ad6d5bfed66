#include "images/color_quantizer.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include "images/dither.h"
#include "images/jpeg_image.h"
#include "platform/graphics/gdi.h"
#include "platform/windowing/application.h"

namespace {

std::unique_ptr<TBitmap> RealPicture() {
    TJpegMod jpeg;
    const std::string file = std::string(LEX_TESTDATA_DIR) + "/images/jpeg/testorig.jpg";
    if (!jpeg.LoadFromFile(file)) return nullptr;
    return jpeg.TakeBitmap();
}

std::vector<PALETTEENTRY> StockColors() {
    std::vector<PALETTEENTRY> stock(20);
    stock.resize(GetPaletteEntries(static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), 0, 20,
                                   stock.data()));
    return stock;
}

bool Same(const PALETTEENTRY& a, const PALETTEENTRY& b) {
    return a.peRed == b.peRed && a.peGreen == b.peGreen && a.peBlue == b.peBlue;
}

// A photograph has far more than 236 colours, so the tree is reduced many
// times; every leaf's colour must still be the average of the pixels that
// ended in it, and no pixel may be lost on the way.
TEST(ColorQuantizer, LeavesOfARealPictureAverageTheirPixels) {
    auto picture = RealPicture();
    ASSERT_NE(picture, nullptr);
    TColorQuantizer quantizer(236);
    quantizer.ProcessImage(*picture);
    const std::vector<PALETTEENTRY> colors = quantizer.Colors();
    EXPECT_EQ(quantizer.ColorCount(), static_cast<int>(colors.size()));
    EXPECT_LE(colors.size(), 236u);
    EXPECT_GT(colors.size(), 100u);  // a photograph fills most of them

    struct Sum {
        uint64_t r = 0, g = 0, b = 0, n = 0;
    };
    std::vector<Sum> sums(colors.size());
    for (int y = 0; y < picture->Height(); ++y) {
        const auto* row = static_cast<const uint8_t*>(picture->ScanLine(y));
        for (int x = 0; x < picture->Width(); ++x) {
            const uint8_t b = row[3 * x], g = row[3 * x + 1], r = row[3 * x + 2];
            const int leaf = quantizer.LeafIndexOf(r, g, b);
            ASSERT_GE(leaf, 0) << x << "," << y;
            Sum& s = sums[size_t(leaf)];
            s.r += r;
            s.g += g;
            s.b += b;
            ++s.n;
        }
    }
    for (size_t i = 0; i < colors.size(); ++i) {
        ASSERT_GT(sums[i].n, 0u) << i;  // no leaf without pixels
        EXPECT_EQ(colors[i].peRed, sums[i].r / sums[i].n) << i;
        EXPECT_EQ(colors[i].peGreen, sums[i].g / sums[i].n) << i;
        EXPECT_EQ(colors[i].peBlue, sums[i].b / sums[i].n) << i;
    }
}

TEST(ColorQuantizer, FewColoursStayExactInDepthFirstOrder) {
    TColorQuantizer quantizer(236);
    // Entered out of order; the palette lists them by the tree, children 0 to
    // 7 at every level (red is the high bit of the child index).
    quantizer.AddColor(255, 0, 0);
    quantizer.AddColor(0, 0, 255);
    quantizer.AddColor(0, 0, 255);
    quantizer.AddColor(0, 255, 0);
    const std::vector<PALETTEENTRY> colors = quantizer.Colors();
    ASSERT_EQ(colors.size(), 3u);
    EXPECT_TRUE(Same(colors[0], {0, 0, 255, 0}));
    EXPECT_TRUE(Same(colors[1], {0, 255, 0, 0}));
    EXPECT_TRUE(Same(colors[2], {255, 0, 0, 0}));
    EXPECT_EQ(quantizer.LeafIndexOf(1, 2, 3), -1);

    // Nine colours on eight allowed: the deepest reducible node merges two
    // neighbours that differ only in their lowest bit into their average.
    TColorQuantizer small(8);
    for (int i = 0; i < 8; ++i) small.AddColor(uint8_t(i * 32), 0, 0);
    small.AddColor(1, 0, 0);
    EXPECT_EQ(small.ColorCount(), 8);
    const std::vector<PALETTEENTRY> merged = small.Colors();
    ASSERT_EQ(merged.size(), 8u);
    EXPECT_EQ(merged[0].peRed, 0);  // (0 + 1) div 2
    EXPECT_EQ(small.LeafIndexOf(0, 0, 0), small.LeafIndexOf(1, 0, 0));
}

TEST(ColorQuantizer, OptimizedPaletteKeepsTheStaticColoursAtEachEnd) {
    Application->Initialize();
    auto picture = RealPicture();
    ASSERT_NE(picture, nullptr);
    auto palette = CreateOptimizedPaletteForBitmap(*picture);
    ASSERT_NE(palette, nullptr);
    ASSERT_EQ(palette->Entries.size(), 256u);
    const std::vector<PALETTEENTRY> stock = StockColors();
    ASSERT_EQ(stock.size(), 20u);
    for (size_t i = 0; i < 10; ++i) {
        EXPECT_TRUE(Same(palette->Entries[i], stock[i])) << i;
        EXPECT_TRUE(Same(palette->Entries[246 + i], stock[10 + i])) << i;
    }
    TColorQuantizer quantizer(236);
    quantizer.ProcessImage(*picture);
    const std::vector<PALETTEENTRY> colors = quantizer.Colors();
    for (size_t i = 0; i < colors.size(); ++i)
        EXPECT_TRUE(Same(palette->Entries[10 + i], colors[i])) << i;

    // Palette mode 5 reduces the picture on that palette: at most 256 colours,
    // each one of its entries.
    auto reduced = ReduceColors(*picture, 5, 1);
    ASSERT_NE(reduced, nullptr);
    EXPECT_EQ(reduced->PixelFormat(), pf8bit);
    ASSERT_NE(reduced->Palette(), nullptr);
    ASSERT_EQ(reduced->Palette()->Entries.size(), 256u);
    std::map<std::tuple<int, int, int>, int> seen;
    for (int y = 0; y < reduced->Height(); ++y)
        for (int x = 0; x < reduced->Width(); ++x) {
            const TColor c = reduced->Pixel(x, y);
            ++seen[{GetRValue(c), GetGValue(c), GetBValue(c)}];
        }
    EXPECT_LE(seen.size(), 256u);
    EXPECT_GT(seen.size(), 50u);
    for (const auto& [color, count] : seen) {
        bool found = false;
        for (const PALETTEENTRY& e : reduced->Palette()->Entries)
            found |= std::make_tuple(int(e.peRed), int(e.peGreen), int(e.peBlue)) == color;
        EXPECT_TRUE(found);
    }
}

}  // namespace
