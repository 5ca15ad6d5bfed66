#include "engine/parse/html_vocabulary.h"

#include <array>
#include <cstdint>

#include "platform/runtime/ansi.h"

// The tokenizer ends a tag name at the first non-letter, so «H2» is looked up as "H" and its digit
// is read afterwards as the heading level. The extern declarations in the header give these
// constexpr tables external linkage, which the tokenizer needs to read the rows.
constexpr TagNameRow TagNames[68] = {
    // Tags with end tags.
    {"HTML", TagHtml, TagHtmlEnd},
    {"TITLE", TagTitle, TagTitleEnd},
    {"BODY", TagBody, TagBodyEnd},
    {"HEAD", TagHead, TagHeadEnd},
    {"B", TagB, TagBEnd},
    {"I", TagI, TagIEnd},
    {"H", TagH, TagHEnd},
    {"EM", TagEM, TagEMEnd},
    {"STRONG", TagStrong, TagStrongEnd},
    {"U", TagU, TagUEnd},
    {"CITE", TagCite, TagCiteEnd},
    {"VAR", TagVar, TagVarEnd},
    {"TT", TagTT, TagTTEnd},
    {"CODE", TagCode, TagCodeEnd},
    {"KBD", TagKbd, TagKbdEnd},
    {"SAMP", TagSamp, TagSampEnd},
    {"OL", TagOL, TagOLEnd},
    {"UL", TagUL, TagULEnd},
    {"DIR", TagDir, TagDirEnd},
    {"MENU", TagMenu, TagMenuEnd},
    {"DL", TagDL, TagDLEnd},
    {"A", TagA, TagAEnd},
    {"ADDRESS", TagAddress, TagAddressEnd},
    {"BLOCKQUOTE", TagBlockQuote, TagBlockQuoteEnd},
    {"PRE", TagPre, TagPreEnd},
    {"CENTER", TagCenter, TagCenterEnd},
    {"TABLE", TagTable, TagTableEnd},
    {"TD", TagTD, TagTDEnd},
    {"TH", TagTH, TagTHEnd},
    {"CAPTION", TagCaption, TagCaptionEnd},
    {"FORM", TagForm, TagFormEnd},
    {"TEXTAREA", TagTextArea, TagTextAreaEnd},
    {"SELECT", TagSelect, TagSelectEnd},
    {"OPTION", TagOption, TagOptionEnd},
    {"FONT", TagFont, TagFontEnd},
    {"SUB", TagSub, TagSubEnd},
    {"SUP", TagSup, TagSupEnd},
    {"BIG", TagBig, TagBigEnd},
    {"SMALL", TagSmall, TagSmallEnd},
    {"P", TagP, TagPEnd},
    {"MAP", TagMap, TagMapEnd},
    {"FRAMESET", TagFrameSet, TagFrameSetEnd},
    {"NOFRAMES", TagNoFrames, TagNoFramesEnd},
    {"SCRIPT", TagScript, TagScriptEnd},
    {"DIV", TagDiv, TagDivEnd},
    {"S", TagS, TagSEnd},
    {"STRIKE", TagStrike, TagStrikeEnd},
    {"TR", TagTR, TagTREnd},
    {"NOBR", TagNoBr, TagNoBrEnd},
    // Start tags only: their end tags read as unknown tags.
    {"LI", TagLI, SymUnknownTag},
    {"BR", TagBR, SymUnknownTag},
    {"HR", TagHR, SymUnknownTag},
    {"DD", TagDD, SymUnknownTag},
    {"DT", TagDT, SymUnknownTag},
    {"IMG", TagImg, SymUnknownTag},
    {"BASE", TagBase, SymUnknownTag},
    {"BUTTON", TagButton, SymUnknownTag},
    {"INPUT", TagInput, SymUnknownTag},
    {"SELECTED", TagSelected, SymUnknownTag},
    {"BASEFONT", TagBaseFont, SymUnknownTag},
    {"AREA", TagArea, SymUnknownTag},
    {"FRAME", TagFrame, SymUnknownTag},
    {"PAGE", TagPage, SymUnknownTag},
    {"BGSOUND", TagBgSound, SymUnknownTag},
    {"WRAP", TagWrap, SymUnknownTag},
    {"META", TagMeta, SymUnknownTag},
    {"PANEL", TagPanel, SymUnknownTag},
    {"WBR", TagWbr, SymUnknownTag},
};

