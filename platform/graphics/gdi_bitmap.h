#pragma once

#include <cstdint>

#include "platform/graphics/gdi.h"
#include "platform/graphics/gdi_object.h"
#include "platform/graphics/palette.h"
#include "platform/runtime/color.h"

// The bitmap half of GDI: bitmap handles, memory DCs, raster operations,
// stretching and device-independent rows.
//
// Every surface holds 32-bit pixels. Raster operations combine source (S),
// destination (D) and the DC's brush as pattern (P) bit by bit on the 24
// colour bits, black being 0 and white all ones, so masks compose exactly as
// on a palette device. A monochrome bitmap holds only black and white.
// Between a colour and a monochrome surface a copy converts first:
//  - colour to monochrome: source pixels equal to the source DC's background
//    colour become white (1), every other pixel black (0);
//  - monochrome to colour: 1 bits take the destination DC's background
//    colour, 0 bits its text colour.

// ---- Bitmap handles ---------------------------------------------------------

// A bitmap the DCs draw into; the Qt side keeps its pixels.
class TBitmapHandle;
using HBITMAP = TBitmapHandle*;

struct BITMAP {
    int bmType = 0;
    int bmWidth = 0;
    int bmHeight = 0;
    int bmWidthBytes = 0;  // bytes of one row at bmBitsPixel, padded to 2 bytes
    int bmPlanes = 1;
    int bmBitsPixel = 0;  // 1 for monochrome, else the depth it was made for
    void* bmBits = nullptr;
};

// Largest bitmap we make: each side up to 32767 pixels and 64 Mi pixels in all
// (256 MiB of pixels). Requests above it fail (nullptr, or a raised error
// where the caller expects one).
constexpr int MaxBitmapSide = 32767;
constexpr int64_t MaxBitmapPixels = int64_t(1) << 26;
bool BitmapSizeAllowed(int64_t width, int64_t height);
// The largest picture in pixels that a bitmap or a blit's working copy was
// made with since the last reset: lets a test bound what a paint costs.
int64_t LargestBitmapMade();
void ResetLargestBitmapMade();

// A bitmap of width x height; bitsPixel 1 makes a monochrome one (black), any
// other depth a colour one of that nominal depth (black). nullptr when the size is
// not allowed or negative.
HBITMAP CreateBitmap(int width, int height, int planes, int bitsPixel, const void* bits);
// A bitmap like the DC's surface: monochrome when the DC is a memory DC with a
// monochrome bitmap selected, else in colour at the DC's depth. Black.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// Frees a bitmap (the handle type is opaque here, so it has an overload of its own).
bool DeleteObject(HBITMAP bitmap);
// Fills the description of a bitmap; answers the bytes written, 0 for no bitmap.
int GetObject(HBITMAP bitmap, int size, BITMAP* description);

// A memory DC like dc (the screen when dc is nullptr), with a 1 x 1
// monochrome stock bitmap selected. Free it with DeleteDC.
HDC CreateCompatibleDC(HDC dc);
bool DeleteDC(HDC dc);
// Selects a bitmap into a memory DC and answers the one it replaces; nullptr
// for a DC that is not a memory DC. A bitmap freed while selected leaves the
// DC with nothing to draw on.
HBITMAP SelectObject(HDC dc, HBITMAP bitmap);
// The bitmap selected into a memory DC, nullptr otherwise.
HBITMAP GetCurrentBitmap(HDC dc);

// ---- Raster operations --------------------------------------------------------

// Ternary raster operation codes: the high word's low byte is the truth table
// over P (bit 2 of the row index), S (bit 1) and D (bit 0).
enum : uint32_t {
    SRCCOPY = 0x00CC0020,      // S
    SRCPAINT = 0x00EE0086,     // S | D
    SRCAND = 0x008800C6,       // S & D
    SRCINVERT = 0x00660046,    // S ^ D
    SRCERASE = 0x00440328,     // S & ~D
    NOTSRCCOPY = 0x00330008,   // ~S
    NOTSRCERASE = 0x001100A6,  // ~(S | D)
    MERGECOPY = 0x00C000CA,    // P & S
    MERGEPAINT = 0x00BB0226,   // ~S | D
    PATCOPY = 0x00F00021,      // P
    PATPAINT = 0x00FB0A09,     // P | ~S | D
    PATINVERT = 0x005A0049,    // P ^ D
    DSTINVERT = 0x00550009,    // ~D
    BLACKNESS = 0x00000042,    // 0
    WHITENESS = 0x00FF0062     // all ones
};
// D & ~S: clears the destination where the source is white (a mask's
// transparent pixels turn an image black there).
constexpr uint32_t ROP_DSna = 0x00220326;

// The result of a raster operation on one pixel's 24 colour bits.
uint32_t ApplyRop3(uint32_t rop, uint32_t pattern, uint32_t source, uint32_t destination);

