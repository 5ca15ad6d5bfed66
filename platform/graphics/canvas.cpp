#include "platform/graphics/canvas.h"

TCanvas::TCanvas() : dc_(GetDC(nullptr)), ownDc_(dc_) {}

TCanvas::TCanvas(HDC dc) : dc_(dc) {}

TCanvas::~TCanvas() {
    if (ownDc_ != nullptr) ReleaseDC(nullptr, ownDc_);
}

void TCanvas::SetHandle(HDC dc) {
    dc_ = dc;
    fontVersion_ = penVersion_ = brushVersion_ = ~0u;
}

void TCanvas::RequireFont() {
    if (dc_ == nullptr || fontVersion_ == font_.Version()) return;
    SelectObject(dc_, font_.Handle());
    SetTextColor(dc_, font_.Color());
    fontVersion_ = font_.Version();
}

void TCanvas::RequirePen() {
    if (dc_ == nullptr || penVersion_ == pen_.Version()) return;
    SelectObject(dc_, pen_.Handle());
    penVersion_ = pen_.Version();
}

void TCanvas::RequireBrush() {
    if (dc_ == nullptr || brushVersion_ == brush_.Version()) return;
    SelectObject(dc_, brush_.Handle());
    if (brush_.Style() == bsSolid) {
        SetBkColor(dc_, ColorToRGB(brush_.Color()));
        SetBkMode(dc_, OPAQUE);
    } else {
        SetBkColor(dc_, ~ColorToRGB(brush_.Color()) & 0xFFFFFF);
        SetBkMode(dc_, TRANSPARENT);
    }
    brushVersion_ = brush_.Version();
}

void TCanvas::BeginDrawing() {
    Changing();
    if (dc_ == nullptr) CreateHandle();
}

HDC TCanvas::Handle() {
    if (dc_ == nullptr) CreateHandle();
    RequireFont();
    RequirePen();
    RequireBrush();
    return dc_;
}

TSize TCanvas::TextExtent(const std::string& text) {
    TSize size;
    if (dc_ == nullptr) CreateHandle();
    RequireFont();
    GetTextExtentPoint32(dc_, text.data(), static_cast<int>(text.size()), size);
    return size;
}

int TCanvas::TextWidth(const std::string& text) {
    return TextExtent(text).cx;
}
int TCanvas::TextHeight(const std::string& text) {
    return TextExtent(text).cy;
}

void TCanvas::TextOut(int x, int y, const std::string& text) {
    BeginDrawing();
    RequireFont();
    RequireBrush();
    ExtTextOut(dc_, x, y, 0, nullptr, text.data(), static_cast<int>(text.size()), nullptr);
    MoveTo(x + TextWidth(text), y);
}

void TCanvas::TextRect(const TRect& rect, int x, int y, const std::string& text) {
    BeginDrawing();
    RequireFont();
    RequireBrush();
    unsigned options = ETO_CLIPPED;
    if (brush_.Style() != bsClear) options |= ETO_OPAQUE;
    ExtTextOut(dc_, x, y, options, &rect, text.data(), static_cast<int>(text.size()), nullptr);
}

void TCanvas::MoveTo(int x, int y) {
    MoveToEx(dc_, x, y, nullptr);
}

void TCanvas::LineTo(int x, int y) {
    BeginDrawing();
    RequirePen();
    ::LineTo(dc_, x, y);
}

TPoint TCanvas::PenPos() {
    TPoint p;
    GetCurrentPositionEx(dc_, &p);
    return p;
}

void TCanvas::Rectangle(int left, int top, int right, int bottom) {
    BeginDrawing();
    RequirePen();
    RequireBrush();
    ::Rectangle(dc_, left, top, right, bottom);
}

void TCanvas::Ellipse(int left, int top, int right, int bottom) {
    BeginDrawing();
    RequirePen();
    RequireBrush();
    ::Ellipse(dc_, left, top, right, bottom);
}

void TCanvas::Polygon(const std::vector<TPoint>& points) {
    BeginDrawing();
    RequirePen();
    RequireBrush();
    ::Polygon(dc_, points.data(), static_cast<int>(points.size()));
}

void TCanvas::Polyline(const std::vector<TPoint>& points) {
    BeginDrawing();
    RequirePen();
    ::Polyline(dc_, points.data(), static_cast<int>(points.size()));
}

void TCanvas::FillRect(const TRect& rect) {
    BeginDrawing();
    RequireBrush();
    ::FillRect(dc_, rect, brush_.Handle());
}

void TCanvas::FrameRect(const TRect& rect) {
    BeginDrawing();
    RequireBrush();
    ::FrameRect(dc_, rect, brush_.Handle());
}

TRect TCanvas::ClipRect() {
    TRect box;
    GetClipBox(dc_, box);
    return box;
}

TColor TCanvas::Pixels(int x, int y) {
    return static_cast<TColor>(GetPixel(dc_, x, y));
}

void TCanvas::SetPixels(int x, int y, TColor color) {
    BeginDrawing();
    RequirePen();
    SetPixel(dc_, x, y, color);
}
