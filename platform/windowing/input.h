#pragma once

#include <cstdint>
#include <functional>

#include "platform/graphics/region.h"
#include "platform/runtime/set.h"

// Mouse buttons, modifier state and virtual key codes as the controls report
// them in their mouse and key events.

enum TMouseButton { mbLeft, mbRight, mbMiddle };

// The keys and buttons held during an event; ssDouble marks the press that
// completes a double click.
enum TShiftStateItem { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = TSet<TShiftStateItem>;

// Virtual key codes. Letters and digits are their upper-case ASCII codes ('A', '0').
enum : uint16_t {
    VK_LBUTTON = 0x01,
    VK_RBUTTON = 0x02,
    VK_CANCEL = 0x03,
    VK_MBUTTON = 0x04,
    VK_BACK = 0x08,
    VK_TAB = 0x09,
    VK_CLEAR = 0x0C,
    VK_RETURN = 0x0D,
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_MENU = 0x12,
    VK_PAUSE = 0x13,
    VK_CAPITAL = 0x14,
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_PRIOR = 0x21,
    VK_NEXT = 0x22,
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_SNAPSHOT = 0x2C,
    VK_INSERT = 0x2D,
    VK_DELETE = 0x2E,
    VK_HELP = 0x2F,
    VK_NUMPAD0 = 0x60,
    VK_MULTIPLY = 0x6A,
    VK_ADD = 0x6B,
    VK_SUBTRACT = 0x6D,
    VK_DECIMAL = 0x6E,
    VK_DIVIDE = 0x6F,
    VK_F1 = 0x70,
    VK_F12 = 0x7B,
    VK_NUMLOCK = 0x90,
    VK_SCROLL = 0x91
};

// The mouse position in screen coordinates. Loops that follow the mouse
// (auto-scrolling) read it here, so a test can move a mouse that is not there:
// SetCursorPosSource replaces the source, an empty function restores the real one.
bool GetCursorPos(TPoint& point);
void SetCursorPosSource(std::function<TPoint()> source);
