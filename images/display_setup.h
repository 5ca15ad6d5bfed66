#pragma once

#include <cstdint>
#include <memory>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/palette.h"
#include "platform/runtime/streams.h"

// What the image code knows about the screen, set up once at program start:
// the colour depth class, the shared palette of palette screens, the
// placeholder pictures and the custom cursors; the image cache (image_cache.h)
// is made and freed with them.

// The depth classes every image path decides by: 4 (4 bits or fewer), 8 (a
// palette screen) or 24 (more than 8 bits) for a depth of bits x planes
// taken as an unsigned byte.
uint8_t DisplayDepthClass(int bitsTimesPlanes);

// The state of the display setup, one object for the program.
struct TDisplayGlobals {
    uint8_t DisplayColorBits = 24;
    // Only on 8-bit screens.
    std::unique_ptr<TPaletteHandle> DisplayPalette;
    // Bitmap resources 1002, 1001 and 1005; empty when a resource is missing.
    std::unique_ptr<TBitmap> DefImageBitmap;
    std::unique_ptr<TBitmap> ErrorImageBitmap;
    std::unique_ptr<TBitmap> ErrorImageMask;
    // Never written: a host's image request answers this very object to say
    // that the image comes later.
    std::unique_ptr<TMemoryStream> DelayedImageStream;
};

// Start-up: measures the screen, builds the display palette at 8 bits, loads
// the placeholder bitmaps and registers cursors 1 to 5 with Screen. The
// application object runs it once when it is made (TApplication::Initialize).
// Running it again (tests, after SetScreenColorDepth) frees the previous
// state first.
void InitDisplayGlobals();
// Program end: palette, the three bitmaps, the image cache with every image
// in it, then the delayed stream.
void FreeDisplayGlobals();
// The state; set up on first use when start-up has not run yet or it was freed.
TDisplayGlobals& DisplayGlobals();

// Short forms of what the image code reads most.
uint8_t DisplayColorBits();
HPALETTE DisplayPalette();  // nullptr unless the screen has 8 bits

// The display palette for the screen DC: the system palette, with a 6-level
// colour cube (55, 115, 165, 205, 235, 255; white left out) at 10..224 and
// 21 greys at 225..245. nullptr when it cannot be made.
std::unique_ptr<TPaletteHandle> BuildDisplayPalette(HDC dc);
// A new palette with the (up to 256) entries of palette; nullptr for none or
// an empty one. The caller owns it: hand it to TBitmap::SetPalette's owning
// form so it is owned once.
std::unique_ptr<TPaletteHandle> ClonePalette(HPALETTE palette);

// The custom cursor numbers the viewers use.
enum { crLinkHand = 1, crTextIBeam = 2, crPanUpDown = 3, crPanUpOnly = 4, crPanDownOnly = 5 };