// Copies w x h pixels from (xSrc, ySrc) of src to (x, y) of dc through rop,
// converting between colour and monochrome as above; clipped to both surfaces
// and to dc's clip region. src may be nullptr for operations without S.
bool BitBlt(HDC dc, int x, int y, int w, int h, HDC src, int xSrc, int ySrc, uint32_t rop);
// As BitBlt, with (xSrc, ySrc, wSrc, hSrc) stretched to (x, y, w, h) by the
// DC's stretch mode; negative widths or heights mirror.
bool StretchBlt(HDC dc, int x, int y, int w, int h, HDC src, int xSrc, int ySrc, int wSrc, int hSrc,
                uint32_t rop);
// Fills with the DC's brush through a raster operation without source.
bool PatBlt(HDC dc, int x, int y, int w, int h, uint32_t rop);

// How StretchBlt combines the source pixels that fall onto one destination
// pixel when it shrinks: AND them (keeps black), OR them (keeps white), take
// one (COLORONCOLOR), or average them (HALFTONE). Enlarging repeats pixels.
enum { BLACKONWHITE = 1, WHITEONBLACK = 2, COLORONCOLOR = 3, HALFTONE = 4 };
enum { STRETCH_ANDSCANS = 1, STRETCH_ORSCANS = 2, STRETCH_DELETESCANS = 3, STRETCH_HALFTONE = 4 };
int SetStretchBltMode(HDC dc, int mode);  // answers the previous mode (a new DC has BLACKONWHITE)
int GetStretchBltMode(HDC dc);

// ---- Device-independent bitmaps -------------------------------------------------

struct RGBQUAD {
    uint8_t rgbBlue = 0;
    uint8_t rgbGreen = 0;
    uint8_t rgbRed = 0;
    uint8_t rgbReserved = 0;
};

enum : uint32_t { BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3 };

struct BITMAPINFOHEADER {
    uint32_t biSize = 40;
    int32_t biWidth = 0;
    int32_t biHeight = 0;  // positive: rows stored bottom-up; negative: top-down
    uint16_t biPlanes = 1;
    uint16_t biBitCount = 0;  // 1, 4, 8, 16, 24 or 32
    uint32_t biCompression = BI_RGB;
    uint32_t biSizeImage = 0;
    int32_t biXPelsPerMeter = 0;
    int32_t biYPelsPerMeter = 0;
    uint32_t biClrUsed = 0;  // 0: 2 ^ biBitCount for 8 bits or fewer
    uint32_t biClrImportant = 0;
};

// The header with room for the largest colour table; for BI_BITFIELDS the
// first three entries hold the red, green and blue masks.
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[256];
};

enum { DIB_RGB_COLORS = 0, DIB_PAL_COLORS = 1 };
enum : uint32_t { CBM_INIT = 4 };

// Bytes of one row of a DIB of the given width and bit count, padded to 4.
int64_t DibRowBytes(int64_t width, int bitCount);
// Bytes of all rows described by the header (0 for an unusable one).
int64_t DibImageBytes(const BITMAPINFOHEADER& header);

// Reads rows [start, start + count) (counted from the bottom for a bottom-up
// header) of the bitmap into bits, in the format of info's header (1, 4, 8,
// 16 (5-5-5), 24 or 32 bits, BI_RGB). For 8 bits or fewer the colour table
// is written too: the bitmap's own table when it is a device-independent
// bitmap of that depth, else the palette selected in dc, else black and
// white (1 bit), the 16 VGA colours (4 bits) or the system palette (8 bits),
// and pixels take their nearest entry. With bits nullptr only the header is
// completed (biSizeImage). Answers the rows copied, 0 on failure.
int GetDIBits(HDC dc, HBITMAP bitmap, unsigned start, unsigned count, void* bits, BITMAPINFO* info,
              unsigned usage);
// Writes rows of bits in info's format into the bitmap; answers the rows written.
int SetDIBits(HDC dc, HBITMAP bitmap, unsigned start, unsigned count, const void* bits,
              const BITMAPINFO* info, unsigned usage);
// A bitmap compatible with dc of the header's size; with CBM_INIT its pixels
// come from bits in info's format. nullptr on failure.
HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, uint32_t init, const void* bits,
                       const BITMAPINFO* info, unsigned usage);
// Stretches (xSrc, ySrc, wSrc, hSrc) of the DIB (y counted from the top of the
// picture) onto (x, y, w, h) of dc through rop and the stretch mode; answers
// the number of rows of the picture, 0 on failure.
int StretchDIBits(HDC dc, int x, int y, int w, int h, int xSrc, int ySrc, int wSrc, int hSrc,
                  const void* bits, const BITMAPINFO* info, unsigned usage, uint32_t rop);
