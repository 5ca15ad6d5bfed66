#include "platform/graphics/gdi.h"

#include <QRegion>
#include <algorithm>
#include <vector>

#include "platform/graphics/gdi_p.h"
#include "platform/graphics/qt_bridge_p.h"
#include "platform/graphics/screen.h"

using namespace gdi_detail;

// ---- Colours ----------------------------------------------------------------

QColor ToQColor(TColor color) {
    TColor rgb = ColorToRGB(color);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

namespace {

int RegionKind(const TRegion& region) {
    if (region.Rects.empty()) return NULLREGION;
    return region.Rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

TRect Intersect(const TRect& a, const TRect& b) {
    return {std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
            std::min(a.Bottom, b.Bottom)};
}

TRect SurfaceOf(const TDeviceContext& dc) {
    // A window's paint DC is bounded by the window, in its own coordinates;
    // only the DC of the whole screen is bounded by the screen.
    if (dc.isScreen && dc.external == nullptr) return {0, 0, ScreenWidth(), ScreenHeight()};
    return {0, 0, dc.width, dc.height};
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
    // Layout selects a run's font for every piece of text, and the handles
    // of runs alike share one face: the shared pointer is copied only when
    // the face changes.
    if (dc->face != font->Face) dc->face = font->Face;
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
