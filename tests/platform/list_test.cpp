#include "platform/runtime/list.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/runtime/exceptions.h"

namespace {

int values[6] = {0, 1, 2, 3, 4, 5};
void* P(int i) {
    return &values[i];
}

// Subtracting the array start gives the index, which works just for pointers into values; a null
// item shows as -1 instead.
std::vector<int> Indices(const TList& list) {
    std::vector<int> result;
    for (void* item : list)
        result.push_back(item ? static_cast<int>(static_cast<int*>(item) - values) : -1);
    return result;
}

}  // namespace

TEST(List, AddInsertDeleteAndFind) {
    TList list;
    EXPECT_EQ(list.Add(P(1)), 0);
    EXPECT_EQ(list.Add(P(3)), 1);
    list.Insert(1, P(2));
    list.Insert(0, P(0));
    list.Insert(4, P(4));  // at Count: appends
    EXPECT_EQ(Indices(list), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(list.IndexOf(P(3)), 3);
    EXPECT_EQ(list.IndexOf(P(5)), -1);
    EXPECT_EQ(list.First(), P(0));
    EXPECT_EQ(list.Last(), P(4));

    list.Delete(0);
    // The list is {1, 2, 3, 4} here, so Remove answers 2, the index the item had before it went.
    EXPECT_EQ(list.Remove(P(3)), 2);
    EXPECT_EQ(list.Remove(P(5)), -1);
    EXPECT_EQ(list.Extract(P(2)), P(2));
    EXPECT_EQ(list.Extract(P(2)), nullptr);
    EXPECT_EQ(Indices(list), (std::vector<int>{1, 4}));
    list.SetItem(1, P(5));
    EXPECT_EQ(list[1], P(5));
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

TEST(List, IndicesOutOfRangeRaise) {
    TList list;
    EXPECT_THROW(list.First(), EListError);
    list.Add(P(0));
    EXPECT_THROW(list.Items(1), EListError);
    EXPECT_THROW(list.Items(-1), EListError);
    EXPECT_THROW(list.SetItem(1, P(1)), EListError);
    EXPECT_THROW(list.Insert(2, P(1)), EListError);
    EXPECT_THROW(list.Delete(1), EListError);
    EXPECT_THROW(list.Exchange(0, 1), EListError);
    EXPECT_THROW(list.Move(0, 1), EListError);
    EXPECT_THROW(list.Move(1, 0), EListError);
    EXPECT_THROW(list.SetCapacity(0), EListError);
    EXPECT_EQ(Indices(list), (std::vector<int>{0}));  // nothing changed on the way
}

TEST(List, MoveExchangePackAndSort) {
    TList list;
    for (int i : {0, 1, 2, 3, 4}) list.Add(P(i));
    // The target index counts after the item is taken out: {1, 2, 3, 4} with 0 put at 3 gives {1,
    // 2, 3, 0, 4}.
    list.Move(0, 3);
    EXPECT_EQ(Indices(list), (std::vector<int>{1, 2, 3, 0, 4}));
    list.Move(4, 0);
    EXPECT_EQ(Indices(list), (std::vector<int>{4, 1, 2, 3, 0}));
    list.Exchange(0, 4);
    EXPECT_EQ(Indices(list), (std::vector<int>{0, 1, 2, 3, 4}));

    list.SetItem(1, nullptr);
    list.Add(nullptr);
    list.Pack();
    EXPECT_EQ(Indices(list), (std::vector<int>{0, 2, 3, 4}));

    // Descending by value, equal keys (odd/even) keep their order.
    list.Sort(
        [](void* a, void* b) { return *static_cast<int*>(b) % 2 - *static_cast<int*>(a) % 2; });
    // For a = 0 and b = 3 the comparator gives 1 - 0 = 1, so 3 moves ahead; 0, 2 and 4 compare as
    // 0 among themselves.
    EXPECT_EQ(Indices(list), (std::vector<int>{3, 0, 2, 4}));

    list.SetCapacity(100);
    EXPECT_GE(list.Capacity(), 100);
    EXPECT_EQ(list.Count(), 4);
}

// The first item lives in the list itself; the later ones move it into an
// array of their own. Every step agrees with a plain vector doing the same.
TEST(List, GrowingPastItsOwnSlotKeepsEveryItemInPlace) {
    for (int n : {1, 2, 3, 5, 17, 100}) {
        TList list;
        std::vector<int> model;
        for (int i = 0; i < n; ++i) {
            list.Add(P(i % 6));
            model.push_back(i % 6);
        }
        list.Insert(0, P(5));
        model.insert(model.begin(), 5);
        EXPECT_EQ(Indices(list), model) << n;
        while (list.Count() > 1) {
            // Both sides halve the count before removing, so they drop the same index; from two
            // items index 1 goes and the inserted 5 stays.
            list.Delete(list.Count() / 2);
            model.erase(model.begin() + static_cast<long>(model.size() / 2));
            ASSERT_EQ(Indices(list), model) << n;
        }
        list.Clear();
        EXPECT_EQ(list.Count(), 0);
        list.Add(P(2));
        EXPECT_EQ(Indices(list), (std::vector<int>{2})) << n;
    }
}
