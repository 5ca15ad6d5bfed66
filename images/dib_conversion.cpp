#include "dib_conversion.h"

#include <new>

#include "display_setup.h"
#include "dither.h"
#include "image_cache.h"
#include "platform/graphics/gdi.h"

TDib::TDib(HDC dc, TBitmap& bitmap) {
    HBITMAP handle = bitmap.Handle();
    InitializeHeader(handle);
    AllocImage(DibImageBytes(info_.bmiHeader));
    try {
        GetDIBits(dc, handle, bitmap.Palette());
    } catch (...) {
        FreeImage();
        throw;
    }
}

TDib::~TDib() {
    FreeImage();
}

void TDib::InitializeHeader(HBITMAP bitmap) {
    // The bitmap's size and depth.
    BITMAP description;
    if (GetObject(bitmap, sizeof(description), &description) == 0) throw EOutOfMemory();
    int bits = description.bmPlanes * description.bmBitsPixel;
    // A colour table only for 8 bits or fewer.
    infoSize_ = bits <= 8 ? 40 + 4 * (1 << bits) : 40;
    // Rows bottom-up; 16 and 32 bits are read as 24.
    BITMAPINFOHEADER& h = info_.bmiHeader;
    h = BITMAPINFOHEADER{};
    h.biWidth = description.bmWidth;
    h.biHeight = description.bmHeight;
    h.biPlanes = 1;
    h.biBitCount = static_cast<uint16_t>(bits == 16 || bits == 32 ? 24 : bits);
    // The image size follows from the header.
    h.biSizeImage = static_cast<uint32_t>(DibImageBytes(h));
}

void TDib::AllocImage(int64_t size) {
    imageSize_ = size;
    if (size <= 0) {
        bits_ = nullptr;
        return;
    }
    if (size >= DibGlobalMemoryThreshold) {
        global_.reset(new (std::nothrow) uint8_t[static_cast<size_t>(size)]);
        if (!global_) {
            imageSize_ = 0;
            throw EAbort();  // silently: the loaders give no image
        }
        bits_ = global_.get();
    } else {
        heap_.assign(static_cast<size_t>(size), 0);
        bits_ = heap_.data();
    }
}

void TDib::FreeImage() {
    if (imageSize_ > 0) {
        global_.reset();
        heap_.clear();
        heap_.shrink_to_fit();
    }
    bits_ = nullptr;
    imageSize_ = 0;
    infoSize_ = 0;
}

void TDib::GetDIBits(HDC dc, HBITMAP bitmap, HPALETTE palette) {
    // The palette goes into the DC first, so that the bits are read in its colours.
    HPALETTE old = nullptr;
    if (palette != nullptr && dc != nullptr) {
        old = SelectPalette(dc, palette, false);
        RealizePalette(dc);
    }
    // The bits in the header's format.
    int rows = bits_ != nullptr
                   ? ::GetDIBits(dc, bitmap, 0, static_cast<unsigned>(info_.bmiHeader.biHeight),
                                 bits_, &info_, DIB_RGB_COLORS)
                   : 0;
    // The DC's own palette back.
    if (old != nullptr) SelectPalette(dc, old, false);
    // No rows read is out of memory; a screen read first drops the cache's unused pictures.
    if (rows == 0) {
        if (dc == nullptr) ImageCache().PurgeUnused();
        throw EOutOfMemory();
    }
}

int TDib::DrawDIB(HDC dc, int x, int y, int w, int h, uint32_t rop) {
    return StretchDIBits(dc, x, y, w, h, 0, 0, info_.bmiHeader.biWidth, info_.bmiHeader.biHeight,
                         bits_, &info_, DIB_RGB_COLORS, rop);
}

HBITMAP TDib::CreateDIBitmap() {
    HDC screen = GetDC(nullptr);
    HPALETTE old = nullptr;
    if (HPALETTE palette = DisplayPalette()) {
        old = SelectPalette(screen, palette, false);
        RealizePalette(screen);
    }
    HBITMAP bitmap =
        ::CreateDIBitmap(screen, &info_.bmiHeader, CBM_INIT, bits_, &info_, DIB_RGB_COLORS);
    if (old != nullptr) SelectPalette(screen, old, false);
    ReleaseDC(nullptr, screen);
    return bitmap;
}

std::unique_ptr<TBitmap> DIBToDeviceBitmap(std::unique_ptr<TBitmap> bitmap) {
    if (!bitmap) return nullptr;
    HBITMAP handle = nullptr;
    {
        // A memory DC with the bitmap and the display palette; both are selected
        // back and the DC deleted however the conversion ends.
        struct MemoryDC {
            HDC dc = CreateCompatibleDC(nullptr);
            HBITMAP oldBitmap = nullptr;
            HPALETTE oldPalette = nullptr;
            ~MemoryDC() {
                if (oldPalette != nullptr) SelectPalette(dc, oldPalette, false);
                if (oldBitmap != nullptr) SelectObject(dc, oldBitmap);
                DeleteDC(dc);
            }
        } memory;
        memory.oldBitmap = SelectObject(memory.dc, bitmap->Handle());
        if (HPALETTE palette = DisplayPalette()) {
            memory.oldPalette = SelectPalette(memory.dc, palette, false);
            RealizePalette(memory.dc);
        }
        // The device bitmap made from the bitmap's bits.
        TDib dib(memory.dc, *bitmap);
        handle = dib.CreateDIBitmap();
    }
    bitmap.reset();
    // The palette is handed over, not copied again.
    auto result = std::make_unique<TBitmap>();
    result->SetHandle(handle);
    if (result->Palette() == nullptr) result->SetPalette(ClonePalette(DisplayPalette()));
    return result;
}

std::unique_ptr<TBitmap> ConvertForDisplay(std::unique_ptr<TBitmap> bitmap) {
    if (!bitmap) return nullptr;
    TPixelFormat format = bitmap->PixelFormat();
    // A true-colour screen takes paletted pictures as device bitmaps, the others as they are.
    if (DisplayColorBits() > 8) {
        if (format == pfDevice || format == pf1bit || format == pf4bit || format == pf8bit)
            return DIBToDeviceBitmap(std::move(bitmap));
        return bitmap;
    }
    // A palette screen: a DIB is dithered to the display palette, anything else converted.
    if (bitmap->HandleType() == bmDIB) return DitherForDisplay(bitmap.get());
    return DIBToDeviceBitmap(std::move(bitmap));
}
