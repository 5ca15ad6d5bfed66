// The PNG chunk walk over any bytes answers a colour or none, promptly.

#include <cstddef>
#include <cstdint>

#include "images/image_kind.h"
#include "images/png_sniff.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TColor color = 0;
    PNGTransparentColorOfBytes(data, size, color);
    (void)GetImageKind(data, size);
    TMemoryStream stream;
    if (size > 0) stream.Write(data, static_cast<int64_t>(size));
    stream.SetPosition(static_cast<int64_t>(size / 2));
    GIFTransparentColorOfStream(stream, color);
    if (stream.Position() != static_cast<int64_t>(size / 2)) __builtin_trap();
    return 0;
}