// Some names give a symbol from outside the Attr group: TEXT gives SymText, SELECTED gives
// TagSelected and WRAP gives TagWrap. Code that looks for these attributes has to test for those
// symbols.
constexpr AttributeNameRow AttributeNames[61] = {
    {"HREF", AttrHref},
    {"NAME", AttrName},
    {"SRC", AttrSrc},
    {"ALT", AttrAlt},
    {"ALIGN", AttrAlign},
    {"TEXT", SymText},
    {"BGCOLOR", AttrBgColor},
    {"LINK", AttrLink},
    {"BACKGROUND", AttrBackground},
    {"COLSPAN", AttrColSpan},
    {"ROWSPAN", AttrRowSpan},
    {"BORDER", AttrBorder},
    {"CELLPADDING", AttrCellPadding},
    {"CELLSPACING", AttrCellSpacing},
    {"VALIGN", AttrVAlign},
    {"WIDTH", AttrWidth},
    {"START", AttrStart},
    {"VALUE", AttrValue},
    {"TYPE", AttrType},
    {"CHECKBOX", AttrCheckBox},
    {"RADIO", AttrRadio},
    {"METHOD", AttrMethod},
    {"ACTION", AttrAction},
    {"CHECKED", AttrChecked},
    {"SIZE", AttrSize},
    {"MAXLENGTH", AttrMaxLength},
    {"COLS", AttrCols},
    {"ROWS", AttrRows},
    {"MULTIPLE", AttrMultiple},
    {"VALUE", AttrValue},
    {"SELECTED", TagSelected},
    {"FACE", AttrFace},
    {"COLOR", AttrColor},
    {"TRANSP", AttrTransp},
    {"CLEAR", AttrClear},
    {"ISMAP", AttrIsMap},
    {"BORDERCOLOR", AttrBorderColor},
    {"USEMAP", AttrUseMap},
    {"SHAPE", AttrShape},
    {"COORDS", AttrCoords},
    {"NOHREF", AttrNoHref},
    {"HEIGHT", AttrHeight},
    {"PLAIN", AttrPlain},
    {"TARGET", AttrTarget},
    {"NORESIZE", AttrNoResize},
    {"SCROLLING", AttrScrolling},
    {"HSPACE", AttrHSpace},
    {"LANGUAGE", AttrLanguage},
    {"FRAMEBORDER", AttrFrameBorder},
    {"MARGINWIDTH", AttrMarginWidth},
    {"MARGINHEIGHT", AttrMarginHeight},
    {"LOOP", AttrLoop},
    {"ONCLICK", AttrOnClick},
    {"WRAP", TagWrap},
    {"NOSHADE", AttrNoShade},
    {"HTTP-EQUIV", AttrHttpEquiv},
    {"CONTENT", AttrContent},
    {"ENCTYPE", AttrEncType},
    {"VLINK", AttrVLink},
    {"OLINK", AttrOLink},
    {"ACTIVE", AttrActive},
};

