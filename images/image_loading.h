#pragma once

#include <memory>
#include <string>

#include "images/image_cache.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/gdi.h"
#include "platform/runtime/streams.h"

// Image files and in-memory images to bitmaps ready for the screen, with a
// 1-bit transparency mask where the image asks for one. The kind comes from
// the first bytes; the name's extension only decides whether a GIF's or
// PNG's transparent colour is looked for. BMP, GIF (first frame) and JPEG
// decode; PNG is recognised but not decoded. None of these raise: failures
// give nullptr.

// With forDisplay the picture goes through ConvertForDisplay.
std::unique_ptr<TBitmap> LoadImageFromFile(const std::string& fileName, bool forDisplay);
std::unique_ptr<TBitmap> LoadDisplayImageFromFile(const std::string& fileName);
// transparent: in trNone or trCornerPixel (the TRANSP attribute); out the
// kind of the mask made. mask receives the mask or nullptr.
std::unique_ptr<TBitmap> LoadImageWithMaskFromFile(const std::string& fileName,
                                                   TTransparency& transparent,
                                                   std::unique_ptr<TBitmap>& mask);
// BMP or JPEG data of at least 20 bytes in a memory stream.
std::unique_ptr<TBitmap> LoadImageWithMaskFromStream(TMemoryStream* stream,
                                                     TTransparency& transparent,
                                                     std::unique_ptr<TBitmap>& mask);

// A monochrome mask, white where bitmap has the colour (the bottom-left
// pixel's without useColor); nullptr for an empty bitmap.
std::unique_ptr<TBitmap> MakeMaskFromColor(TBitmap& bitmap, bool useColor, TColor color);

// Draws bitmap stretched onto (x, y, w, h) of dc, leaving the page under the
// mask's set bits unchanged. Nothing is drawn on a monochrome device.
void StretchDrawMasked(HDC dc, TBitmap& bitmap, TBitmap& mask, int x, int y, int w, int h);
