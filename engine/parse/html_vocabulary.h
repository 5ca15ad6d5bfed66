#pragma once

#include <string>
#include <string_view>

#include "engine/parse/html_symbols.h"
#include "platform/runtime/color.h"

// The words the engine understands and the look-ups the builder and the
// document model make on them. All of it is constant data.

struct TagNameRow {
    std::string_view Name;  // upper case
    THtmlSymbol Symbol;
    THtmlSymbol EndSymbol;  // SymUnknownTag for the tags that have no end tag
};
// 68 rows; the first 49 have end tags. "H" stands for H1 to H6.
extern const TagNameRow TagNames[68];

struct AttributeNameRow {
    std::string_view Name;  // upper case, letters and "-"
    THtmlSymbol Symbol;
};
// 61 rows; "VALUE" stands twice and the first row wins.
extern const AttributeNameRow AttributeNames[61];

struct EntityNameRow {
    std::string_view Name;  // case-sensitive
    std::string_view Text;  // rows 1 to 7; the later rows give one character (see EntityCode)
};
// 103 rows: seven with replacement texts, then the Latin-1 set for codes 160 to 255.
extern const EntityNameRow EntityNames[103];
constexpr int EntityFirstCodeRow = 7;  // zero-based index of "nbsp"
// The character code of a Latin-1 row (zero-based index 7 and above).
constexpr int EntityCode(int row) {
    return row - EntityFirstCodeRow + 160;
}

struct ColorNameRow {
    std::string_view Name;
    TColor Color;  // 0x00BBGGRR
};
extern const ColorNameRow ColorNames[16];

struct CharsetNameRow {
    std::string_view Fragment;  // lower case
    int Charset;                // GDI character set
};
extern const CharsetNameRow CharsetNames[14];

// Nominal point sizes of FONT SIZE 1 to 7: row 0 for normal text, row 1
// inside PRE. Column 0 is unused so the columns read as the SIZE values.
extern const int FontSizeTable[2][8];

// The tags whose attributes the tokenizer keeps in the attribute list.
bool IsAttributeTag(THtmlSymbol symbol);

// Row look-ups by exact name; -1 when no row holds the name. The first equal
// row is the answer.
int FindTagName(const char* name, int length);
int FindAttributeName(const char* name, int length);
int FindEntityName(const char* name, int length);

// A colour from an attribute value: a colour name in any case, or six
// hexadecimal digits in red-green-blue order with or without "#" (shorter
// values are padded with zeros on the right). Color stays untouched on false.
bool ColorFromString(const std::string& s, TColor& color);

// The character set a content-type text names, or defaultCharset when it names none.
int CharsetFromContent(int defaultCharset, const std::string& content);

// The SIZE index 1 to 7 of a nominal point size; inside PRE the PRE row is
// searched too, each index in both rows before the next. -1 when none matches.
int FontSizeIndex(bool inPre, int points);
