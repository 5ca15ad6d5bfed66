#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/palette.h"
#include "platform/runtime/object.h"

// The octree colour quantizer: a tree of depth 8 whose level d is indexed by
// bit 7 - d of red (times 4), green (times 2) and blue. Leaves sum the colours
// that reach them and count their pixels; whenever there are more leaves than
// the colours allowed, the most recently listed reducible node of the deepest
// level that has one is merged into a leaf.
class TOctreeNode : public TObject {
  public:
    bool IsLeaf = false;
    uint32_t PixelCount = 0;
    uint64_t RedSum = 0, GreenSum = 0, BlueSum = 0;
    std::array<std::unique_ptr<TOctreeNode>, 8> Children;
    // The next node of the same level in the reducible list (not owned).
    TOctreeNode* NextReducible = nullptr;
};

class TColorQuantizer : public TObject {
  public:
    static constexpr int ColorBits = 8;
    explicit TColorQuantizer(int maxColors);
    void AddColor(uint8_t r, uint8_t g, uint8_t b);
    // Adds every pixel of the bitmap, which is switched to pf24bit on the way.
    void ProcessImage(TBitmap& bitmap);
    int ColorCount() const { return leafCount_; }
    // The leaves' average colours (sum div count), depth first, children 0 to 7.
    std::vector<PALETTEENTRY> Colors() const;
    // The leaf a colour ends in: the index of its entry in Colors(), or -1 for
    // a colour that never went in.
    int LeafIndexOf(uint8_t r, uint8_t g, uint8_t b) const;

  private:
    void ReduceTree();
    std::unique_ptr<TOctreeNode> root_;
    std::array<TOctreeNode*, ColorBits> reducible_{};
    int leafCount_ = 0;
    int maxColors_;
};

// 256 entries: the stock palette's first 10 colours, up to 236 colours of the
// octree quantizer over the bitmap (black where it finds fewer), the stock
// palette's last 10 colours. The bitmap is switched to pf24bit on the way.
std::unique_ptr<TPaletteHandle> CreateOptimizedPaletteForBitmap(TBitmap& bitmap);
