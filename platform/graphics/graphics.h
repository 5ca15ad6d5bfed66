#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/graphics/gdi.h"
#include "platform/runtime/color.h"
#include "platform/runtime/object.h"

// The class library's drawing tools: pen and brush (font.h has the font).
// Each keeps its properties, makes its GDI handle on demand and calls OnChange
// after every change of a property (to a different value).
class TGraphicsObject : public TObject {
  public:
    std::function<void(TObject* sender)> OnChange;
    // Raised by every change; a canvas compares it to know whether the handle
    // it selected is still current.
    uint32_t Version() const { return version_; }

  protected:
    void Changed();

  private:
    uint32_t version_ = 0;
};

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };

class TPen : public TGraphicsObject {
  public:
    TPen();
    ~TPen() override;
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    int Width() const { return width_; }
    void SetWidth(int width);
    TPenStyle Style() const { return style_; }
    void SetStyle(TPenStyle style);
    void Assign(const TPen& source);
    // The pen's handle, owned by the pen and replaced after a change.
    HPEN Handle();

  private:
    TColor color_ = clBlack;
    int width_ = 1;
    TPenStyle style_ = psSolid;
    std::unique_ptr<TPenHandle> handle_;
};

enum TBrushStyle { bsSolid, bsClear };

class TBrush : public TGraphicsObject {
  public:
    TBrush();
    ~TBrush() override;
    TColor Color() const { return color_; }
    // As in the class library, giving a clear brush a colour makes it solid.
    void SetColor(TColor color);
    TBrushStyle Style() const { return style_; }
    void SetStyle(TBrushStyle style);
    void Assign(const TBrush& source);
    // The brush's handle (the null brush when clear), owned by the brush.
    HBRUSH Handle();

  private:
    TColor color_ = clWhite;
    TBrushStyle style_ = bsSolid;
    std::unique_ptr<TBrushHandle> handle_;
};
