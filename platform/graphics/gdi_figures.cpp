#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/graphics/gdi.h"
#include "platform/graphics/gdi_p.h"
#include "platform/graphics/qt_bridge_p.h"

using namespace gdi_detail;

// Lines and figures: the pen's lines, rectangles, ellipses, polygons, fills
// and single pixels.

namespace {

// Boxes of pixels in one colour each, within bounds (in DC coordinates):
// straight into a window's buffer where the DC draws on one (the same pixels
// without the painter's machinery, costly for the many small boxes of a
// page's borders and bullets), else through the painter.
class BoxFiller {
  public:
    BoxFiller(TDeviceContext& dc, QPainter* p, const TRect& bounds) : p_(p) {
        direct_ = RasterTargetOf(dc, &bounds, target());
    }
    void Fill(int left, int top, int right, int bottom, const QColor& color) {
        if (right <= left || bottom <= top) return;
        if (direct_)
            FillDirect(target(), TRect{left, top, right, bottom}, color.rgb());
        else
            FillBox(p_, left, top, right, bottom, color);
    }

  private:
    // One for the thread: a filler lives for one drawing call.
    static TRasterTarget& target() {
        thread_local TRasterTarget t;
        return t;
    }
    QPainter* p_;
    bool direct_ = false;
};

TRect BoundsOf(const TRegion& region) {
    TRect b = region.Rects.empty() ? TRect{0, 0, 0, 0} : region.Rects.front();
    for (const TRect& r : region.Rects)
        b = TRect{std::min(b.Left, r.Left), std::min(b.Top, r.Top), std::max(b.Right, r.Right),
                  std::max(b.Bottom, r.Bottom)};
    return b;
}

void FillRegion(TDeviceContext& dc, QPainter* p, const TRegion& region, const QColor& color) {
    if (region.Rects.empty()) return;
    BoxFiller filler(dc, p, BoundsOf(region));
    for (const TRect& r : region.Rects) filler.Fill(r.Left, r.Top, r.Right, r.Bottom, color);
}

// The region moved by (dx, dy), in one colour.
void FillRegionAt(TDeviceContext& dc, QPainter* p, const TRegion& region, int dx, int dy,
                  const QColor& color) {
    if (region.Rects.empty()) return;
    const TRect b = BoundsOf(region);
    BoxFiller filler(dc, p, TRect{b.Left + dx, b.Top + dy, b.Right + dx, b.Bottom + dy});
    for (const TRect& r : region.Rects)
        filler.Fill(r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy, color);
}

// An ellipse with a pen's outline, at the origin of its outline box: the
// inside and the ring. A page paints the same few (its list bullets, its
// radio buttons) again and again, so each is made once.
struct EllipseMask {
    int Width = 0;
    int Height = 0;
    int Pen = 0;
    TRegion Inner;
    TRegion Ring;
};

const EllipseMask& MaskFor(int width, int height, int pen) {
    constexpr size_t MaxMasks = 16;
    thread_local std::vector<std::unique_ptr<EllipseMask>> masks;
    for (const auto& m : masks)
        if (m->Width == width && m->Height == height && m->Pen == pen) return *m;
    if (masks.size() >= MaxMasks) masks.erase(masks.begin());
    auto mask = std::make_unique<EllipseMask>();
    mask->Width = width;
    mask->Height = height;
    mask->Pen = pen;
    std::unique_ptr<TRegion> whole(CreateEllipticRgn(0, 0, width, height));
    std::unique_ptr<TRegion> inner(CreateEllipticRgn(pen, pen, width - pen, height - pen));
    CombineRgn(&mask->Ring, whole.get(), inner.get(), RGN_DIFF);
    mask->Inner.Rects = std::move(inner->Rects);
    masks.push_back(std::move(mask));
    return *masks.back();
}

// A frame w pixels wide along the inside of [l, r) x [t, b).
void FillRing(TDeviceContext& dc, QPainter* p, int l, int t, int r, int b, int w,
              const QColor& color) {
    BoxFiller filler(dc, p, TRect{l, t, r, b});
    if (2 * w >= r - l || 2 * w >= b - t) {
        filler.Fill(l, t, r, b, color);
        return;
    }
    filler.Fill(l, t, r, t + w, color);
    filler.Fill(l, b - w, r, b, color);
    filler.Fill(l, t + w, l + w, b - w, color);
    filler.Fill(r - w, t + w, r, b - w, color);
}

// The pixels [left, right) x [top, bottom) in one colour.
void FillPixels(TDeviceContext& dc, QPainter* p, int left, int top, int right, int bottom,
                const QColor& color) {
    if (right <= left || bottom <= top) return;
    BoxFiller(dc, p, TRect{left, top, right, bottom}).Fill(left, top, right, bottom, color);
}

// A one-pixel line from (x0, y0) towards (x1, y1), the end point left out.
void PixelLine(TDeviceContext& dc, QPainter* p, int x0, int y0, int x1, int y1,
               const QColor& color) {
    if (y0 == y1) {
        if (x0 < x1)
            FillPixels(dc, p, x0, y0, x1, y0 + 1, color);
        else if (x0 > x1)
            FillPixels(dc, p, x1 + 1, y0, x0 + 1, y0 + 1, color);
        return;
    }
    if (x0 == x1) {
        if (y0 < y1)
            FillPixels(dc, p, x0, y0, x0 + 1, y1, color);
        else
            FillPixels(dc, p, x0, y1 + 1, x0 + 1, y0 + 1, color);
        return;
    }
    std::vector<QPoint> points;
    int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    int x = x0, y = y0;
    while (x != x1 || y != y1) {
        points.emplace_back(x, y);
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
    p->save();
    p->setPen(QPen(color, 0));
    p->drawPoints(points.data(), static_cast<int>(points.size()));
    p->restore();
}

// A line with a pen w > 1 pixels wide, centred on the path and reaching half
// its width beyond both ends (so the corners of a frame drawn of such lines close).
void WideLine(TDeviceContext& dc, QPainter* p, int x0, int y0, int x1, int y1, int w,
              const QColor& color) {
    int before = w / 2, after = w - w / 2;
    if (y0 == y1) {
        FillPixels(dc, p, std::min(x0, x1) - before, y0 - before, std::max(x0, x1) + after,
                   y0 + after, color);
    } else if (x0 == x1) {
        FillPixels(dc, p, x0 - before, std::min(y0, y1) - before, x0 + after,
                   std::max(y0, y1) + after, color);
    } else {
        p->save();
        p->setPen(QPen(color, w, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        p->drawLine(x0, y0, x1, y1);
        p->restore();
    }
}

void PenLine(TDeviceContext& dc, QPainter* p, int x0, int y0, int x1, int y1) {
    if (dc.penStyle == PS_NULL) return;
    QColor color = DrawColor(dc, dc.penColor);
    if (dc.Mapped()) {
        // A pen that the mapping shrinks below one device pixel still draws
        // one pixel wide, as a thin line does on any device.
        const QTransform t = dc.Mapping() * dc.base;
        const double scale = std::min(std::abs(t.m11()), std::abs(t.m22()));
        if (scale * std::max(1, dc.penWidth) < 1.0) {
            p->save();
            p->setPen(QPen(color, 0));
            p->drawLine(x0, y0, x1, y1);
            p->restore();
            return;
        }
    }
    if (dc.penWidth <= 1)
        PixelLine(dc, p, x0, y0, x1, y1, color);
    else
        WideLine(dc, p, x0, y0, x1, y1, dc.penWidth, color);
}

// Where a figure's outline of pen width w lies for the box [l, r) x [t, b):
// an inside-frame pen inside it, any other pen centred on its outer pixels.
TRect OutlineBox(const TDeviceContext& dc, const TRect& box) {
    int w = std::max(1, dc.penWidth);
    if (dc.penStyle == PS_INSIDEFRAME || w == 1) return box;
    int before = w / 2, after = w - w / 2 - 1;
    return {box.Left - before, box.Top - before, box.Right + after, box.Bottom + after};
}

}  // namespace

// ---- Lines ------------------------------------------------------------------

bool MoveToEx(HDC dc, int x, int y, TPoint* previous) {
    if (dc == nullptr) return false;
    if (previous != nullptr) *previous = dc->position;
    dc->position = {x, y};
    return true;
}

bool GetCurrentPositionEx(HDC dc, TPoint* position) {
    if (dc == nullptr || position == nullptr) return false;
    *position = dc->position;
    return true;
}

bool LineTo(HDC dc, int x, int y) {
    if (dc == nullptr) return false;
    if (dc->recording != nullptr) {
        RecordCall(*dc, [x, y](HDC t) { LineTo(t, x, y); });
        dc->position = {x, y};
        return true;
    }
    if (QPainter* p = dc->Painter()) PenLine(*dc, p, dc->position.X, dc->position.Y, x, y);
    dc->position = {x, y};
    return true;
}

bool Polyline(HDC dc, const TPoint* points, int count) {
    if (dc == nullptr || points == nullptr || count < 2) return false;
    if (dc->recording != nullptr) {
        std::vector<TPoint> copy(points, points + count);
        return RecordCall(
            *dc, [copy](HDC t) { Polyline(t, copy.data(), static_cast<int>(copy.size())); });
    }
    if (QPainter* p = dc->Painter())
        for (int i = 0; i + 1 < count; ++i)
            PenLine(*dc, p, points[i].X, points[i].Y, points[i + 1].X, points[i + 1].Y);
    return true;
}

// ---- Figures ----------------------------------------------------------------

bool Rectangle(HDC dc, int left, int top, int right, int bottom) {
    if (dc == nullptr) return false;
    if (dc->recording != nullptr)
        return RecordCall(*dc, [=](HDC t) { Rectangle(t, left, top, right, bottom); });
    QPainter* p = dc->Painter();
    if (p == nullptr) return true;
    TRect box = Normalized(left, top, right, bottom);
    if (dc->penStyle == PS_NULL) {
        if (dc->brushStyle != BS_NULL)
            FillBox(p, box.Left, box.Top, box.Right - 1, box.Bottom - 1,
                    DrawColor(*dc, dc->brushColor));
        return true;
    }
    int w = std::max(1, dc->penWidth);
    TRect outer = OutlineBox(*dc, box);
    if (dc->brushStyle != BS_NULL)
        FillPixels(*dc, p, outer.Left + w, outer.Top + w, outer.Right - w, outer.Bottom - w,
                   DrawColor(*dc, dc->brushColor));
    FillRing(*dc, p, outer.Left, outer.Top, outer.Right, outer.Bottom, w,
             DrawColor(*dc, dc->penColor));
    return true;
}

bool Ellipse(HDC dc, int left, int top, int right, int bottom) {
    if (dc == nullptr) return false;
    if (dc->recording != nullptr)
        return RecordCall(*dc, [=](HDC t) { Ellipse(t, left, top, right, bottom); });
    QPainter* p = dc->Painter();
    if (p == nullptr) return true;
    TRect box = Normalized(left, top, right, bottom);
    if (dc->penStyle == PS_NULL) {
        if (dc->brushStyle != BS_NULL) {
            std::unique_ptr<TRegion> fill(
                CreateEllipticRgn(box.Left, box.Top, box.Right - 1, box.Bottom - 1));
            FillRegion(*dc, p, *fill, DrawColor(*dc, dc->brushColor));
        }
        return true;
    }
    const int w = std::max(1, dc->penWidth);
    const TRect outer = OutlineBox(*dc, box);
    constexpr int Near = 1 << 16;
    if (std::max({std::abs(outer.Left), std::abs(outer.Top), std::abs(outer.Right),
                  std::abs(outer.Bottom)}) < Near) {
        // The same shape wherever it lies: the one made at the origin, moved.
        const EllipseMask& mask = MaskFor(outer.Right - outer.Left, outer.Bottom - outer.Top, w);
        if (dc->brushStyle != BS_NULL)
            FillRegionAt(*dc, p, mask.Inner, outer.Left, outer.Top, DrawColor(*dc, dc->brushColor));
        FillRegionAt(*dc, p, mask.Ring, outer.Left, outer.Top, DrawColor(*dc, dc->penColor));
        return true;
    }
    std::unique_ptr<TRegion> whole(
        CreateEllipticRgn(outer.Left, outer.Top, outer.Right, outer.Bottom));
    std::unique_ptr<TRegion> inner(
        CreateEllipticRgn(outer.Left + w, outer.Top + w, outer.Right - w, outer.Bottom - w));
    std::unique_ptr<TRegion> ring(CreateRectRgn(0, 0, 0, 0));
    CombineRgn(ring.get(), whole.get(), inner.get(), RGN_DIFF);
    if (dc->brushStyle != BS_NULL) FillRegion(*dc, p, *inner, DrawColor(*dc, dc->brushColor));
    FillRegion(*dc, p, *ring, DrawColor(*dc, dc->penColor));
    return true;
}

bool Polygon(HDC dc, const TPoint* points, int count) {
    if (dc == nullptr || points == nullptr || count < 2) return false;
    if (dc->recording != nullptr) {
        std::vector<TPoint> copy(points, points + count);
        return RecordCall(
            *dc, [copy](HDC t) { Polygon(t, copy.data(), static_cast<int>(copy.size())); });
    }
    QPainter* p = dc->Painter();
    if (p == nullptr) return true;
    if (dc->brushStyle != BS_NULL && count >= 3) {
        std::unique_ptr<TRegion> fill(CreatePolygonRgn(points, count, ALTERNATE));
        if (fill) FillRegion(*dc, p, *fill, DrawColor(*dc, dc->brushColor));
    }
    for (int i = 0; i < count; ++i) {
        const TPoint& a = points[i];
        const TPoint& b = points[(i + 1) % count];
        PenLine(*dc, p, a.X, a.Y, b.X, b.Y);
    }
    return true;
}

int FillRect(HDC dc, const TRect& rect, HBRUSH brush) {
    if (dc == nullptr || brush == nullptr) return 0;
    if (brush->Style == BS_NULL) return 1;
    if (dc->recording != nullptr) {
        const TColor color = brush->Color;
        RecordCall(*dc, [rect, color](HDC t) {
            TBrushHandle b(BS_SOLID, color);
            FillRect(t, rect, &b);
        });
        return 1;
    }
    QPainter* p = dc->Painter();
    if (p == nullptr) return 1;
    const QColor color = DrawColor(*dc, brush->Color);
    // Straight into a window's buffer: the same pixels, without the
    // painter's clipping machinery (costly for a window partly covered).
    if (brush->Style == BS_SOLID) {
        TRasterTarget target;
        if (RasterTargetOf(*dc, nullptr, target)) {
            FillDirect(target, rect, color.rgb());
            return 1;
        }
    }
    if (dc->hasClip && dc->clip.Rects.size() > 1) {
        // A clip of several rectangles (a frame around a child, say) is
        // filled a rectangle at a time: the painter's own clipping of a
        // region tests every row of the whole rectangle.
        p->setClipping(false);
        for (const TRect& c : dc->clip.Rects)
            FillBox(p, std::max(rect.Left, c.Left), std::max(rect.Top, c.Top),
                    std::min(rect.Right, c.Right), std::min(rect.Bottom, c.Bottom), color);
        dc->InvalidateClip();
        return 1;
    }
    FillBox(p, rect.Left, rect.Top, rect.Right, rect.Bottom, color);
    return 1;
}

int FrameRect(HDC dc, const TRect& rect, HBRUSH brush) {
    if (dc == nullptr || brush == nullptr) return 0;
    if (brush->Style == BS_NULL) return 1;
    if (dc->recording != nullptr) {
        const TColor color = brush->Color;
        RecordCall(*dc, [rect, color](HDC t) {
            TBrushHandle b(BS_SOLID, color);
            FrameRect(t, rect, &b);
        });
        return 1;
    }
    if (QPainter* p = dc->Painter())
        FillRing(*dc, p, rect.Left, rect.Top, rect.Right, rect.Bottom, 1,
                 DrawColor(*dc, brush->Color));
    return 1;
}

COLORREF GetPixel(HDC dc, int x, int y) {
    if (dc == nullptr || dc->image == nullptr || !dc->Visible(x, y)) return CLR_INVALID;
    dc->EndPainting();
    QRgb rgb = dc->bitmap != nullptr ? dc->bitmap->Read().pixel(x, y) : dc->image->pixel(x, y);
    return static_cast<COLORREF>(qRed(rgb) | (qGreen(rgb) << 8) | (qBlue(rgb) << 16));
}

COLORREF SetPixel(HDC dc, int x, int y, TColor color) {
    if (dc == nullptr || !dc->Visible(x, y)) return CLR_INVALID;
    if (dc->recording != nullptr) {
        RecordCall(*dc, [=](HDC t) { SetPixel(t, x, y, color); });
        return static_cast<COLORREF>(ColorToRGB(color));
    }
    QColor c = DrawColor(*dc, color);
    if (QPainter* p = dc->Painter()) FillBox(p, x, y, x + 1, y + 1, c);
    return static_cast<COLORREF>(c.red() | (c.green() << 8) | (c.blue() << 16));
}
