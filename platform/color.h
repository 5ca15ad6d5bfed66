#pragma once

#include <cstdint>

// A colour as the platform stores it: 0x00BBGGRR, red in the lowest byte.
// System colours are 0x80000000 + n; the flag 0x2000000 marks a colour as
// palette-relative.
using TColor = int32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor PaletteRelativeFlag = 0x2000000;
