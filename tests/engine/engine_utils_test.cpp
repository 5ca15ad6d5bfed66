#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "engine/document/url_file_name.h"
#include "engine/document/url_target.h"
#include "engine/parse/attributes.h"
#include "engine/parse/free_list.h"
#include "engine/parse/string_utils.h"
#include "engine/parse/token_obj.h"
#include "engine/support/alloc_block.h"

// The rows also fix the order of the steps. "C|\x.htm" has no "/" when the converter looks for
// one, so its "|" stays although the backslash becomes a slash. In "a%2541" the "%25" yields "%",
// which together with the "41" behind it is read as "%41" and gives "A".
TEST(UrlToFileName, ConvertsUrlsToPosixPaths) {
    struct Case {
        const char* input;
        const char* expected;
    } cases[] = {
        // file URLs: the absolute path keeps its slash; a drive "C|" becomes "C:".
        {"file:///home/a/b.htm", "/home/a/b.htm"},
        {"FILE:///home/a/b.htm", "/home/a/b.htm"},
        {"file:///C|/dir/a%20b.htm", "C:/dir/a b.htm"},
        {"file:///c:/dir/x.htm", "c:/dir/x.htm"},
        {"file://server/share/x.htm", "server/share/x.htm"},
        {"see file:///tmp/x", "see /tmp/x"},
        // Backslashes of links written on Windows are separators.
        {"file:///home/a\\b.htm", "/home/a/b.htm"},
        {"dir\\sub\\a%41.htm", "dir/sub/aA.htm"},
        // Without any "/" only the escapes are decoded: no "|" turned into ":".
        {"C|\\x.htm", "C|/x.htm"},
        {"a%20b.htm", "a b.htm"},
        {"x|y/z", "x:y/z"},
        // A "%" in first place stops all decoding.
        {"%41/b%41.htm", "%41/b%41.htm"},
        // Decoding stops at the first invalid escape; valid ones behind it stay.
        {"a%zz%41/b", "a%zz%41/b"},
        {"a%4", "a%4"},
        {"a%", "a%"},
        {"a%4g%41", "a%4g%41"},
        // An escaped "%" is decoded again when two characters follow it.
        {"a%2541", "aA"},
        {"a%25", "a%"},
        // No NUL byte enters a path: "%00" stays as written and ends decoding.
        {"a%00b%41.htm", "a%00b%41.htm"},
        {"a%41%00/x", "aA%00/x"},
        {"/abs/x.htm", "/abs/x.htm"},
        {"", ""},
    };
    for (const Case& c : cases) {
        const std::string result = UrlToFileName(c.input);
        EXPECT_EQ(result, c.expected) << c.input;
        // A NUL inside the result would make strlen stop early and return less than size().
        EXPECT_EQ(std::strlen(result.c_str()), result.size()) << c.input;
    }
}

