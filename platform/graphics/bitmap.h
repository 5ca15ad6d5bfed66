#pragma once

#include <cstdint>
#include <memory>

#include "platform/graphics/canvas.h"
#include "platform/graphics/gdi.h"
#include "platform/graphics/gdi_bitmap.h"
#include "platform/graphics/palette.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/object.h"

class TStream;

// Raised for pictures that cannot be read (a bad or truncated file) and for
// operations a picture cannot do (a row index outside it).
class EInvalidGraphic : public Exception {
  public:
    using Exception::Exception;
};
class EInvalidGraphicOperation : public Exception {
  public:
    using Exception::Exception;
};

// How a bitmap keeps its pixels: device-dependent (pfDevice, or pf1bit when
// monochrome) or as rows of a given format that ScanLine hands out.
enum TPixelFormat {
    pfDevice,
    pf1bit,
    pf4bit,
    pf8bit,
    pf15bit,
    pf16bit,
    pf24bit,
    pf32bit,
    pfCustom
};
enum TBitmapHandleType { bmDIB, bmDDB };

// An offscreen picture with a canvas to paint on. Pixels are kept as 32 bits
// (0xFFRRGGBB in memory order of the platform), so that bitwise raster
// operations work on them: black is 0 and white all ones in the colour bits.
// A new or enlarged area is white. The bitmap's DC reports the depth of the
// virtual screen at the bitmap's creation, as a screen-compatible bitmap does.
class TBitmap : public TObject {
  public:
    TBitmap();
    TBitmap(int width, int height);
    ~TBitmap() override;

    int Width() const { return width_; }
    int Height() const { return height_; }
    // Resizing keeps the pixels of the old area that remain.
    void SetWidth(int width) { SetSize(width, height_); }
    void SetHeight(int height) { SetSize(width_, height); }
    void SetSize(int width, int height);
    bool Empty() const { return width_ == 0 || height_ == 0; }

    TCanvas& Canvas();

    // The colour at (x, y) as 0x00BBGGRR; -1 outside the bitmap.
    TColor Pixel(int x, int y);
    void SetPixel(int x, int y, TColor color);

    // The depth the bitmap's DC reports for BITSPIXEL.
    int DeviceDepth() const { return depth_; }
    void SetDeviceDepth(int bits);

    // The DC drawing into the bitmap (also Canvas().Handle() without tool selection).
    HDC DC() const { return dc_; }

    // The bitmap's handle, still owned by the bitmap (selected into DC()).
    HBITMAP Handle();
    // Takes ownership of a handle (nullptr: an empty bitmap); the bitmap
    // becomes device-dependent (pf1bit when the handle is monochrome, else
    // pfDevice) and keeps its palette.
    void SetHandle(HBITMAP handle);
    // Gives the handle to the caller; the bitmap is empty afterwards.
    HBITMAP ReleaseHandle();

    // The bitmap's own palette (owned by the bitmap), nullptr for none. For
    // formats of 8 bits or fewer its entries are the colour table of the rows.
    HPALETTE Palette() const { return palette_.get(); }
    // Copies the entries: the caller keeps its palette.
    void SetPalette(HPALETTE palette);
    // Takes the palette over: no copy is made, so a palette made for the
    // bitmap is owned exactly once.
    void SetPalette(std::unique_ptr<TPaletteHandle> palette);
    // Gives the palette to the caller; the bitmap has none afterwards.
    HPALETTE ReleasePalette();

    // Switching the format converts the pixels: to 8 bits or fewer each pixel
    // takes its nearest entry of the palette (or of the standard table of the
    // depth when there is none: black and white, the 16 VGA colours, the 20
    // static colours); deeper formats keep them (15 and 16 bits drop low bits).
    TPixelFormat PixelFormat() const { return pixelFormat_; }
    void SetPixelFormat(TPixelFormat format);
    // Monochrome: only black and white, one bit per pixel. Switching on
    // makes white pixels white and every other pixel black.
    bool Monochrome() const;
    void SetMonochrome(bool value);
    // bmDIB for the row formats, bmDDB for device-dependent bitmaps; switching
    // to bmDIB gives a device bitmap the rows of pf24bit (pf1bit when monochrome).
    TBitmapHandleType HandleType() const;
    void SetHandleType(TBitmapHandleType type);

    // Row y (0 the top) in the pixel format: pf1bit a bit per pixel, most
    // significant first; pf4bit the high nibble first; pf8bit an index;
    // pf15bit/pf16bit 5-5-5 / 5-6-5 little-endian words; pf24bit blue,
    // green, red; pf32bit blue, green, red, 0. Writes through the pointer show
    // in the picture from the next drawing or reading on. A device-dependent
    // bitmap becomes pf24bit first. A row outside the bitmap raises
    // EInvalidGraphicOperation.
    void* ScanLine(int y);
    // Bytes of one row: DibRowBytes of the width at the format's depth.
    int64_t ScanLineBytes() const;

    // A copy of source's size, pixels, format and palette.
    void Assign(TBitmap& source);

    // A BMP file (every header size, 1 to 32 bits, RLE, top-down); the pixel
    // format becomes the file's depth and its colour table the palette. A
    // file that cannot be read raises EInvalidGraphic (LoadFromFile: EFOpenError
    // for a missing file) and leaves the bitmap as it was.
    void LoadFromStream(TStream& stream);
    void LoadFromFile(const std::string& fileName);
    // Writes the bitmap as a BMP file in its pixel format (24 bits for pfDevice).
    void SaveToStream(TStream& stream);

  private:
    friend struct TBitmapAccess;  // the Qt side of the layer
    void Attach(HBITMAP handle);
    void ApplyColorTable();
    int width_ = 0;
    int height_ = 0;
    int depth_ = 24;
    HDC dc_ = nullptr;
    HBITMAP handle_ = nullptr;  // owned
    TPixelFormat pixelFormat_ = pfDevice;
    std::unique_ptr<TPaletteHandle> palette_;
    std::unique_ptr<TCanvas> canvas_;
};
