// Any bytes given to the JPEG wrapper decode or fail; libjpeg's errors never
// end the process, and rows stay inside the picture.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "images/jpeg_image.h"

namespace {

struct Rows {
    std::vector<uint8_t> pixels;
};

uint8_t* Row(void* context, const TJpegOutput& output, int y) {
    auto* rows = static_cast<Rows*>(context);
    const size_t rowBytes = size_t(output.Width) * size_t(output.BytesPerPixel);
    if (y == 0) rows->pixels.assign(rowBytes * size_t(output.Height), 0);
    if (y < 0 || y >= output.Height) __builtin_trap();
    return rows->pixels.data() + size_t(y) * rowBytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<PALETTEENTRY> palette = [] {
        std::vector<PALETTEENTRY> p;
        for (int i = 0; i < 16; ++i)
            p.push_back({uint8_t(i * 17), uint8_t(255 - i * 17), uint8_t(i * 5), 0});
        return p;
    }();
    const bool eightBit = size > 0 && (data[size - 1] & 1);
    TJpegRequest request;
    request.EightBit = eightBit;
    request.Palette = size > 1 && (data[size - 1] & 2) ? &palette : nullptr;
    TJpegOutput output;
    Rows rows;
    std::string error;
    DecodeJpeg(data, size, request, output, Row, &rows, error);
    return 0;
}
