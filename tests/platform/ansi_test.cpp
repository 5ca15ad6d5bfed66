#include "platform/runtime/ansi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// One charset for each of the code pages 1250 to 1254 and 1257. The random conversion test indexes
// this table with `round % 6`, so a charset added here is skipped there until that number grows
// too.
const int kCharsets[] = {ANSI_CHARSET,  EASTEUROPE_CHARSET, RUSSIAN_CHARSET,
                         GREEK_CHARSET, TURKISH_CHARSET,    BALTIC_CHARSET};

// Byte(0) gives a string of length one that holds a NUL, not an empty string, so the loops over 0
// to 255 can use it for every value.
std::string Byte(int b) {
    return std::string(1, static_cast<char>(b));
}

}  // namespace

// The default and symbol charsets and the unlisted number 128 share the fallback 1252, which is
// also the proper answer for ANSI_CHARSET.
TEST(CodePageOfCharset, MapsEachCharsetAndFallsBackTo1252) {
    struct Case {
        int charset, codePage;
    } cases[] = {
        {ANSI_CHARSET, 1252},    {DEFAULT_CHARSET, 1252},    {SYMBOL_CHARSET, 1252},
        {GREEK_CHARSET, 1253},   {EASTEUROPE_CHARSET, 1250}, {RUSSIAN_CHARSET, 1251},
        {TURKISH_CHARSET, 1254}, {BALTIC_CHARSET, 1257},     {128, 1252},
    };
    for (const Case& c : cases) EXPECT_EQ(CodePageOfCharset(c.charset), c.codePage) << c.charset;
}

// Each row is checked in both directions. The same byte appears under several charsets on purpose:
// 0xC0 is U+0410 in Russian but U+0104 in Baltic, so a conversion that ignored its charset would
// fail.
TEST(AnsiConversion, ReadsTheLettersOfEachCodePage) {
    struct Case {
        int charset;
        int byte;
        const char* utf8;
    } cases[] = {
        {ANSI_CHARSET, 0x80, "\u20AC"},       {ANSI_CHARSET, 0xE4, "\u00E4"},
        {ANSI_CHARSET, 0x9F, "\u0178"},       {ANSI_CHARSET, 0x93, "\u201C"},
        {ANSI_CHARSET, 0xA0, "\u00A0"},       {ANSI_CHARSET, 0x41, "A"},
        {EASTEUROPE_CHARSET, 0x8A, "\u0160"}, {EASTEUROPE_CHARSET, 0xB9, "\u0105"},
        {RUSSIAN_CHARSET, 0xC0, "\u0410"},    {RUSSIAN_CHARSET, 0xFF, "\u044F"},
        {GREEK_CHARSET, 0xC1, "\u0391"},      {GREEK_CHARSET, 0xDC, "\u03AC"},
        {TURKISH_CHARSET, 0xDD, "\u0130"},    {TURKISH_CHARSET, 0xFD, "\u0131"},
        {BALTIC_CHARSET, 0xC0, "\u0104"},     {BALTIC_CHARSET, 0xA8, "\u00D8"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AnsiToUtf8(Byte(c.byte), c.charset), c.utf8) << c.charset << " " << c.byte;
        EXPECT_EQ(Utf8ToAnsi(c.utf8, c.charset), Byte(c.byte)) << c.charset << " " << c.byte;
    }
}

TEST(AnsiConversion, UndefinedBytesBecomeReplacementCharacters) {
    EXPECT_EQ(AnsiToUtf8("a\x81z"), "a\uFFFDz");
    EXPECT_EQ(AnsiToUtf8("\x8D\x8F\x90\x9D"), "\uFFFD\uFFFD\uFFFD\uFFFD");
    // 0xAA is a letter-like sign in 1252 but has no character in 1253, so the gaps depend on the
    // charset.
    EXPECT_EQ(AnsiToUtf8("\xAA", GREEK_CHARSET), "\uFFFD");
    // The explicit length 3 keeps the NUL inside the string; the conversion must go by size and
    // not stop at a zero byte.
    EXPECT_EQ(AnsiToUtf8(std::string("a\0b", 3)), std::string("a\0b", 3));
}

TEST(AnsiConversion, EveryDefinedByteRoundTrips) {
    for (int charset : kCharsets) {
        int undefined = 0;
        for (int b = 0; b < 256; ++b) {
            std::string utf8 = AnsiToUtf8(Byte(b), charset);
            // U+FFFD marks a byte without a character. None of these code pages contains U+FFFD
            // itself, so the way back gives "?" and not the original byte.
            if (utf8 == "\uFFFD") {
                ++undefined;
                EXPECT_EQ(Utf8ToAnsi(utf8, charset), "?");
            } else {
                EXPECT_EQ(Utf8ToAnsi(utf8, charset), Byte(b)) << charset << " " << b;
            }
        }
        // Without this bound the loop would also pass for a table that was missing, because a byte
        // read as U+FFFD is accepted above. Real gaps stay under 20 for these code pages.
        EXPECT_LT(undefined, 20) << "code page " << CodePageOfCharset(charset) << " not loaded";
    }
}