// The order is part of the data: from row 7 on, the character code is computed from the row
// number. "copy" is row 16, so EntityCode gives 16 - 7 + 160 = 169. A row inserted in that part
// shifts the code of every later row.
constexpr EntityNameRow EntityNames[103] = {
    {"amp", "&"},   {"lt", "<"},       {"gt", ">"},    {"quot", "\""}, {"rsquo", "'"},
    {"ndash", "-"}, {"hellip", "..."}, {"nbsp", ""},   {"iexcl", ""},  {"cent", ""},
    {"pound", ""},  {"curren", ""},    {"yen", ""},    {"brvbar", ""}, {"sect", ""},
    {"uml", ""},    {"copy", ""},      {"ordf", ""},   {"laquo", ""},  {"not", ""},
    {"shy", ""},    {"reg", ""},       {"macr", ""},   {"deg", ""},    {"plusmn", ""},
    {"sup2", ""},   {"sup3", ""},      {"acute", ""},  {"micro", ""},  {"para", ""},
    {"middot", ""}, {"cedil", ""},     {"sup1", ""},   {"ordm", ""},   {"raquo", ""},
    {"frac14", ""}, {"frac12", ""},    {"frac34", ""}, {"iquest", ""}, {"Agrave", ""},
    {"Aacute", ""}, {"Acirc", ""},     {"Atilde", ""}, {"Auml", ""},   {"Aring", ""},
    {"AElig", ""},  {"Ccedil", ""},    {"Egrave", ""}, {"Eacute", ""}, {"Ecirc", ""},
    {"Euml", ""},   {"Igrave", ""},    {"Iacute", ""}, {"Icirc", ""},  {"Iuml", ""},
    {"ETH", ""},    {"Ntilde", ""},    {"Ograve", ""}, {"Oacute", ""}, {"Ocirc", ""},
    {"Otilde", ""}, {"Ouml", ""},      {"times", ""},  {"Oslash", ""}, {"Ugrave", ""},
    {"Uacute", ""}, {"Ucirc", ""},     {"Uuml", ""},   {"Yacute", ""}, {"THORN", ""},
    {"szlig", ""},  {"agrave", ""},    {"aacute", ""}, {"acirc", ""},  {"atilde", ""},
    {"auml", ""},   {"aring", ""},     {"aelig", ""},  {"ccedil", ""}, {"egrave", ""},
    {"eacute", ""}, {"ecirc", ""},     {"euml", ""},   {"igrave", ""}, {"iacute", ""},
    {"icirc", ""},  {"iuml", ""},      {"eth", ""},    {"ntilde", ""}, {"ograve", ""},
    {"oacute", ""}, {"ocirc", ""},     {"otilde", ""}, {"ouml", ""},   {"divide", ""},
    {"oslash", ""}, {"ugrave", ""},    {"uacute", ""}, {"ucirc", ""},  {"uuml", ""},
    {"yacute", ""}, {"thorn", ""},     {"yuml", ""},
};

constexpr ColorNameRow ColorNames[16] = {
    {"BLACK", 0x000000},  {"MAROON", 0x000080},  {"GREEN", 0x008000}, {"OLIVE", 0x008080},
    {"NAVY", 0x800000},   {"PURPLE", 0x800080},  {"TEAL", 0x808000},  {"GRAY", 0x808080},
    {"SILVER", 0xC0C0C0}, {"RED", 0x0000FF},     {"LIME", 0x00FF00},  {"YELLOW", 0x00FFFF},
    {"BLUE", 0xFF0000},   {"FUCHSIA", 0xFF00FF}, {"AQUA", 0xFFFF00},  {"WHITE", 0xFFFFFF},
};

// CharsetFromContent tries the fragments in this order, which decides when a text holds several.
// An empty fragment would be found in any text, so the array size has to match the rows.
constexpr CharsetNameRow CharsetNames[14] = {
    {"1252", ANSI_CHARSET},    {"8859-1", ANSI_CHARSET},     {"1253", GREEK_CHARSET},
    {"8859-7", GREEK_CHARSET}, {"1250", EASTEUROPE_CHARSET}, {"8859-2", EASTEUROPE_CHARSET},
    {"1251", RUSSIAN_CHARSET}, {"8859-5", RUSSIAN_CHARSET},  {"koi8-r", RUSSIAN_CHARSET},
    {"1254", TURKISH_CHARSET}, {"8859-3", TURKISH_CHARSET},  {"8859-9", TURKISH_CHARSET},
    {"1257", BALTIC_CHARSET},  {"8859-4", BALTIC_CHARSET},
};

constexpr int FontSizeTable[2][8] = {
    {0, 8, 10, 12, 14, 18, 24, 36},
    {0, 7, 8, 10, 12, 15, 20, 30},
};

