#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "images/jpeg_decoder.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/palette.h"
#include "platform/runtime/object.h"
#include "platform/runtime/streams.h"

// The JPEG graphic of the image loaders: load, choose the output, take the
// picture as a bitmap.
class TJpegMod : public TObject {
  public:
    // Output choice, set before loading.
    TPixelFormat PixelFormat = pf24bit;  // pf24bit or pf8bit
    // For pf8bit: the palette to quantize to (copied); nullptr lets libjpeg choose.
    void SetPalette(HPALETTE palette);
    // Reads the whole picture; false when it cannot be decoded (never raises).
    bool LoadFromStream(TStream& stream);
    bool LoadFromFile(const std::string& fileName);
    bool LoadFromBytes(const uint8_t* data, size_t size);
    // Known after the header: a single-component file.
    bool Grayscale() const { return output_.Grayscale; }
    const std::string& LastError() const { return error_; }
    // The decoded picture (pf24bit, or pf8bit with its palette); nullptr before a load.
    std::unique_ptr<TBitmap> TakeBitmap() { return std::move(bitmap_); }

  private:
    std::vector<PALETTEENTRY> palette_;
    bool hasPalette_ = false;
    TJpegOutput output_;
    std::unique_ptr<TBitmap> bitmap_;
    std::string error_;
};
