#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "platform/object.h"
#include "platform/palette.h"
#include "platform/streams.h"

// JPEG decoding through libjpeg. Errors of the library never end the process:
// they unwind out of the decode and are reported as a failed load. A picture
// the data ends inside of is kept as far as it was read (libjpeg fills the
// rest with grey), as the library's own tools do.

// Largest picture we decode: the bitmap limits of the platform.
struct TJpegOutput {
    int Width = 0;
    int Height = 0;
    // 3: blue, green, red per pixel; 1: one byte per pixel (an index into
    // Colormap when quantized, a grey level when greyscale).
    int BytesPerPixel = 0;
    bool Grayscale = false;
    std::vector<PALETTEENTRY> Colormap;  // quantized output only
};

struct TJpegRequest {
    // False: 24-bit output; true: 8-bit, quantized to Palette when one is
    // given (else to 256 colours libjpeg chooses); greyscale files stay grey.
    bool EightBit = false;
    const std::vector<PALETTEENTRY>* Palette = nullptr;
};

// Decodes data; rowStart(y) gives the address for row y (top-down) once the
// size is known (after header). False with a message on failure.
using TJpegRowTarget = uint8_t* (*)(void* context, const TJpegOutput& output, int y);
bool DecodeJpeg(const uint8_t* data, size_t size, const TJpegRequest& request, TJpegOutput& output,
                TJpegRowTarget rows, void* context, std::string& error);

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
