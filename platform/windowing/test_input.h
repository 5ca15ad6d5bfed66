#pragma once

#include <cstdint>
#include <vector>

#include "platform/windowing/controls.h"
#include "platform/windowing/scroll_bar.h"

// Input for tests, made as the window system makes it: toolkit events sent to
// a control's window, so that they pass through the same translation as a
// person's mouse and keys. Coordinates are the control's. As on screen, the
// moves and the release of a press go to the control pressed (coordinates
// mapped), and from there to a control that took the capture during it.
namespace test_input {

// Buttons held during a move are given in shift (ssLeft, ssRight, ssMiddle).
void MouseDown(TControl* control, TMouseButton button, int x, int y, TShiftState shift = {});
void MouseUp(TControl* control, TMouseButton button, int x, int y, TShiftState shift = {});
void MouseMove(TControl* control, int x, int y, TShiftState shift = {});
// Press and release.
void Click(TControl* control, TMouseButton button, int x, int y, TShiftState shift = {});
// The sequence of a double click: press, release, double-click press, release.
void DoubleClick(TControl* control, TMouseButton button, int x, int y, TShiftState shift = {});
// delta: 120 per notch, positive away from the user.
void Wheel(TControl* control, int delta, int x, int y, TShiftState shift = {});

// Press and release of a virtual key; ch, when not 0, is the character it
// types (ANSI). Letters type their lower-case letter unless shift holds ssShift.
void Key(TControl* control, uint16_t key, TShiftState shift = {});
void Key(TControl* control, uint16_t key, TShiftState shift, char ch);

// The parts of a scroll bar, where the style draws them: the two arrows, the
// track before and after the thumb, the thumb.
enum ScrollBarPart { LineUpArrow, LineDownArrow, PageUpTrack, PageDownTrack, Thumb };
TRect ScrollBarPartRect(TScrollBar* bar, ScrollBarPart part);

// Shows the control's top-level window and waits until it is active, so
// that focus and key events behave as on a desktop.
void ActivateWindow(TControl* control);
// Paints the control now and answers the colour of a pixel of it as shown on screen.
TColor ShownPixel(TControl* control, int x, int y);
// Every pixel the control shows, painted in one go (row after row).
std::vector<TColor> ShownPixels(TControl* control);

}  // namespace test_input
