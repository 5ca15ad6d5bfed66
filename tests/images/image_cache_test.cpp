/*
 * Drives the image cache through text scripts and a few direct tests, checking ages, use counts
 * and which images have been freed. Probe images count their own destruction in a map owned by the
 * test, so the map has to be declared before the cache and outlive it. The script test splits each
 * line into an operation and a name, calls the matching cache method and, once the cache itself is
 * gone, expects every recorded image to have been freed exactly once.
 */
#include "images/image_cache.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// An image that tells when it is freed.
struct Probe : TObject {
    explicit Probe(std::map<std::string, int>& freed, std::string name)
        : freed(freed), name(std::move(name)) {}
    // The first increment creates the entry at zero, so one destruction reads 1 and a double one
    // would read 2.
    ~Probe() override { ++freed[name]; }
    // Held by reference: the map must still exist when the last holder of the image lets go.
    std::map<std::string, int>& freed;
    std::string name;
};

// A script of cache calls, one per line:
//   add N | inc N | dec N | get N | age | limit L | purge | clear
//   expect N AGE USES   the entry is cached with these counts
//   gone N              the entry is not cached and its image was freed once
//   count K             K entries are cached
struct Case {
    const char* name;
    const char* script;
};

// Together the cases fix one rule: an entry is dropped when its use count is 0 and its age is
// greater than the limit. With limit 5, five loads bring A to age 5, which is kept, and the sixth
// takes it past the limit. Scripts without a limit step run with the default of 4, so in the case
// where handing out restarts the age, four loads still leave A in place for the get.
const Case Cases[] = {
    {"a new entry starts at age 0 with one use", "add A\nexpect A 0 1\ncount 1"},
    {"names ignore case",
     "add PIC.GIF\ninc pic.gif\nexpect Pic.Gif 0 2\ndec PIC.gif\nexpect PIC.GIF 0 1"},
    {"unknown names change nothing", "add A\ninc B\ndec B\nexpect A 0 1\ncount 1"},
    {"a use count stays at zero",
     "add A\ndec A\ndec A\ndec A\nexpect A 0 0\ninc A\nexpect A 0 1\nage\nexpect A 1 1"},
    {"limit 5: kept through five loads, dropped by the sixth",
     "limit 5\nadd A\ndec A\nage\nage\nage\nage\nage\nexpect A 5 0\nage\ngone A"},
    {"limit 0: dropped by the first load after its last use", "limit 0\nadd A\ndec A\nage\ngone A"},
    {"an entry in use is never dropped",
     "limit 0\nadd A\nage\nage\nage\nexpect A 3 1\ndec A\nage\ngone A"},
    {"a released old entry goes with the next load",
     "limit 2\nadd A\nage\nage\nage\ndec A\nexpect A 3 0\nage\ngone A"},
    {"handing out restarts the age",
     "add A\ndec A\nage\nage\nage\nage\nget A\nexpect A 0 1\ndec A\nage\nexpect A 1 0"},
    {"setting the limit drops unused entries older than it",
     "add A\nadd B\ndec B\nadd C\ndec C\nage\nlimit 0\nexpect A 1 1\ngone B\ngone C\ncount 1"},
    {"setting the limit keeps unused entries not yet aged", "add A\ndec A\nlimit 0\nexpect A 0 0"},
    {"purge drops every unused entry, new ones included",
     "add A\nadd B\ndec B\nadd C\ninc C\ndec C\npurge\nexpect A 0 1\ngone B\nexpect C 0 1\ncount "
     "2"},
    {"entries are walked from last to first: adjacent drops all happen",
     "add A\ndec A\nadd B\ndec B\nadd C\ndec C\nadd D\ndec D\npurge\ncount 0\ngone A\ngone B\ngone "
     "C\ngone D"},
    {"clear frees everything", "add A\nadd B\nclear\ncount 0\ngone A\ngone B"},
};

TEST(ImageCache, ScriptedCallSequences) {
    for (const Case& c : Cases) {
        std::map<std::string, int> freed;
        {
            // Declared in an inner block so that its destructor runs before the map is checked
            // below.
            TStringBitmapList cache;
            std::istringstream script(c.script);
            std::string line;
            int step = 0;
            while (std::getline(script, line)) {
                ++step;
                std::istringstream words(line);
                std::string op, name;
                // For purge, clear and age the name stays empty; for limit and count it holds the
                // number as text.
                words >> op >> name;
                // Lives until the end of this pass, so a failure in any branch names the case and
                // the step.
                SCOPED_TRACE(std::string(c.name) + ", step " + std::to_string(step) + ": " + line);
                int index = -1;
                if (op == "add") {
                    auto item = std::make_unique<TBitmapItem>(std::make_unique<Probe>(freed, name),
                                                              nullptr, trNone);
                    EXPECT_GE(cache.AddObject(name, item), 0);
                    // A successful add takes the item over and leaves the caller's pointer empty.
                    EXPECT_EQ(item, nullptr);
                } else if (op == "inc") {
                    cache.IncUsage(name);
                } else if (op == "dec") {
                    cache.DecUsage(name);
                } else if (op == "get") {
                    ASSERT_TRUE(cache.Find(name, index));
                    // Handing out an image also counts as a use: an entry at age 4 with 0 uses is
                    // expected at age 0 with 1 use afterwards.
                    auto* probe = dynamic_cast<Probe*>(cache.GetImage(index));
                    ASSERT_NE(probe, nullptr);
                } else if (op == "age") {
                    cache.AgeAndPurge();
                } else if (op == "limit") {
                    cache.SetCacheLimit(std::stoi(name));
                    EXPECT_EQ(cache.CacheLimit, std::stoi(name));
                } else if (op == "purge") {
                    cache.PurgeUnused();
                } else if (op == "clear") {
                    cache.Clear();
                } else if (op == "expect") {
                    int age = 0, uses = 0;
                    words >> age >> uses;
                    ASSERT_TRUE(cache.Find(name, index));
                    // Items reads the entry without restarting its age, unlike GetImage, so an
                    // expect step does not disturb the ages that later steps rely on.
                    EXPECT_EQ(cache.Items(index)->Age, age);
                    EXPECT_EQ(cache.Items(index)->UseCount, uses);
                    // Looks with count first, because indexing alone would insert a zero entry and
                    // the final loop requires 1 for each entry. The map is case-sensitive although
                    // the cache is not, so a gone step must spell the name as its add step did.
                    EXPECT_EQ(freed.count(name) ? freed[name] : 0, 0);
                } else if (op == "gone") {
                    EXPECT_FALSE(cache.Find(name, index));
                    EXPECT_EQ(freed[name], 1);
                } else if (op == "count") {
                    EXPECT_EQ(cache.Count(), std::stoi(name));
                } else {
                    // Catches a misspelt operation, which would otherwise pass without testing
                    // anything.
                    FAIL() << "unknown step";
                }
            }
        }
        // Freeing the cache frees what is left, each image once.
        for (const auto& [name, count] : freed) EXPECT_EQ(count, 1) << c.name << ": " << name;
    }
}