TEST(UrlToFileName, InRootPrefixesOnlyRootedResults) {
    struct Case {
        const char* input;
        const char* root;
        const char* expected;
    } cases[] = {
        {"/x.htm", "/srv/www", "/srv/www/x.htm"},
        {"file:///x.htm", "/srv", "/srv/x.htm"},
        {"\\x.htm", "/srv", "/srv/x.htm"},
        {"file:///C|/x.htm", "/srv", "C:/x.htm"},
        {"rel/x.htm", "/srv", "rel/x.htm"},
        {"x.htm", "/srv", "x.htm"},
        {"", "/srv", ""},
        {"/x", "", "/x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UrlToFileNameInRoot(c.input, c.root), c.expected) << c.input << " in " << c.root;
}

// Some literals are split because a hex escape would swallow a following "a" as another digit. The
// row with an explicit length of 5 needs it for the NUL in its middle.
TEST(TrimBlanks, RemovesBlanksAndControlCharactersAtBothEnds) {
    struct Case {
        std::string input, expected;
    } cases[] = {
        {" \t\x01"
         "a b\r\n",
         "a b"},
        {std::string("\x01 \x1f\0 ", 5), ""},
        {"", ""},
        {"ab", "ab"},
        {"  a  b  ", "a  b"},
        {"\xA0"
         "a\xA0",
         "\xA0"
         "a\xA0"},  // code 160 is no blank here
        {"!x!", "!x!"},
    };
    for (const Case& c : cases) EXPECT_EQ(TrimBlanks(c.input), c.expected) << c.input;
}

TEST(TokenObj, GrowsByFiftyPerCharacterAndKeepsPositions) {
    TokenObj token;
    EXPECT_EQ(token.Capacity(), 300);
    for (int i = 0; i < 300; ++i) token.AddChar('x', 1000 + i);
    EXPECT_EQ(token.Capacity(), 300);
    token.AddChar('y', 5000);
    EXPECT_EQ(token.Capacity(), 350);
    // The text has 301 characters here; 49 more fill the 350, and the fiftieth forces the next
    // step to 400.
    for (int i = 0; i < 50; ++i) token.AddChar('z', 6000 + i);
    EXPECT_EQ(token.Capacity(), 400);
    EXPECT_EQ(token.Length(), 351);
    EXPECT_EQ(token.Position(0), 1000);
    EXPECT_EQ(token.Position(299), 1299);
    EXPECT_EQ(token.Position(300), 5000);
    EXPECT_EQ(token.Position(350), 6049);

    // Clearing empties the text and keeps the capacity it reached.
    token.Clear();
    EXPECT_EQ(token.Length(), 0);
    EXPECT_EQ(token.Capacity(), 400);
}

TEST(TokenObj, AppendGrowsToCombinedLengthPlusFifty) {
    TokenObj shortToken, longToken;
    for (int i = 0; i < 10; ++i) shortToken.AddChar('a', i);
    for (int i = 0; i < 400; ++i) longToken.AddChar('b', 100 + i);
    EXPECT_EQ(longToken.Capacity(), 400);
    shortToken.AppendToken(longToken);
    // The joined text needs 10 + 400 = 410 characters, more than the 300 available, so it grows
    // once to 410 + 50 = 460 and not in steps of fifty.
    EXPECT_EQ(shortToken.Capacity(), 460);
    ASSERT_EQ(shortToken.Length(), 410);
    EXPECT_EQ(shortToken.Text(), std::string(10, 'a') + std::string(400, 'b'));
    for (int i = 0; i < 10; ++i) EXPECT_EQ(shortToken.Position(i), i);
    for (int i = 0; i < 400; ++i) EXPECT_EQ(shortToken.Position(10 + i), 100 + i);

    // Within the capacity nothing grows.
    TokenObj a, b;
    a.AddChar('a', 7);
    b.AddChar('b', 9);
    a.AppendToken(b);
    EXPECT_EQ(a.Capacity(), 300);
    EXPECT_EQ(a.Text(), "ab");
    EXPECT_EQ(a.Position(1), 9);

    // A token appended to itself doubles, positions included.
    a.AppendToken(a);
    EXPECT_EQ(a.Text(), "abab");
    EXPECT_EQ(a.Position(2), 7);
    EXPECT_EQ(a.Position(3), 9);
}

TEST(TUrlTarget, AssignReplacesOnlyTheGivenFields) {
    TUrlTarget link;
    link.Assign("a.htm", "main");
    EXPECT_EQ(link.Url, "a.htm");
    EXPECT_EQ(link.Target, "main");

    link.Assign("b.htm", std::nullopt);
    EXPECT_EQ(link.Url, "b.htm");
    EXPECT_EQ(link.Target, "main");

    // An empty string is a value and empties the field; nullopt is what leaves a field alone.
    link.Assign(std::nullopt, "");
    EXPECT_EQ(link.Url, "b.htm");
    EXPECT_EQ(link.Target, "");

    link.Assign("", "top");
    EXPECT_EQ(link.Url, "");
    EXPECT_EQ(link.Target, "top");

    link.Clear();
    EXPECT_EQ(link.Url, "");
    EXPECT_EQ(link.Target, "");
}

TEST(TAttributeList, FindAnswersTheFirstAttributeWithTheSymbol) {
    TAttributeList list;
    TAttribute* found = nullptr;
    EXPECT_FALSE(list.Find(AttrHref, found));
    EXPECT_EQ(found, nullptr);

    list.Add(std::make_unique<TAttribute>(AttrName, 0, "n"));
    list.Add(std::make_unique<TAttribute>(AttrHref, 0, "first"));
    list.Add(std::make_unique<TAttribute>(AttrHref, 0, "second"));
    ASSERT_TRUE(list.Find(AttrHref, found));
    EXPECT_EQ(found->Text, "first");

    // Starts at a real item: the null pointer used above could not show whether a failed Find
    // resets its argument.
    TAttribute* untouched = list.Items(0);
    EXPECT_FALSE(list.Find(AttrSrc, untouched));
    EXPECT_EQ(untouched, list.Items(0));

    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_FALSE(list.Find(AttrName, found));
}

// The sizes 65279 and 65280 pin the boundary from both sides, and size 0 must still yield a record
// with non-null memory.
TEST(AllocBlock, DecidesByTheGlobalMemoryThreshold) {
    struct Case {
        int size;
        bool global;
    } cases[] = {{0, false}, {1, false}, {65279, false}, {65280, true}, {1 << 20, true}};
    for (const Case& c : cases) {
        std::unique_ptr<AllocRec> rec = AllocBlock(c.size);
        ASSERT_NE(rec, nullptr);
        ASSERT_NE(rec->Memory, nullptr);
        EXPECT_EQ(rec->Size, c.size);
        EXPECT_EQ(rec->FromGlobal, c.global) << c.size;
        std::memset(rec->Memory, 0xAB, static_cast<size_t>(c.size));
        FreeBlock(std::move(rec));
    }
}

namespace {

// Counts how many of its kind were freed.
class Counted : public TObject {
  public:
    explicit Counted(int& freed) : freed_(freed) {}
    ~Counted() override { ++freed_; }

  private:
    // A reference, so the counter has to outlive the items; the test declares it before anything
    // that holds one.
    int& freed_;
};

}  // namespace

TEST(TFreeList, TakeGivesAnItemUpWithoutFreeingItAndDeleteFreesIt) {
    int freed = 0;
    std::unique_ptr<TObject> taken;
    {
        TFreeList list;
        list.Add(std::make_unique<Counted>(freed));
        list.Add(std::make_unique<Counted>(freed));
        // Goes in front, which moves the first item added to index 1, the one taken below.
        list.Insert(0, std::make_unique<Counted>(freed));
        TObject* second = list.Items(1);
        taken = list.Take(1);
        EXPECT_EQ(taken.get(), second);
        EXPECT_EQ(list.Count(), 2);
        EXPECT_EQ(freed, 0);
        // Of three items one was taken: Delete frees one of the two left, the end of the scope the
        // other, and reset the one taken, so the count goes 1, 2, 3.
        list.Delete(0);
        EXPECT_EQ(freed, 1);
        EXPECT_EQ(list.Count(), 1);
    }
    // The list freed what it still held, not the item it gave up.
    EXPECT_EQ(freed, 2);
    taken.reset();
    EXPECT_EQ(freed, 3);
}