TEST(AnsiConversion, CharactersTheCodePageLacksBecomeQuestionMarks) {
    EXPECT_EQ(Utf8ToAnsi("x\u65E5\u672Cy"), "x??y");
    EXPECT_EQ(Utf8ToAnsi("\u03B1"), "?");
    EXPECT_EQ(Utf8ToAnsi("\u00E4", RUSSIAN_CHARSET), "?");
    EXPECT_EQ(Utf8ToAnsi("\U0001F600"), "?");
    // The euro sign exists in 1251 too, but at 0x88 and not at 0x80 as in 1252.
    EXPECT_EQ(Utf8ToAnsi("\u20AC", RUSSIAN_CHARSET), "\x88");
}

// Decoding resumes one byte after a failure, so valid text behind it survives. In C3 C3 A4 the
// first C3 has no continuation byte and gives "?", then C3 A4 is read as U+00E4 and gives 0xE4. In
// E2 82 z both bytes of the cut sequence give "?", and the z is kept.
TEST(AnsiConversion, MalformedUtf8GivesOneQuestionMarkPerBadByte) {
    struct Case {
        const char* name;
        std::string utf8, ansi;
    } cases[] = {
        {"lone continuation", "a\x80z", "a?z"},           {"truncated at end", "a\xC3", "a?"},
        {"truncated before ASCII", "\xE2\x82z", "??z"},   {"overlong slash", "\xC0\xAF", "??"},
        {"overlong three bytes", "\xE0\x80\xAF", "???"},  {"surrogate", "\xED\xA0\x80", "???"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", "????"},  {"invalid lead", "\xFF\xFE", "??"},
        {"valid after invalid", "\xC3\xC3\xA4", "?\xE4"},
    };
    for (const Case& c : cases) EXPECT_EQ(Utf8ToAnsi(c.utf8), c.ansi) << c.name;
}

TEST(AnsiConversion, ArbitraryBytesNeverStall) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> byte(0, 255), length(0, 64);
    for (int round = 0; round < 5000; ++round) {
        std::string s(static_cast<size_t>(length(random)), '\0');
        for (char& c : s) c = static_cast<char>(byte(random));
        std::string ansi = Utf8ToAnsi(s, kCharsets[round % 6]);
        // A valid character takes at least one UTF-8 byte and gives one byte, and a bad byte gives
        // one "?", so the output cannot outgrow the input.
        EXPECT_LE(ansi.size(), s.size());
        // Only the sizes are compared: an undefined byte comes back as "?", which differs from the
        // original but is still one byte.
        EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8(s, kCharsets[round % 6]), kCharsets[round % 6]).size(),
                  s.size());
    }
}

// The distance between the cases is not constant, so a table is needed: 0xE4 to 0xC4 is 0x20, 0xFF
// to 0x9F is 0x60 and 0x9A to 0x8A is 0x10, all within 1252.
TEST(AnsiCase, MapsLettersBeyondAToZ) {
    struct Case {
        int charset, lower, upper;
    } cases[] = {
        {ANSI_CHARSET, 'a', 'A'},         {ANSI_CHARSET, 0xE4, 0xC4},
        {ANSI_CHARSET, 0xE9, 0xC9},       {ANSI_CHARSET, 0xFF, 0x9F},
        {ANSI_CHARSET, 0x9A, 0x8A},       {ANSI_CHARSET, 0x9C, 0x8C},
        {EASTEUROPE_CHARSET, 0xB9, 0xA5}, {EASTEUROPE_CHARSET, 0xB3, 0xA3},
        {EASTEUROPE_CHARSET, 0x9E, 0x8E}, {RUSSIAN_CHARSET, 0xFF, 0xDF},
        {RUSSIAN_CHARSET, 0xB8, 0xA8},    {RUSSIAN_CHARSET, 0xE0, 0xC0},
        {GREEK_CHARSET, 0xE1, 0xC1},      {GREEK_CHARSET, 0xDC, 0xA2},
        {TURKISH_CHARSET, 0xFE, 0xDE},    {TURKISH_CHARSET, 0xF0, 0xD0},
        {BALTIC_CHARSET, 0xE0, 0xC0},     {BALTIC_CHARSET, 0xB8, 0xA8},
    };
    for (const Case& c : cases) {
        std::string lower = Byte(c.lower), upper = Byte(c.upper);
        EXPECT_EQ(AnsiUpperCase(lower, c.charset), upper) << c.charset << " " << c.lower;
        EXPECT_EQ(AnsiLowerCase(upper, c.charset), lower) << c.charset << " " << c.upper;
        EXPECT_EQ(AnsiUpperCase(upper, c.charset), upper) << c.charset << " " << c.upper;
        EXPECT_TRUE(AnsiSameText(lower, upper, c.charset)) << c.charset << " " << c.lower;
    }
}

