#include "engine/indent_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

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
    int floatLeft, floatRight;  // FloatBottoms
    int lowest;                 // LowestFloatBottom
};

}  // namespace

TEST(IndentManager, Scenarios) {
    const Scenario scenarios[] = {
        {"nothing registered", 0, 600, [](IndentManagerBasic&) {},
         {{0, 0, 600}, {5000, 0, 600}, {-10, 0, 600}}, 0, 0, 0},
        {"two list levels, then back to one", 0, 600,
         [](IndentManagerBasic& m) {
             m.SetListLevel(100, 2);
             m.SetListLevel(300, 1);
         },
         {{99, 0, 600}, {100, 70, 600}, {150, 70, 600}, {300, 35, 600}, {100000, 35, 600}},
         // the closed level ends at 299 and now counts like a float
         300, 0, 299},
        {"left float", 10, 600, [](IndentManagerBasic& m) { m.AddFloat(50, 120, 200, 1); },
         {{49, 10, 600}, {50, 130, 600}, {249, 130, 600}, {250, 10, 600}}, 251, 0, 250},
        {"right float", 0, 600, [](IndentManagerBasic& m) { m.AddFloat(0, 100, 40, 3); },
         {{0, 0, 500}, {39, 0, 500}, {40, 0, 600}}, 0, 41, 40},
        {"list level opened beside a left float", 0, 600,
         [](IndentManagerBasic& m) {
             m.AddFloat(0, 120, 100, 1);
             m.SetListLevel(50, 1);
         },
         {{50, 155, 600}, {99, 155, 600}, {100, 155, 600}}, 101, 0, 100},
        {"centre justify registers nothing", 0, 600,
         [](IndentManagerBasic& m) { m.AddFloat(0, 100, 40, 2); }, {{0, 0, 600}}, 0, 0, 0},
        {"only open list levels", 0, 600, [](IndentManagerBasic& m) { m.SetListLevel(0, 3); },
         {{0, 105, 600}}, 0, 0, 0},
        {"second left float stacks after the first", 0, 600,
         [](IndentManagerBasic& m) {
             m.AddFloat(0, 100, 50, 1);
             m.AddFloat(10, 50, 100, 1);
         },
         {{5, 100, 600}, {20, 150, 600}, {60, 150, 600}, {110, 0, 600}}, 111, 0, 110},
        {"two right floats", 0, 600,
         [](IndentManagerBasic& m) {
             m.AddFloat(0, 100, 50, 3);
             m.AddFloat(0, 60, 20, 3);
         },
         {{10, 0, 440}, {30, 0, 500}}, 0, 51, 50},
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
    EXPECT_EQ(m.LeftEdgeAt(10), 20 + 170);
    EXPECT_EQ(m.RightEdgeAt(10), 400);

    m.Clear();
    EXPECT_EQ(m.LeftIndents.Count(), 0);
    EXPECT_EQ(m.LeftEdgeAt(10), 20);
    EXPECT_EQ(m.LowestFloatBottom(), 0);
}

TEST(IndentManager, BottomInsideLevelFindsFloatsFurtherIn) {
    IndentManagerBasic m;
    m.Reset(0, 600);
    m.SetListLevel(0, 1);            // level 1 at X 35
    m.AddFloat(10, 100, 90, 1);      // float at X 135, bottom 100
    m.AddFloat(20, 10, 500, 3);      // right floats are not looked at
    EXPECT_EQ(m.BottomInsideLevel(), 101);

    IndentManagerBasic empty;
    empty.Reset(0, 600);
    EXPECT_EQ(empty.BottomInsideLevel(), 1);
}
