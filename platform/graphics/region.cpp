#include "platform/graphics/region.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <utility>

namespace {

// A region is worked on as horizontal bands: a run of rows [top, bottom) that
// share one sorted list of disjoint x intervals [left, right).
using Spans = std::vector<std::pair<int, int>>;

struct Band {
    int top, bottom;
    Spans spans;
};

std::vector<Band> BandsOf(const TRegion& region) {
    std::vector<int> ys;
    for (const TRect& r : region.Rects) {
        ys.push_back(r.Top);
        ys.push_back(r.Bottom);
    }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    std::vector<Band> bands;
    for (size_t i = 0; i + 1 < ys.size(); ++i) {
        Band band{ys[i], ys[i + 1], {}};
        for (const TRect& r : region.Rects)
            if (r.Top <= band.top && r.Bottom >= band.bottom)
                band.spans.push_back({r.Left, r.Right});
        std::sort(band.spans.begin(), band.spans.end());
        bands.push_back(std::move(band));
    }
    return bands;
}

Spans Normalize(Spans spans) {
    std::sort(spans.begin(), spans.end());
    Spans merged;
    for (const auto& s : spans) {
        if (s.first >= s.second) continue;
        if (!merged.empty() && s.first <= merged.back().second)
            merged.back().second = std::max(merged.back().second, s.second);
        else
            merged.push_back(s);
    }
    return merged;
}

// Combines two sorted interval lists by a boolean operation on "inside".
Spans CombineSpans(const Spans& a, const Spans& b, int mode) {
    std::vector<int> xs;
    for (const auto& s : a) xs.insert(xs.end(), {s.first, s.second});
    for (const auto& s : b) xs.insert(xs.end(), {s.first, s.second});
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    auto inside = [](const Spans& spans, int x) {
        for (const auto& s : spans)
            if (s.first <= x && x < s.second) return true;
        return false;
    };
    Spans result;
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
        bool ia = inside(a, xs[i]), ib = inside(b, xs[i]);
        bool in = false;
        switch (mode) {
            case RGN_AND:
                in = ia && ib;
                break;
            case RGN_OR:
                in = ia || ib;
                break;
            case RGN_XOR:
                in = ia != ib;
                break;
            case RGN_DIFF:
                in = ia && !ib;
                break;
            default:
                in = ia;
                break;
        }
        if (in) result.push_back({xs[i], xs[i + 1]});
    }
    return Normalize(result);
}

// Rebuilds the rectangle list from rows, joining equal neighbouring bands.
void SetFromRows(TRegion& region, const std::map<int, Spans>& rows) {
    region.Rects.clear();
    std::vector<Band> bands;
    for (const auto& [y, spans] : rows) {
        if (spans.empty()) continue;
        if (!bands.empty() && bands.back().bottom == y && bands.back().spans == spans)
            bands.back().bottom = y + 1;
        else
            bands.push_back({y, y + 1, spans});
    }
    for (const Band& band : bands)
        for (const auto& s : band.spans)
            region.Rects.push_back({s.first, band.top, s.second, band.bottom});
}

void SetFromBands(TRegion& region, std::vector<Band> bands) {
    region.Rects.clear();
    std::vector<Band> joined;
    for (Band& band : bands) {
        if (band.spans.empty()) continue;
        if (!joined.empty() && joined.back().bottom == band.top &&
            joined.back().spans == band.spans)
            joined.back().bottom = band.bottom;
        else
            joined.push_back(std::move(band));
    }
    for (const Band& band : joined)
        for (const auto& s : band.spans)
            region.Rects.push_back({s.first, band.top, s.second, band.bottom});
}

int KindOf(const TRegion& region) {
    if (region.Rects.empty()) return NULLREGION;
    return region.Rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

}  // namespace

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    auto* region = new TRegion;
    if (left < right && top < bottom) region->Rects.push_back({left, top, right, bottom});
    return region;
}

namespace {

// Every coordinate an int can hold.
constexpr TRect Everywhere{std::numeric_limits<int>::min(), std::numeric_limits<int>::min(),
                           std::numeric_limits<int>::max(), std::numeric_limits<int>::max()};

}  // namespace

HRGN CreateEllipticRgn(int left, int top, int right, int bottom) {
    return CreateEllipticRgn(left, top, right, bottom, Everywhere);
}

HRGN CreateEllipticRgn(int left, int top, int right, int bottom, const TRect& within) {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    auto* region = new TRegion;
    if (int64_t{right} - left < 1 || int64_t{bottom} - top < 1) return region;
    // A pixel belongs to the ellipse when its centre lies inside the ellipse
    // through the outer pixels' centres, widened by half a pixel.
    const double cx = (double(left) + right - 1) / 2.0, cy = (double(top) + bottom - 1) / 2.0;
    const double rx = (double(right) - left) / 2.0, ry = (double(bottom) - top) / 2.0;
    const int64_t firstRow = std::max(top, within.Top), endRow = std::min(bottom, within.Bottom);
    const int64_t firstColumn = std::max(left, within.Left);
    const int64_t endColumn = std::min(right, within.Right);
    std::map<int, Spans> rows;
    for (int64_t y = firstRow; y < endRow; ++y) {
        double dy = (double(y) - cy) / ry;
        double rest = 1.0 - dy * dy;
        if (rest < 0) continue;
        double half = rx * std::sqrt(rest);
        const int64_t x1 = std::max(static_cast<int64_t>(std::ceil(cx - half - 1e-9)), firstColumn);
        const int64_t x2 =
            std::min(static_cast<int64_t>(std::floor(cx + half + 1e-9)), endColumn - 1);
        if (x1 <= x2) rows[int(y)] = {{int(x1), int(x2 + 1)}};
    }
    SetFromRows(*region, rows);
    return region;
}

