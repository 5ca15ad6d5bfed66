/*
 * Decodes a JPEG from a file, a stream or bytes into a bitmap. The file form passes on to the
 * stream form and that to the byte form; DecodeJpeg then calls BitmapRow, which shapes the bitmap
 * at row 0 and hands out row addresses. The result reaches bitmap_ only after the decode has
 * succeeded.
 */
#include "images/jpeg_image.h"

void TJpegMod::SetPalette(HPALETTE palette) {
    palette_.clear();
    hasPalette_ = palette != nullptr;
    if (palette) palette_ = palette->Entries;
}

namespace {

struct RowContext {
    TBitmap* bitmap = nullptr;
    bool failed = false;
};

uint8_t* BitmapRow(void* context, const TJpegOutput& output, int y) {
    auto* c = static_cast<RowContext*>(context);
    // An exception let through here would leave DecodeJpeg before its jpeg_destroy_decompress, so
    // it becomes a null row, which the decoder reports as a failure.
    try {
        if (y == 0) {
            // The format first: an empty bitmap has no pixels to convert.
            if (output.BytesPerPixel == 3) {
                c->bitmap->SetPixelFormat(pf24bit);
            } else {
                std::vector<PALETTEENTRY> entries = output.Colormap;
                if (output.Grayscale) {
                    // A greyscale decode fills no colour map, so entry i becomes the grey (i, i,
                    // i): a byte of 200 shows as (200, 200, 200).
                    entries.resize(256);
                    for (int i = 0; i < 256; ++i) {
                        auto v = static_cast<uint8_t>(i);
                        entries[static_cast<size_t>(i)] = PALETTEENTRY{v, v, v, 0};
                    }
                }
                c->bitmap->SetPalette(std::make_unique<TPaletteHandle>(std::move(entries)));
                c->bitmap->SetPixelFormat(pf8bit);
            }
            c->bitmap->SetSize(output.Width, output.Height);
        }
        return static_cast<uint8_t*>(c->bitmap->ScanLine(y));
    } catch (const std::exception&) {
        c->failed = true;
        return nullptr;
    }
}

}  // namespace

bool TJpegMod::LoadFromBytes(const uint8_t* data, size_t size) {
    // Dropped first, so after a failed load TakeBitmap gives nullptr and not the previous picture.
    bitmap_.reset();
    auto bitmap = std::make_unique<TBitmap>();
    RowContext context{bitmap.get()};
    TJpegRequest request;
    request.EightBit = PixelFormat == pf8bit;
    request.Palette = hasPalette_ ? &palette_ : nullptr;
    if (!DecodeJpeg(data, size, request, output_, BitmapRow, &context, error_)) return false;
    bitmap_ = std::move(bitmap);
    return true;
}

bool TJpegMod::LoadFromStream(TStream& stream) {
    try {
        TMemoryStream memory;
        memory.LoadFromStream(stream);
        return LoadFromBytes(reinterpret_cast<const uint8_t*>(memory.Memory()),
                             static_cast<size_t>(memory.Size()));
    } catch (const std::exception& e) {
        error_ = e.what();
        return false;
    }
}

bool TJpegMod::LoadFromFile(const std::string& fileName) {
    try {
        TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
        return LoadFromStream(file);
    } catch (const std::exception& e) {
        error_ = e.what();
        return false;
    }
}
