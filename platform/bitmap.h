#pragma once

#include <cstdint>
#include <memory>

#include "canvas.h"
#include "gdi.h"
#include "object.h"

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

private:
    friend struct TBitmapAccess;  // the Qt side of the layer
    int width_ = 0;
    int height_ = 0;
    int depth_ = 24;
    HDC dc_ = nullptr;
    struct Image;
    std::unique_ptr<Image> image_;
    std::unique_ptr<TCanvas> canvas_;
};
