/*
 * Checks, in tables, the steps from a ROWS or COLS text to frame lengths. ParseDimensions codes
 * pixels as positive numbers, weights as -1 to -99 and percentages as -100 minus the value.
 * ComputeNominalSizes turns the codes into lengths for a span, and SpreadOverSpan makes those
 * lengths fill it.
 */
#include "frames/frame_dimensions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct DimensionCase {
    std::string text;
    std::vector<int> specs;
};

TEST(FrameDimensions, RowsAndColsTextsGiveTheirSpecifications) {
    // Limits keep the codes apart: weights stop at 99 and percentages at 900, giving -1000.
    // Entries without a number count as weight 1, and entries after the twentieth are dropped.
    const std::vector<DimensionCase> cases = {
        {"100,*,2*,25%", {100, -1, -2, -125}},
        {"", {-1}},
        {"50px,abc", {50, -1}},
        {"0", {1}},
        {"0*", {-1}},
        {"7000", {5000}},
        {"150*", {-99}},
        {"950%", {-1000}},
        {"10,20,", {10, 20, -1}},
        {" 30 % , * ", {-130, -1}},
        {",,", {-1, -1, -1}},
        // Digit runs far beyond 32 bits only make large numbers.
        {"99999999999999999999999999999", {5000}},
        {"4294967296*", {-99}},
        {"00000000000000000000000000007", {1}},
        {"1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22",
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
    };
    for (const DimensionCase& c : cases) EXPECT_EQ(ParseDimensions(c.text), c.specs) << c.text;
}

struct SizeCase {
    std::string what;
    std::vector<int> specs;
    int avail;
    std::vector<int> nominal;
    std::vector<int> placed;  // the lengths over the same span
};

TEST(FrameDimensions, SizingRulesShareTheSpan) {
    // In the second case 100 pixels and half of 500 leave 150 for the weight. In the third, two 60
    // percents want 300 each, but only 400 remain, so each gets 200.
    const std::vector<SizeCase> cases = {
        {"pixels shrink when they exceed the span", {200, 200}, 300, {150, 150}, {150, 150}},
        {"pixels, a percentage, a weight", {100, -150, -1}, 500, {100, 250, 150}, {100, 250, 150}},
        {"percentages asking too much share what is left",
         {100, -160, -160},
         500,
         {100, 200, 200},
         {100, 200, 200}},
        {"weights in whole units; placing stretches the rest", {-1, -2}, 100, {33, 66}, {33, 67}},
        {"two filler columns", {-1, -1}, 400, {200, 200}, {200, 200}},
        {"pixels in no space at all", {100, -1}, 0, {0, 0}, {0, 0}},
        {"a negative span counts as none", {100, -1}, -20, {0, 0}, {0, 0}},
        {"percentages only", {-125, -175}, 200, {50, 150}, {50, 150}},
    };
    for (const SizeCase& c : cases) {
        const std::vector<int> nominal = ComputeNominalSizes(c.specs, c.avail);
        EXPECT_EQ(nominal, c.nominal) << c.what;
        EXPECT_EQ(SpreadOverSpan(nominal, c.avail), c.placed) << c.what;
    }
}

TEST(FrameDimensions, AZeroTotalSharesTheSpanEvenly) {
    // 100 over three leaves one unit, which goes to the first length.
    EXPECT_EQ(SpreadOverSpan({0, 0, 0}, 100), (std::vector<int>{34, 33, 33}));
    EXPECT_EQ(SpreadOverSpan({0, 0}, 0), (std::vector<int>{0, 0}));
    EXPECT_TRUE(SpreadOverSpan({}, 100).empty());
}

}  // namespace
