#include "platform/windowing/text_controls.h"

std::string CaptionWithoutAccelChars(const std::string& caption) {
    std::string shown;
    shown.reserve(caption.size());
    for (size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&') {
            if (i + 1 >= caption.size()) break;  // a lone mark at the end marks nothing
            ++i;
        }
        shown += caption[i];
    }
    return shown;
}

void TTextPanel::SetAlignment(TAlignment value) {
    alignment_ = value;
    Invalidate();
}

void TTextPanel::Paint() {
    TCustomPanel::Paint();
    const std::string text = ShowAccelChar() ? CaptionWithoutAccelChars(Caption()) : Caption();
    if (text.empty()) return;
    TCanvas& c = Canvas();
    const TRect r = ClientRect();
    const int w = c.TextWidth(text);
    int x = r.Left + 2;
    if (alignment_ == taCenter) x = r.Left + (r.Width() - w) / 2;
    if (alignment_ == taRightJustify) x = r.Right - w - 2;
    const int y = r.Top + (r.Height() - c.TextHeight(text)) / 2;
    c.Brush().SetStyle(bsClear);
    c.Font().SetColor(Enabled() ? Font().Color() : clGrayText);
    c.TextRect(r, x, y, text);
    c.Brush().SetStyle(bsSolid);
}

TLabel::TLabel(TComponent* AOwner) : TTextPanel(AOwner) {
    SetBevelOuter(bvNone);
    SetAlignment(taLeftJustify);
    SetBounds(0, 0, 65, 17);
}
