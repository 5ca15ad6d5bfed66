#pragma once

#include <string>

#include "platform/runtime/color.h"
#include "platform/runtime/streams.h"

// PNG images are recognised but not decoded: only the chunk walk up to the
// image data, for the transparent colour of an indexed (or truecolour) PNG.
//
// Indexed (colour type 3): the palette entry of the last alpha value the tRNS
// chunk lists, that is entry (chunk length - 1); a tRNS that lists more
// entries than the palette holds gives none. Truecolour (type 2): the colour
// the tRNS chunk holds, its 16-bit samples cut to their low byte. Other
// colour types, a tRNS after the image data, and any damage give none. The
// stream's position is left as found; the file form answers false on any failure.
bool PNGTransparentColorOfStream(TStream& stream, TColor& color);
bool PNGTransparentColorOfFile(const std::string& fileName, TColor& color);
// The same walk over bytes in memory.
bool PNGTransparentColorOfBytes(const uint8_t* data, size_t size, TColor& color);
