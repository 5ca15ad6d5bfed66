#include "platform/runtime/color.h"

#include <array>

namespace {

// The classic window scheme, as COLORREF values.
constexpr std::array<COLORREF, SysColorCount> ClassicScheme = {
    0xC0C0C0,  // scroll bar
    0x808000,  // desktop
    0x800000,  // active caption
    0x808080,  // inactive caption
    0xC0C0C0,  // menu
    0xFFFFFF,  // window
    0x000000,  // window frame
    0x000000,  // menu text
    0x000000,  // window text
    0xFFFFFF,  // caption text
    0xC0C0C0,  // active border
    0xC0C0C0,  // inactive border
    0x808080,  // application work space
    0x800000,  // highlight
    0xFFFFFF,  // highlight text
    0xC0C0C0,  // button face
    0x808080,  // button shadow
    0x808080,  // grey text
    0x000000,  // button text
    0xC0C0C0,  // inactive caption text
    0xFFFFFF,  // button highlight
    0x000000,  // 3-D dark shadow
    0xC0C0C0,  // 3-D light
    0x000000,  // tooltip text
    0xE1FFFF,  // tooltip background
    0x000000,  // (unused)
    0x800000,  // hot-tracked item
    0xD08410,  // active caption gradient
    0xC0C0C0,  // inactive caption gradient
};

std::array<COLORREF, SysColorCount>& Table() {
    static std::array<COLORREF, SysColorCount> table = ClassicScheme;
    return table;
}

}  // namespace

COLORREF GetSysColor(int index) {
    if (index < 0 || index >= SysColorCount) return 0;
    return Table()[index];
}

void SetSysColor(int index, COLORREF color) {
    if (index >= 0 && index < SysColorCount) Table()[index] = color & 0xFFFFFF;
}

void ResetSysColors() {
    Table() = ClassicScheme;
}

TColor ColorToRGB(TColor color) {
    if (color < 0) return static_cast<TColor>(GetSysColor(color & 0xFF));
    return color & 0xFFFFFF;
}
