#include "engine/blocks/indent_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// Expected edges are absolute X positions, so they include the edges given to Reset: a left edge
// of 10 plus a float 120 wide gives 130.
struct EdgeProbe {
    int y;
    int left;
    int right;
};

struct Scenario {
    std::string name;
    int leftEdge, rightEdge;
    std::function<void(IndentManagerBasic&)> build;
    std::vector<EdgeProbe> probes;
    // One past the lowest bottom on that side, or 0 without one. List levels still open don't
    // count.
    int floatLeft, floatRight;  // FloatBottoms
    // The bottom itself, without the added one: a left float at 50 with height 200 gives 250 here
    // and 251 in floatLeft.
    int lowest;                 // LowestFloatBottom
};

}  // namespace

TEST(IndentManager, Scenarios) {
    const Scenario scenarios[] = {
        {"nothing registered",
         0,
         600,
         [](IndentManagerBasic&) {},
         {{0, 0, 600}, {5000, 0, 600}, {-10, 0, 600}},
         0,
         0,
         0},
        {"two list levels, then back to one",
         0,
         600,
         [](IndentManagerBasic& m) {
             m.SetListLevel(100, 2);
             m.SetListLevel(300, 1);
         },
         {{99, 0, 600}, {100, 70, 600}, {150, 70, 600}, {300, 35, 600}, {100000, 35, 600}},
         // the closed level ends at 299 and now counts like a float
         300,
         0,
         299},
        {"left float",
         10,
         600,
         [](IndentManagerBasic& m) { m.AddFloat(50, 120, 200, 1); },
         {{49, 10, 600}, {50, 130, 600}, {249, 130, 600}, {250, 10, 600}},
         251,
         0,
         250},
        {"right float",
         0,
         600,
         [](IndentManagerBasic& m) { m.AddFloat(0, 100, 40, 3); },
         {{0, 0, 500}, {39, 0, 500}, {40, 0, 600}},
         0,
         41,
         40},
        {"list level opened beside a left float",
         0,
         600,
         [](IndentManagerBasic& m) {
             m.AddFloat(0, 120, 100, 1);
             // The level's X is fixed when it opens, at 120 + 35 = 155. It therefore stays at 155
             // at Y 100, where the float beside it has ended.
             m.SetListLevel(50, 1);
         },
         {{50, 155, 600}, {99, 155, 600}, {100, 155, 600}},
         101,
         0,
         100},
        {"centre justify registers nothing",
         0,
         600,
         [](IndentManagerBasic& m) { m.AddFloat(0, 100, 40, 2); },
         {{0, 0, 600}},
         0,
         0,
         0},
        {"only open list levels",
         0,
         600,
         [](IndentManagerBasic& m) { m.SetListLevel(0, 3); },
         {{0, 105, 600}},
         0,
         0,
         0},
        {"second left float stacks after the first",
         0,
         600,
         [](IndentManagerBasic& m) {
             m.AddFloat(0, 100, 50, 1);
             // This float starts at X 100, inside the first, and reaches 150. It keeps that X
             // after the first one ends at 50, hence 150 at Y 60.
             m.AddFloat(10, 50, 100, 1);
         },
         {{5, 100, 600}, {20, 150, 600}, {60, 150, 600}, {110, 0, 600}},
         111,
         0,
         110},
        {"two right floats",
         0,
         600,
         [](IndentManagerBasic& m) {
             m.AddFloat(0, 100, 50, 3);
             // The shorter float sits further in, at 600 - 100 - 60 = 440. From Y 20 only the
             // first counts, and the edge returns to 500.
             m.AddFloat(0, 60, 20, 3);
         },
         {{10, 0, 440}, {30, 0, 500}},
         0,
         51,
         50},
    };
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        IndentManagerBasic m;
        m.Reset(s.leftEdge, s.rightEdge);
        s.build(m);
        for (const EdgeProbe& p : s.probes) {
            EXPECT_EQ(m.LeftEdgeAt(p.y), p.left) << "left at Y " << p.y;
            EXPECT_EQ(m.RightEdgeAt(p.y), p.right) << "right at Y " << p.y;
        }
        // Start values that no row expects, so the test also fails if FloatBottoms leaves an
        // output unwritten when nothing is registered.
        int left = -5, right = -5;
        m.FloatBottoms(left, right);
        EXPECT_EQ(left, s.floatLeft);
        EXPECT_EQ(right, s.floatRight);
        EXPECT_EQ(m.LowestFloatBottom(), s.lowest);
    }
}

