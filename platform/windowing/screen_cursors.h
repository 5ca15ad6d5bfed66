#pragma once

#include <map>
#include <memory>

#include "platform/windowing/controls.h"

// The screen object of the class library: the cursor shown over the whole
// application, the table of cursors by id, the control with the focus and
// the screen's size.

// A cursor shape made by the program; Screen's table owns those registered in it.
class TCursorHandle;
using HCURSOR = TCursorHandle*;

// A cursor of width x height pixels from two 1-bit planes, rows padded to
// whole bytes, most significant bit first, as the window system takes them:
// AND 1 / XOR 0 transparent, 0/0 black, 0/1 white, 1/1 the inverted screen
// (shown black here). The hot spot is the pixel that points.
HCURSOR CreateCursor(int xHotSpot, int yHotSpot, int width, int height, const void* andPlane,
                     const void* xorPlane);
bool DestroyCursor(HCURSOR cursor);

class TScreen : public TComponent {
  public:
    TScreen();
    ~TScreen() override;

    // A cursor other than crDefault shows over every window of the program
    // (crHourGlass while a load runs); crDefault gives each control its own again.
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor value);

    // The cursor registered under id; the table owns it from then on and frees
    // the one it replaces. An id never registered answers nullptr, and a
    // control showing it has the arrow.
    HCURSOR Cursors(TCursor id) const;
    void SetCursors(TCursor id, HCURSOR cursor);

    // The control that has the keyboard focus, or nullptr.
    TWinControl* ActiveControl() const;

    int Width() const;
    int Height() const;
    // Logical resolution: 96, as every size in the program assumes.
    int PixelsPerInch() const { return 96; }

  private:
    TCursor cursor_ = crDefault;
    std::map<TCursor, HCURSOR> cursors_;
};

extern TScreen* Screen;
