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

// A sum of pixel distances held at the ends of int instead of wrapping: a
// page of thousands of objects at the ceiling reaches them, and what lies
// beyond is never shown.
constexpr int AddPixels(int64_t a, int64_t b) {
    return static_cast<int>(std::clamp<int64_t>(a + b, std::numeric_limits<int>::min(),
                                                std::numeric_limits<int>::max()));
}
