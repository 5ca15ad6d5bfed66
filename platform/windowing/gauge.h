#pragma once

#include "platform/windowing/controls.h"

// The progress gauge: a horizontal bar filled in ForeColor for the part of
// MinValue..MaxValue that Progress has reached (nothing below MinValue, all
// above MaxValue), on BackColor.
class TGauge : public TCustomPanel {
  public:
    explicit TGauge(TComponent* AOwner);

    int MinValue() const { return minValue_; }
    void SetMinValue(int value);
    int MaxValue() const { return maxValue_; }
    void SetMaxValue(int value);
    int Progress() const { return progress_; }
    void SetProgress(int value);
    // The percentage written over the bar.
    bool ShowText() const { return showText_; }
    void SetShowText(bool value);
    TColor ForeColor() const { return foreColor_; }
    void SetForeColor(TColor value);
    TColor BackColor() const { return backColor_; }
    void SetBackColor(TColor value);

  protected:
    void Paint() override;

  private:
    int minValue_ = 0;
    int maxValue_ = 100;
    int progress_ = 0;
    bool showText_ = true;
    TColor foreColor_ = clBlack;
    TColor backColor_ = clWhite;
};