TEST(IndentManager, ResetKeepsBandsClearDropsThem) {
    IndentManagerBasic m;
    m.Reset(0, 600);
    m.AddFloat(0, 100, 50, 1);
    m.SetListLevel(0, 2);
    EXPECT_EQ(m.CurrentLevel, 2);

    // Drawing resets the edges but needs the bands of the last layout again.
    m.Reset(20, 400);
    EXPECT_EQ(m.CurrentLevel, 0);
    // The kept bands are offsets that move with the new edge: 100 for the float plus two levels of
    // 35 make 170.
    EXPECT_EQ(m.LeftEdgeAt(10), 20 + 170);
    EXPECT_EQ(m.RightEdgeAt(10), 400);

    m.Clear();
    EXPECT_EQ(m.LeftIndents.Count(), 0);
    // Clear drops the bands but not the edges, so the 20 from the last Reset still applies.
    EXPECT_EQ(m.LeftEdgeAt(10), 20);
    EXPECT_EQ(m.LowestFloatBottom(), 0);
}

TEST(IndentManager, BottomInsideLevelFindsFloatsFurtherIn) {
    IndentManagerBasic m;
    m.Reset(0, 600);
    m.SetListLevel(0, 1);        // level 1 at X 35
    m.AddFloat(10, 100, 90, 1);  // float at X 135, bottom 100
    // Its bottom is 520, so counting it would turn the expected 101 into 521.
    m.AddFloat(20, 10, 500, 3);  // right floats are not looked at
    EXPECT_EQ(m.BottomInsideLevel(), 101);

    IndentManagerBasic empty;
    empty.Reset(0, 600);
    EXPECT_EQ(empty.BottomInsideLevel(), 1);
}

namespace {

// The manager's answers worked out the plain way, from every band each time.
struct PlainBands {
    // x is an offset from the page edge, positive on the left and negative on the right. A band
    // covers top up to but not including bottom. Level is 0 for floats and closed list levels, and
    // the level number while one is open.
    struct Band {
        int x, top, bottom, level;
    };
    std::vector<Band> left, right;
    int current = 0;

    int LeftAt(int y) const {
        int x = 0;
        for (const Band& b : left)
            if (b.top <= y && y < b.bottom) x = std::max(x, b.x);
        return x;
    }
    int RightAt(int y) const {
        int x = 0;
        // Right offsets are zero or negative, so the smallest reaches furthest in.
        for (const Band& b : right)
            if (b.top <= y && y < b.bottom) x = std::min(x, b.x);
        return x;
    }
    void AddFloat(int y, int width, int height, int justify) {
        // Stacking looks only at the float's top Y. A height of 0 still adds a band, which covers
        // no Y but counts in the totals and bottoms.
        if (justify == 1) left.push_back({LeftAt(y) + width, y, y + height, 0});
        if (justify == 3) right.push_back({RightAt(y) - width, y, y + height, 0});
    }
    void SetListLevel(int y, int level) {
        if (level > current) {
            // Each pass sees the band pushed just before it, so going from 0 to 2 on an empty page
            // gives offsets 35 and 70.
            for (int l = current + 1; l <= level; ++l)
                left.push_back({LeftAt(y) + IndentManagerBasic::ListIndent, y,
                                IndentManagerBasic::OpenBottom, l});
        } else if (level < current) {
            // Closing keeps the band but turns it into a float-like one. This also catches levels
            // left open across a Reset, since the test is on the band's own level, not on current.
            for (Band& b : left)
                if (b.level > level) b = {b.x, b.top, y - 1, 0};
        }
        current = level;
    }
    int FloatBottom(const std::vector<Band>& bands) const {
        // Callers add one, so -1 turns into 0 when no band qualifies.
        int bottom = -1;
        for (const Band& b : bands)
            if (b.level == 0) bottom = std::max(bottom, b.bottom);
        return bottom;
    }
    int BottomInsideLevel() const {
        // The last match wins. At level 0 that is the latest float or closed level: with offset
        // 100 ending at 50, then offset 60 ending at 200, only the first lies further in and the
        // result is 51.
        int a = 0;
        for (const Band& b : left)
            if (b.level == current) a = b.x;
        int bottom = 0;
        for (const Band& b : left)
            if (b.x > a) bottom = std::max(bottom, b.bottom);
        return bottom + 1;
    }
};

}  // namespace