TEST(ImageCache, StartsWithLimitFourAndSortedNames) {
    std::map<std::string, int> freed;  // outlives the cache, whose items write into it
    TStringBitmapList cache;
    EXPECT_EQ(cache.CacheLimit, 4);
    // Added out of order, so the positions checked below can only come from sorting.
    for (const char* name : {"C", "A", "B"}) {
        auto item =
            std::make_unique<TBitmapItem>(std::make_unique<Probe>(freed, name), nullptr, trColor);
        cache.AddObject(name, item);
    }
    EXPECT_EQ(cache.Strings(0), "A");
    EXPECT_EQ(cache.Strings(2), "C");
    // Three entries occupy indexes 0 to 2; an index past the end gives null.
    EXPECT_EQ(cache.Items(3), nullptr);
    EXPECT_EQ(cache.GetImage(7), nullptr);
}

TEST(ImageCache, AddingANamePresentHandsTheItemBack) {
    std::map<std::string, int> freed;
    TStringBitmapList cache;
    auto first =
        std::make_unique<TBitmapItem>(std::make_unique<Probe>(freed, "first"), nullptr, trNone);
    auto second =
        std::make_unique<TBitmapItem>(std::make_unique<Probe>(freed, "second"), nullptr, trNone);
    // Remembers the address, to show that the refused item is the very same object and not a
    // replacement.
    TBitmapItem* kept = second.get();
    ASSERT_EQ(cache.AddObject("A", first), 0);
    EXPECT_EQ(cache.AddObject("a", second), -1);
    ASSERT_EQ(second.get(), kept);  // still the caller's
    // The refused add does not count as another use of the entry already there.
    EXPECT_EQ(cache.Items(0)->UseCount, 1);
    EXPECT_EQ(cache.Count(), 1);
    second.reset();
    EXPECT_EQ(freed["second"], 1);
    EXPECT_EQ(freed["first"], 0);
}

TEST(ImageCache, APurgeNeverFreesAnImageStillHeld) {
    std::map<std::string, int> freed;
    TStringBitmapList cache;
    auto item = std::make_unique<TBitmapItem>(std::make_unique<Probe>(freed, "A"), nullptr, trNone);
    cache.AddObject("A", item);
    int index = -1;
    ASSERT_TRUE(cache.Find("A", index));
    // A document draws the image; another holder releases too often.
    std::shared_ptr<TObject> drawn = cache.GetImageRef(index);
    // The new entry starts with one use, so these releases outnumber it; the count stops at zero
    // and the purge may drop the entry.
    cache.DecUsage("A");
    cache.DecUsage("A");
    cache.DecUsage("A");
    cache.PurgeUnused();
    EXPECT_FALSE(cache.Find("A", index));
    EXPECT_EQ(freed["A"], 0);  // the holder's reference keeps it
    EXPECT_EQ(static_cast<Probe*>(drawn.get())->name, "A");
    drawn.reset();
    EXPECT_EQ(freed["A"], 1);
}

TEST(ImageCache, TheProgramsCacheIsMadeOnceAndFreed) {
    // Discards whatever earlier tests left in the shared cache, so that the limit and count below
    // are those of a new one.
    FreeImageCache();
    TStringBitmapList& cache = ImageCache();
    EXPECT_EQ(&cache, &ImageCache());
    EXPECT_EQ(cache.CacheLimit, 4);
    std::map<std::string, int> freed;
    auto item = std::make_unique<TBitmapItem>(std::make_unique<Probe>(freed, "A"), nullptr, trNone);
    cache.AddObject("A", item);
    // Has to happen while the map is alive, since the probe writes into it. The reference taken
    // above is dead from here on, which is why the next check calls ImageCache again and gets a
    // new, empty cache.
    FreeImageCache();
    EXPECT_EQ(freed["A"], 1);
    EXPECT_EQ(ImageCache().Count(), 0);
}

}  // namespace
