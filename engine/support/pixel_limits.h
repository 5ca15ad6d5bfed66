#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

// Pixel sizes from a page's attributes (the widths, heights and spaces of
// images, panels, tables, cells and rules) are held below this ceiling where
// they are read, so that sums over a row of columns or a few thousand lines
// stay inside 32 bits. Real pages never come near it.
constexpr int MaxPixels = 4'000'000;

constexpr int ClampPixels(int v) {
    return std::clamp(v, -MaxPixels, MaxPixels);
}

// Positions and heights on a page end at this depth, far beyond any real
// page: past it lines take no more room, and adding any two such figures
// stays inside 32 bits.
constexpr int MaxPageExtent = 1'000'000'000;

// A sum of pixel distances held at the page's greatest depth either way
// instead of wrapping: a page of hundreds of objects at the ceiling reaches
// it, and what lies beyond is never shown.
constexpr int AddPixels(int64_t a, int64_t b) {
    return static_cast<int>(std::clamp<int64_t>(a + b, -MaxPageExtent, MaxPageExtent));
}
