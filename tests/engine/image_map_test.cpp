#include "engine/objects/image_map.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/document/url_target.h"
#include "engine/parse/attributes.h"
#include "engine/parse/html_symbols.h"
#include "platform/graphics/gdi_bitmap.h"

namespace {

struct Attr {
    THtmlSymbol symbol;
    std::string text;
};

// The numeric value is 0 in each attribute, so shapes and coordinates can come from the text
// alone.
std::unique_ptr<TAttributeList> Area(const std::vector<Attr>& attrs) {
    auto list = std::make_unique<TAttributeList>();
    for (const Attr& a : attrs) list->Add(std::make_unique<TAttribute>(a.symbol, 0, a.text));
    return list;
}

struct Probe {
    int x, y;
    bool hit;
};

// Gives the URL, with "|" and the target added when there is one, or "-" when FindArea reports no
// link. A "-" therefore means either that no area holds the point or that the area holding it has
// no link. FindArea hands over a new TUrlTarget, which the caller must delete.
std::string Hit(const TMapItem& map, int x, int y) {
    TUrlTarget* link = nullptr;
    if (!map.FindArea(x, y, link)) return "-";
    std::unique_ptr<TUrlTarget> owned(link);
    return owned->Url + (owned->Target.empty() ? "" : "|" + owned->Target);
}

}  // namespace

