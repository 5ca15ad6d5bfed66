#include "dither.h"

#include <algorithm>

#include "color_quantizer.h"
#include "display_setup.h"
#include "platform/graphics/gdi.h"

void RaiseGIFException(const std::string& message) {
    throw GIFException(message);
}

// ---- Row access -------------------------------------------------------------------

TDIBReader::TDIBReader(TBitmap& bitmap, TPixelFormat format) : TDIB(bitmap, format) {
    // The source itself is switched to the format.
    Bitmap.SetPixelFormat(format);
}

uint8_t* TDIBReader::ScanLine(int row) {
    return static_cast<uint8_t*>(Bitmap.ScanLine(row));
}

// The platform's German messages are ANSI text: "\xFC" is the windows-1252
// byte of the u with diaeresis.
TDIBWriter::TDIBWriter(TBitmap& bitmap, TPixelFormat format) : TDIB(bitmap, format) {
    if (Bitmap.Empty()) RaiseGIFException("Bitmap ist ung\xFCltig");
    if (format != pf1bit && format != pf4bit && format != pf8bit && format != pf24bit)
        RaiseGIFException("Ung\xFCltiges Pixelformat");
    Bitmap.SetPixelFormat(format);
}

uint8_t* TDIBWriter::ScanLine(int row) {
    if (row < 0 || row >= Bitmap.Height())
        throw EInvalidGraphicOperation(
            "Bereichs\xFC"
            "berschreitung bei Zeilenindex");
    auto* line = static_cast<uint8_t*>(Bitmap.ScanLine(row));
    if (line == nullptr) RaiseGIFException("Image has no DIB");
    return line;
}

// ---- Colour look-up ---------------------------------------------------------------

TFastColorLookup::TFastColorLookup(HPALETTE palette) : inverse_(32768, -1) {
    PALETTEENTRY entries[256];
    unsigned n = palette != nullptr ? GetPaletteEntries(palette, 0, 256, entries) : 0;
    entries_.assign(entries, entries + n);
    ColorCount = static_cast<int>(n);
    // The first entry of a cell owns it.
    for (int i = 0; i < ColorCount; ++i) {
        const PALETTEENTRY& e = entries_[size_t(i)];
        int16_t& cell = inverse_[size_t(Cell(e.peRed, e.peGreen, e.peBlue))];
        if (cell < 0) cell = static_cast<int16_t>(i);
    }
}

