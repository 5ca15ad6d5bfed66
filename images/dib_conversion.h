#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/gdi_bitmap.h"
#include "platform/runtime/object.h"

// Preparing pictures for the screen: a device-independent copy of a bitmap
// that can be stretched onto any DC or turned back into a device bitmap on
// the display palette, and the conversion of freshly loaded bitmaps.

// Pictures of this many bytes of rows or more are held in a separate block
// (the platform's global memory in the original); smaller ones on the heap.
constexpr int64_t DibGlobalMemoryThreshold = 65280;

class TDib : public TObject {
  public:
    // Reads the bitmap's pixels through dc (with the bitmap's palette).
    // Raises EOutOfMemory when no rows can be read (after purging the unused
    // cached images when dc is nullptr), EAbort when the rows cannot be allocated.
    TDib(HDC dc, TBitmap& bitmap);
    ~TDib() override;

    // Stretches the whole picture onto (x, y, w, h) of dc through rop.
    int DrawDIB(HDC dc, int x, int y, int w, int h, uint32_t rop);
    // A device bitmap of the picture, made on a screen DC with the display
    // palette selected and realized. The caller owns it.
    HBITMAP CreateDIBitmap();

    const BITMAPINFO& Info() const { return info_; }
    // 40, plus 4 x 2 ^ bits for 8 bits per pixel or fewer.
    int InfoSize() const { return infoSize_; }
    const uint8_t* Bits() const { return bits_; }
    int64_t ImageSize() const { return imageSize_; }
    bool InGlobalMemory() const { return global_ != nullptr; }

  private:
    void InitializeHeader(HBITMAP bitmap);
    void AllocImage(int64_t size);
    void FreeImage();
    void GetDIBits(HDC dc, HBITMAP bitmap, HPALETTE palette);

    BITMAPINFO info_{};
    int infoSize_ = 0;
    uint8_t* bits_ = nullptr;
    int64_t imageSize_ = 0;
    std::vector<uint8_t> heap_;
    std::unique_ptr<uint8_t[]> global_;
};

// The bitmap to keep for the screen; consumes bitmap (the result is bitmap
// itself or a new one). nullptr gives nullptr.
std::unique_ptr<TBitmap> ConvertForDisplay(std::unique_ptr<TBitmap> bitmap);
// The bitmap re-created as a device bitmap on the display palette; consumes
// bitmap. The result carries a copy of the display palette when it has none.
std::unique_ptr<TBitmap> DIBToDeviceBitmap(std::unique_ptr<TBitmap> bitmap);
