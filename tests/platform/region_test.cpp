#include "platform/graphics/region.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

namespace {

struct RegionDeleter {
    // A region is given back through DeleteObject, so unique_ptr needs this in place of its
    // default delete.
    void operator()(TRegion* r) const { DeleteObject(r); }
};
using Region = std::unique_ptr<TRegion, RegionDeleter>;

// Renders a region as rows of '#' and '.', for readable expectations.
std::string Picture(HRGN region, int width, int height) {
    std::string s;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) s += PtInRegion(region, x, y) ? '#' : '.';
        // The line break makes a row width + 1 characters long, which matters to code that indexes
        // into the picture.
        s += '\n';
    }
    return s;
}

}  // namespace

TEST(Region, RectangleExcludesRightAndBottom) {
    Region r(CreateRectRgn(1, 1, 4, 3));
    EXPECT_EQ(Picture(r.get(), 5, 4),
              ".....\n"
              ".###.\n"
              ".###.\n"
              ".....\n");
    // Corners given in the opposite order describe the same rectangle.
    Region swapped(CreateRectRgn(4, 3, 1, 1));
    EXPECT_EQ(Picture(swapped.get(), 5, 4), Picture(r.get(), 5, 4));
    Region empty(CreateRectRgn(2, 2, 2, 5));
    EXPECT_TRUE(empty->Rects.empty());
    TRect box;
    EXPECT_EQ(GetRgnBox(empty.get(), box), NULLREGION);
}

TEST(Region, EllipseInscribedInItsRectangle) {
    Region r(CreateEllipticRgn(0, 0, 7, 7));
    // The picture agrees with a test of pixel centres: in the top row the centre lies 3 above the
    // middle, the radius is 3.5, so x may differ by up to sqrt(12.25 - 9), about 1.8, which leaves
    // three pixels.
    EXPECT_EQ(Picture(r.get(), 7, 7),
              "..###..\n"
              ".#####.\n"
              "#######\n"
              "#######\n"
              "#######\n"
              ".#####.\n"
              "..###..\n");
    TRect box;
    GetRgnBox(r.get(), box);
    EXPECT_EQ(box.Left, 0);
    EXPECT_EQ(box.Top, 0);
    EXPECT_EQ(box.Right, 7);
    EXPECT_EQ(box.Bottom, 7);
}

TEST(Region, PolygonFillRules) {
    const TPoint triangle[] = {{0, 0}, {6, 0}, {0, 6}};
    Region t(CreatePolygonRgn(triangle, 3, WINDING));
    // The slanted edge is x + y = 6. Pixel (4, 0) has its centre at 4.5 + 0.5 = 5 and is inside;
    // (5, 0) gives exactly 6, on the edge, and stays out.
    EXPECT_EQ(Picture(t.get(), 6, 6),
              "#####.\n"
              "####..\n"
              "###...\n"
              "##....\n"
              "#.....\n"
              "......\n");

    // A square traced twice the same way: winding fills it, alternate leaves it empty.
    const TPoint twice[] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}, {4, 0}, {4, 4}, {0, 4}};
    Region w(CreatePolygonRgn(twice, 8, WINDING));
    Region a(CreatePolygonRgn(twice, 8, ALTERNATE));
    // A line from (2, 2) to the side crosses two edges running the same way: the winding count is
    // 2, not zero, while two crossings are an even number.
    EXPECT_TRUE(PtInRegion(w.get(), 2, 2));
    EXPECT_FALSE(PtInRegion(a.get(), 2, 2));

    EXPECT_EQ(CreatePolygonRgn(triangle, 2, WINDING), nullptr);
}

