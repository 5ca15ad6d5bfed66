#pragma once

#include <string>

#include "platform/graphics/gdi.h"

class TCanvas;
class TSectionList;

// Small drawing helpers the document model shares. They keep no state, and
// every DC setting they change for their own drawing they set back, so the
// text drawn after them in the same block is not affected.

// Width in pixels of the first count characters of text in the DC's font.
int TextExtentWidth(HDC dc, const char* text, int count);

// Draws text word-wrapped into the rectangle, clipped to it, transparently:
// the ALT text of an image not shown and the placeholder of a panel. Lines
// that would not fit completely above bottom are not drawn.
void WrapTextInRect(TCanvas& canvas, int left, int top, int right, int bottom,
                    const std::string& text);

// A white box with a two-tone frame: a form control's picture on a printed page.
void DrawControlFrame(TCanvas& canvas, int left, int top, int right, int bottom, bool raised);

// The one-pixel 3-D outline of tables and cells. On white or printed pages
// silver stands in for the button highlight, which would not show.
void DrawBorder3D(const TSectionList& document, TCanvas& canvas, int left, int top, int right,
                  int bottom, bool raised);

// A device of 1 bit per pixel and 1 plane.
bool IsMonochrome(HDC dc);
// The document shows on white: printed, a white background (whatever the
// flags in the high byte say), or the window colour while that is white.
bool HasLightBackground(const TSectionList& document);
