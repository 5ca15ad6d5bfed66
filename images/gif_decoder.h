#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/exceptions.h"

// The GIF block walk and LZW decoding, on bytes in memory and without any
// bitmap: a parse gives the logical screen, the colour tables and, per image,
// its descriptor, graphic control values and rows of colour indices with
// their transparency bits. gif_image.* turns the result into frames drawn on
// the screen. Every length, size and index of the file is checked before use.

// Failures of a pass over corrupt data (cut off inside a block, a code chain
// deeper than the decoder's stack, sizes beyond what we decode).
class EGIFCorrupt : public Exception {
  public:
    explicit EGIFCorrupt(std::string message = "Corrupt GIF Image")
        : Exception(std::move(message)) {}
};

struct TGIFColor {
    uint8_t Red = 0, Green = 0, Blue = 0;
    bool operator==(const TGIFColor&) const = default;
};
using TGIFColorTable = std::array<TGIFColor, 256>;

// Caps where real pictures do not go, so that a hostile header cannot ask for
// gigabytes: a frame or the animation's screen may hold at most MaxGIFPixels
// pixels (64 Mi, a photograph of 8192 x 8192), all frames of a file together
// MaxGIFTotalPixels (256 frames of 1024 x 768); larger files fail the pass,
// and the document shows its error image for them.
constexpr int MaxGIFFrames = 256;
constexpr int64_t MaxGIFPixels = int64_t(64) << 20;
constexpr int64_t MaxGIFTotalPixels = int64_t(MaxGIFFrames) * 1024 * 768;

struct TGIFFrameData {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    int ColorBits = 0;  // of the local table, 0 without one
    int Delay = 0;      // ms
    uint8_t Disposal = 0;
    bool HasLocalTable = false;
    bool Interlaced = false;
    bool Transparent = false;
    uint8_t TransparentIndex = 0;
    std::string Comment;
    // Decode pass only. The frame's own copy of its local table.
    std::unique_ptr<TGIFColorTable> LocalTable;
    // Colours the frame's indices may use: 2 ^ local bits, else 2 ^ the
    // animation's colour bits met so far (entries past a table read as black).
    int UsedColors = 0;
    // Width x Height indices, top-down, Width bytes a row; indices the data
    // never reached stay 0. Mask: 1 where the pixel is transparent.
    std::vector<uint8_t> Indices;
    std::vector<uint8_t> Mask;
};

struct ParsedGIF {
    int ScreenWidth = 0, ScreenHeight = 0;
    // The logical screen enlarged to hold every frame.
    int Width = 0, Height = 0;
    int ColorBits = 0;
    int LoopCount = 1;  // 0: endless
    bool HasGlobalTable = false;
    bool HasTransparency = false;
    TGIFColorTable GlobalColorTable{};
    std::vector<TGIFFrameData> Frames;
};

// Parses a whole file. False when the data does not begin with "GIF"; any
// other failure raises (EGIFCorrupt). With scanOnly, the blocks are walked and
// the frames counted without decoding pixels.
bool ParseGIF(const uint8_t* data, size_t size, bool scanOnly, ParsedGIF& result);

// The rows of an interlaced image of the given height in the order the data
// fills them (passes from rows 0, 4, 2, 1 with steps 8, 8, 4, 2).
std::vector<int> GIFInterlacedRowOrder(int height);

// The colour of an index under the frame's table: entries past UsedColors
// are black, as on a device whose colour table is that short.
inline TGIFColor GIFFrameColor(const TGIFFrameData& frame, const TGIFColorTable& global,
                               int index) {
    if (index >= frame.UsedColors) return {};
    return frame.LocalTable ? (*frame.LocalTable)[static_cast<size_t>(index)]
                            : global[static_cast<size_t>(index)];
}