int TFastColorLookup::MatchColor(uint8_t r, uint8_t g, uint8_t b, uint8_t& outR, uint8_t& outG,
                                 uint8_t& outB) {
    if (ColorCount == 0) {
        outR = outG = outB = 0;
        return 0;
    }
    int16_t& cell = inverse_[size_t(Cell(r, g, b))];
    if (cell < 0) {
        // Once per cell: the smallest sum of differences, the earlier entry on ties.
        int best = 0, bestDistance = 196608;
        for (int i = 0; i < ColorCount; ++i) {
            const PALETTEENTRY& e = entries_[size_t(i)];
            int d = std::abs(r - e.peRed) + std::abs(g - e.peGreen) + std::abs(b - e.peBlue);
            if (d < bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
        cell = static_cast<int16_t>(best);
    }
    const PALETTEENTRY& e = entries_[size_t(cell)];
    outR = e.peRed;
    outG = e.peGreen;
    outB = e.peBlue;
    return cell;
}

int TNetscapeColorLookup::MatchColor(uint8_t r, uint8_t g, uint8_t b, uint8_t& outR, uint8_t& outG,
                                     uint8_t& outB) {
    int lr = (r + 3) / 51, lg = (g + 3) / 51, lb = (b + 3) / 51;
    outR = static_cast<uint8_t>(lr * 51);
    outG = static_cast<uint8_t>(lg * 51);
    outB = static_cast<uint8_t>(lb * 51);
    return 36 * lr + 6 * lg + lb;
}

std::unique_ptr<TPaletteHandle> CreateWebSafePalette() {
    std::vector<PALETTEENTRY> entries;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                entries.push_back({static_cast<uint8_t>(51 * r), static_cast<uint8_t>(51 * g),
                                   static_cast<uint8_t>(51 * b), 0});
    return std::make_unique<TPaletteHandle>(std::move(entries));
}

// ---- Dither engines ----------------------------------------------------------------

TDitherEngine::TDitherEngine(int width, TColorLookup& lookup) : Lookup(lookup), Width(width) {}

int TDitherEngine::Dither(uint8_t r, uint8_t g, uint8_t b, uint8_t& outR, uint8_t& outG,
                          uint8_t& outB) {
    int index = Lookup.MatchColor(r, g, b, outR, outG, outB);
    Column += Direction;
    return index;
}

void TDitherEngine::NextLine() {
    Direction = -Direction;
    Column = Direction == 1 ? 0 : Width - 1;
}

TFloydSteinbergEngine::TFloydSteinbergEngine(int width, TColorLookup& lookup)
    : TDitherEngine(width, lookup) {
    for (auto& row : errors_) row.assign(size_t(std::max(0, width)) + 2, 0);
}

int TFloydSteinbergEngine::Dither(uint8_t r, uint8_t g, uint8_t b, uint8_t& outR, uint8_t& outG,
                                  uint8_t& outB) {
    const int input[3] = {r, g, b};
    uint8_t value[3];
    // The shares that reached this pixel, rounded once.
    for (int c = 0; c < 3; ++c) {
        int32_t arrived = errors_[size_t(c)][size_t(position_)] + carry_[size_t(c)];
        value[c] = static_cast<uint8_t>(std::clamp(input[c] + (arrived + 8) / 16, 0, 255));
    }
    // The nearest colour the lookup offers.
    uint8_t chosen[3];
    int index =
        TDitherEngine::Dither(value[0], value[1], value[2], chosen[0], chosen[1], chosen[2]);
    outR = chosen[0];
    outG = chosen[1];
    outB = chosen[2];
    // The error spreads in sixteenths: 7 ahead; 3 below behind (now complete), 5 below,
    // 1 below ahead.
    for (int c = 0; c < 3; ++c) {
        int32_t e = value[c] - chosen[c];
        size_t behind = size_t(position_ - Direction);
        errors_[size_t(c)][behind] = below_[size_t(c)] + 3 * e;
        below_[size_t(c)] = belowAhead_[size_t(c)] + 5 * e;
        belowAhead_[size_t(c)] = e;
        carry_[size_t(c)] = 7 * e;
    }
    position_ += Direction;
    return index;
}

void TFloydSteinbergEngine::NextLine() {
    // The last pending sum belongs to the row's last pixel; what lies
    // beyond it falls into the outer entry and is dropped.
    for (int c = 0; c < 3; ++c) {
        errors_[size_t(c)][size_t(position_ - Direction)] = below_[size_t(c)];
        carry_[size_t(c)] = below_[size_t(c)] = belowAhead_[size_t(c)] = 0;
    }
    TDitherEngine::NextLine();
    position_ = Direction == 1 ? 1 : Width;
}

// ---- Reduction ------------------------------------------------------------------------

std::unique_ptr<TBitmap> ReduceColors(TBitmap& bitmap, int paletteMode, int ditherMode) {
    int width = bitmap.Width(), height = bitmap.Height();
    if (paletteMode == 0) {
        auto copy = std::make_unique<TBitmap>();
        copy->Assign(bitmap);
        copy->SetPixelFormat(pf24bit);
        return copy;
    }
    // An 8-bit result of the same size; a mode it does not know leaves it empty.
    auto result = std::make_unique<TBitmap>(width, height);
    result->SetPixelFormat(pf8bit);
    if (paletteMode < 1 || paletteMode == 2 || paletteMode > 5) return result;
    if (ditherMode != 0 && ditherMode != 1) return result;
    // The source read as 24-bit rows.
    TDIBReader reader(bitmap, pf24bit);
    // The result owns its palette once.
    std::unique_ptr<TPaletteHandle> palette;
    if (paletteMode == 1)
        palette = CopyPalette(static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)));
    else if (paletteMode == 3)
        palette = CreateWebSafePalette();
    else if (paletteMode == 5)
        palette = CreateOptimizedPaletteForBitmap(bitmap);
    else
        palette = ClonePalette(DisplayPalette());
    HPALETTE used = palette.get();
    result->SetPalette(std::move(palette));
    // The colour lookup for the palette; the web-safe palette has a lookup of its own.
    std::unique_ptr<TColorLookup> lookup;
    if (paletteMode == 3)
        lookup = std::make_unique<TNetscapeColorLookup>();
    else
        lookup = std::make_unique<TFastColorLookup>(used);
    if (lookup->ColorCount == 0 || width == 0 || height == 0) return result;
    // Floyd-Steinberg spreads each pixel's error, the plain engine takes the nearest colour.
    std::unique_ptr<TDitherEngine> engine;
    if (ditherMode == 1)
        engine = std::make_unique<TFloydSteinbergEngine>(width, *lookup);
    else
        engine = std::make_unique<TDitherEngine>(width, *lookup);
    TDIBWriter writer(*result, pf8bit);
    // Serpentine rows.
    for (int y = 0; y < height; ++y) {
        const uint8_t* source = reader.ScanLine(y);
        uint8_t* target = writer.ScanLine(y);
        uint8_t r, g, b;
        while (engine->Column >= 0 && engine->Column < width) {
            int x = engine->Column;
            const uint8_t* p = source + 3 * x;
            target[x] = static_cast<uint8_t>(engine->Dither(p[2], p[1], p[0], r, g, b));
        }
        engine->NextLine();
    }
    return result;
}

std::unique_ptr<TBitmap> DitherForDisplay(TBitmap* bitmap) {
    if (bitmap == nullptr || bitmap->Empty()) return nullptr;
    if (bitmap->PixelFormat() == pfDevice) {
        auto copy = std::make_unique<TBitmap>();
        copy->Assign(*bitmap);
        return copy;
    }
    return ReduceColors(*bitmap, DisplayColorBits() < 8 ? 1 : 4, 1);
}

void BlackenTransparentPixels(TBitmap& image, TBitmap& mask) {
    int w = std::min(image.Width(), mask.Width()), h = std::min(image.Height(), mask.Height());
    if (w <= 0 || h <= 0) return;
    HDC dc = image.DC();
    // A monochrome mask reaches the colour picture as white where it is set.
    TColor back = SetBkColor(dc, clWhite), text = SetTextColor(dc, clBlack);
    BitBlt(dc, 0, 0, w, h, mask.DC(), 0, 0, ROP_DSna);
    SetBkColor(dc, back);
    SetTextColor(dc, text);
}

std::unique_ptr<TBitmap> DitherMaskedForDisplay(TBitmap* bitmap, TBitmap* mask) {
    std::unique_ptr<TBitmap> result = DitherForDisplay(bitmap);
    if (result && mask != nullptr) BlackenTransparentPixels(*result, *mask);
    return result;
}
