#pragma once

#include <vector>

#include "platform/graphics/gdi_object.h"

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
    // Held at the largest int for a rectangle wider than int counts.
    int Width() const { return Extent(Left, Right); }
    int Height() const { return Extent(Top, Bottom); }
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }

  private:
    static int Extent(int from, int to) {
        const long long extent = static_cast<long long>(to) - from;
        return extent > 2147483647LL ? 2147483647 : static_cast<int>(extent);
    }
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
// The same shapes, only the part inside within: the cost follows the part,
// not the whole shape, so a shape far larger than where it is used stays cheap.
HRGN CreateEllipticRgn(int left, int top, int right, int bottom, const TRect& within);
HRGN CreatePolygonRgn(const TPoint* points, int count, int fillMode, const TRect& within);
bool PtInRegion(HRGN region, int x, int y);
// dest := src1 op src2 (src2 unused for RGN_COPY); answers the result kind.
int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode);
int GetRgnBox(HRGN region, TRect& box);
bool OffsetRgn(HRGN region, int dx, int dy);
