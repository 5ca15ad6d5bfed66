#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/runtime/color.h"
#include "platform/runtime/streams.h"

// The kind of an image by its first bytes, not by its name.
enum TImageKind : uint8_t {
    ikUnknown = 0,
    ikBmp = 1,
    ikGif = 2,
    ikGif89a = 3,
    ikPng = 4,
    ikJpeg = 5
};

// Looks at the first 5 bytes; bytes past size count as zero.
TImageKind GetImageKind(const uint8_t* bytes, size_t size);
// The first 11 bytes of the file (zero past its end). A file that cannot be
// opened raises EFOpenError.
TImageKind GetFileImageKind(const std::string& fileName);

// The transparent colour (red in the low byte) of a GIF89a whose first graphic
// control extension follows its global colour table directly. The stream's
// position is left as found; the file form answers false on any failure.
bool GIFTransparentColorOfStream(TStream& stream, TColor& color);
bool GIFTransparentColorOfFile(const std::string& fileName, TColor& color);
