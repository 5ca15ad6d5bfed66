#pragma once

// The Qt side of the graphics layer, shared by its .cpp files (and by later
// parts of the layer: windows, printers, images). Never included above platform/.

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "bitmap.h"
#include "gdi.h"
#include "region.h"

// Bytes of the charset's code page as a QString (ASCII without a detour).
QString ToQString(const char* text, int count, int charset);
// A colour as drawn: system colours resolved, the high byte (palette-relative
// flag) dropped.
QColor ToQColor(TColor color);

struct TransparentStringHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// A resolved font with its metrics and the widths measured in it so far.
struct TFontFace {
    LOGFONT description;
    QFont font;          // for colour surfaces
    QFont aliasedFont;   // without anti-aliasing, for 1-bit surfaces
    std::unique_ptr<QFontMetrics> metrics;
    TEXTMETRIC tm;
    std::string family;  // the family actually used
    // Width in pixels of byte strings; emptied when it grows too large.
    std::unordered_map<std::string, int, TransparentStringHash, std::equal_to<>> widths;

    int Width(const char* text, int count);
};

// The face for a description, shared through the process-wide cache.
std::shared_ptr<TFontFace> FaceFor(const LOGFONT& description);

// A device context. It draws onto a QImage (own painter, begun on the first
// drawing and ended before the image is read or replaced) or through a
// painter that its owner keeps active; a DC with neither only measures.
class TDeviceContext {
public:
    TDeviceContext();
    ~TDeviceContext();

    // The surface.
    QImage* image = nullptr;
    QPainter* external = nullptr;
    int width = 0;
    int height = 0;
    int depth = 24;
    int technology = DT_RASDISPLAY;
    bool isScreen = false;

    // The GDI state.
    HFONT font = nullptr;
    std::shared_ptr<TFontFace> face;
    // The selected pen and brush, with their values copied: a tool's handle
    // may be freed while still selected, and the DC must not read it then.
    HPEN pen = nullptr;
    int penStyle = PS_SOLID;
    int penWidth = 1;
    TColor penColor = clBlack;
    HBRUSH brush = nullptr;
    int brushStyle = BS_SOLID;
    TColor brushColor = clWhite;
    TColor textColor = clBlack;
    TColor bkColor = clWhite;
    int bkMode = OPAQUE;
    unsigned textAlign = TA_LEFT | TA_TOP | TA_NOUPDATECP;
    TPoint position;
    bool hasClip = false;
    TRegion clip;

    // The painter to draw with, clip applied; nullptr when there is no surface.
    QPainter* Painter();
    // Ends the own painter, so the image may be read, copied or replaced.
    void EndPainting();
    // The painter's clip must be set again (the clip changed, or a call narrowed it).
    void InvalidateClip() { clipApplied_ = false; }
    // Surface bounds, intersected with the clip region.
    bool Visible(int x, int y) const;

private:
    std::unique_ptr<QPainter> own_;
    bool clipApplied_ = false;
};

// The Qt side of a bitmap.
struct TBitmapAccess {
    // The image, with painting on it ended first.
    static QImage& Image(TBitmap& bitmap);
};
