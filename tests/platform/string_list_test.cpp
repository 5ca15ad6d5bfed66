#include "platform/runtime/string_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime/exceptions.h"
#include "platform/runtime/streams.h"

namespace {

std::vector<std::string> Lines(const TStrings& list) {
    std::vector<std::string> result;
    for (int i = 0; i < list.Count(); ++i) result.push_back(list[i]);
    return result;
}

using Strings = std::vector<std::string>;

}  // namespace

TEST(StringList, SortedListHandlesDuplicatesByItsSetting) {
    struct Case {
        TDuplicates duplicates;
        Strings expected;
        bool raises;
    } cases[] = {
        {dupIgnore, {"apple", "Birch", "cedar"}, false},
        {dupAccept, {"apple", "BIRCH", "Birch", "cedar"}, false},  // before its equal
        {dupError, {"apple", "Birch", "cedar"}, true},
    };
    for (const Case& c : cases) {
        TStringList list;
        list.SetSorted(true);
        list.SetDuplicates(c.duplicates);
        list.Add("cedar");
        list.Add("Birch");
        list.Add("apple");
        if (c.raises) {
            // The refused string leaves the list as it was, which the comparison after this shows.
            EXPECT_THROW(list.Add("BIRCH"), EStringListError);
        } else {
            // Both settings answer 1, for different reasons: dupIgnore gives the place of the
            // "Birch" already there, dupAccept the place of the new string put before it.
            EXPECT_EQ(list.Add("BIRCH"), 1) << c.duplicates;
        }
        EXPECT_EQ(Lines(list), c.expected) << c.duplicates;
    }
}

TEST(StringList, FindAnswersThePlaceOfAStringOrWhereItWouldGo) {
    TStringList list;
    list.SetSorted(true);
    for (const char* s : {"b", "d", "f"}) list.Add(s);
    struct Case {
        const char* s;
        bool found;
        int index;
    } cases[] = {{"a", false, 0}, {"B", true, 0},  {"c", false, 1}, {"D", true, 1},
                 {"f", true, 2},  {"g", false, 3}, {"", false, 0}};
    for (const Case& c : cases) {
        // Starts at a value no search should answer, so a Find that left the index unset would be
        // noticed.
        int index = -1;
        // When nothing is found the index tells where the string would go: "c" between "b" and "d"
        // at 1, "g" at 3, which equals the count.
        EXPECT_EQ(list.Find(c.s, index), c.found) << c.s;
        EXPECT_EQ(index, c.index) << c.s;
    }
    TStringList empty;
    int index = -1;
    EXPECT_FALSE(empty.Find("x", index));
    EXPECT_EQ(index, 0);

    // With duplicates accepted, Find answers the first of the equal strings.
    list.SetDuplicates(dupAccept);
    list.Add("D");
    list.Add("d");
    EXPECT_TRUE(list.Find("d", index));
    // The list now holds three strings equal to "d", at 1 to 3.
    EXPECT_EQ(index, 1);
}

TEST(StringList, SortsAccentedLettersIgnoringCaseBesideTheirBase) {
    TStringList list;
    for (const char* s : {"Zebra", "\xE4pfel", "Arm", "apfel", "\xC4RMEL", "\xE9t\xE9"})
        list.Add(s);
    list.SetSorted(true);
    // By byte value 0xC4 and 0xE4 would come after "Zebra"; here they stand beside the plain
    // letter, which goes first when the rest is equal.
    EXPECT_EQ(Lines(list), (Strings{"apfel", "\xE4pfel", "Arm", "\xC4RMEL", "\xE9t\xE9", "Zebra"}));
    // The accent counts in a search: index 0 would be "apfel".
    EXPECT_EQ(list.IndexOf("\xC4PFEL"), 1);
    EXPECT_EQ(list.IndexOf("\xC4rmel"), 3);
    EXPECT_EQ(list.IndexOf("\xC9T\xC9"), 4);
    EXPECT_EQ(list.IndexOf("Apfels"), -1);
    // A sorted list keeps its order as strings come in.
    list.Add(
        "\xC4"
        "b");
    // The literal is split because a hex escape takes in the hex digits that follow it, and b is
    // one. The new string goes first, as its b comes before the p of "apfel".
    EXPECT_EQ(list[0],
              "\xC4"
              "b");
}

