#include "engine/support/selection_buffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graphics/screen.h"
#include "platform/system/clipboard.h"

namespace {

struct SinkCase {
    std::string name;
    std::vector<std::string> pieces;  // each offered whole through AppendText
    std::string expected;
};

// Every object code stands for something that is no character of the copy:
// form controls (2, and 6 inside NOBR) and images or panels (4, and 7).
const SinkCase kSinkCases[] = {
    {"plain text passes unchanged", {"abc", " def"}, "abc def"},
    {"form control and object codes are dropped",
     {"a\x02"
      "b\x04"
      "c"},
     "abc"},
    {"the no-break object codes are dropped too", {"x\x06y\x07z"}, "xyz"},
    {"other control codes and high characters pass", {"\x01\x03\x05\xa0\t"}, "\x01\x03\x05\xa0\t"},
    {"a piece of only object codes adds nothing", {"\x02\x04\x06\x07", "q"}, "q"},
};

TEST(SelTextCount, CountsWhatTheSinksKeep) {
    for (const auto& c : kSinkCases) {
        // Counting needs no buffer, and a length of 0 does not limit the count.
        SelTextCount sink(nullptr, 0);
        for (const auto& p : c.pieces) sink.AppendText(p.data(), static_cast<int>(p.size()));
        EXPECT_EQ(sink.FinishText(), static_cast<int>(c.expected.size())) << c.name;
    }
}

TEST(SelTextBuf, WritesWhatItKeeps) {
    for (const auto& c : kSinkCases) {
        // Left unfilled, so the string comparison relies on the NUL written by the sink.
        char buffer[64];
        SelTextBuf sink(buffer, sizeof buffer);
        for (const auto& p : c.pieces) sink.AppendText(p.data(), static_cast<int>(p.size()));
        EXPECT_EQ(sink.FinishText(), static_cast<int>(c.expected.size()) + 1) << c.name;
        EXPECT_EQ(std::string(buffer), c.expected) << c.name;
    }
}

TEST(SelTextBuf, OffersOnlyTheFirstNCharacters) {
    char buffer[16];
    SelTextBuf sink(buffer, sizeof buffer);
    // The length decides, not the NUL at the end of the literal.
    sink.AppendText("abcdef", 3);
    sink.FinishText();
    EXPECT_STREQ(buffer, "abc");
}

TEST(SelTextBuf, LineBreakIsCrLf) {
    char buffer[16];
    SelTextBuf sink(buffer, sizeof buffer);
    sink.AppendTextLineBreak("ab", 2);
    sink.AppendTextLineBreak("", 0);
    // "ab" and its break are 4 bytes, the empty line adds a break of 2, and the NUL makes 7.
    EXPECT_EQ(sink.FinishText(), 7);
    EXPECT_STREQ(buffer, "ab\r\n\r\n");
}

TEST(SelTextBuf, KeepsOneByteForTheNul) {
    // Room is BufferLength - 1 characters; the rest is dropped, not counted.
    struct Case {
        int length;
        std::string offered;
        std::string kept;
    };
    // Dropped codes take up no room: with length 5, the code 4 is skipped and "abcd" still fits
    // before "ef" is cut. With length 1 there is room for the NUL alone.
    const Case cases[] = {{5, "abcd", "abcd"},
                          {5, "abcde", "abcd"},
                          {5,
                           "ab\x04"
                           "cdef",
                           "abcd"},
                          {1, "abc", ""}};
    for (const auto& c : cases) {
        // The filler makes a missing NUL visible, as the text would then run on into it.
        std::vector<char> buffer(c.length, '#');
        SelTextBuf sink(buffer.data(), c.length);
        sink.AppendText(c.offered.data(), static_cast<int>(c.offered.size()));
        EXPECT_EQ(sink.Count, static_cast<int>(c.kept.size())) << c.offered;
        EXPECT_EQ(sink.FinishText(), static_cast<int>(c.kept.size()) + 1);
        EXPECT_EQ(std::string(buffer.data()), c.kept);
    }
}

class ClipBufferTest : public ::testing::Test {
  protected:
    void SetUp() override {
        EnsureGuiApplication();
        // Known text put there beforehand shows that each test really replaces the contents, even
        // with an empty string.
        Clipboard().SetAsText("something else");
    }
};

TEST_F(ClipBufferTest, PutsTheTextOnTheClipboard) {
    ClipBuffer sink;
    EXPECT_EQ(sink.BufferLength, ClipBuffer::Size);
    const std::string line = "Fuchs \x04und\x02 Hase";
    sink.AppendTextLineBreak(line.data(), static_cast<int>(line.size()));
    sink.AppendText("Ende", 4);
    // 14 characters remain of the first line once both codes are dropped; CR LF adds 2, "Ende" 4
    // and the NUL 1.
    EXPECT_EQ(sink.FinishText(), 21);
    EXPECT_EQ(Clipboard().AsText(), "Fuchs und Hase\r\nEnde");
}

TEST_F(ClipBufferTest, CutsALongSelectionTo32499Characters) {
    ClipBuffer sink;
    const std::string chunk(1000, 'x');
    // Of the 40000 characters offered, 32 chunks fit whole and the next one only with its first
    // 499. A chunk is therefore cut in the middle, not refused.
    for (int i = 0; i < 40; ++i) sink.AppendText(chunk.data(), 1000);
    EXPECT_EQ(sink.FinishText(), 32500);
    EXPECT_EQ(Clipboard().AsText(), std::string(32499, 'x'));
}

TEST_F(ClipBufferTest, EmptyTextStillReplacesTheClipboard) {
    ClipBuffer sink;
    // Just the NUL.
    EXPECT_EQ(sink.FinishText(), 1);
    EXPECT_EQ(Clipboard().AsText(), "");
}

TEST_F(ClipBufferTest, ConvertsByTheDocumentsCharset) {
    // 0xE1 is "á" in windows-1252 and the Greek alpha in windows-1253.
    {
        ClipBuffer sink;
        sink.AppendText("\xe1", 1);
        sink.FinishText();
        EXPECT_EQ(Clipboard().AsText(ANSI_CHARSET), "\xe1");
    }
    // The same byte now stands for another letter, so it comes back unchanged only if the sink
    // stored it by the charset it was given.
    ClipBuffer greek(GREEK_CHARSET);
    greek.AppendText("\xe1", 1);
    greek.FinishText();
    EXPECT_EQ(Clipboard().AsText(GREEK_CHARSET), "\xe1");
    // Read as 1252 the Greek alpha has no byte of its own.
    EXPECT_NE(Clipboard().AsText(ANSI_CHARSET), "\xe1");
}

}  // namespace
