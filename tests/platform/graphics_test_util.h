#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/gdi.h"
#include "platform/graphics/screen.h"
#include "platform/runtime/color.h"

// Helpers of the graphics tests: a white bitmap to draw on, and ways to look at
// what landed on it.

// Every graphics test needs the GUI application (fonts); the screen depth and
// system colours are put back after each test.
class GraphicsTest : public ::testing::Test {
  protected:
    void SetUp() override { EnsureGuiApplication(); }
    void TearDown() override {
        ResetScreenColorDepth();
        ResetSysColors();
    }
};

// The bounds of every pixel that differs from the background colour, or an
// empty rectangle when there is none.
inline TRect InkBounds(TBitmap& bitmap, TColor background = clWhite) {
    TRect ink{bitmap.Width(), bitmap.Height(), 0, 0};
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            if (bitmap.Pixel(x, y) != background) {
                ink.Left = std::min(ink.Left, x);
                ink.Top = std::min(ink.Top, y);
                ink.Right = std::max(ink.Right, x + 1);
                ink.Bottom = std::max(ink.Bottom, y + 1);
            }
    if (ink.IsEmpty()) return {};
    return ink;
}

// Counts the pixels of one colour inside [l, r) x [t, b) of the bitmap.
inline int CountColor(TBitmap& bitmap, TColor color, const TRect& area) {
    int n = 0;
    for (int y = std::max(0, area.Top); y < std::min(bitmap.Height(), area.Bottom); ++y)
        for (int x = std::max(0, area.Left); x < std::min(bitmap.Width(), area.Right); ++x)
            if (bitmap.Pixel(x, y) == color) ++n;
    return n;
}

// Counts the pixels inside the area that differ from the background colour
// (anti-aliased text has more shades than its colour).
inline int CountInk(TBitmap& bitmap, const TRect& area, TColor background = clWhite) {
    int n = 0;
    for (int y = std::max(0, area.Top); y < std::min(bitmap.Height(), area.Bottom); ++y)
        for (int x = std::max(0, area.Left); x < std::min(bitmap.Width(), area.Right); ++x)
            if (bitmap.Pixel(x, y) != background) ++n;
    return n;
}

inline bool Inside(const TRect& r, int x, int y) {
    return r.Left <= x && x < r.Right && r.Top <= y && y < r.Bottom;
}

// Expects the bitmap to hold color exactly on the pixels of the rectangles and
// the background colour everywhere else.
inline void ExpectExactly(TBitmap& bitmap, std::initializer_list<TRect> rects, TColor color,
                          TColor background = clWhite) {
    int wrong = 0;
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x) {
            bool in = false;
            for (const TRect& r : rects) in = in || Inside(r, x, y);
            TColor expected = in ? color : background;
            if (bitmap.Pixel(x, y) != expected && wrong++ < 5)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex
                              << bitmap.Pixel(x, y) << ", expected " << expected;
        }
    EXPECT_EQ(wrong, 0);
}
