#include "platform/graphics/gdi.h"

#include <QGlyphRun>
#include <QPainterPath>
#include <QRegion>
#include <algorithm>
#include <array>
#include <vector>

#include "platform/graphics/qt_bridge_p.h"
#include "platform/graphics/screen.h"

// ---- Colours ----------------------------------------------------------------

QColor ToQColor(TColor color) {
    TColor rgb = ColorToRGB(color);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

namespace {

// The colour a DC really puts down: a 1-bit surface knows only black and white.
QColor DrawColor(const TDeviceContext& dc, TColor color) {
    QColor c = QColor(ResolveColor(dc, color));
    if (dc.depth == 1) return c.red() + c.green() + c.blue() >= 3 * 128 ? Qt::white : Qt::black;
    return c;
}

int RegionKind(const TRegion& region) {
    if (region.Rects.empty()) return NULLREGION;
    return region.Rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

TRect Intersect(const TRect& a, const TRect& b) {
    return {std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
            std::min(a.Bottom, b.Bottom)};
}

TRect Normalized(int left, int top, int right, int bottom) {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    return {left, top, right, bottom};
}

TRect SurfaceOf(const TDeviceContext& dc) {
    // A window's paint DC is bounded by the window, in its own coordinates;
    // only the DC of the whole screen is bounded by the screen.
    if (dc.isScreen && dc.external == nullptr) return {0, 0, ScreenWidth(), ScreenHeight()};
    return {0, 0, dc.width, dc.height};
}

// The pixels [left, right) x [top, bottom) in one colour.
void FillBox(QPainter* p, int left, int top, int right, int bottom, const QColor& color) {
    if (right > left && bottom > top)
        p->fillRect(QRect(left, top, right - left, bottom - top), color);
}

void FillRegion(QPainter* p, const TRegion& region, const QColor& color) {
    for (const TRect& r : region.Rects) FillBox(p, r.Left, r.Top, r.Right, r.Bottom, color);
}

// A frame w pixels wide along the inside of [l, r) x [t, b).
void FillRing(QPainter* p, int l, int t, int r, int b, int w, const QColor& color) {
    if (2 * w >= r - l || 2 * w >= b - t) {
        FillBox(p, l, t, r, b, color);
        return;
    }
    FillBox(p, l, t, r, t + w, color);
    FillBox(p, l, b - w, r, b, color);
    FillBox(p, l, t + w, l + w, b - w, color);
    FillBox(p, r - w, t + w, r, b - w, color);
}

// A one-pixel line from (x0, y0) towards (x1, y1), the end point left out.
void PixelLine(QPainter* p, int x0, int y0, int x1, int y1, const QColor& color) {
    if (y0 == y1) {
        if (x0 < x1)
            FillBox(p, x0, y0, x1, y0 + 1, color);
        else if (x0 > x1)
            FillBox(p, x1 + 1, y0, x0 + 1, y0 + 1, color);
        return;
    }
    if (x0 == x1) {
        if (y0 < y1)
            FillBox(p, x0, y0, x0 + 1, y1, color);
        else
            FillBox(p, x0, y1 + 1, x0 + 1, y0 + 1, color);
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
void WideLine(QPainter* p, int x0, int y0, int x1, int y1, int w, const QColor& color) {
    int before = w / 2, after = w - w / 2;
    if (y0 == y1) {
        FillBox(p, std::min(x0, x1) - before, y0 - before, std::max(x0, x1) + after, y0 + after,
                color);
    } else if (x0 == x1) {
        FillBox(p, x0 - before, std::min(y0, y1) - before, x0 + after, std::max(y0, y1) + after,
                color);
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
        PixelLine(p, x0, y0, x1, y1, color);
    else
        WideLine(p, x0, y0, x1, y1, dc.penWidth, color);
}

// Where a figure's outline of pen width w lies for the box [l, r) x [t, b):
// an inside-frame pen inside it, any other pen centred on its outer pixels.
TRect OutlineBox(const TDeviceContext& dc, const TRect& box) {
    int w = std::max(1, dc.penWidth);
    if (dc.penStyle == PS_INSIDEFRAME || w == 1) return box;
    int before = w / 2, after = w - w / 2 - 1;
    return {box.Left - before, box.Top - before, box.Right + after, box.Bottom + after};
}

// ---- Stock objects ----------------------------------------------------------

struct StockObjects {
    TBrushHandle white{BS_SOLID, clWhite};
    TBrushHandle ltgray{BS_SOLID, clSilver};
    TBrushHandle gray{BS_SOLID, clGray};
    TBrushHandle dkgray{BS_SOLID, 0x404040};
    TBrushHandle black{BS_SOLID, clBlack};
    TBrushHandle null{BS_NULL, clBlack};
    TPenHandle whitePen{PS_SOLID, 1, clWhite};
    TPenHandle blackPen{PS_SOLID, 1, clBlack};
    TPenHandle nullPen{PS_NULL, 1, clBlack};
    TPaletteHandle defaultPalette{StaticSystemColors()};
    std::unique_ptr<TFontHandle> systemFont;
    std::unique_ptr<TFontHandle> guiFont;
};

StockObjects& Stock() {
    static StockObjects stock;
    return stock;
}

HFONT StockFont(std::unique_ptr<TFontHandle>& slot) {
    if (!slot) {
        LOGFONT d;
        d.lfHeight = -11;
        d.lfFaceName = "MS Sans Serif";
        slot = std::make_unique<TFontHandle>(d);
    }
    return slot.get();
}

}  // namespace

HGDIOBJ GetStockObject(int index) {
    StockObjects& s = Stock();
    switch (index) {
        case WHITE_BRUSH:
            return &s.white;
        case LTGRAY_BRUSH:
            return &s.ltgray;
        case GRAY_BRUSH:
            return &s.gray;
        case DKGRAY_BRUSH:
            return &s.dkgray;
        case BLACK_BRUSH:
            return &s.black;
        case NULL_BRUSH:
            return &s.null;
        case WHITE_PEN:
            return &s.whitePen;
        case BLACK_PEN:
            return &s.blackPen;
        case NULL_PEN:
            return &s.nullPen;
        case SYSTEM_FONT:
            return StockFont(s.systemFont);
        case DEFAULT_GUI_FONT:
            return StockFont(s.guiFont);
        case DEFAULT_PALETTE:
            return &s.defaultPalette;
        default:
            return nullptr;
    }
}

HPEN CreatePen(int style, int width, TColor color) {
    return new TPenHandle(style, width, color);
}
HBRUSH CreateSolidBrush(TColor color) {
    return new TBrushHandle(BS_SOLID, color);
}

// ---- The device context -----------------------------------------------------

TDeviceContext::TDeviceContext() {
    SelectObject(this, static_cast<HPEN>(GetStockObject(BLACK_PEN)));
    SelectObject(this, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // The font is selected on first use: making a face needs the GUI application.
}

TDeviceContext::~TDeviceContext() {
    EndPainting();
    Attach(nullptr);
}

QPainter* TDeviceContext::Painter() {
    QPainter* p = external;
    if (p == nullptr) {
        if (bitmap != nullptr) bitmap->BeginPainting(this);
        if (image == nullptr || image->isNull()) return nullptr;
        if (!own_) {
            own_ = std::make_unique<QPainter>(image);
            own_->setRenderHint(QPainter::Antialiasing, false);
            own_->setRenderHint(QPainter::TextAntialiasing, depth > 1);
            clipApplied_ = false;
        }
        p = own_.get();
    }
    if (!clipApplied_) {
        // The clip is in device pixels, the drawing in logical units: the
        // clip goes on under the device placement alone, then the mapping.
        if (Mapped() && !transformTouched_) {
            original_ = p->worldTransform();
            transformTouched_ = true;
        }
        if (transformTouched_) p->setWorldTransform(base * original_);
        const bool wholeSurface = hasClip && clip.Rects.size() == 1 && clip.Rects[0].Left <= 0 &&
                                  clip.Rects[0].Top <= 0 && clip.Rects[0].Right >= width &&
                                  clip.Rects[0].Bottom >= height && width > 0 && height > 0;
        if (hasClip && !wholeSurface) {
            QRegion region;
            std::vector<QRect> rects;
            rects.reserve(clip.Rects.size());
            for (const TRect& r : clip.Rects)
                if (!r.IsEmpty()) rects.emplace_back(r.Left, r.Top, r.Width(), r.Height());
            region.setRects(rects.data(), static_cast<int>(rects.size()));
            // An empty clip must still clip everything away.
            if (rects.empty())
                p->setClipRect(QRect(0, 0, 0, 0));
            else
                p->setClipRegion(region);
        } else {
            p->setClipping(false);
        }
        if (transformTouched_) p->setWorldTransform(Mapping() * base * original_);
        clipApplied_ = true;
    }
    return p;
}

QTransform TDeviceContext::Mapping() const {
    if (mapMode != MM_ANISOTROPIC || windowExt.cx == 0 || windowExt.cy == 0) return {};
    const double sx = double(viewportExt.cx) / windowExt.cx;
    const double sy = double(viewportExt.cy) / windowExt.cy;
    return QTransform(sx, 0, 0, sy, viewportOrg.X - windowOrg.X * sx,
                      viewportOrg.Y - windowOrg.Y * sy);
}

void TDeviceContext::EndPainting() {
    if (transformTouched_ && external != nullptr) external->setWorldTransform(original_);
    transformTouched_ = false;
    if (own_) {
        own_->end();
        own_.reset();
    }
    if (bitmap != nullptr && bitmap->painting == this) bitmap->painting = nullptr;
    clipApplied_ = false;
}

bool TDeviceContext::Visible(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return false;
    if (!hasClip) return true;
    for (const TRect& r : clip.Rects)
        if (r.Left <= x && x < r.Right && r.Top <= y && y < r.Bottom) return true;
    return false;
}

namespace {

const std::shared_ptr<TFontFace>& FaceOf(HDC dc) {
    if (!dc->face) SelectObject(dc, static_cast<HFONT>(GetStockObject(SYSTEM_FONT)));
    return dc->face;
}

}  // namespace

HDC GetDC(void* /*window*/) {
    auto* dc = new TDeviceContext;
    dc->isScreen = true;
    dc->depth = ScreenColorDepth();
    return dc;
}

int ReleaseDC(void* /*window*/, HDC dc) {
    if (dc == nullptr || !dc->isScreen) return 0;
    delete dc;
    return 1;
}

// ---- Selection --------------------------------------------------------------

HFONT SelectObject(HDC dc, HFONT font) {
    if (dc == nullptr || font == nullptr) return nullptr;
    HFONT previous = dc->font;
    dc->font = font;
    dc->face = font->Face;
    return previous != nullptr ? previous : static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

HPEN SelectObject(HDC dc, HPEN pen) {
    if (dc == nullptr || pen == nullptr) return nullptr;
    HPEN previous = dc->pen;
    dc->pen = pen;
    dc->penStyle = pen->Style;
    dc->penWidth = pen->Width;
    dc->penColor = pen->Color;
    return previous;
}

HBRUSH SelectObject(HDC dc, HBRUSH brush) {
    if (dc == nullptr || brush == nullptr) return nullptr;
    HBRUSH previous = dc->brush;
    dc->brush = brush;
    dc->brushStyle = brush->Style;
    dc->brushColor = brush->Color;
    return previous;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    if (dc == nullptr || object == nullptr) return nullptr;
    if (auto* font = dynamic_cast<HFONT>(object)) return SelectObject(dc, font);
    if (auto* pen = dynamic_cast<HPEN>(object)) return SelectObject(dc, pen);
    if (auto* brush = dynamic_cast<HBRUSH>(object)) return SelectObject(dc, brush);
    if (auto* bitmap = dynamic_cast<HBITMAP>(object)) return SelectObject(dc, bitmap);
    if (auto* region = dynamic_cast<HRGN>(object))
        return reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(SelectClipRgn(dc, region)));
    return nullptr;
}

TColor SetTextColor(HDC dc, TColor color) {
    TColor previous = dc->textColor;
    dc->textColor = color;
    return previous;
}
TColor GetTextColor(HDC dc) {
    return dc->textColor;
}

TColor SetBkColor(HDC dc, TColor color) {
    TColor previous = dc->bkColor;
    dc->bkColor = color;
    return previous;
}
TColor GetBkColor(HDC dc) {
    return dc->bkColor;
}

int SetBkMode(HDC dc, int mode) {
    int previous = dc->bkMode;
    if (mode == TRANSPARENT || mode == OPAQUE) dc->bkMode = mode;
    return previous;
}
int GetBkMode(HDC dc) {
    return dc->bkMode;
}

unsigned SetTextAlign(HDC dc, unsigned align) {
    unsigned previous = dc->textAlign;
    dc->textAlign = align;
    return previous;
}
unsigned GetTextAlign(HDC dc) {
    return dc->textAlign;
}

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

// ---- Text -------------------------------------------------------------------

bool GetTextExtentPoint32(HDC dc, const char* text, int count, TSize& size) {
    if (dc == nullptr || count < 0) return false;
    TFontFace& face = *FaceOf(dc);
    size.cx = face.Width(text, count);
    size.cy = face.tm.tmHeight;
    return true;
}

bool GetTextMetrics(HDC dc, TEXTMETRIC& metrics) {
    if (dc == nullptr) return false;
    metrics = FaceOf(dc)->tm;
    return true;
}

std::string GetTextFace(HDC dc) {
    return dc == nullptr ? std::string() : FaceOf(dc)->family;
}

namespace {

// The underline and strike-out lines of a text drawn at (left, baseline),
// placed as Qt's text layout places them: the underline a rounded-up offset
// below the baseline but inside the descent, the strike-out a third of the
// ascent above it, both as thick as the font's line.
void DrawTextLines(QPainter* p, const TFontFace& face, int left, int baseline, int width) {
    const QFontMetricsF& m = *face.metricsF;
    const QPen oldPen = p->pen();
    const QBrush oldBrush = p->brush();
    p->setBrush(Qt::NoBrush);
    QPen pen = oldPen;
    pen.setStyle(Qt::SolidLine);
    pen.setWidthF(m.lineWidth());
    pen.setCapStyle(Qt::FlatCap);
    p->setPen(pen);
    const qreal x1 = left;
    const qreal x2 = left + width;
    if (face.tm.tmUnderlined) {
        const qreal offset = m.underlinePos();
        qreal adjusted = std::ceil(offset) + 0.5;
        if (offset <= m.descent()) adjusted = std::min(adjusted, m.descent() - 0.5);
        p->drawLine(QLineF(x1, baseline + adjusted, x2, baseline + adjusted));
    }
    if (face.tm.tmStruckOut) {
        const qreal y = baseline - m.ascent() / 3.0;
        p->drawLine(QLineF(x1, y, x2, y));
    }
    p->setPen(oldPen);
    p->setBrush(oldBrush);
}

// Straight into the image behind a window's painter, each glyph blended by
// the coverage Qt's rasterizer gave it. False, drawing nothing, where the
// painter must draw.
bool BlendGlyphs(TDeviceContext& dc, QPainter* p, const TRect* clip, TFontFace& face, int left,
                 int baseline, const char* text, int count, const int* dx) {
    for (int i = 0; i < count; ++i)
        if (face.Glyph(static_cast<unsigned char>(text[i])) == 0) return false;
    // Only the part of the clip that the glyphs' ink falls in is taken: the
    // clip of a window with many children has as many rectangles, and a
    // line of text meets few of them.
    TRect ink{0, 0, 0, 0};
    bool inked = false;
    for (int i = 0, x = left; i < count; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const TFontFace::Coverage& c = face.CoverageOf(byte);
        if (c.width > 0) {
            const TRect glyph{x + c.left, baseline + c.top, x + c.left + c.width,
                              baseline + c.top + c.height};
            ink = inked
                      ? TRect{std::min(ink.Left, glyph.Left), std::min(ink.Top, glyph.Top),
                              std::max(ink.Right, glyph.Right), std::max(ink.Bottom, glyph.Bottom)}
                      : glyph;
            inked = true;
        }
        x += dx != nullptr ? dx[i] : face.Width(text + i, 1);
    }
    if (clip != nullptr)
        ink = TRect{std::max(ink.Left, clip->Left), std::max(ink.Top, clip->Top),
                    std::min(ink.Right, clip->Right), std::min(ink.Bottom, clip->Bottom)};
    TRasterTarget target;
    if (!RasterTargetOf(dc, &ink, target)) return false;
    const QRgb colour = DrawColor(dc, dc.textColor).rgb();
    int x = left;
    int width = 0;
    for (int i = 0; i < count; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        BlendCoverage(target, x, baseline, face.CoverageOf(byte), colour);
        const int advance = dx != nullptr ? dx[i] : face.Width(text + i, 1);
        x += advance;
        width += advance;
    }
    if (face.tm.tmUnderlined || face.tm.tmStruckOut) DrawTextLines(p, face, left, baseline, width);
    return true;
}

// Draws the bytes as the face's glyphs at the advances measured for them (or
// the ones given), with no text layout between: what is drawn stands exactly
// where the measuring put it. False, drawing nothing, when a byte has no glyph
// in the face's font and Qt's layout must find a stand-in family.
bool DrawGlyphs(QPainter* p, TFontFace& face, int left, int baseline, const char* text, int count,
                const int* dx) {
    const QRawFont& raw = face.RawFont();
    if (!raw.isValid()) return false;
    thread_local std::vector<quint32> glyphs;
    thread_local std::vector<QPointF> positions;
    glyphs.resize(static_cast<size_t>(count));
    positions.resize(static_cast<size_t>(count));
    int x = 0;
    for (int i = 0; i < count; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const uint32_t glyph = face.Glyph(byte);
        if (glyph == 0) return false;
        glyphs[i] = glyph;
        positions[i] = QPointF(x, 0);
        x += dx != nullptr ? dx[i] : face.Width(text + i, 1);
    }
    QGlyphRun run;
    run.setRawFont(raw);
    run.setRawData(glyphs.data(), positions.data(), count);
    p->drawGlyphRun(QPointF(left, baseline), run);
    // Qt's own lines of a glyph run sit a pixel off its text layout's on
    // some surfaces; these stand where a text's lines stand everywhere.
    if (face.tm.tmUnderlined || face.tm.tmStruckOut) DrawTextLines(p, face, left, baseline, x);
    return true;
}

}  // namespace

bool ExtTextOut(HDC dc, int x, int y, unsigned options, const TRect* rect, const char* text,
                int count, const int* dx) {
    if (dc == nullptr || count < 0) return false;
    if (dc->recording != nullptr) {
        const bool hasRect = rect != nullptr;
        const TRect box = hasRect ? *rect : TRect{};
        std::string bytes(text, static_cast<size_t>(count));
        std::vector<int> advances;
        if (dx != nullptr) advances.assign(dx, dx + count);
        // The current position moves as on any DC.
        if ((dc->textAlign & TA_UPDATECP) != 0 && (dc->textAlign & TA_CENTER) != TA_CENTER) {
            int width = 0;
            if (dx != nullptr)
                for (int i = 0; i < count; ++i) width += dx[i];
            else
                width = FaceOf(dc)->Width(text, count);
            dc->position.X += (dc->textAlign & TA_CENTER) == TA_RIGHT ? -width : width;
        }
        return RecordCall(*dc, [x, y, options, hasRect, box, bytes, advances](HDC t) {
            ExtTextOut(t, x, y, options, hasRect ? &box : nullptr, bytes.data(),
                       static_cast<int>(bytes.size()),
                       advances.empty() ? nullptr : advances.data());
        });
    }
    TFontFace& face = *FaceOf(dc);
    const TEXTMETRIC& tm = face.tm;
    int width = 0;
    if (dx != nullptr) {
        for (int i = 0; i < count; ++i) width += dx[i];
    } else {
        width = face.Width(text, count);
    }

    // The reference point: given, or the current position.
    bool updateCP = (dc->textAlign & TA_UPDATECP) != 0;
    if (updateCP) {
        x = dc->position.X;
        y = dc->position.Y;
    }
    int left = x;
    switch (dc->textAlign & TA_CENTER) {
        case TA_RIGHT:
            left = x - width;
            break;
        case TA_CENTER:
            left = x - width / 2;
            break;
        default:
            break;
    }
    int top = y;
    switch (dc->textAlign & TA_BASELINE) {
        case TA_BASELINE:
            top = y - tm.tmAscent;
            break;
        case TA_BOTTOM:
            top = y - tm.tmHeight;
            break;
        default:
            break;
    }
    if (updateCP) {
        switch (dc->textAlign & TA_CENTER) {
            case TA_RIGHT:
                dc->position.X = x - width;
                break;
            case TA_CENTER:
                break;
            default:
                dc->position.X = x + width;
                break;
        }
    }

    QPainter* p = dc->Painter();
    if (p == nullptr) return true;
    bool clipped = rect != nullptr && (options & ETO_CLIPPED) != 0;
    QColor back = DrawColor(*dc, dc->bkColor);
    if (rect != nullptr && (options & ETO_OPAQUE) != 0) {
        FillBox(p, rect->Left, rect->Top, rect->Right, rect->Bottom, back);
    }
    if (clipped) {
        p->setClipRect(QRect(rect->Left, rect->Top, rect->Width(), rect->Height()),
                       dc->hasClip ? Qt::IntersectClip : Qt::ReplaceClip);
        dc->InvalidateClip();
    }
    if (dc->bkMode == OPAQUE && !(rect != nullptr && (options & ETO_OPAQUE) != 0))
        FillBox(p, left, top, left + width, top + tm.tmHeight, back);
    if (count > 0) {
        p->setPen(DrawColor(*dc, dc->textColor));
        int baseline = top + tm.tmAscent;
        if (dc->depth != 1 &&
            (BlendGlyphs(*dc, p, clipped ? rect : nullptr, face, left, baseline, text, count, dx) ||
             DrawGlyphs(p, face, left, baseline, text, count, dx))) {
            if (clipped) {
                dc->InvalidateClip();
                dc->Painter();
            }
            return true;
        }
        p->setFont(dc->depth == 1 ? face.aliasedFont : face.font);
        QString s = ToQString(text, count, face.description.lfCharSet);
        if (dx == nullptr) {
            p->drawText(QPoint(left, baseline), s);
        } else {
            // One character at a time at the advances given (single-byte code pages).
            int cx = left;
            for (int i = 0; i < count && i < s.size(); ++i) {
                p->drawText(QPoint(cx, baseline), QString(s[i]));
                cx += dx[i];
            }
        }
    }
    if (clipped) {
        dc->InvalidateClip();
        dc->Painter();
    }
    return true;
}

bool TextOut(HDC dc, int x, int y, const char* text, int count) {
    return ExtTextOut(dc, x, y, 0, nullptr, text, count, nullptr);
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
        FillBox(p, outer.Left + w, outer.Top + w, outer.Right - w, outer.Bottom - w,
                DrawColor(*dc, dc->brushColor));
    FillRing(p, outer.Left, outer.Top, outer.Right, outer.Bottom, w, DrawColor(*dc, dc->penColor));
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
            FillRegion(p, *fill, DrawColor(*dc, dc->brushColor));
        }
        return true;
    }
    int w = std::max(1, dc->penWidth);
    TRect outer = OutlineBox(*dc, box);
    std::unique_ptr<TRegion> whole(
        CreateEllipticRgn(outer.Left, outer.Top, outer.Right, outer.Bottom));
    std::unique_ptr<TRegion> inner(
        CreateEllipticRgn(outer.Left + w, outer.Top + w, outer.Right - w, outer.Bottom - w));
    std::unique_ptr<TRegion> ring(CreateRectRgn(0, 0, 0, 0));
    CombineRgn(ring.get(), whole.get(), inner.get(), RGN_DIFF);
    if (dc->brushStyle != BS_NULL) FillRegion(p, *inner, DrawColor(*dc, dc->brushColor));
    FillRegion(p, *ring, DrawColor(*dc, dc->penColor));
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
        if (fill) FillRegion(p, *fill, DrawColor(*dc, dc->brushColor));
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
        FillRing(p, rect.Left, rect.Top, rect.Right, rect.Bottom, 1, DrawColor(*dc, brush->Color));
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

// ---- Clipping ---------------------------------------------------------------

int SelectClipRgn(HDC dc, HRGN region) {
    if (dc == nullptr) return ERROR;
    dc->InvalidateClip();
    if (region == nullptr) {
        dc->hasClip = false;
        dc->clip.Rects.clear();
        return SIMPLEREGION;
    }
    dc->hasClip = true;
    dc->clip.Rects = region->Rects;
    return RegionKind(dc->clip);
}

namespace {

// A rectangle of logical units in device pixels.
TRect ToDevice(const TDeviceContext& dc, int left, int top, int right, int bottom) {
    if (dc.mapMode == MM_TEXT) return Normalized(left, top, right, bottom);
    const QRectF r = dc.Mapping().mapRect(QRectF(left, top, right - left, bottom - top));
    return Normalized(int(std::lround(r.left())), int(std::lround(r.top())),
                      int(std::lround(r.right())), int(std::lround(r.bottom())));
}

}  // namespace

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
    if (dc == nullptr) return ERROR;
    TRect r = ToDevice(*dc, left, top, right, bottom);
    std::vector<TRect> rects;
    if (!dc->hasClip) {
        TRect s = Intersect(SurfaceOf(*dc), r);
        if (!s.IsEmpty()) rects.push_back(s);
    } else {
        for (const TRect& c : dc->clip.Rects) {
            TRect s = Intersect(c, r);
            if (!s.IsEmpty()) rects.push_back(s);
        }
    }
    dc->hasClip = true;
    dc->clip.Rects = std::move(rects);
    dc->InvalidateClip();
    return RegionKind(dc->clip);
}

int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom) {
    if (dc == nullptr) return ERROR;
    TRect r = ToDevice(*dc, left, top, right, bottom);
    TRegion present;
    if (dc->hasClip)
        present.Rects = dc->clip.Rects;
    else
        present.Rects = {SurfaceOf(*dc)};
    std::unique_ptr<TRegion> cut(CreateRectRgn(r.Left, r.Top, r.Right, r.Bottom));
    CombineRgn(&dc->clip, &present, cut.get(), RGN_DIFF);
    dc->hasClip = true;
    dc->InvalidateClip();
    return RegionKind(dc->clip);
}

int GetClipBox(HDC dc, TRect& box) {
    box = {};
    if (dc == nullptr) return ERROR;
    if (dc->mapMode != MM_TEXT) {
        // The device box in logical units.
        const int mode = dc->mapMode;
        dc->mapMode = MM_TEXT;
        TRect device;
        const int kind = GetClipBox(dc, device);
        dc->mapMode = mode;
        TPoint corners[2] = {{device.Left, device.Top}, {device.Right, device.Bottom}};
        DPtoLP(dc, corners, 2);
        box = Normalized(corners[0].X, corners[0].Y, corners[1].X, corners[1].Y);
        return kind;
    }
    TRect surface = SurfaceOf(*dc);
    if (!dc->hasClip) {
        box = surface;
        return SIMPLEREGION;
    }
    TRegion visible;
    for (const TRect& c : dc->clip.Rects) {
        TRect s = Intersect(c, surface);
        if (!s.IsEmpty()) visible.Rects.push_back(s);
    }
    if (visible.Rects.empty()) return NULLREGION;
    GetRgnBox(&visible, box);
    return RegionKind(visible);
}

int GetClipRgn(HDC dc, HRGN region) {
    if (dc == nullptr || region == nullptr) return -1;
    if (!dc->hasClip) return 0;
    region->Rects = dc->clip.Rects;
    return 1;
}

// ---- Device capabilities ----------------------------------------------------

int GetDeviceCaps(HDC dc, int index) {
    if (dc == nullptr) return 0;
    int depth = dc->isScreen ? ScreenColorDepth() : dc->depth;
    TRect surface = SurfaceOf(*dc);
    switch (index) {
        case DRIVERVERSION:
            return 0x400;
        case TECHNOLOGY:
            return dc->technology;
        case HORZSIZE:
            return surface.Width() * 254 / (dc->logPixelsX * 10);
        case VERTSIZE:
            return surface.Height() * 254 / (dc->logPixelsY * 10);
        case HORZRES:
            return surface.Width();
        case VERTRES:
            return surface.Height();
        case BITSPIXEL:
            return depth;
        case PLANES:
            return 1;
        case NUMCOLORS:
            return depth == 1 ? 2 : depth <= 4 ? 16 : depth <= 8 ? 20 : -1;
        case RASTERCAPS:
            return depth == 8 ? RC_PALETTE : 0;
        case LOGPIXELSX:
            return dc->logPixelsX;
        case LOGPIXELSY:
            return dc->logPixelsY;
        case PHYSICALWIDTH:
            return dc->technology == DT_RASDISPLAY ? 0 : dc->physicalWidth;
        case PHYSICALHEIGHT:
            return dc->technology == DT_RASDISPLAY ? 0 : dc->physicalHeight;
        case PHYSICALOFFSETX:
            return dc->technology == DT_RASDISPLAY ? 0 : dc->physicalOffsetX;
        case PHYSICALOFFSETY:
            return dc->technology == DT_RASDISPLAY ? 0 : dc->physicalOffsetY;
        case SIZEPALETTE:
            return depth == 8 ? 256 : 0;
        case NUMRESERVED:
            return depth == 8 ? 20 : 0;
        default:
            return 0;
    }
}

// ---- Mapping modes ----------------------------------------------------------

int SetMapMode(HDC dc, int mode) {
    if (dc == nullptr) return 0;
    const int previous = dc->mapMode;
    if (mode == MM_TEXT || mode == MM_ANISOTROPIC) dc->mapMode = mode;
    dc->InvalidateClip();
    return previous;
}

int GetMapMode(HDC dc) {
    return dc == nullptr ? 0 : dc->mapMode;
}

namespace {

template <typename T>
bool SetPair(HDC dc, T& field, T value, T* previous) {
    if (dc == nullptr) return false;
    if (previous != nullptr) *previous = field;
    field = value;
    dc->InvalidateClip();
    return true;
}

}  // namespace

// Extents only count in the anisotropic mode, as in GDI; a zero extent is refused.
bool SetWindowExtEx(HDC dc, int x, int y, TSize* previous) {
    if (x == 0 || y == 0) return false;
    return SetPair(dc, dc->windowExt, TSize{x, y}, previous);
}
bool SetViewportExtEx(HDC dc, int x, int y, TSize* previous) {
    if (x == 0 || y == 0) return false;
    return SetPair(dc, dc->viewportExt, TSize{x, y}, previous);
}
bool SetWindowOrgEx(HDC dc, int x, int y, TPoint* previous) {
    return SetPair(dc, dc->windowOrg, TPoint{x, y}, previous);
}
bool SetViewportOrgEx(HDC dc, int x, int y, TPoint* previous) {
    return SetPair(dc, dc->viewportOrg, TPoint{x, y}, previous);
}

bool LPtoDP(HDC dc, TPoint* points, int count) {
    if (dc == nullptr || points == nullptr) return false;
    const QTransform m = dc->Mapping();
    for (int i = 0; i < count; ++i) {
        const QPointF p = m.map(QPointF(points[i].X, points[i].Y));
        points[i] = {int(std::lround(p.x())), int(std::lround(p.y()))};
    }
    return true;
}

bool DPtoLP(HDC dc, TPoint* points, int count) {
    if (dc == nullptr || points == nullptr) return false;
    const QTransform m = dc->Mapping().inverted();
    for (int i = 0; i < count; ++i) {
        const QPointF p = m.map(QPointF(points[i].X, points[i].Y));
        points[i] = {int(std::lround(p.x())), int(std::lround(p.y()))};
    }
    return true;
}
