#include "platform/runtime/sysutils.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/runtime/exceptions.h"

// The exact quotient is rounded once: 7*3/2 = 10.5 gives 11, and -5*1/2 = -2.5 gives -3. A zero
// divisor and a result too large for int, such as 100000*100000, both give -1, so a caller can't
// tell them from a true -1.
TEST(MulDiv, RoundsHalvesAwayFromZeroAndRefusesZeroDivisor) {
    struct Case {
        int a, b, c, expected;
    } cases[] = {
        {10, 12, 12, 10}, {5, 1, 2, 3},  {-5, 1, 2, -3}, {7, 3, 2, 11},   {1, 1, 3, 0},
        {2, 1, 3, 1},     {12, 0, 5, 0}, {1, 1, 0, -1},  {-7, 3, -2, 11}, {100000, 100000, 1, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
}

TEST(StrToInt, ReadsSignedDecimalAndHexWithBlanksAround) {
    struct Case {
        const char* text;
        bool ok;
        // Read only where ok is true; the zeros in the failing rows are fillers.
        int value;
    } cases[] = {
        {"0", true, 0},
        {"123", true, 123},
        {"+5", true, 5},
        {"-5", true, -5},
        {"  12  ", true, 12},
        {" -7", true, -7},
        {"0000000000000000000042", true, 42},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483647 - 1},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"99999999999999999999999", false, 0},
        {"$FF", true, 255},
        {"$ff", true, 255},
        {"0x1A", true, 26},
        {"-$10", true, -16},
        {"$7FFFFFFF", true, 2147483647},
        {"$FFFFFFFF", true, -1},  // hexadecimal spans all 32 bits
        {"-$80000000", true, -2147483647 - 1},
        {"$100000000", false, 0},
        {"", false, 0},
        {"   ", false, 0},
        {"+", false, 0},
        {"-", false, 0},
        {"$", false, 0},
        {"12a", false, 0},
        {"1 2", false, 0},
        {"- 5", false, 0},
        {"1.5", false, 0},
        {"$G", false, 0},
        {"+-1", false, 0},
    };
    for (const Case& c : cases) {
        // No row expects 12345, so finding it afterwards proves that a failed conversion leaves
        // the output alone, as "12a" must.
        int value = 12345;
        EXPECT_EQ(TryStrToInt(c.text, value), c.ok) << '"' << c.text << '"';
        EXPECT_EQ(value, c.ok ? c.value : 12345) << '"' << c.text << '"';
        EXPECT_EQ(StrToIntDef(c.text, -99), c.ok ? c.value : -99) << '"' << c.text << '"';
    }
}

TEST(StrToInt, RaisesConvertErrorNamingTheText) {
    EXPECT_EQ(StrToInt(" 42"), 42);
    // Caught by hand because the message is checked too, which EXPECT_THROW can't do.
    try {
        StrToInt("4x");
        ADD_FAILURE() << "no exception";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message, "'4x' is not a valid integer value");
    }
}

TEST(Round, HalvesGoToTheEvenNeighbour) {
    struct Case {
        double value;
        // A tie goes to the even side, so 2.5 gives 2 here while MulDiv makes 3 of it. The last
        // row needs the 64-bit result.
        int64_t rounded, truncated;
    } cases[] = {
        {0.5, 0, 0},
        {1.5, 2, 1},
        {2.5, 2, 2},
        {3.5, 4, 3},
        {-0.5, 0, 0},
        {-1.5, -2, -1},
        {-2.5, -2, -2},
        {2.4999, 2, 2},
        {2.5001, 3, 2},
        {-1.7, -2, -1},
        {1e10, 10000000000, 10000000000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Round(c.value), c.rounded) << c.value;
        EXPECT_EQ(Trunc(c.value), c.truncated) << c.value;
    }
}

TEST(Trim, RemovesControlCharactersAndBlanksOnlyAtTheEnds) {
    struct Case {
        // Rows with a NUL byte pass their length, since a string built from the bare literal would
        // end at that byte.
        std::string text, both, left, right;
    } cases[] = {
        {"  a b \t\r\n", "a b", "a b \t\r\n", "  a b"},
        {std::string("\x01x\0", 3), "x", std::string("x\0", 2), "\x01x"},
        {"", "", "", ""},
        {" \t ", "", "", ""},
        {"\xA0x\xA0", "\xA0x\xA0", "\xA0x\xA0", "\xA0x\xA0"},  // no-break space is text
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Trim(c.text), c.both) << c.text;
        EXPECT_EQ(TrimLeft(c.text), c.left) << c.text;
        EXPECT_EQ(TrimRight(c.text), c.right) << c.text;
    }
}

TEST(IntToStr, DecimalAndHex) {
    EXPECT_EQ(IntToStr(-42), "-42");
    EXPECT_EQ(IntToStr(9000000000), "9000000000");
    // The second argument is a minimum: 255 is padded to four digits, while 0x12345 keeps its
    // five.
    EXPECT_EQ(IntToHex(255, 4), "00FF");
    EXPECT_EQ(IntToHex(0x12345, 2), "12345");
    // An int is written from its 32 bits, giving eight digits and not sixteen.
    EXPECT_EQ(IntToHex(-1, 2), "FFFFFFFF");
    EXPECT_EQ(IntToHex(0x1FFFFFFFF, 1), "1FFFFFFFF");
}

TEST(CompareText, IgnoresTheCaseOfAsciiLettersOnly) {
    EXPECT_EQ(UpperCase("abc\xE4z"), "ABC\xE4Z");
    EXPECT_EQ(LowerCase("ABC\xC4Z"), "abc\xC4z");
    EXPECT_EQ(CompareText("abc", "ABC"), 0);
    EXPECT_LT(CompareText("abc", "ABD"), 0);
    EXPECT_LT(CompareText("ab", "ABC"), 0);
    EXPECT_GT(CompareText("b", "A"), 0);
    EXPECT_GT(CompareText("\xE4", "z"), 0);  // bytes above 127 compare unsigned
    EXPECT_TRUE(SameText("Lexikon", "LEXIKON"));
    EXPECT_FALSE(SameText("\xC4", "\xE4"));
}

TEST(PercentDecoded, DecodesOnceAndReadsPlusByWhereTheTextStands) {
    struct Case {
        const char* in;
        const char* path;
        const char* query;
    };
    const Case cases[] = {
        {"a%20b", "a b", "a b"},
        {"a+b", "a+b", "a b"},
        {"%2e%2E", "..", ".."},
        {"%252e", "%2e", "%2e"},  // what an escape gives is not read again
        {"%41%4a%4A", "AJJ", "AJJ"},
        {"100%", "100%", "100%"},
        {"%4", "%4", "%4"},
        {"%zz%41", "%zzA", "%zzA"},
        {"a%00b", "a%00b", "a%00b"},  // no NUL inside a name
        {"%2B", "+", "+"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PercentDecodedPath(c.in), c.path) << c.in;
        EXPECT_EQ(PercentDecodedQuery(c.in), c.query) << c.in;
    }
    EXPECT_EQ(HexDigitValue('f'), 15);
    EXPECT_EQ(HexDigitValue('G'), -1);
}
