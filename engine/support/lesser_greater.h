#pragma once

#include <cstdint>

// Clamping helpers used throughout the engine, the viewer and the frame browser.
constexpr int32_t LesserOf(int32_t a, int32_t b) {
    return a < b ? a : b;
}
constexpr int32_t GreaterOf(int32_t a, int32_t b) {
    return a > b ? a : b;
}
