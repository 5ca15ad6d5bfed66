/*
 * Checks how HTML words become values: colour strings, charset fragments, font sizes in points,
 * and the names of tags, attributes and entities. Several tests walk a local table of inputs and
 * expected results and stream the input into the failure message, which tells a failing row from
 * its neighbours. The table tests feed the engine's own rows back into its look-ups. Some row
 * indexes are written out as numbers, so moving rows in the engine's tables can break tests here.
 */
#include "engine/parse/html_vocabulary.h"

#include <gtest/gtest.h>

#include <cstring>

// A TColor keeps red in the lowest byte and blue in the third, so "#12aB3c" gives 0x3CAB12.
// Padding turns "F00" into F00000, which is red F0 and not FF.
TEST(ColorFromString, ReadsNamesAndHexadecimalValues) {
    struct Case {
        const char* input;
        bool ok;
        TColor expected;
    } cases[] = {
        // Names in any case.
        {"red", true, 0x0000FF},
        {"Red", true, 0x0000FF},
        {"rEd", true, 0x0000FF},
        {"NAVY", true, 0x800000},
        {"olive", true, 0x008080},
        {"Fuchsia", true, 0xFF00FF},
        {"silver", true, 0xC0C0C0},
        // Six digits, red first, with or without "#", digits in either case.
        {"#FF0000", true, 0x0000FF},
        {"FF0000", true, 0x0000FF},
        {"ff0000", true, 0x0000FF},
        {"#12aB3c", true, 0x3CAB12},
        {"12#aB3c", true, 0x3CAB12},
        // Short values are padded on the right, not read as a short form.
        {"F00", true, 0x0000F0},
        {"#FFF", true, 0x00F0FF},
        {"#", true, 0x000000},
        // Seven or eight digits are one number whose highest byte is dropped.
        {"12345678", true, 0x785634},
        {"1234567", true, 0x674523},
        // Neither name nor hexadecimal.
        {"", false, 0},
        {"red1", false, 0},
        {" red", false, 0},
        {"#12#34", false, 0},
        {"#GG0000", false, 0},
        {"123456789", false, 0},
        {"-12345", false, 0},
    };
    for (const Case& c : cases) {
        // An arbitrary start value shows that a refused string leaves the caller's colour
        // untouched.
        TColor color = 0x13579B;
        EXPECT_EQ(ColorFromString(c.input, color), c.ok) << c.input;
        EXPECT_EQ(color, c.ok ? c.expected : 0x13579B) << c.input;
    }
}

TEST(ColorFromString, EveryTableNameGivesItsColour) {
    for (const ColorNameRow& row : ColorNames) {
        TColor color = -1;
        EXPECT_TRUE(ColorFromString(std::string(row.Name), color)) << row.Name;
        EXPECT_EQ(color, row.Color) << row.Name;
    }
}

// The first argument, 99, is the answer when no fragment occurs in the content. Matching is by
// substring, so the table's order decides: "iso-8859-15" contains "8859-1" and gives 0.
TEST(CharsetFromContent, FindsTheFirstFragmentInTableOrder) {
    struct Case {
        const char* content;
        int expected;
    } cases[] = {
        {"text/html; charset=windows-1251", 204},
        {"text/html; charset=KOI8-R", 204},
        {"text/html; charset=iso-8859-15", 0},  // "8859-1" occurs in it
        {"text/html; charset=ISO-8859-2", 238},
        {"text/html; charset=windows-1250", 238},
        {"charset=iso-8859-7", 161},
        {"charset=windows-1253", 161},
        {"charset=8859-5", 204},
        {"charset=windows-1254", 162},
        {"charset=iso-8859-3", 162},
        {"charset=iso-8859-9", 162},
        {"charset=windows-1257", 186},
        {"charset=iso-8859-4", 186},
        {"charset=windows-1252", 0},
        {"text/html", 99},
        {"", 99},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CharsetFromContent(99, c.content), c.expected) << c.content;
}

