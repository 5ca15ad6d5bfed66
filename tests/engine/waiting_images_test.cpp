#include "engine/document/waiting_images.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/runtime/exceptions.h"

namespace {

int a, b, c, d;

// The list as its index walk sees it: name and waiter of each entry.
std::vector<std::pair<std::string, void*>> Entries(const TWaitingImages& list) {
    std::vector<std::pair<std::string, void*>> out;
    for (int i = 0; i < list.Count(); ++i) out.emplace_back(list.Strings(i), list.Objects(i));
    return out;
}

TEST(WaitingImages, WaitersOfANameAreTakenInTheirOrderAndTheRestKeepTheirs) {
    TWaitingImages list;
    EXPECT_EQ(list.AddObject("A.GIF", &a), 0);
    EXPECT_EQ(list.AddObject("B.GIF", &b), 1);
    EXPECT_EQ(list.AddObject("a.gif", &c), 2);
    EXPECT_EQ(list.AddObject("C.GIF", &d), 3);
    // Names compare without regard to case, as everywhere among names.
    EXPECT_TRUE(list.Waits("a.Gif"));
    EXPECT_FALSE(list.Waits("D.GIF"));
    EXPECT_EQ(list.IndexOf("c.gif"), 3);
    EXPECT_EQ(list.IndexOf("D.GIF"), -1);

    EXPECT_EQ(list.TakeWaiters("A.gif"), (std::vector<void*>{&a, &c}));
    EXPECT_FALSE(list.Waits("A.GIF"));
    EXPECT_TRUE(list.TakeWaiters("A.GIF").empty());
    EXPECT_EQ(Entries(list),
              (std::vector<std::pair<std::string, void*>>{{"B.GIF", &b}, {"C.GIF", &d}}));
    EXPECT_EQ(list.IndexOf("C.GIF"), 1);
    // A new waiter goes after those still waiting.
    EXPECT_EQ(list.AddObject("A.GIF", &a), 2);
    EXPECT_EQ(list.TakeWaiters("B.GIF"), (std::vector<void*>{&b}));
    EXPECT_EQ(Entries(list),
              (std::vector<std::pair<std::string, void*>>{{"C.GIF", &d}, {"A.GIF", &a}}));
}

TEST(WaitingImages, EditsByIndexKeepTheNamesFound) {
    TWaitingImages list;
    list.AddObject("A.GIF", &a);
    list.AddObject("B.GIF", &b);
    list.AddObject("C.GIF", &c);
    list.TakeWaiters("A.GIF");
    // Indexes count the waiting entries only.
    list.Delete(0);
    EXPECT_FALSE(list.Waits("B.GIF"));
    EXPECT_EQ(list.IndexOf("C.GIF"), 0);
    list.InsertObject(0, "D.GIF", &d);
    list.Put(1, "E.GIF");
    EXPECT_FALSE(list.Waits("C.GIF"));
    EXPECT_EQ(list.TakeWaiters("E.GIF"), (std::vector<void*>{&c}));
    EXPECT_EQ(list.IndexOf("D.GIF"), 0);
    EXPECT_THROW(list.Objects(1), EListError);
    EXPECT_THROW(list.Delete(-1), EListError);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_FALSE(list.Waits("D.GIF"));
}

TEST(WaitingImages, AWaiterThatGoesLeavesEveryNameItWaitedFor) {
    TWaitingImages list;
    list.AddObject("A.GIF", &a);
    list.AddObject("B.GIF", &b);
    list.AddObject("C.GIF", &a);
    list.RemoveWaiter(&a);
    list.RemoveWaiter(&d);
    EXPECT_FALSE(list.Waits("A.GIF"));
    EXPECT_FALSE(list.Waits("C.GIF"));
    EXPECT_EQ(Entries(list), (std::vector<std::pair<std::string, void*>>{{"B.GIF", &b}}));
}

// Taken names leave room that later waiters reuse: a long run of arrivals,
// each taking one name among many, leaves exactly those not yet arrived.
TEST(WaitingImages, ManyArrivalsLeaveTheNamesNotArrived) {
    TWaitingImages list;
    std::vector<int> waiters(3000);
    for (int k = 0; k < 3000; ++k) list.AddObject("P" + std::to_string(k), &waiters[k]);
    for (int k = 0; k < 3000; k += 3)
        ASSERT_EQ(list.TakeWaiters("p" + std::to_string(k)), (std::vector<void*>{&waiters[k]}));
    ASSERT_EQ(list.Count(), 2000);
    for (int i = 0, k = 1; i < list.Count(); ++i, k += (k % 3 == 1) ? 1 : 2) {
        ASSERT_EQ(list.Strings(i), "P" + std::to_string(k));
        ASSERT_EQ(list.Objects(i), &waiters[k]);
    }
}

}  // namespace
