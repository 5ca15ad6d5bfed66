#pragma once

#include <memory>
#include <string>

#include "platform/graphics/gdi_object.h"
#include "platform/graphics/region.h"
#include "platform/runtime/color.h"

// The device-context half of GDI: a DC keeps the selected font, pen and
// brush, the text colour, background mode and colour, the text alignment, the
// current position and the clip region, and draws with them. Coordinates are
// device pixels; right and bottom edges of rectangles are exclusive. Text is
// bytes in the code page of the selected font's character set.

struct TSize {
    int cx = 0;
    int cy = 0;
};

// ---- Handles ----------------------------------------------------------------

// The description a font handle is made from. lfHeight < 0: character height
// (the em) in pixels; > 0: cell height (ascent + descent); 0: a default size.
struct LOGFONT {
    int lfHeight = 0;
    int lfWidth = 0;
    int lfWeight = 400;  // FW_NORMAL; FW_BOLD 700
    bool lfItalic = false;
    bool lfUnderline = false;
    bool lfStrikeOut = false;
    int lfCharSet = 1;  // DEFAULT_CHARSET
    int lfPitchAndFamily = 0;
    std::string lfFaceName;
};

enum { FW_NORMAL = 400, FW_BOLD = 700 };
enum { DEFAULT_PITCH = 0, FIXED_PITCH = 1, VARIABLE_PITCH = 2 };

// The resolved font behind a handle, shared by every handle of the same
// description (metrics and measured widths are cached there).
struct TFontFace;

class TFontHandle : public TGdiObject {
  public:
    explicit TFontHandle(const LOGFONT& description);
    ~TFontHandle() override;
    const LOGFONT Description;
    const std::shared_ptr<TFontFace> Face;
};

enum {
    PS_SOLID = 0,
    PS_DASH = 1,
    PS_DOT = 2,
    PS_DASHDOT = 3,
    PS_DASHDOTDOT = 4,
    PS_NULL = 5,
    PS_INSIDEFRAME = 6
};

class TPenHandle : public TGdiObject {
  public:
    TPenHandle(int style, int width, TColor color) : Style(style), Width(width), Color(color) {}
    const int Style;
    const int Width;  // 0 and 1 are both one pixel
    const TColor Color;
};

enum { BS_SOLID = 0, BS_NULL = 1, BS_HOLLOW = BS_NULL };

class TBrushHandle : public TGdiObject {
  public:
    TBrushHandle(int style, TColor color) : Style(style), Color(color) {}
    const int Style;
    const TColor Color;
};

using HFONT = TFontHandle*;
using HPEN = TPenHandle*;
using HBRUSH = TBrushHandle*;

class TDeviceContext;
using HDC = TDeviceContext*;

// Stock objects belong to the system: never DeleteObject them.
enum {
    WHITE_BRUSH = 0,
    LTGRAY_BRUSH = 1,
    GRAY_BRUSH = 2,
    DKGRAY_BRUSH = 3,
    BLACK_BRUSH = 4,
    NULL_BRUSH = 5,
    HOLLOW_BRUSH = NULL_BRUSH,
    WHITE_PEN = 6,
    BLACK_PEN = 7,
    NULL_PEN = 8,
    SYSTEM_FONT = 13,
    DEFAULT_PALETTE = 15,  // the 20 static colours
    DEFAULT_GUI_FONT = 17
};
HGDIOBJ GetStockObject(int index);

HPEN CreatePen(int style, int width, TColor color);
HBRUSH CreateSolidBrush(TColor color);
HFONT CreateFontIndirect(const LOGFONT& description);

// ---- Device contexts --------------------------------------------------------

// GetDC(nullptr) is a DC of the virtual screen: it measures text and answers
// the device caps of the screen (see screen.h); drawing on it goes nowhere.
// Windows of the layer give their own DCs later. Release with ReleaseDC.
HDC GetDC(void* window);
int ReleaseDC(void* window, HDC dc);