// Inside PRE a size from either row is accepted, outside it only one row counts: 15 points gives 5
// inside and -1 outside, while 12 gives 3 in both. A size in neither row, such as 13, gives -1.
TEST(FontSizeIndex, SearchesBothRowsAtEachIndexInsidePre) {
    struct Case {
        bool inPre;
        int points, expected;
    } cases[] = {
        {false, 15, -1}, {true, 15, 5},  {false, 10, 2}, {true, 10, 2},  {false, 7, -1},
        {true, 7, 1},    {true, 8, 1},   {false, 8, 1},  {false, 36, 7}, {true, 30, 7},
        {false, 30, -1}, {false, 12, 3}, {true, 12, 3},  {false, 0, -1}, {true, 13, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FontSizeIndex(c.inPre, c.points), c.expected) << c.inPre << " " << c.points;
}

TEST(Vocabulary, TablesHoldTheirRowsInOrder) {
    // Only the first 49 tags have end tags; the rest read as unknown when closed.
    for (int i = 0; i < 68; ++i)
        EXPECT_EQ(TagNames[i].EndSymbol == SymUnknownTag, i >= 49) << TagNames[i].Name;
    // Fixed positions catch an inserted or removed row that the end tag check above might let
    // through.
    EXPECT_EQ(TagNames[6].Name, "H");
    EXPECT_EQ(TagNames[67].Symbol, TagWbr);

    EXPECT_EQ(EntityCode(FindEntityName("nbsp", 4)), 160);
    EXPECT_EQ(EntityCode(FindEntityName("copy", 4)), 169);
    EXPECT_EQ(EntityCode(FindEntityName("yuml", 4)), 255);
    EXPECT_EQ(EntityNames[FindEntityName("hellip", 6)].Text, "...");

    int attributeTags = 0;
    // Walks the whole symbol range, so a symbol wrongly added to or dropped from the set changes
    // the count.
    for (int s = 0; s < HtmlSymbolCount; ++s) attributeTags += IsAttributeTag(THtmlSymbol(s));
    EXPECT_EQ(attributeTags, 32);
    EXPECT_TRUE(IsAttributeTag(TagTD));
    EXPECT_FALSE(IsAttributeTag(TagTDEnd));
    EXPECT_FALSE(IsAttributeTag(TagB));
}

// Every row is found by its own name; a name that stands twice answers its
// first row.
TEST(Vocabulary, LookUpsAnswerTheFirstEqualRow) {
    // A plain linear scan serves as the reference answer, independent of how the engine searches.
    auto firstRow = [](auto& rows, std::string_view name) {
        for (size_t i = 0; i < std::size(rows); ++i)
            if (rows[i].Name == name) return static_cast<int>(i);
        return -1;
    };
    for (const TagNameRow& row : TagNames)
        EXPECT_EQ(FindTagName(row.Name.data(), int(row.Name.size())), firstRow(TagNames, row.Name));
    for (const AttributeNameRow& row : AttributeNames)
        EXPECT_EQ(FindAttributeName(row.Name.data(), int(row.Name.size())),
                  firstRow(AttributeNames, row.Name));
    for (const EntityNameRow& row : EntityNames)
        EXPECT_EQ(FindEntityName(row.Name.data(), int(row.Name.size())),
                  firstRow(EntityNames, row.Name));
    EXPECT_EQ(FindAttributeName("VALUE", 5), 17);

    // The misses cover a name with an extra letter, a proper prefix ("am"), the wrong case and the
    // empty string. The look-ups take a length, so a prefix match must not count as a hit.
    struct Miss {
        int (*find)(const char*, int);
        const char* name;
    } misses[] = {
        {FindTagName, "H1"},      {FindTagName, "BLOCKQUOTEX"}, {FindTagName, "table"},
        {FindTagName, ""},        {FindAttributeName, "HREFS"}, {FindAttributeName, "HTTP"},
        {FindEntityName, "NBSP"}, {FindEntityName, "am"},       {FindEntityName, "ampx"},
    };
    for (const Miss& m : misses) EXPECT_EQ(m.find(m.name, int(std::strlen(m.name))), -1) << m.name;
    // Names are case-sensitive: both cases of a letter have rows of their own.
    EXPECT_NE(FindEntityName("Agrave", 6), FindEntityName("agrave", 6));
}