// Layout asks at growing Y values and drawing goes back up; floats, list
// levels opened and closed, resets and clears come in any order. Every answer
// must match the one worked out from all bands.
TEST(IndentManager, AnswersMatchAWalkOverEveryBand) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        unsigned state = seed;
        auto next = [&state](int n) {
            // Unsigned arithmetic wraps by definition, so a seed replays the same run everywhere.
            // The shift discards the low bits, which repeat quickly in this kind of generator.
            state = state * 1103515245u + 12345u;
            return static_cast<int>((state >> 8) % static_cast<unsigned>(n));
        };
        IndentManagerBasic m;
        m.Reset(5, 700);
        PlainBands plain;
        int y = 0;
        for (int step = 0; step < 600; ++step) {
            // About one step in ten asks at a random Y from 0 to y, the way drawing goes back up;
            // the others ask at the current y.
            const int probe = next(10) == 0 ? next(y + 1) : y;
            const int kind = next(8);
            if (kind == 0) {
                // Centre floats (justify 2) register nothing.
                const int w = 10 + next(60), h = next(90), j = 1 + next(3);
                m.AddFloat(y, w, h, j);
                plain.AddFloat(y, w, h, j);
            } else if (kind <= 2) {
                const int level = next(4);
                m.SetListLevel(y, level);
                plain.SetListLevel(y, level);
            } else if (kind == 3 && next(20) == 0) {
                m.Reset(5, 700);
                // Only the level restarts. The model's bands stay, as they do in the manager, and
                // its offsets need no change because the edges 5 and 700 are added in the
                // comparisons.
                plain.current = 0;
            } else if (kind == 4 && next(60) == 0) {
                // The model's current level is kept here, so asking for that same level afterwards
                // opens no new band.
                m.Clear();
                plain.left.clear();
                plain.right.clear();
            }
            y += next(25);
            ASSERT_EQ(m.LeftEdgeAt(probe), plain.LeftAt(probe) + 5) << "step " << step;
            ASSERT_EQ(m.RightEdgeAt(probe), plain.RightAt(probe) + 700) << "step " << step;
            // Asking again at the advanced y, right after a possible jump upwards, checks that an
            // earlier query doesn't affect a later one.
            ASSERT_EQ(m.LeftEdgeAt(y), plain.LeftAt(y) + 5) << "step " << step;
            int left = 0, right = 0;
            m.FloatBottoms(left, right);
            ASSERT_EQ(left, plain.FloatBottom(plain.left) + 1) << "step " << step;
            ASSERT_EQ(right, plain.FloatBottom(plain.right) + 1) << "step " << step;
            ASSERT_EQ(m.LowestFloatBottom(),
                      std::max({0, plain.FloatBottom(plain.left), plain.FloatBottom(plain.right)}))
                << "step " << step;
            ASSERT_EQ(m.BottomInsideLevel(), plain.BottomInsideLevel()) << "step " << step;
            // Closed and expired bands stay in the list until Clear, so the counts must agree too.
            ASSERT_EQ(m.LeftIndents.Count(), static_cast<int>(plain.left.size()));
        }
    }
}
