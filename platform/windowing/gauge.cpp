#include "platform/windowing/gauge.h"

#include <algorithm>

#include "platform/runtime/sysutils.h"

TGauge::TGauge(TComponent* AOwner) : TCustomPanel(AOwner) {
    SetBevelOuter(bvLowered);
    SetBounds(0, 0, 100, 100);
}

void TGauge::SetMinValue(int value) {
    minValue_ = value;
    Invalidate();
}

void TGauge::SetMaxValue(int value) {
    maxValue_ = value;
    Invalidate();
}

void TGauge::SetProgress(int value) {
    if (value == progress_) return;
    progress_ = value;
    Invalidate();
}

void TGauge::SetShowText(bool value) {
    showText_ = value;
    Invalidate();
}

void TGauge::SetForeColor(TColor value) {
    foreColor_ = value;
    Invalidate();
}

void TGauge::SetBackColor(TColor value) {
    backColor_ = value;
    Invalidate();
}

void TGauge::Paint() {
    TCustomPanel::Paint();
    TCanvas& c = Canvas();
    const TRect r = ClientRect();
    c.Brush().SetStyle(bsSolid);
    c.Brush().SetColor(backColor_);
    c.FillRect(r);
    const int range = maxValue_ - minValue_;
    const int done = std::clamp(progress_ - minValue_, 0, std::max(range, 0));
    const int percent = range > 0 ? MulDiv(done, 100, range) : 0;
    const int w = range > 0 ? MulDiv(r.Width(), done, range) : 0;
    if (w > 0) {
        c.Brush().SetColor(foreColor_);
        c.FillRect(Rect(r.Left, r.Top, r.Left + w, r.Bottom));
    }
    if (showText_) {
        const std::string text = IntToStr(percent) + "%";
        c.Brush().SetStyle(bsClear);
        c.TextOut(r.Left + (r.Width() - c.TextWidth(text)) / 2,
                  r.Top + (r.Height() - c.TextHeight(text)) / 2, text);
    }
}
