#include <gtest/gtest.h>

#include "platform/sysutils.h"

TEST(MulDiv, RoundsHalvesAwayFromZeroAndRefusesZeroDivisor) {
    struct Case {
        int a, b, c, expected;
    } cases[] = {
        {10, 12, 12, 10}, {5, 1, 2, 3},       {-5, 1, 2, -3},         {7, 3, 2, 11},
        {1, 1, 3, 0},     {2, 1, 3, 1},       {12, 0, 5, 0},          {1, 1, 0, -1},
        {-7, 3, -2, 11},  {100000, 100000, 1, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
}