TEST(Region, CombineOperations) {
    struct Case {
        int mode;
        const char* picture;
    } cases[] = {
        {RGN_AND, "......\n......\n..##..\n..##..\n......\n"},
        {RGN_OR, "####..\n####..\n######\n######\n..####\n"},
        {RGN_XOR, "####..\n####..\n##..##\n##..##\n..####\n"},
        {RGN_DIFF, "####..\n####..\n##....\n##....\n......\n"},
    };
    for (const Case& c : cases) {
        Region a(CreateRectRgn(0, 0, 4, 4)), b(CreateRectRgn(2, 2, 6, 5)),
            dest(CreateRectRgn(0, 0, 0, 0));
        // The destination must exist beforehand; its old contents are replaced. For RGN_DIFF the
        // order of the sources counts: a without b.
        CombineRgn(dest.get(), a.get(), b.get(), c.mode);
        EXPECT_EQ(Picture(dest.get(), 6, 5), c.picture) << "mode " << c.mode;
    }
    Region a(CreateRectRgn(0, 0, 4, 4)), b(CreateRectRgn(10, 10, 12, 12));
    // The destination may also be a source.
    EXPECT_EQ(CombineRgn(a.get(), a.get(), b.get(), RGN_AND), NULLREGION);
    Region c(CreateRectRgn(0, 0, 2, 2)), d(CreateRectRgn(2, 0, 4, 2));
    // Neighbours that meet join into one rectangle.
    EXPECT_EQ(CombineRgn(c.get(), c.get(), d.get(), RGN_OR), SIMPLEREGION);
}

TEST(Region, OffsetMovesEveryPixel) {
    Region r(CreateEllipticRgn(0, 0, 5, 5));
    std::string before = Picture(r.get(), 5, 5);
    OffsetRgn(r.get(), 3, 2);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(PtInRegion(r.get(), x + 3, y + 2),
                      before[static_cast<size_t>(y * 6 + x)] == '#');
    EXPECT_FALSE(PtInRegion(nullptr, 0, 0));
}

TEST(Region, CoordinatesAtThe32BitEdgesNeitherWrapNorCostTheirSize) {
    constexpr int lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    Region all(CreateRectRgn(lo, lo, hi, hi));
    TRect box;
    EXPECT_EQ(GetRgnBox(all.get(), box), SIMPLEREGION);
    // Wider than an int counts: the width stops at the largest int.
    EXPECT_EQ(box.Width(), hi);
    EXPECT_EQ(box.Height(), hi);
    EXPECT_TRUE(PtInRegion(all.get(), 0, 0));
    Region small(CreateRectRgn(0, 0, 4, 4));
    EXPECT_EQ(CombineRgn(small.get(), small.get(), all.get(), RGN_AND), SIMPLEREGION);
    EXPECT_EQ(Picture(small.get(), 5, 1), "####.\n");
    // Moved beyond the range, a rectangle stops at its end.
    OffsetRgn(all.get(), hi, hi);
    GetRgnBox(all.get(), box);
    EXPECT_EQ(box.Right, hi);
    // The lowest int plus the highest is -1, which fits, so the left edge moves by the full
    // distance while the right one stops.
    EXPECT_EQ(box.Left, -1);

    // Shapes of any size made within a small rectangle cost that rectangle.
    const TRect within{0, 0, 8, 4};
    Region circle(CreateEllipticRgn(lo, lo, hi, hi, within));
    EXPECT_EQ(Picture(circle.get(), 9, 4),
              "########.\n"
              "########.\n"
              "########.\n"
              "########.\n");
    Region far(CreateEllipticRgn(hi - 10, hi - 10, hi, hi, within));
    // The ellipse and the limiting rectangle share no pixel, so what remains is an empty region,
    // not a null pointer.
    EXPECT_EQ(GetRgnBox(far.get(), box), NULLREGION);
    const TPoint edges[] = {{lo, lo}, {hi, 0}, {0, hi}};
    Region triangle(CreatePolygonRgn(edges, 3, WINDING, within));
    EXPECT_EQ(Picture(triangle.get(), 9, 4),
              "########.\n"
              "########.\n"
              "########.\n"
              "########.\n");
    // The same rows as the whole shape has, where the two overlap.
    const TPoint small3[] = {{0, 0}, {10, 0}, {0, 10}};
    Region whole(CreatePolygonRgn(small3, 3, WINDING));
    Region part(CreatePolygonRgn(small3, 3, WINDING, within));
    // The slanted edge passes through the limiting rectangle, in row 3 between x = 5 and x = 6, so
    // the comparison meets pixels on both sides of it.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(PtInRegion(part.get(), x, y), PtInRegion(whole.get(), x, y)) << x << "," << y;
}
