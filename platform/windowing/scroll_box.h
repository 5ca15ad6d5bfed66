#pragma once

#include "platform/windowing/controls.h"
#include "platform/windowing/scroll_bar.h"

class TScrollBox;

// One of the two scroll bars of a scroll box. Range is the extent of what the
// box scrolls along the bar, Position how much of it lies out of view before
// the client area (0 to Range less the client extent). The bar shows when it
// is Visible and the range exceeds the client extent; a bar that does not
// show holds position 0. A move of Position moves the box's controls.
class TControlScrollBar {
  public:
    TControlScrollBar(const TControlScrollBar&) = delete;
    TControlScrollBar& operator=(const TControlScrollBar&) = delete;

    TScrollBarKind Kind() const { return kind_; }
    int Position() const { return position_; }
    void SetPosition(int value);
    int Range() const { return range_; }
    void SetRange(int value);
    bool Visible() const { return visible_; }
    void SetVisible(bool value);
    // With tracking the controls follow the thumb while it is dragged;
    // without, they move when it is let go.
    bool Tracking() const { return tracking_; }
    void SetTracking(bool value) { tracking_ = value; }
    // The step of an arrow; a notch of the wheel moves three of them.
    int Increment() const { return increment_; }
    void SetIncrement(int value);
    // Whether the bar is on the screen now.
    bool IsScrollBarVisible() const { return shown_; }
    // The bar's window (for tests and for painting into a picture).
    TScrollBar* Bar() const { return bar_; }

  private:
    friend class TScrollBox;
    TControlScrollBar(TScrollBox* box, TScrollBarKind kind);
    // The greatest position the client extent leaves.
    int MaxPosition(int clientExtent) const;

    TScrollBox* box_;
    TScrollBar* bar_;
    TScrollBarKind kind_;
    int position_ = 0;
    int range_ = 0;
    bool visible_ = true;
    bool tracking_ = false;
    int increment_ = 20;
    bool shown_ = false;
};

// A window whose controls are moved by two scroll bars along its right and
// bottom edges. The client area is what the shown bars leave; a change of it
// by a bar that comes or goes raises OnResize, as a change of size does.
// Controls placed in the box lie beneath the bars. The wheel moves the
// vertical bar when it shows (an OnMouseWheel handler is asked first).
class TScrollBox : public TWinControl {
  public:
    explicit TScrollBox(TComponent* AOwner);
    ~TScrollBox() override;

    TControlScrollBar& HorzScrollBar() { return horz_; }
    TControlScrollBar& VertScrollBar() { return vert_; }
    const TControlScrollBar& HorzScrollBar() const { return horz_; }
    const TControlScrollBar& VertScrollBar() const { return vert_; }

    TRect ClientRect() const override;

    // Moves the controls of the box (not its bars) by dx, dy.
    void ScrollBy(int dx, int dy);

  protected:
    void Resize() override;
    bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;

  private:
    friend class TControlScrollBar;
    // Shows, hides and places the bars for the current ranges and size, and
    // keeps the positions inside what the client area leaves. Answers whether
    // the client area changed.
    bool UpdateScrollBars();
    // After a change of a bar's range or visibility.
    void ScrollBarsChanged();
    bool IsOwnControl(const TControl* control) const;
    void KeepBarsOnTop();

    TControlScrollBar horz_;
    TControlScrollBar vert_;
    TPanel* corner_ = nullptr;
    bool updating_ = false;
    class ChildWatch;
    ChildWatch* watch_ = nullptr;
};
