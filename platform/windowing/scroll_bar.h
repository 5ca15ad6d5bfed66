#pragma once

#include <functional>

#include "platform/windowing/controls.h"

// The scroll bar control with the window system's scroll codes. Positions are
// 32-bit. PageSize is the part of the range one view shows: the thumb is that
// large, and Position goes from Min to Max - PageSize + 1 (to Max with a
// PageSize of 0). Every move the user makes (arrows, clicks on the track,
// dragging the thumb, keys on a focused bar) comes as Scroll with its code and
// the position it leads to; the bar then takes the position Scroll left in
// ScrollPos. Setting Position from the program raises nothing.

enum TScrollBarKind { sbHorizontal, sbVertical };
enum TScrollCode {
    scLineUp,
    scLineDown,
    scPageUp,
    scPageDown,
    scPosition,
    scTrack,
    scTop,
    scBottom,
    scEndScroll
};

using TScrollEvent = std::function<void(TObject* Sender, TScrollCode ScrollCode, int& ScrollPos)>;

class TScrollBar : public TWinControl {
  public:
    // Horizontal, 121 x 17, range 0..100, steps 1, tab stop.
    explicit TScrollBar(TComponent* AOwner);
    ~TScrollBar() override;

    TScrollBarKind Kind() const { return kind_; }
    // A change of kind turns the bar: width and height swap.
    void SetKind(TScrollBarKind value);
    int Min() const { return min_; }
    void SetMin(int value) { SetParams(position_, value, max_); }
    int Max() const { return max_; }
    void SetMax(int value) { SetParams(position_, min_, value); }
    int Position() const { return position_; }
    void SetPosition(int value) { SetParams(value, min_, max_); }
    int PageSize() const { return pageSize_; }
    void SetPageSize(int value);
    int SmallChange() const { return smallChange_; }
    void SetSmallChange(int value) { smallChange_ = value; }
    int LargeChange() const { return largeChange_; }
    void SetLargeChange(int value) { largeChange_ = value; }
    // Sets range and position in one step; Max below Min is taken as Min, and
    // the position is kept inside the range.
    void SetParams(int APosition, int AMin, int AMax);

    // The greatest position (Max - PageSize + 1, at least Min).
    int MaxPosition() const;

    TScrollEvent OnScroll;

  protected:
    // Raises OnScroll; a bar of its own overrides it.
    virtual void Scroll(TScrollCode ScrollCode, int& ScrollPos);

  private:
    void UserScroll(TScrollCode code, int trackPos);
    void Apply();

    TScrollBarKind kind_ = sbHorizontal;
    int min_ = 0;
    int max_ = 100;
    int position_ = 0;
    int pageSize_ = 0;
    int smallChange_ = 1;
    int largeChange_ = 1;
    bool applying_ = false;
};

// The thickness of a scroll bar, the window system's default.
constexpr int ScrollBarThickness = 17;
