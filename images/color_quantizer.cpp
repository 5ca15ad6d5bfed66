#include "color_quantizer.h"

#include <algorithm>

#include "platform/graphics/gdi.h"

namespace {

// Takes one bit of each channel, highest first, so level must be 0 to 7. For (200, 100, 50) level
// 0 gives bits 1, 0, 0 and child 4; level 1 gives 1, 1, 0 and child 6.
int ChildIndex(uint8_t r, uint8_t g, uint8_t b, int level) {
    const int shift = 7 - level;
    return (((r >> shift) & 1) << 2) | (((g >> shift) & 1) << 1) | ((b >> shift) & 1);
}

// Colors and LeafIndexOf both number the leaves by this walk, which keeps their indexes in step.
void CollectLeaves(const TOctreeNode& node, std::vector<const TOctreeNode*>& leaves) {
    if (node.IsLeaf) {
        leaves.push_back(&node);
        return;
    }
    for (const auto& child : node.Children)
        if (child) CollectLeaves(*child, leaves);
}

}  // namespace

TColorQuantizer::TColorQuantizer(int maxColors) : maxColors_(std::max(8, maxColors)) {}

void TColorQuantizer::AddColor(uint8_t r, uint8_t g, uint8_t b) {
    // A new node below the leaf depth is listed as reducible at its level; the
    // newest of a level heads its list.
    auto make = [this](int level) {
        auto node = std::make_unique<TOctreeNode>();
        node->IsLeaf = level == ColorBits;
        if (node->IsLeaf) {
            ++leafCount_;
        } else {
            node->NextReducible = reducible_[size_t(level)];
            reducible_[size_t(level)] = node.get();
        }
        return node;
    };
    if (!root_) root_ = make(0);
    TOctreeNode* node = root_.get();
    int level = 0;
    // The walk ends early at a node merged before, so a colour below it joins that leaf instead of
    // growing new children.
    while (!node->IsLeaf) {
        auto& child = node->Children[size_t(ChildIndex(r, g, b, level))];
        if (!child) child = make(level + 1);
        node = child.get();
        ++level;
    }
    node->RedSum += r;
    node->GreenSum += g;
    node->BlueSum += b;
    ++node->PixelCount;
    while (leafCount_ > maxColors_) ReduceTree();
}

void TColorQuantizer::ReduceTree() {
    // The deepest level with a reducible node; the root is the last resort.
    int level = ColorBits - 1;
    while (level > 0 && reducible_[size_t(level)] == nullptr) --level;
    TOctreeNode* node = reducible_[size_t(level)];
    if (node == nullptr) return;
    // Unlinked here because a node that becomes a leaf must not be picked for merging again.
    reducible_[size_t(level)] = node->NextReducible;
    node->NextReducible = nullptr;
    // The children's sums and counts become the node's own; each merged child
    // is a leaf by now, since every deeper level has no reducible node left.
    int children = 0;
    for (auto& child : node->Children) {
        if (!child) continue;
        node->RedSum += child->RedSum;
        node->GreenSum += child->GreenSum;
        node->BlueSum += child->BlueSum;
        node->PixelCount += child->PixelCount;
        child.reset();
        ++children;
    }
    node->IsLeaf = true;
    // The children go and one leaf comes: three children lower the count by 2, a lone child by 0,
    // which is why AddColor repeats the call.
    leafCount_ -= children - 1;
}

void TColorQuantizer::ProcessImage(TBitmap& bitmap) {
    // The three-byte steps below need 24-bit rows, stored as blue, green, red.
    bitmap.SetPixelFormat(pf24bit);
    for (int y = 0; y < bitmap.Height(); ++y) {
        const auto* row = static_cast<const uint8_t*>(bitmap.ScanLine(y));
        if (row == nullptr) continue;
        for (int x = 0; x < bitmap.Width(); ++x)
            AddColor(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    }
}

std::vector<PALETTEENTRY> TColorQuantizer::Colors() const {
    std::vector<const TOctreeNode*> leaves;
    if (root_) CollectLeaves(*root_, leaves);
    std::vector<PALETTEENTRY> colors;
    colors.reserve(leaves.size());
    for (const TOctreeNode* leaf : leaves) {
        const uint64_t n = std::max<uint32_t>(1, leaf->PixelCount);
        colors.push_back({static_cast<uint8_t>(leaf->RedSum / n),
                          static_cast<uint8_t>(leaf->GreenSum / n),
                          static_cast<uint8_t>(leaf->BlueSum / n), 0});
    }
    return colors;
}

// A colour never added still gets an index when its path meets a merged leaf; -1 means that the
// path breaks off.
int TColorQuantizer::LeafIndexOf(uint8_t r, uint8_t g, uint8_t b) const {
    if (!root_) return -1;
    const TOctreeNode* node = root_.get();
    for (int level = 0; !node->IsLeaf; ++level) {
        node = node->Children[size_t(ChildIndex(r, g, b, level))].get();
        if (node == nullptr) return -1;
    }
    std::vector<const TOctreeNode*> leaves;
    CollectLeaves(*root_, leaves);
    auto it = std::find(leaves.begin(), leaves.end(), node);
    return it == leaves.end() ? -1 : static_cast<int>(it - leaves.begin());
}

std::unique_ptr<TPaletteHandle> CreateOptimizedPaletteForBitmap(TBitmap& bitmap) {
    // The stock palette holds the 20 static colours, ten for each end.
    PALETTEENTRY fixed[20];
    const unsigned count =
        GetPaletteEntries(static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), 0, 20, fixed);
    TColorQuantizer quantizer(236);
    quantizer.ProcessImage(bitmap);
    std::vector<PALETTEENTRY> entries(256);
    for (size_t i = 0; i < 10 && i < count; ++i) entries[i] = fixed[i];
    std::vector<PALETTEENTRY> colors = quantizer.Colors();
    // Colour i lands at 10 + i, so the last possible one, 235, takes entry 245, just below the
    // upper stock colours.
    for (size_t i = 0; i < colors.size() && i < 236; ++i) entries[10 + i] = colors[i];
    for (size_t i = 0; i < 10 && 10 + i < count; ++i) entries[246 + i] = fixed[10 + i];
    return std::make_unique<TPaletteHandle>(std::move(entries));
}
