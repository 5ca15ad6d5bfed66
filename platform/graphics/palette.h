#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics/gdi_object.h"
#include "platform/runtime/color.h"

// Logical palettes: real colour tables of up to 256 entries. Selecting and
// realizing a palette records state in the DC only (our surfaces hold 32-bit
// pixels, so nothing is remapped on the way); palette-relative colours drawn
// on an 8-bit DC map to the nearest entry of its selected palette.

struct PALETTEENTRY {
    uint8_t peRed = 0;
    uint8_t peGreen = 0;
    uint8_t peBlue = 0;
    uint8_t peFlags = 0;
};

// At most 256 entries; palNumEntries beyond that are not read.
struct LOGPALETTE {
    uint16_t palVersion = 0x300;
    uint16_t palNumEntries = 0;
    PALETTEENTRY palPalEntry[256];
};

class TPaletteHandle : public TGdiObject {
  public:
    explicit TPaletteHandle(std::vector<PALETTEENTRY> entries) : Entries(std::move(entries)) {}
    std::vector<PALETTEENTRY> Entries;  // 0 to 256 entries
};
using HPALETTE = TPaletteHandle*;

class TDeviceContext;
using HDC = TDeviceContext*;

// A new palette of min(palNumEntries, 256) entries; nullptr for no description.
HPALETTE CreatePalette(const LOGPALETTE* description);
// Selects the palette into the DC and answers the one it replaces (the stock
// DEFAULT_PALETTE on a fresh DC); background records the flag. The DC never
// owns the palette.
HPALETTE SelectPalette(HDC dc, HPALETTE palette, bool background);
// Records that the selected palette was realized; answers the number of its
// entries (0 for the stock palette, which is always realized).
unsigned RealizePalette(HDC dc);
// Copies count entries from start into entries; answers the number copied.
// With entries nullptr it answers the palette's number of entries.
unsigned GetPaletteEntries(HPALETTE palette, unsigned start, unsigned count, PALETTEENTRY* entries);
unsigned SetPaletteEntries(HPALETTE palette, unsigned start, unsigned count,
                           const PALETTEENTRY* entries);
// The index of the entry nearest the colour (smallest squared distance, the
// lower index on ties); CLR_INVALID for an empty or missing palette.
unsigned GetNearestPaletteIndex(HPALETTE palette, TColor color);
// The system palette of the virtual screen: its 256 entries hold the 20 static
// colours at 0..9 and 246..255 and black between. Answers the number copied.
unsigned GetSystemPaletteEntries(HDC dc, unsigned start, unsigned count, PALETTEENTRY* entries);

// The 20 static colours in system palette order (0..9, then 246..255); the
// stock DEFAULT_PALETTE holds these 20 entries.
const std::vector<PALETTEENTRY>& StaticSystemColors();

// A copy of a palette's entries as a new palette owned by the caller; nullptr
// when there is nothing to copy.
std::unique_ptr<TPaletteHandle> CopyPalette(HPALETTE palette);
