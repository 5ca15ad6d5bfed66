#pragma once

#include "platform/windowing/controls.h"

// The splitter: a bar between two aligned controls. Dragging it sizes the
// control it follows along its edge (the one before it, for a bar aligned
// alLeft: the control whose right edge touches the bar's left), never below
// MinSize pixels and never so far that less than MinSize is left on the
// other side.
class TSplitter : public TCustomPanel {
  public:
    explicit TSplitter(TComponent* AOwner);

    int MinSize() const { return minSize_; }
    void SetMinSize(int value) { minSize_ = value; }

    TNotifyEvent OnMoved;

  protected:
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

  private:
    TControl* FindControl() const;
    bool vertical() const { return Align() == alLeft || Align() == alRight; }

    int minSize_ = 30;
    TControl* sizing_ = nullptr;
    int downPos_ = 0;
    int startSize_ = 0;
};
