#include "platform/graphics/graphics.h"

void TGraphicsObject::Changed() {
    ++version_;
    if (version_ == ~0u) version_ = 0;  // ~0 stays free for "never selected"
    if (OnChange) OnChange(this);
}

// ---- TPen -------------------------------------------------------------------

TPen::TPen() = default;
TPen::~TPen() = default;

void TPen::SetColor(TColor color) {
    if (color == color_) return;
    color_ = color;
    handle_.reset();
    Changed();
}

void TPen::SetWidth(int width) {
    if (width == width_) return;
    width_ = width;
    handle_.reset();
    Changed();
}

void TPen::SetStyle(TPenStyle style) {
    if (style == style_) return;
    style_ = style;
    handle_.reset();
    Changed();
}

void TPen::Assign(const TPen& source) {
    if (&source == this) return;
    color_ = source.color_;
    width_ = source.width_;
    style_ = source.style_;
    handle_.reset();
    Changed();
}

HPEN TPen::Handle() {
    static constexpr int Styles[] = {PS_SOLID,      PS_DASH, PS_DOT,        PS_DASHDOT,
                                     PS_DASHDOTDOT, PS_NULL, PS_INSIDEFRAME};
    if (!handle_) handle_ = std::make_unique<TPenHandle>(Styles[style_], width_, color_);
    return handle_.get();
}

// ---- TBrush -----------------------------------------------------------------

TBrush::TBrush() = default;
TBrush::~TBrush() = default;

void TBrush::SetColor(TColor color) {
    if (color == color_ && style_ == bsSolid) return;
    color_ = color;
    style_ = bsSolid;
    handle_.reset();
    Changed();
}

void TBrush::SetStyle(TBrushStyle style) {
    if (style == style_) return;
    style_ = style;
    handle_.reset();
    Changed();
}

void TBrush::Assign(const TBrush& source) {
    if (&source == this) return;
    color_ = source.color_;
    style_ = source.style_;
    handle_.reset();
    Changed();
}

HBRUSH TBrush::Handle() {
    if (!handle_)
        handle_ = std::make_unique<TBrushHandle>(style_ == bsClear ? BS_NULL : BS_SOLID, color_);
    return handle_.get();
}
