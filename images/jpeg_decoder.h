#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics/palette.h"

// JPEG decoding through libjpeg into rows the caller provides. Errors of the
// library never end the process: they unwind out of the decode and are
// reported as a failed decode. A picture the data ends inside of is kept as
// far as it was read (libjpeg fills the rest with grey), as the library's own
// tools do. Pictures larger than the platform's bitmaps are refused.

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