TEST(StringList, IndexOfIgnoresCaseOfEveryLetterUnsorted) {
    TStringList list;
    for (const char* s : {"one",
                          "\xDC"
                          "ber",
                          "Stra\xDF"
                          "e"})
        list.Add(s);
    EXPECT_EQ(list.IndexOf("ONE"), 0);
    EXPECT_EQ(list.IndexOf("\xFC"
                           "BER"),
              1);
    EXPECT_EQ(list.IndexOf("STRA\xDF"
                           "E"),
              2);
    // Ignoring case does not mean ignoring the accent.
    EXPECT_EQ(list.IndexOf("uber"), -1);
}

TEST(StringList, ObjectsTravelWithTheirStrings) {
    int a = 1, b = 2, c = 3;
    TStringList list;
    list.AddObject("c", &c);
    list.AddObject("a", &a);
    list.AddObject("b", &b);
    list.SetSorted(true);
    EXPECT_EQ(list.Objects(0), &a);
    EXPECT_EQ(list.Objects(2), &c);
    EXPECT_EQ(list.IndexOfObject(&b), 1);
    EXPECT_EQ(list.IndexOfObject(nullptr), -1);
    // Exchange works on a sorted list too and leaves it out of order: c, b, a. Strings and objects
    // change places together.
    list.Exchange(0, 2);
    EXPECT_EQ(list[0], "c");
    EXPECT_EQ(list.Objects(0), &c);
    list.PutObject(1, nullptr);
    EXPECT_EQ(list.Objects(1), nullptr);

    TStringList copy;
    copy.Add("dropped");
    // Assign replaces the old entry and brings the objects along, while AddStrings adds to what is
    // there: 3 + 3 = 6.
    copy.Assign(list);
    EXPECT_EQ(Lines(copy), Lines(list));
    EXPECT_EQ(copy.Objects(2), &a);
    copy.AddStrings(list);
    EXPECT_EQ(copy.Count(), 6);
}

TEST(StringList, SortedListRefusesPlacedStringsAndIndicesAreChecked) {
    TStringList list;
    list.Add("x");
    EXPECT_THROW(list[1], EStringListError);
    EXPECT_THROW(list.Objects(-1), EStringListError);
    EXPECT_THROW(list.Delete(1), EStringListError);
    EXPECT_THROW(list.Insert(2, "y"), EStringListError);
    // The count itself is a valid place and appends; one beyond it raised above.
    list.Insert(1, "y");
    list.Put(0, "w");
    EXPECT_EQ(Lines(list), (Strings{"w", "y"}));
    list.SetSorted(true);
    // A string put at a chosen place could break the order, so a sorted list refuses Put and
    // Insert but still allows Delete.
    EXPECT_THROW(list.Put(0, "z"), EStringListError);
    EXPECT_THROW(list.Insert(0, "z"), EStringListError);
    list.Delete(0);
    EXPECT_EQ(Lines(list), (Strings{"y"}));
}