// Rectangles include their right and bottom edges, so (10, 10) lies in "0,0,10,10". For the circle
// of radius 10 around (50, 50), the point (57, 57) is in, as 49 + 49 = 98 is at most 100, and (58,
// 58) is out, as 64 + 64 = 128.
TEST(ImageMap, ShapesAndCoordinates) {
    struct Case {
        std::string name;
        std::vector<Attr> attrs;
        int areas;  // areas appended (0 or 1)
        std::vector<Probe> probes;
    } cases[] = {
        {"rect with commas",
         {{AttrHref, "a"}, {AttrCoords, "0,0,10,10"}},
         1,
         {{0, 0, true}, {10, 10, true}, {11, 11, false}, {10, 11, false}, {-1, 0, false}}},
        {"rect with blanks",
         {{AttrHref, "a"}, {AttrCoords, "0 0 10 10"}},
         1,
         {{10, 10, true}, {11, 11, false}}},
        {"rect mixed separators",
         {{AttrHref, "a"}, {AttrCoords, "0, 0 ,10,10"}},
         1,
         {{10, 10, true}, {11, 11, false}}},
        {"circle",
         {{AttrHref, "a"}, {AttrShape, "circle"}, {AttrCoords, "50,50,10"}},
         1,
         {{50, 60, true},
          {50, 61, false},
          {50, 40, true},
          {60, 50, true},
          {61, 50, false},
          {58, 58, false},
          {57, 57, true}}},
        {"polygon triangle",
         {{AttrHref, "a"}, {AttrShape, "POLYGON"}, {AttrCoords, "0,0,10,0,0,10"}},
         1,
         {{1, 1, true}, {8, 0, true}, {9, 9, false}, {0, 8, true}, {0, 9, false}}},
        {"polygon with two points",
         {{AttrHref, "a"}, {AttrShape, "poly"}, {AttrCoords, "0,0,10,0"}},
         0,
         {}},
        {"rect with three numbers", {{AttrHref, "a"}, {AttrCoords, "1,2,3"}}, 0, {}},
        {"non-numbers count as zero",
         {{AttrHref, "a"}, {AttrCoords, "a,b,c,d"}},
         1,
         {{0, 0, true}, {1, 0, false}, {0, 1, false}}},
        {"unknown shape keeps the rectangle",
         {{AttrHref, "a"}, {AttrShape, "default"}, {AttrCoords, "0,0,4,4"}},
         1,
         {{4, 4, true}}},
        {"a later COORDS replaces the earlier",
         {{AttrHref, "a"}, {AttrCoords, "0,0,4,4"}, {AttrCoords, "10,10,20,20"}},
         1,
         {{2, 2, false}, {15, 15, true}}},
        {"no coordinates", {{AttrHref, "a"}}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMapItem map;
        map.AddArea(*Area(c.attrs));
        ASSERT_EQ(map.Areas.Count(), c.areas);
        // Regions and targets are parallel lists, so a refused area must leave both of them
        // unchanged.
        EXPECT_EQ(map.AreaTargets.Count(), c.areas);
        for (const Probe& p : c.probes)
            EXPECT_EQ(Hit(map, p.x, p.y) != "-", p.hit) << "(" << p.x << ", " << p.y << ")";
    }
}

TEST(ImageMap, FirstAreaHoldingThePointDecides) {
    TMapItem map;
    map.AddArea(*Area({{AttrNoHref, ""}, {AttrCoords, "0,0,10,10"}}));
    map.AddArea(*Area({{AttrCoords, "20,0,30,10"}}));  // no HREF: sits in the list, masks
    // Covers both earlier areas, so a search that went on past an area without a link would find
    // "big.htm" at (5, 5) and (25, 5).
    map.AddArea(*Area({{AttrHref, "big.htm"}, {AttrTarget, "main"}, {AttrCoords, "0,0,100,100"}}));
    ASSERT_EQ(map.Areas.Count(), 3);
    EXPECT_EQ(map.Areas[1], "");
    EXPECT_EQ(Hit(map, 5, 5), "-");
    EXPECT_EQ(Hit(map, 25, 5), "-");
    EXPECT_EQ(Hit(map, 50, 50), "big.htm|main");
    EXPECT_EQ(Hit(map, 101, 50), "-");
}

// Of HREF and NOHREF, the one that comes later in the tag decides.
TEST(ImageMap, NoHrefAndHrefOrder) {
    TMapItem map;
    // An HREF after NOHREF sets the link again.
    map.AddArea(*Area({{AttrNoHref, ""}, {AttrHref, "x.htm"}, {AttrCoords, "0,0,1,1"}}));
    map.AddArea(*Area({{AttrHref, "y.htm"}, {AttrNoHref, ""}, {AttrCoords, "5,5,6,6"}}));
    EXPECT_EQ(Hit(map, 0, 0), "x.htm");
    EXPECT_EQ(Hit(map, 5, 5), "-");
}

TEST(ImageMap, KeepsAtMost301Coordinates) {
    // 150 points go round a 10 by 10 square; the numbers from the 301st on would
    // pull the polygon out to (1000, 1000) if they were kept.
    const int corners[4][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    std::string coords;
    for (int k = 0; k < 200; ++k) {
        // Points 0 to 149 use up 300 numbers, and the other 50 points lie far outside the square.
        int x = k < 150 ? corners[k % 4][0] : 1000;
        int y = k < 150 ? corners[k % 4][1] : 1000;
        coords += (k ? "," : "") + std::to_string(x) + "," + std::to_string(y);
    }
    TMapItem map;
    map.AddArea(*Area({{AttrHref, "p"}, {AttrShape, "poly"}, {AttrCoords, coords}}));
    ASSERT_EQ(map.Areas.Count(), 1);
    TRect box;
    // The object stored beside an area's string is its region handle. The bounding box shows a
    // kept far corner even where a point probe might miss it.
    GetRgnBox(static_cast<HRGN>(map.Areas.Objects(0)), box);
    EXPECT_EQ(box.Right, 10);
    EXPECT_EQ(box.Bottom, 10);
    EXPECT_EQ(Hit(map, 5, 5), "p");
    EXPECT_EQ(Hit(map, 500, 500), "-");
}

// Huge shapes must be cut down to picture range without changing the answer inside it. The circle
// at the 32-bit edge misses (0, 0) because that corner is about 1.41 radii from its centre. In the
// last case both oversized numbers become 0, which leaves the rectangle 0,0,0,10, one column wide.
TEST(ImageMap, AreasFarBeyondThePictureStayCheapAndHitWithinIt) {
    struct Case {
        std::string name;
        std::vector<Attr> attrs;
        std::vector<Probe> probes;
    } cases[] = {
        {"circle of radius ten million",
         {{AttrHref, "a"}, {AttrShape, "circle"}, {AttrCoords, "5,5,10000000"}},
         {{0, 0, true}, {500, 700, true}, {32767, 32767, true}}},
        {"polygon over a hundred million rows",
         {{AttrHref, "a"}, {AttrShape, "poly"}, {AttrCoords, "0,-50000000,100,0,0,50000000"}},
         {{0, 0, true}, {50, 10, true}, {99, 0, true}, {101, 0, false}}},
        {"rectangle over all of 32 bits",
         {{AttrHref, "a"}, {AttrCoords, "-2147483648,-2147483648,2147483647,2147483647"}},
         {{0, 0, true}, {1000, 1000, true}}},
        {"circle at the 32-bit edge",
         {{AttrHref, "a"}, {AttrShape, "circle"}, {AttrCoords, "2147483647,2147483647,2147483647"}},
         {{0, 0, false}}},
        {"polygon with corners at the 32-bit edges",
         {{AttrHref, "a"},
          {AttrShape, "poly"},
          {AttrCoords, "-2147483648,-2147483648,2147483647,0,0,2147483647"}},
         {{10, 10, true}}},
        {"numbers beyond 32 bits count as zero",
         {{AttrHref, "a"}, {AttrCoords, "99999999999,0,4294967296,10"}},
         {{0, 0, true}, {0, 10, true}, {1, 0, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMapItem map;
        map.AddArea(*Area(c.attrs));
        ASSERT_EQ(map.Areas.Count(), 1);
        for (const Probe& p : c.probes)
            EXPECT_EQ(Hit(map, p.x, p.y) != "-", p.hit) << "(" << p.x << ", " << p.y << ")";
        // The region holds no more rows than the largest picture has.
        TRect box;
        GetRgnBox(static_cast<HRGN>(map.Areas.Objects(0)), box);
        // Coordinates from 0 to MaxBitmapSide inclusive make MaxBitmapSide + 1 rows or columns.
        EXPECT_LE(box.Height(), MaxBitmapSide + 1);
        EXPECT_LE(box.Width(), MaxBitmapSide + 1);
    }
}

// A number is cut after 20 digits, and its remaining digits are not returned as a second number.
TEST(ImageMap, ReadNextCoordSeparators) {
    struct Case {
        std::string in;
        std::vector<std::string> numbers;
    } cases[] = {
        {"1,2,3", {"1", "2", "3"}},
        {"1 2   3", {"1", "2", "3"}},
        {"1 , 2,, 3", {"1", "2", "3"}},
        {"", {}},
        {"12345678901234567890123", {"12345678901234567890"}},
    };
    for (const Case& c : cases) {
        std::string s = c.in;
        std::vector<std::string> got;
        // ReadNextCoord takes the number it returns off the front of s, and an empty result ends
        // the loop.
        for (std::string n = ReadNextCoord(s); !n.empty(); n = ReadNextCoord(s)) got.push_back(n);
        EXPECT_EQ(got, c.numbers) << c.in;
    }
}
