#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/font.h"
#include "platform/graphics/gdi.h"
#include "platform/graphics/graphics.h"
#include "platform/runtime/object.h"

// The class library's canvas: a DC with a font, a pen and a brush of its own.
// Before it draws or measures, the canvas selects whichever of its tools
// changed since it last selected them (font: also its colour as text colour;
// brush: also the background, OPAQUE in the brush colour when solid,
// TRANSPARENT when clear). State set directly on Handle() with the GDI calls
// stays until the canvas tool it concerns changes.
class TCanvas : public TObject {
  public:
    // A canvas of its own on a DC of the virtual screen: it measures text, and
    // what it draws goes nowhere.
    TCanvas();
    // A canvas over a DC it does not own (a paint DC, a printer's DC ...).
    explicit TCanvas(HDC dc);
    ~TCanvas() override;

    TFont& Font() { return font_; }
    TPen& Pen() { return pen_; }
    TBrush& Brush() { return brush_; }
    // Assigning a font, pen or brush copies it (the class library's Font := F).
    void SetFont(const TFont& font) { font_.Assign(font); }
    void SetPen(const TPen& pen) { pen_.Assign(pen); }
    void SetBrush(const TBrush& brush) { brush_.Assign(brush); }

    // The DC with the canvas's tools selected (font, pen and brush current).
    HDC Handle();
    // Replaces the DC (nullptr: none); every tool is selected again on next use.
    void SetHandle(HDC dc);
    bool HandleAllocated() const { return dc_ != nullptr; }

    // Text in the canvas font; TextOut and TextRect honour the text alignment
    // of the DC and move the current position to the end of the text.
    int TextWidth(const std::string& text);
    int TextHeight(const std::string& text);
    TSize TextExtent(const std::string& text);
    void TextOut(int x, int y, const std::string& text);
    // Text clipped to rect; with a solid brush the rect is filled first.
    void TextRect(const TRect& rect, int x, int y, const std::string& text);

    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    TPoint PenPos();
    void SetPenPos(TPoint p) { MoveTo(p.X, p.Y); }
    void Rectangle(int left, int top, int right, int bottom);
    void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
    void Ellipse(int left, int top, int right, int bottom);
    void Polygon(const std::vector<TPoint>& points);
    void Polyline(const std::vector<TPoint>& points);
    // Fills with the brush; the pen is not involved.
    void FillRect(const TRect& rect);
    void FrameRect(const TRect& rect);

    // The clip box of the DC (the whole surface without a clip region).
    TRect ClipRect();

    // Pixel access, mostly for tests: the colour at (x, y), -1 outside.
    TColor Pixels(int x, int y);
    void SetPixels(int x, int y, TColor color);

  protected:
    // Called before every drawing call; a printer's canvas refuses to draw
    // outside a job here.
    virtual void Changing() {}
    // Called when the canvas is used without a DC; may give it one.
    virtual void CreateHandle() {}

  private:
    void BeginDrawing();
    void RequireFont();
    void RequirePen();
    void RequireBrush();

    HDC dc_ = nullptr;
    HDC ownDc_ = nullptr;  // the screen DC of a canvas made without one
    TFont font_;
    TPen pen_;
    TBrush brush_;
    // The tool versions last selected into dc_; ~0 means "not selected".
    uint32_t fontVersion_ = ~0u;
    uint32_t penVersion_ = ~0u;
    uint32_t brushVersion_ = ~0u;
};