namespace {

constexpr THtmlSymbol AttributeTagList[] = {
    TagBody,     TagP,        TagBR,     TagH,      TagHR,      TagBase,     TagOL,      TagUL,
    TagImg,      TagA,        TagTable,  TagTD,     TagTR,      TagTH,       TagCaption, TagInput,
    TagForm,     TagTextArea, TagSelect, TagOption, TagFont,    TagBaseFont, TagMap,     TagArea,
    TagFrameSet, TagFrame,    TagScript, TagDiv,    TagBgSound, TagWrap,     TagMeta,    TagPanel,
};
static_assert(std::size(AttributeTagList) == 32);

// Turns the list into a table indexed by symbol value, so the test made for each tag is one array
// read. A listed symbol has to be below 256: a larger one would index past the array, which stops
// the compile-time evaluation.
constexpr std::array<bool, 256> MakeAttributeTagSet() {
    std::array<bool, 256> set{};
    for (THtmlSymbol symbol : AttributeTagList) set[symbol] = true;
    return set;
}
constexpr std::array<bool, 256> AttributeTagSet = MakeAttributeTagSet();

// Name look-ups run for every tag and attribute the tokenizer reads, so each
// table gets a small hash index. Each bucket chains its rows in table order,
// which keeps "the first equal row wins".
constexpr int IndexBuckets = 256;

// Mixes the length with the first and last character, and from three characters on also with the
// second and the last but one. The length has to be at least 1, since the first and last byte are
// read without a test. The xor folds higher bits into the eight that are kept: "A" gives 61 + 65 *
// 7 + 65 * 31 = 2531, and 2531 ^ 9 masked with 255 is bucket 234.
constexpr unsigned NameHash(const char* name, int length) {
    const auto byte = [&](int i) {
        return static_cast<unsigned>(static_cast<unsigned char>(name[i]));
    };
    unsigned h = static_cast<unsigned>(length) * 61u + byte(0) * 7u + byte(length - 1) * 31u;
    if (length > 2) h += byte(1) * 3u + byte(length - 2) * 131u;
    return (h ^ (h >> 8)) & (IndexBuckets - 1);
}

// Chains row numbers instead of pointers: Head holds the first row of a bucket, Next the row that
// follows a given row in the same bucket, and -1 ends a chain. The int16_t entries limit a table
// to 32768 rows.
template <size_t N>
struct NameIndex {
    std::array<int16_t, IndexBuckets> Head{};
    std::array<int16_t, N> Next{};
};

template <size_t N, typename Row>
constexpr NameIndex<N> BuildIndex(const Row (&rows)[N], std::string_view Row::*name) {
    NameIndex<N> index;
    std::array<int16_t, IndexBuckets> tail{};
    // Zero is a valid row number, so the zero-filled arrays have to be set to -1 before a row is
    // linked.
    for (auto& h : index.Head) h = -1;
    for (auto& n : index.Next) n = -1;
    for (auto& t : tail) t = -1;
    for (size_t i = 0; i < N; ++i) {
        const std::string_view text = rows[i].*name;
        const unsigned bucket = NameHash(text.data(), static_cast<int>(text.size()));
        // A new row goes behind the bucket's last one. "VALUE" stands in rows 17 and 29 of the
        // attribute table; linking at the front would make row 29 the answer.
        if (tail[bucket] < 0)
            index.Head[bucket] = static_cast<int16_t>(i);
        else
            index.Next[tail[bucket]] = static_cast<int16_t>(i);
        tail[bucket] = static_cast<int16_t>(i);
    }
    return index;
}

// Names are a few characters long; a plain loop beats a call to memcmp.
inline bool SameChars(const char* a, const char* b, int length) {
    for (int i = 0; i < length; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

template <size_t N, typename Row>
int FindInIndex(const NameIndex<N>& index, const Row (&rows)[N], std::string_view Row::*name,
                const char* text, int length) {
    // An empty name does arrive here, for example from "&;" or "</>", and NameHash cannot take it.
    if (length <= 0) return -1;
    for (int row = index.Head[NameHash(text, length)]; row >= 0; row = index.Next[row]) {
        const std::string_view candidate = rows[row].*name;
        if (static_cast<int>(candidate.size()) == length &&
            SameChars(candidate.data(), text, length))
            return row;
    }
    return -1;
}

}  // namespace

namespace {
// As constants the indexes are ready before any run-time initialisation. A table with fewer rows
// than its declared size stops the build, because NameHash cannot read the name of an unfilled
// row.
constexpr auto TagIndex = BuildIndex(TagNames, &TagNameRow::Name);
constexpr auto AttributeIndex = BuildIndex(AttributeNames, &AttributeNameRow::Name);
constexpr auto EntityIndex = BuildIndex(EntityNames, &EntityNameRow::Name);
}  // namespace

// The symbol is an index without a range test, so it has to lie between 0 and 255. For a tag
// outside the set ReadTag still reads the attributes but drops them, and TagAttributes keeps its
// earlier contents.
bool IsAttributeTag(THtmlSymbol symbol) {
    return AttributeTagSet[symbol];
}

// The comparison is exact and the table is upper case, so the caller converts the name first, as
// ReadTag does. The text needs no terminating zero.
int FindTagName(const char* name, int length) {
    return FindInIndex(TagIndex, TagNames, &TagNameRow::Name, name, length);
}

int FindAttributeName(const char* name, int length) {
    return FindInIndex(AttributeIndex, AttributeNames, &AttributeNameRow::Name, name, length);
}

// Case counts: "Agrave" is row 39 (code 192) and "agrave" row 71 (code 224), so the name has to
// arrive as written in the source.
int FindEntityName(const char* name, int length) {
    return FindInIndex(EntityIndex, EntityNames, &EntityNameRow::Name, name, length);
}

static char AsciiUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}
static char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

// Reads the whole text as one hexadecimal number of at most 32 bits.
static bool ReadHexNumber(const std::string& text, uint32_t& number) {
    if (text.empty()) return false;
    uint64_t value = 0;
    for (char c : text) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        value = value * 16 + static_cast<uint64_t>(digit);
        // Testing after each digit keeps value far below the 64-bit limit however long the text
        // is. Leading zeros do not count against the 32 bits.
        if (value > 0xFFFFFFFFu) return false;
    }
    number = static_cast<uint32_t>(value);
    return true;
}

