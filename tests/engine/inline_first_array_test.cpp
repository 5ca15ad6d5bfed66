#include "engine/inline_first_array.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int> Items(const InlineFirstArray<int>& a) {
    std::vector<int> result;
    for (int i = 0; i < a.Count(); ++i) result.push_back(a[i]);
    return result;
}

}  // namespace

// A table of lengths across the step from the element held inline to the
// array of the others, with clearing, shrinking and refilling.
TEST(InlineFirstArray, KeepsEveryElementAcrossGrowthClearAndShrink) {
    for (int n : {1, 2, 4, 5, 6, 1000}) {
        InlineFirstArray<int> a;
        std::vector<int> expected;
        for (int i = 0; i < n; ++i) {
            int& added = a.Add(i * 7);
            EXPECT_EQ(added, i * 7);
            // The answered element is the one the array keeps.
            added += 1;
            expected.push_back(i * 7 + 1);
        }
        EXPECT_EQ(Items(a), expected) << n;
        EXPECT_EQ(a.Last(), expected.back()) << n;
        a.ShrinkToFit();
        EXPECT_EQ(Items(a), expected) << n;
        a.Clear();
        EXPECT_EQ(a.Count(), 0);
        a.Add(3);
        a.Add(4);
        EXPECT_EQ(Items(a), (std::vector<int>{3, 4})) << n;
    }
}
