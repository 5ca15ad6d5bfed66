#include "platform/graphics/palette.h"

#include <algorithm>

#include "platform/graphics/gdi.h"
#include "platform/graphics/qt_bridge_p.h"

namespace {

PALETTEENTRY Entry(int r, int g, int b) {
    return {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b), 0};
}

}  // namespace

const std::vector<PALETTEENTRY>& StaticSystemColors() {
    static const std::vector<PALETTEENTRY> colors = {
        // The first ten ...
        Entry(0, 0, 0), Entry(128, 0, 0), Entry(0, 128, 0), Entry(128, 128, 0), Entry(0, 0, 128),
        Entry(128, 0, 128), Entry(0, 128, 128), Entry(192, 192, 192), Entry(192, 220, 192),
        Entry(166, 202, 240),
        // ... and the last ten of a palette screen.
        Entry(255, 251, 240), Entry(160, 160, 164), Entry(128, 128, 128), Entry(255, 0, 0),
        Entry(0, 255, 0), Entry(255, 255, 0), Entry(0, 0, 255), Entry(255, 0, 255),
        Entry(0, 255, 255), Entry(255, 255, 255)};
    return colors;
}

HPALETTE CreatePalette(const LOGPALETTE* description) {
    if (description == nullptr) return nullptr;
    size_t count = std::min<size_t>(description->palNumEntries, 256);
    return new TPaletteHandle(
        std::vector<PALETTEENTRY>(description->palPalEntry, description->palPalEntry + count));
}

std::unique_ptr<TPaletteHandle> CopyPalette(HPALETTE palette) {
    if (palette == nullptr || palette->Entries.empty()) return nullptr;
    return std::make_unique<TPaletteHandle>(palette->Entries);
}

HPALETTE SelectPalette(HDC dc, HPALETTE palette, bool background) {
    if (dc == nullptr || palette == nullptr) return nullptr;
    auto* stock = static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
    HPALETTE previous = dc->palette != nullptr ? dc->palette : stock;
    dc->palette = palette == stock ? nullptr : palette;
    dc->paletteBackground = background;
    return previous;
}

unsigned RealizePalette(HDC dc) {
    if (dc == nullptr) return 0;
    dc->realizedPalette = dc->palette;
    ++dc->realizeCount;
    return dc->palette != nullptr ? static_cast<unsigned>(dc->palette->Entries.size()) : 0;
}

unsigned GetPaletteEntries(HPALETTE palette, unsigned start, unsigned count,
                           PALETTEENTRY* entries) {
    if (palette == nullptr) return 0;
    size_t size = palette->Entries.size();
    if (entries == nullptr) return static_cast<unsigned>(size);
    if (start >= size) return 0;
    size_t n = std::min<size_t>(count, size - start);
    std::copy_n(palette->Entries.begin() + start, n, entries);
    return static_cast<unsigned>(n);
}

unsigned SetPaletteEntries(HPALETTE palette, unsigned start, unsigned count,
                           const PALETTEENTRY* entries) {
    if (palette == nullptr || entries == nullptr) return 0;
    size_t size = palette->Entries.size();
    if (start >= size) return 0;
    size_t n = std::min<size_t>(count, size - start);
    std::copy_n(entries, n, palette->Entries.begin() + start);
    return static_cast<unsigned>(n);
}

unsigned GetNearestPaletteIndex(HPALETTE palette, TColor color) {
    if (palette == nullptr || palette->Entries.empty()) return CLR_INVALID;
    TColor rgb = ColorToRGB(color);
    int r = GetRValue(rgb), g = GetGValue(rgb), b = GetBValue(rgb);
    unsigned best = 0;
    int bestDistance = 1 << 30;
    for (size_t i = 0; i < palette->Entries.size(); ++i) {
        const PALETTEENTRY& e = palette->Entries[i];
        int dr = r - e.peRed, dg = g - e.peGreen, db = b - e.peBlue;
        int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<unsigned>(i);
        }
    }
    return best;
}

unsigned GetSystemPaletteEntries(HDC /*dc*/, unsigned start, unsigned count,
                                 PALETTEENTRY* entries) {
    if (entries == nullptr) return 256;
    const std::vector<PALETTEENTRY>& statics = StaticSystemColors();
    unsigned n = 0;
    for (unsigned i = start; i < 256 && n < count; ++i, ++n) {
        if (i < 10)
            entries[n] = statics[i];
        else if (i >= 246)
            entries[n] = statics[i - 236];
        else
            entries[n] = PALETTEENTRY{};
    }
    return n;
}
