// The BMP path: any bytes either load as a picture that can be read back in
// every way the program reads pictures, or fail with EInvalidGraphic.
#include <cstddef>
#include <cstdint>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/screen.h"
#include "platform/runtime/streams.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnsureGuiApplication();
    TMemoryStream stream;
    stream.Write(data, static_cast<int64_t>(size));
    stream.SetPosition(0);
    TBitmap bitmap;
    try {
        bitmap.LoadFromStream(stream);
    } catch (const EInvalidGraphic&) {
        return 0;
    } catch (const EOutOfMemory&) {
        return 0;
    }
    // Rows, pixels and a copy through the DIB path.
    for (int y = 0; y < bitmap.Height(); y += 13) {
        bitmap.ScanLine(y);
        bitmap.Pixel(bitmap.Width() - 1, y);
    }
    BITMAPINFO info{};
    info.bmiHeader.biWidth = bitmap.Width();
    info.bmiHeader.biHeight = bitmap.Height();
    info.bmiHeader.biBitCount = 8;
    std::vector<uint8_t> rows(static_cast<size_t>(DibImageBytes(info.bmiHeader)));
    if (!rows.empty())
        GetDIBits(bitmap.DC(), bitmap.Handle(), 0, bitmap.Height(), rows.data(), &info,
                  DIB_RGB_COLORS);
    bitmap.SetPixelFormat(pf24bit);
    TMemoryStream saved;
    bitmap.SaveToStream(saved);
    return 0;
}
