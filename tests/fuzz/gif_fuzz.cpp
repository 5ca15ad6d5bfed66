// Any byte sequence given to the GIF decoder parses, fails with EGIFCorrupt or
// is refused as no GIF; in both passes, without reading outside the data.

#include <cstddef>
#include <cstdint>

#include "images/gif_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (bool scanOnly : {true, false}) {
        ParsedGIF gif;
        try {
            if (ParseGIF(data, size, scanOnly, gif) && !scanOnly) {
                // Every frame's rows are complete and inside the animation.
                for (const TGIFFrameData& frame : gif.Frames) {
                    if (frame.Indices.size() != size_t(frame.Width) * size_t(frame.Height))
                        __builtin_trap();
                    if (frame.Left + frame.Width > gif.Width ||
                        frame.Top + frame.Height > gif.Height)
                        __builtin_trap();
                    for (uint8_t index : frame.Indices)
                        (void)GIFFrameColor(frame, gif.GlobalColorTable, index);
                }
            }
        } catch (const EGIFCorrupt&) {
        }
    }
    return 0;
}