TEST(Strings, TextSplitsAtEveryLineBreakAndJoinsWithCrLf) {
    struct Case {
        std::string text;
        Strings lines;
    } cases[] = {
        {"a\r\nb", {"a", "b"}},
        {"a\rb", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\n\nb", {"a", "", "b"}},
        {"a\n\r b", {"a", "", " b"}},
        {"a\r\n", {"a"}},
        {"\r\n", {""}},
        {"", {}},
        {" x ", {" x "}},
    };
    // A carriage return followed by a line feed is one break; the other way round they are two,
    // with an empty line between. A break at the very end adds no further line, so "\r\n" alone is
    // one empty line.
    for (const Case& c : cases) {
        TStringList list;
        list.Add("old");
        list.SetText(c.text);
        EXPECT_EQ(Lines(list), c.lines) << c.text;
    }
    TStringList list;
    list.Add("a");
    list.Add("");
    list.Add("b");
    // The last line gets its break as well.
    EXPECT_EQ(list.Text(), "a\r\n\r\nb\r\n");
}

TEST(Strings, CommaTextQuotesWhatWouldNotReadBack) {
    TStringList list;
    for (const char* s : {"plain", "two words", "a,b", "say \"hi\"", "tab\there"}) list.Add(s);
    // A blank, a comma, a quote or a tab puts the string in quotes, and a quote inside is doubled,
    // so that reading back gives the same strings.
    EXPECT_EQ(list.CommaText(), "plain,\"two words\",\"a,b\",\"say \"\"hi\"\"\",\"tab\there\"");
    TStringList back;
    back.SetCommaText(list.CommaText());
    EXPECT_EQ(Lines(back), Lines(list));
}

TEST(Strings, SetCommaTextSplitsAtCommasAndBlanks) {
    struct Case {
        std::string text;
        Strings items;
    } cases[] = {
        {"a,b,c", {"a", "b", "c"}},  {" a , b ", {"a", "b"}},
        {"a b", {"a", "b"}},         {"a,,b", {"a", "", "b"}},
        {"\"x y\",z", {"x y", "z"}}, {"\"\",z", {"", "z"}},
        {"\"open", {"open"}},        {"", {}},
    };
    // Blanks around a comma belong to the separator, but two commas in a row hold an empty string
    // between them. A quote that is not closed runs to the end of the text.
    for (const Case& c : cases) {
        TStringList list;
        list.SetCommaText(c.text);
        EXPECT_EQ(Lines(list), c.items) << c.text;
    }
}

TEST(Strings, NamesAndValues) {
    TStringList list;
    list.SetText("Width=100\nTitle=A=B\nplain\n\xC4nderung=ja");
    EXPECT_EQ(list.Names(0), "Width");
    EXPECT_EQ(list.Names(2), "");
    EXPECT_EQ(list.Values("WIDTH"), "100");
    // The first equals sign ends the name; later ones belong to the value.
    EXPECT_EQ(list.Values("title"), "A=B");
    EXPECT_EQ(list.Values("\xE4NDERUNG"), "ja");
    EXPECT_EQ(list.Values("plain"), "");
    // The whole name has to match, not just its beginning, and a line without an equals sign has
    // no name.
    EXPECT_EQ(list.Values("Widt"), "");
    EXPECT_EQ(list.IndexOfName("width"), 0);

    list.SetValue("width", "200");
    // The entire line is replaced, so the name takes the new spelling.
    EXPECT_EQ(list[0], "width=200");
    list.SetValue("Height", "5");
    EXPECT_EQ(list[4], "Height=5");
    // An empty value removes the line: five lines become four.
    list.SetValue("TITLE", "");
    EXPECT_EQ(list.IndexOfName("Title"), -1);
    EXPECT_EQ(list.Count(), 4);
}

TEST(Strings, SaveAndLoadThroughAStream) {
    TStringList list;
    list.SetText(
        "eins\nzwei\n\xFC"
        "ber");
    TMemoryStream stream;
    list.SaveToStream(stream);
    EXPECT_EQ(std::string(stream.Memory(), static_cast<size_t>(stream.Size())),
              "eins\r\nzwei\r\n\xFC"
              "ber\r\n");
    // Saving left the position behind the last byte, so the stream is rewound before loading.
    stream.SetPosition(0);
    TStringList back;
    back.LoadFromStream(stream);
    EXPECT_EQ(Lines(back), Lines(list));
}