// Selects a font, pen or brush and answers the one it replaces (of the same
// kind); a region is selected as the clip region (a copy) and answers the
// region kind. The DC never owns what is selected into it.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
HFONT SelectObject(HDC dc, HFONT font);
HPEN SelectObject(HDC dc, HPEN pen);
HBRUSH SelectObject(HDC dc, HBRUSH brush);

// Colours answer the previous value; the palette-relative flag and system
// colours are resolved only when drawing.
TColor SetTextColor(HDC dc, TColor color);
TColor GetTextColor(HDC dc);
TColor SetBkColor(HDC dc, TColor color);
TColor GetBkColor(HDC dc);

enum { TRANSPARENT = 1, OPAQUE = 2 };
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);

// Text alignment: horizontal TA_LEFT / TA_RIGHT / TA_CENTER, vertical TA_TOP /
// TA_BOTTOM / TA_BASELINE (y is the top of the cell, its bottom or the
// baseline), and TA_UPDATECP: the text starts at the current position, which
// then moves by the text's width. A new DC has TA_LEFT | TA_TOP | TA_NOUPDATECP.
enum : unsigned {
    TA_NOUPDATECP = 0,
    TA_UPDATECP = 1,
    TA_LEFT = 0,
    TA_RIGHT = 2,
    TA_CENTER = 6,
    TA_TOP = 0,
    TA_BOTTOM = 8,
    TA_BASELINE = 24
};
unsigned SetTextAlign(HDC dc, unsigned align);  // answers the previous alignment
unsigned GetTextAlign(HDC dc);

bool MoveToEx(HDC dc, int x, int y, TPoint* previous);
bool GetCurrentPositionEx(HDC dc, TPoint* position);
// A line from the current position to (x, y) with the pen, the end point itself
// not drawn; the current position becomes (x, y).
bool LineTo(HDC dc, int x, int y);
bool Polyline(HDC dc, const TPoint* points, int count);

// ETO_OPAQUE fills rect with the background colour (whatever the background
// mode); ETO_CLIPPED clips the text to rect. Without ETO_OPAQUE an OPAQUE
// background mode fills the text's cell. dx, when given, holds the advance of
// every character. Text is count bytes (no terminating NUL needed).
enum : unsigned { ETO_OPAQUE = 2, ETO_CLIPPED = 4 };
bool ExtTextOut(HDC dc, int x, int y, unsigned options, const TRect* rect, const char* text,
                int count, const int* dx);
bool TextOut(HDC dc, int x, int y, const char* text, int count);

// Width of the count bytes in the selected font (no kerning, so widths add up
// piece by piece) and the cell height tmHeight. Cached per font and string.
bool GetTextExtentPoint32(HDC dc, const char* text, int count, TSize& size);
// How many of the count bytes fit in maxExtent, in fit: the most whose
// extent, as GetTextExtentPoint32 measures them, is at most maxExtent; size
// is their extent. The bytes after the first that does not fit are not
// measured, so a line taken from a long text costs the line.
bool GetTextExtentExPoint(HDC dc, const char* text, int count, int maxExtent, int& fit,
                          TSize& size);

struct TEXTMETRIC {
    int tmHeight = 0;  // ascent + descent: the cell height
    int tmAscent = 0;
    int tmDescent = 0;
    int tmInternalLeading = 0;  // cell height less the em
    int tmExternalLeading = 0;  // the font's advised gap between lines
    int tmAveCharWidth = 0;
    int tmMaxCharWidth = 0;
    int tmWeight = 400;
    int tmOverhang = 0;  // always 0: styles are real faces, never synthesised by widening
    int tmDigitizedAspectX = 96;
    int tmDigitizedAspectY = 96;
    unsigned char tmFirstChar = 32;
    unsigned char tmLastChar = 255;
    unsigned char tmDefaultChar = 31;
    unsigned char tmBreakChar = 32;
    bool tmItalic = false;
    bool tmUnderlined = false;
    bool tmStruckOut = false;
    int tmPitchAndFamily = 0;  // TMPF_FIXED_PITCH set for a *variable* pitch font, as in GDI
    int tmCharSet = 0;
};
enum { TMPF_FIXED_PITCH = 1 };
bool GetTextMetrics(HDC dc, TEXTMETRIC& metrics);
// The face name the font resolved to (a family installed here, e.g. "Liberation Serif").
std::string GetTextFace(HDC dc);