HRGN CreatePolygonRgn(const TPoint* points, int count, int fillMode) {
    return CreatePolygonRgn(points, count, fillMode, Everywhere);
}

HRGN CreatePolygonRgn(const TPoint* points, int count, int fillMode, const TRect& within) {
    if (points == nullptr || count < 3) return nullptr;
    int minY = points[0].Y, maxY = points[0].Y;
    for (int i = 1; i < count; ++i) {
        minY = std::min(minY, points[i].Y);
        maxY = std::max(maxY, points[i].Y);
    }
    auto* region = new TRegion;
    std::map<int, Spans> rows;
    struct Crossing {
        double x;
        int direction;
    };
    std::vector<Crossing> crossings;
    const double leftmost = within.Left, rightmost = within.Right;
    // Each row is sampled through its pixel centres; a pixel is inside when its
    // centre is, so right and bottom edges stay outside as GDI has it.
    const int64_t firstRow = std::max(minY, within.Top), endRow = std::min(maxY, within.Bottom);
    for (int64_t y = firstRow; y < endRow; ++y) {
        double sy = double(y) + 0.5;
        crossings.clear();
        for (int i = 0; i < count; ++i) {
            TPoint a = points[i], b = points[(i + 1) % count];
            if (a.Y == b.Y) continue;
            int direction = a.Y < b.Y ? 1 : -1;
            double y1 = std::min(a.Y, b.Y), y2 = std::max(a.Y, b.Y);
            if (sy < y1 || sy >= y2) continue;
            double x = a.X + (sy - a.Y) * (double(b.X) - a.X) / (double(b.Y) - a.Y);
            crossings.push_back({x, direction});
        }
        std::sort(crossings.begin(), crossings.end(),
                  [](const Crossing& p, const Crossing& q) { return p.x < q.x; });
        Spans spans;
        int winding = 0;
        for (size_t i = 0; i + 1 < crossings.size(); ++i) {
            winding += crossings[i].direction;
            bool in = fillMode == WINDING ? winding != 0 : ((i + 1) % 2) == 1;
            if (!in) continue;
            const double x1 = std::clamp(std::ceil(crossings[i].x - 0.5), leftmost, rightmost);
            const double x2 = std::clamp(std::ceil(crossings[i + 1].x - 0.5), leftmost, rightmost);
            if (x1 < x2) spans.push_back({static_cast<int>(x1), static_cast<int>(x2)});
        }
        spans = Normalize(spans);
        if (!spans.empty()) rows[int(y)] = spans;
    }
    SetFromRows(*region, rows);
    return region;
}

bool PtInRegion(HRGN region, int x, int y) {
    if (region == nullptr) return false;
    for (const TRect& r : region->Rects)
        if (r.Left <= x && x < r.Right && r.Top <= y && y < r.Bottom) return true;
    return false;
}

int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode) {
    if (dest == nullptr || src1 == nullptr) return ERROR;
    if (mode == RGN_COPY) {
        if (dest != src1) dest->Rects = src1->Rects;
        return KindOf(*dest);
    }
    if (src2 == nullptr || mode < RGN_AND || mode > RGN_DIFF) return ERROR;
    TRegion both;
    both.Rects = src1->Rects;
    both.Rects.insert(both.Rects.end(), src2->Rects.begin(), src2->Rects.end());
    std::vector<Band> grid = BandsOf(both);  // the y boundaries of both
    std::vector<Band> a = BandsOf(*src1), b = BandsOf(*src2);
    auto spansAt = [](const std::vector<Band>& bands, int y) {
        for (const Band& band : bands)
            if (band.top <= y && y < band.bottom) return Normalize(band.spans);
        return Spans{};
    };
    std::vector<Band> result;
    for (const Band& g : grid)
        result.push_back(
            {g.top, g.bottom, CombineSpans(spansAt(a, g.top), spansAt(b, g.top), mode)});
    SetFromBands(*dest, std::move(result));
    return KindOf(*dest);
}

int GetRgnBox(HRGN region, TRect& box) {
    box = {};
    if (region == nullptr) return ERROR;
    if (region->Rects.empty()) return NULLREGION;
    box = region->Rects.front();
    for (const TRect& r : region->Rects) {
        box.Left = std::min(box.Left, r.Left);
        box.Top = std::min(box.Top, r.Top);
        box.Right = std::max(box.Right, r.Right);
        box.Bottom = std::max(box.Bottom, r.Bottom);
    }
    return KindOf(*region);
}

bool OffsetRgn(HRGN region, int dx, int dy) {
    if (region == nullptr) return false;
    // A rectangle moved beyond the range of coordinates stops at its end.
    const auto moved = [](int v, int d) {
        return static_cast<int>(std::clamp<int64_t>(int64_t{v} + d, std::numeric_limits<int>::min(),
                                                    std::numeric_limits<int>::max()));
    };
    for (TRect& r : region->Rects) {
        r.Left = moved(r.Left, dx);
        r.Right = moved(r.Right, dx);
        r.Top = moved(r.Top, dy);
        r.Bottom = moved(r.Bottom, dy);
    }
    return true;
}