TEST(AnsiCase, LeavesNonLettersAndCaselessLettersAlone) {
    // × and ÷ sit where an arithmetic "add 32" would take them for letters;
    // ß and µ have no upper case in the code page.
    const std::string keep = "0 9!\xD7\xF7\xDF\xB5\xAA\xBA\x80\x81";
    EXPECT_EQ(AnsiUpperCase(keep), keep);
    EXPECT_EQ(AnsiLowerCase(keep), keep);
    // In 1251 the bytes of Latin-1 letters are Cyrillic ones.
    EXPECT_EQ(AnsiUpperCase("\xE4", RUSSIAN_CHARSET), "\xC4");  // д
    EXPECT_EQ(AnsiUpperCase("\xB5", RUSSIAN_CHARSET), "\xB5");  // µ
}

// The string holds all 256 byte values, the NUL included, so a mapping that stops at zero would
// lose the size checked here.
TEST(AnsiCase, WholeStringsKeepTheirLength) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    for (int charset : kCharsets) {
        std::string upper = AnsiUpperCase(all, charset), lower = AnsiLowerCase(all, charset);
        ASSERT_EQ(upper.size(), 256u);
        ASSERT_EQ(lower.size(), 256u);
        EXPECT_TRUE(AnsiSameText(all, upper, charset));
        EXPECT_EQ(AnsiUpperCase(lower, charset), AnsiUpperCase(upper, charset));
    }
    // The literals are split because a hex escape takes in every hex digit that follows: "\xDFe"
    // would be read as one escape. The sharp s stays a single byte and does not become "SS", which
    // keeps the length.
    EXPECT_EQ(AnsiUpperCase("Stra\xDF"
                            "e \xFC"
                            "ber M\xFC"
                            "nchen"),
              "STRA\xDF"
              "E \xDC"
              "BER M\xDC"
              "NCHEN");
}

TEST(AnsiCompareText, IgnoresCaseAndSortsAccentsBesideTheirBaseLetter) {
    std::vector<std::string> words = {"Zebra",
                                      "arm",
                                      "\xC4pfel",
                                      "apfel",
                                      "Ab",
                                      "abc",
                                      "\xE4"
                                      "b"};
    // std::sort does not keep the order of equal elements, so the expected list is only certain
    // because no two of these words compare as 0.
    std::sort(words.begin(), words.end(),
              [](const std::string& a, const std::string& b) { return AnsiCompareText(a, b) < 0; });
    // Base letters decide first and accents break ties: "\xE4b" counts as "ab", so it follows "Ab"
    // but stands before "abc".
    std::vector<std::string> expected = {"Ab",
                                         "\xE4"
                                         "b",
                                         "abc",
                                         "apfel",
                                         "\xC4pfel",
                                         "arm",
                                         "Zebra"};
    EXPECT_EQ(words, expected);

    EXPECT_EQ(AnsiCompareText("\xC4PFEL", "\xE4pfel"), 0);
    EXPECT_EQ(AnsiCompareText("a", "A"), 0);
    EXPECT_EQ(AnsiCompareText("", ""), 0);
    EXPECT_LT(AnsiCompareText("", "a"), 0);
    EXPECT_GT(AnsiCompareText("b", "A"), 0);
    EXPECT_LT(AnsiCompareText("a", "\xE1"), 0);  // same base: plain letter first
    // Ё sorts among the Е words, not after Я.
    EXPECT_LT(AnsiCompareText("\xC5\xE6", "\xA8\xE6", RUSSIAN_CHARSET), 0);
    // The second letter differs here and outweighs the accent on the first, although the accented
    // letter alone would sort later.
    EXPECT_LT(AnsiCompareText("\xA8\xE6", "\xC5\xE7", RUSSIAN_CHARSET), 0);
}

TEST(AnsiCompareText, IsZeroExactlyWhenSameTextAndAntisymmetric) {
    std::mt19937 random(3);
    // Few letters, in both cases and with accents, and lengths of 0 to 3 make equal, empty and
    // nearly equal pairs frequent.
    const std::string alphabet = "aAeE\xE4\xC4\xE9\xC9\xDF\xFF\x9F z";
    std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1), length(0, 3);
    for (int round = 0; round < 3000; ++round) {
        std::string a, b;
        for (size_t n = length(random); n > 0; --n) a += alphabet[pick(random)];
        for (size_t n = length(random); n > 0; --n) b += alphabet[pick(random)];
        int ab = AnsiCompareText(a, b), ba = AnsiCompareText(b, a);
        // This asks for more than opposite signs: the two results must have the same magnitude.
        EXPECT_EQ(ab, -ba) << a << " / " << b;
        EXPECT_EQ(ab == 0, AnsiSameText(a, b)) << a << " / " << b;
        EXPECT_EQ(AnsiSameText(a, b), AnsiUpperCase(a) == AnsiUpperCase(b));
    }
}