// Figures: outline with the pen, interior with the brush. With a one-pixel pen
// Rectangle covers exactly [left, right) x [top, bottom); with PS_NULL the
// filled interior is one pixel smaller at right and bottom, as in GDI; an
// inside-frame pen of width w keeps its w pixels inside the rectangle.
bool Rectangle(HDC dc, int left, int top, int right, int bottom);
bool Ellipse(HDC dc, int left, int top, int right, int bottom);
// Closed polygon, filled by the alternate rule.
bool Polygon(HDC dc, const TPoint* points, int count);
// Fills [left, right) x [top, bottom) with the brush; neither pen nor
// selected brush are involved.
int FillRect(HDC dc, const TRect& rect, HBRUSH brush);
int FrameRect(HDC dc, const TRect& rect, HBRUSH brush);

// The colour of a pixel; CLR_INVALID outside the surface or the clip region.
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;
COLORREF GetPixel(HDC dc, int x, int y);
COLORREF SetPixel(HDC dc, int x, int y, TColor color);

// Clipping: SelectClipRgn copies the region (nullptr removes the clip);
// IntersectClipRect narrows the present clip (or the whole surface). Both
// answer the kind of the new clip (NULLREGION, SIMPLEREGION, COMPLEXREGION).
int SelectClipRgn(HDC dc, HRGN region);
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
// The bounds of what can be drawn: the clip's box, or the surface without a clip.
int GetClipBox(HDC dc, TRect& box);
// Copies the clip into region: 1 when there is one, 0 when there is none.
int GetClipRgn(HDC dc, HRGN region);

// ---- Mapping modes ----------------------------------------------------------

// MM_TEXT: one logical unit is one device pixel. MM_ANISOTROPIC: device =
// (logical - window origin) * viewport extent / window extent + viewport
// origin, on both axes apart. Clip regions stay in device pixels.
enum { MM_TEXT = 1, MM_ANISOTROPIC = 8 };
int SetMapMode(HDC dc, int mode);  // answers the previous mode
int GetMapMode(HDC dc);
bool SetWindowExtEx(HDC dc, int x, int y, TSize* previous);
bool SetViewportExtEx(HDC dc, int x, int y, TSize* previous);
bool SetWindowOrgEx(HDC dc, int x, int y, TPoint* previous);
bool SetViewportOrgEx(HDC dc, int x, int y, TPoint* previous);
bool LPtoDP(HDC dc, TPoint* points, int count);
bool DPtoLP(HDC dc, TPoint* points, int count);

// Device capabilities. A DC of the screen or of a screen-compatible bitmap
// answers the virtual screen's depth for BITSPIXEL (PLANES 1); NUMCOLORS is
// 2 at 1 bit, 16 at 4, 20 (the static colours) at 8, and -1 above 8 bits, as
// GDI has it; LOGPIXELSX/Y are 96 except on printers and their page recordings,
// which also answer the PHYSICAL* caps of their sheet.
enum {
    DRIVERVERSION = 0,
    TECHNOLOGY = 2,
    HORZSIZE = 4,
    VERTSIZE = 6,
    HORZRES = 8,
    VERTRES = 10,
    BITSPIXEL = 12,
    PLANES = 14,
    NUMCOLORS = 24,
    RASTERCAPS = 38,
    LOGPIXELSX = 88,
    LOGPIXELSY = 90,
    SIZEPALETTE = 104,
    NUMRESERVED = 106,
    PHYSICALWIDTH = 110,
    PHYSICALHEIGHT = 111,
    PHYSICALOFFSETX = 112,
    PHYSICALOFFSETY = 113
};
enum { DT_RASDISPLAY = 1, DT_RASPRINTER = 2, DT_METAFILE = 5 };
enum { RC_PALETTE = 0x0100 };
int GetDeviceCaps(HDC dc, int index);

// Bitmaps, raster operations, DIBs and palettes.
#include "platform/graphics/gdi_bitmap.h"
#include "platform/graphics/palette.h"