bool ColorFromString(const std::string& s, TColor& color) {
    if (s.empty()) return false;
    // Ten characters are more than the longest colour name has, so cutting a long value cannot
    // make it equal to a name.
    std::string upper = s.substr(0, 10);
    for (char& c : upper) c = AsciiUpper(c);
    for (const ColorNameRow& row : ColorNames) {
        if (upper == row.Name) {
            color = row.Color;
            return true;
        }
    }
    std::string digits = s;
    if (size_t hash = digits.find('#'); hash != std::string::npos) digits.erase(hash, 1);
    // Short values are padded on the right: "FFF" reads as FFF000, not as a short form.
    while (digits.size() < 6) digits += '0';
    // For «#FF8000» number becomes 0xFF8000 and the byte swap below gives the colour 0x0080FF.
    uint32_t number;
    if (!ReadHexNumber(digits, number)) return false;
    // Red comes first in the text but goes into the lowest byte; a fourth byte is dropped.
    color =
        static_cast<TColor>(((number & 0xFF) << 16) | (number & 0xFF00) | ((number >> 16) & 0xFF));
    return true;
}

// A fragment may stand anywhere in the text: «text/html; charset=windows-1251» gives
// RUSSIAN_CHARSET through "1251". The copy is lowered because the fragments are lower case.
int CharsetFromContent(int defaultCharset, const std::string& content) {
    std::string lower = content;
    for (char& c : lower) c = AsciiLower(c);
    for (const CharsetNameRow& row : CharsetNames)
        if (lower.find(row.Fragment) != std::string::npos) return row.Charset;
    return defaultCharset;
}

// Inside PRE a size that stands in both rows gives the lower index: 10 is at index 2 in row 0 and
// index 3 in row 1, so 2 is returned. 15 stands only in the PRE row, at index 5, and gives -1
// elsewhere. Starting at 1 keeps the unused column's 0 from matching.
int FontSizeIndex(bool inPre, int points) {
    for (int i = 1; i <= 7; ++i) {
        if (points == FontSizeTable[0][i]) return i;
        if (inPre && points == FontSizeTable[1][i]) return i;
    }
    return -1;
}
