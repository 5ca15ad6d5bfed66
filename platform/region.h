#pragma once

#include <vector>

#include "gdi_object.h"

// Integer regions as the image maps and clipping use them: a set of pixels
// kept as rectangles. Right and bottom edges are exclusive, as in GDI.

struct TPoint {
    int X = 0;
    int Y = 0;
};

struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
};

inline TRect Rect(int left, int top, int right, int bottom) {
    return {left, top, right, bottom};
}
inline TPoint Point(int x, int y) {
    return {x, y};
}

class TRegion;
using HRGN = TRegion*;

enum { ALTERNATE = 1, WINDING = 2 };
enum { RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5 };
enum { ERROR = 0, NULLREGION = 1, SIMPLEREGION = 2, COMPLEXREGION = 3 };

// The pixels a region covers, as disjoint rectangles.
class TRegion : public TGdiObject {
  public:
    std::vector<TRect> Rects;
};

HRGN CreateRectRgn(int left, int top, int right, int bottom);
// The ellipse inscribed in the rectangle; right and bottom exclusive.
HRGN CreateEllipticRgn(int left, int top, int right, int bottom);
// fillMode WINDING or ALTERNATE; nullptr when fewer than 3 points.
HRGN CreatePolygonRgn(const TPoint* points, int count, int fillMode);
bool PtInRegion(HRGN region, int x, int y);
// dest := src1 op src2 (src2 unused for RGN_COPY); answers the result kind.
int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode);
int GetRgnBox(HRGN region, TRect& box);
bool OffsetRgn(HRGN region, int dx, int dy);
