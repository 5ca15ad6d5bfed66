#include "app/string_columns.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <vector>

#include "platform/windowing/timer.h"
#include "test_temp.h"

namespace {

struct SplitCase {
    const char* line;
    const char* name;
    const char* file;
};

// How one line of index.idx becomes the entry name and the file name.
const SplitCase kSplitCases[] = {
    {"Aal,aal.htm", "Aal", "aal.htm"},
    {"Aal,aal.htm,x", "Aal", "aal.htm"},  // a third field is dropped
    {"Aal,", "Aal", ""},
    {"Aal", "Aal", ""},
    {"", "", ""},
    {" Aal , aal.htm ", " Aal ", " aal.htm "},  // blanks belong to the fields
    {",aal.htm", "", "aal.htm"},
    {"\"A,b\",c", "\"A", "b\""},  // no quoting
    {"Gr\xFC\xDF"
     "e,gruesse.htm",
     "Gr\xFC\xDF"
     "e",
     "gruesse.htm"},  // single-byte text passes as it is
};

TEST(StringColumns, SplitsEachLineIntoTheColumns) {
    for (const SplitCase& c : kSplitCases) {
        SCOPED_TRACE(c.line);
        TBvstringcolums columns(nullptr, 2);
        TStringList lines;
        lines.Add(c.line);
        columns.SplitColumns(lines);
        // Even an empty line must add one entry to each column, or later rows would shift against
        // each other.
        ASSERT_EQ(columns.Columns(0).Count(), 1);
        ASSERT_EQ(columns.Columns(1).Count(), 1);
        EXPECT_EQ(columns.Columns(0)[0], c.name);
        EXPECT_EQ(columns.Columns(1)[0], c.file);
    }
}

TEST(StringColumns, RowsStayAlignedAcrossShortLines) {
    TBvstringcolums columns(nullptr, 2);
    TStringList lines;
    lines.Add("Aal,aal.htm");
    lines.Add("Abend");
    lines.Add("Abt,abt.htm");
    columns.SplitColumns(lines);
    // "Abend" has no comma but still gets an empty file name. Without it "abt.htm" would move up
    // to row 1 and belong to the wrong entry.
    ASSERT_EQ(columns.Columns(1).Count(), 3);
    EXPECT_EQ(columns.Columns(0)[2], "Abt");
    EXPECT_EQ(columns.Columns(1)[1], "");
    EXPECT_EQ(columns.Columns(1)[2], "abt.htm");
    // A second split starts from empty columns.
    columns.SplitColumns(lines);
    EXPECT_EQ(columns.Columns(0).Count(), 3);
}

TEST(StringColumns, MoreColumnsTakeMoreFields) {
    TBvstringcolums columns(nullptr, 3);
    TStringList lines;
    lines.Add("a,b,c,d");
    lines.Add("a");
    columns.SplitColumns(lines);
    // Three columns take "a", "b" and "c"; the fourth field is dropped. The short line fills its
    // missing columns with empty strings.
    EXPECT_EQ(columns.Columns(2)[0], "c");
    EXPECT_EQ(columns.Columns(2)[1], "");
    // A request above the limit is cut down to MaxColumns.
    EXPECT_EQ(TBvstringcolums(nullptr, 500).ColCount(), TBvstringcolums::MaxColumns);
}

TEST(StringColumns, ReadsLinesEndedByCrLfLfOrCr) {
    // Each kind of line end occurs once and the last line has none. CR and LF together must count
    // as one end, otherwise an empty row would make the count 5.
    const std::string text = "Aal,aal.htm\r\nBiber,biber.htm\nDachs,dachs.htm\rEule,eule.htm";
    TMemoryStream stream;
    stream.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
    // Writing leaves the position at the end of the data, so it goes back to the start before
    // loading.
    stream.SetPosition(0);
    TBvstringcolums columns(nullptr, 2);
    columns.LoadColumnsFromStream(stream);
    ASSERT_EQ(columns.Columns(0).Count(), 4);
    EXPECT_EQ(columns.Columns(1)[1], "biber.htm");
    EXPECT_EQ(columns.Columns(0)[3], "Eule");
}

// The retrying open, with a wait that records instead of spending 3 seconds.
class RetryOpen : public ::testing::Test {
  protected:
    void SetUp() override {
        path = UniqueTempPath("retry-index.idx");
        std::remove(path.c_str());
    }
    void TearDown() override { std::remove(path.c_str()); }
    // Opens the file as the attempt that TryWithRetry repeats.
    std::unique_ptr<TFileStream> Open(unsigned mode, const TRetryWait& wait) {
        std::unique_ptr<TFileStream> stream;
        TryWithRetry([&] { stream = std::make_unique<TFileStream>(path, mode); }, wait);
        return stream;
    }
    std::string path;
    std::vector<uint32_t> waits;
};

TEST_F(RetryOpen, GivesUpAfterFourAttemptsEachFollowedByTheWait) {
    auto stream =
        Open(fmOpenRead | fmShareDenyWrite, [&](uint32_t, uint32_t ms) { waits.push_back(ms); });
    EXPECT_EQ(stream, nullptr);
    EXPECT_EQ(waits, (std::vector<uint32_t>{3000, 3000, 3000, 3000}));
}

TEST_F(RetryOpen, OpensAFileThatAppearsDuringTheWait) {
    auto stream = Open(fmOpenRead, [&](uint32_t, uint32_t ms) {
        waits.push_back(ms);
        if (waits.size() == 2) std::ofstream(path) << "Aal,aal.htm\r\n";
    });
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(waits.size(), 2u);
}

TEST_F(RetryOpen, OpensAtOnceWithoutWaiting) {
    std::ofstream(path) << "Aal,aal.htm\r\n";
    auto stream = Open(fmOpenRead, [&](uint32_t, uint32_t ms) { waits.push_back(ms); });
    EXPECT_NE(stream, nullptr);
    EXPECT_TRUE(waits.empty());
}

TEST_F(RetryOpen, ThePollingWaitEndsThreeSecondsAfterTheAttemptBegan) {
    // A clock that moves 500 ms per reading: the wait reads it until 3000 ms
    // have passed since the start it was given, across the 32-bit wrap.
    uint32_t now = 0xFFFFFF00u;
    int readings = 0;
    SetTickCountSource([&] {
        ++readings;
        now += 500;
        return now;
    });
    // The start lies 256 ms before the wrap, so the first reading is 244. Unsigned subtraction
    // still gives 500 ms elapsed, and the sixth reading reaches 3000 and ends the wait.
    PollingRetryWait(0xFFFFFF00u, 3000);
    // The source refers to local variables, so it must be taken out before the test returns.
    SetTickCountSource(nullptr);
    EXPECT_EQ(readings, 6);
}

}  // namespace
