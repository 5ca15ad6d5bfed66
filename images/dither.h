#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/palette.h"
#include "platform/runtime/object.h"

// Colour reduction: a true-colour picture to an 8-bit bitmap on a fixed
// palette, with Floyd-Steinberg error diffusion over serpentine rows.

class GIFException : public EInvalidGraphic {
  public:
    using EInvalidGraphic::EInvalidGraphic;
};
[[noreturn]] void RaiseGIFException(const std::string& message);

// The entry the program uses: nullptr for no bitmap or an empty one; a plain
// copy of a device-dependent bitmap; else ReduceColors to the stock palette
// (screens below 8 bits) or the display palette. bitmap is switched to
// pf24bit on the way and stays the caller's.
std::unique_ptr<TBitmap> DitherForDisplay(TBitmap* bitmap);

// Dithers a decoded picture and masks it again: error diffusion carries
// colour into pixels the mask marks transparent, which must stay black for
// the picture to compose by AND and XOR. mask may be nullptr (opaque).
std::unique_ptr<TBitmap> DitherMaskedForDisplay(TBitmap* bitmap, TBitmap* mask);
// Turns black every pixel of image under a set (white) bit of mask, at (0, 0)
// over the smaller of the two sizes (image AND NOT mask).
void BlackenTransparentPixels(TBitmap& image, TBitmap& mask);

// Palette modes: 0 a 24-bit copy, 1 the stock 20 colours, 3 the web-safe
// cube, 4 the display palette, 5 a palette made for the picture by the octree
// quantizer; dither modes: 0 nearest colour, 1 Floyd-Steinberg. Other modes
// give a blank 8-bit bitmap.
std::unique_ptr<TBitmap> ReduceColors(TBitmap& bitmap, int paletteMode, int ditherMode);

// Rows of a bitmap in a given format. The reader switches the bitmap itself
// to the format; the writer's rows are the bitmap's (ours hold rows directly)
// and the checks are the writer's.
class TDIB : public TObject {
  public:
    TDIB(TBitmap& bitmap, TPixelFormat format) : Bitmap(bitmap), PixelFormat(format) {}
    virtual uint8_t* ScanLine(int row) = 0;

  protected:
    TBitmap& Bitmap;
    TPixelFormat PixelFormat;
};

class TDIBReader : public TDIB {
  public:
    TDIBReader(TBitmap& bitmap, TPixelFormat format);
    uint8_t* ScanLine(int row) override;
};

class TDIBWriter : public TDIB {
  public:
    // Raises GIFException for an empty bitmap ("Bitmap ist ungültig") or a
    // format other than 1, 4, 8 or 24 bits ("Ungültiges Pixelformat").
    TDIBWriter(TBitmap& bitmap, TPixelFormat format);
    // A row outside the bitmap raises EInvalidGraphicOperation.
    uint8_t* ScanLine(int row) override;
};

// Nearest palette colour.
class TColorLookup : public TObject {
  public:
    int ColorCount = 0;
    virtual int MatchColor(uint8_t r, uint8_t g, uint8_t b, uint8_t& outR, uint8_t& outG,
                           uint8_t& outB) = 0;
};

// A colour's cell (top five bits per channel) remembers the index found for
// it; the first palette entry of a cell owns it, and an empty cell is filled
// by the smallest sum of channel differences (lower index on ties).
class TFastColorLookup : public TColorLookup {
  public:
    explicit TFastColorLookup(HPALETTE palette);
    int MatchColor(uint8_t r, uint8_t g, uint8_t b, uint8_t& outR, uint8_t& outG,
                   uint8_t& outB) override;
    static int Cell(uint8_t r, uint8_t g, uint8_t b) {
        return ((b >> 3) << 10) | ((g >> 3) << 5) | (r >> 3);
    }

  private:
    std::vector<PALETTEENTRY> entries_;
    std::vector<int16_t> inverse_;  // 32768 cells, -1 while empty
};

// The 6 x 6 x 6 web-safe cube.
class TNetscapeColorLookup : public TColorLookup {
  public:
    TNetscapeColorLookup() { ColorCount = 216; }
    int MatchColor(uint8_t r, uint8_t g, uint8_t b, uint8_t& outR, uint8_t& outG,
                   uint8_t& outB) override;
};
std::unique_ptr<TPaletteHandle> CreateWebSafePalette();

// Walks rows in alternating direction, the first left to right.
class TDitherEngine : public TObject {
  public:
    TDitherEngine(int width, TColorLookup& lookup);
    virtual int Dither(uint8_t r, uint8_t g, uint8_t b, uint8_t& outR, uint8_t& outG,
                       uint8_t& outB);
    virtual void NextLine();
    int Direction = 1;
    int Column = 0;

  protected:
    TColorLookup& Lookup;
    int Width;
};

// Error in sixteenths: 7 to the next pixel, 3, 5 and 1 to the row below
// (behind, under, ahead); shares beside the picture are dropped.
class TFloydSteinbergEngine : public TDitherEngine {
  public:
    TFloydSteinbergEngine(int width, TColorLookup& lookup);
    int Dither(uint8_t r, uint8_t g, uint8_t b, uint8_t& outR, uint8_t& outG,
               uint8_t& outB) override;
    void NextLine() override;

  private:
    // Per channel: the error row (width + 2, the outer entries outside the
    // picture), the share carried to the next pixel and the two sums pending
    // for the row below.
    std::array<std::vector<int32_t>, 3> errors_;
    int position_ = 1;
    std::array<int32_t, 3> carry_{};
    std::array<int32_t, 3> below_{};
    std::array<int32_t, 3> belowAhead_{};
};
