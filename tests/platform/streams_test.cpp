#include "platform/runtime/streams.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "platform/runtime/exceptions.h"
#include "platform/runtime/files.h"
#include "platform/runtime/string_list.h"

namespace {

// Takes the whole buffer by pointer and size, whatever the position is, and leaves the position
// alone.
std::string Contents(TMemoryStream& stream) {
    return std::string(stream.Memory(), static_cast<size_t>(stream.Size()));
}

std::string ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteText(TStream& stream, const std::string& text) {
    stream.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
}

std::string ReadText(TStream& stream, int64_t count) {
    // The string gets its full length first, because ReadBuffer writes straight into it; too few
    // bytes left in the stream raise.
    std::string text(static_cast<size_t>(count), '\0');
    stream.ReadBuffer(text.data(), count);
    return text;
}

class FileStreamTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "lexstreams-XXXXXX").string();
        // mkdtemp writes the chosen name over the X's, so it needs the string's own buffer, not a
        // copy or a constant.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        // The slash at the end lets the tests append a file name directly.
        dir_ = pattern + "/";
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string dir_;
};

}  // namespace

TEST(MemoryStream, WritesGrowAndReadsStopAtTheEnd) {
    TMemoryStream stream;
    WriteText(stream, "hello");
    EXPECT_EQ(stream.Position(), 5);
    EXPECT_EQ(stream.Size(), 5);
    stream.SetPosition(1);
    WriteText(stream, "ipp");  // overwrites inside
    EXPECT_EQ(Contents(stream), "hippo");

    stream.SetPosition(3);
    char buffer[10];
    // Two bytes lie between position 3 and size 5, so a request for ten is answered with 2, and
    // the next one with 0.
    EXPECT_EQ(stream.Read(buffer, 10), 2);
    EXPECT_EQ(std::string(buffer, 2), "po");
    EXPECT_EQ(stream.Read(buffer, 10), 0);
    // Offsets from the end are added to the size: 5 - 2 = 3. From there one step on gives 4.
    EXPECT_EQ(stream.Seek(-2, soFromEnd), 3);
    EXPECT_EQ(stream.Seek(1, soFromCurrent), 4);
}

TEST(MemoryStream, SeekPastTheEndThenWriteFillsWithZeros) {
    TMemoryStream stream;
    WriteText(stream, "ab");
    // Moving past the end is allowed and does not change the size; the write that follows does,
    // and the bytes 2 to 4 it jumped over become zero.
    EXPECT_EQ(stream.Seek(5, soFromBeginning), 5);
    EXPECT_EQ(stream.Size(), 2);
    char c;
    EXPECT_EQ(stream.Read(&c, 1), 0);
    WriteText(stream, "z");
    // The length is given because the text holds zero bytes, at which a plain C string would end.
    EXPECT_EQ(Contents(stream), std::string("ab\0\0\0z", 6));
}

TEST(MemoryStream, SetSizeTruncatesAndPullsThePositionBack) {
    TMemoryStream stream;
    WriteText(stream, "abcdef");
    stream.SetSize(3);
    EXPECT_EQ(Contents(stream), "abc");
    // The position stood at 6, beyond the new end. Growing again later adds zeros and leaves it at
    // 3.
    EXPECT_EQ(stream.Position(), 3);
    stream.SetSize(5);
    EXPECT_EQ(Contents(stream), std::string("abc\0\0", 5));
    EXPECT_EQ(stream.Position(), 3);
    stream.Clear();
    EXPECT_EQ(stream.Size(), 0);
    EXPECT_EQ(stream.Position(), 0);
}

TEST(Stream, ShortTransfersRaise) {
    TMemoryStream stream;
    WriteText(stream, "abc");
    stream.SetPosition(1);
    char buffer[8];
    // From position 1 two bytes are left, one fewer than asked for.
    EXPECT_THROW(stream.ReadBuffer(buffer, 3), EReadError);
    stream.SetPosition(0);
    EXPECT_NO_THROW(stream.ReadBuffer(buffer, 3));
    EXPECT_NO_THROW(stream.ReadBuffer(buffer, 0));  // nothing asked, nothing missing
    // Setting a negative position raises nothing by itself; the write made there does.
    stream.SetPosition(-1);
    EXPECT_THROW(stream.WriteBuffer("x", 1), EWriteError);
}

TEST(Stream, CopyFromCopiesCountFromThePositionOrAllWithZero) {
    TMemoryStream source;
    WriteText(source, "0123456789");

    source.SetPosition(6);
    TMemoryStream all;
    // A count of 0 means the source from its start, so all ten bytes come although it stood at 6.
    EXPECT_EQ(all.CopyFrom(source, 0), 10);
    EXPECT_EQ(Contents(all), "0123456789");

    source.SetPosition(2);
    TMemoryStream part;
    WriteText(part, ">");
    EXPECT_EQ(part.CopyFrom(source, 3), 3);
    EXPECT_EQ(Contents(part), ">234");
    // Copying a given count starts at the source's position and moves it on: 2 + 3 = 5.
    EXPECT_EQ(source.Position(), 5);

    EXPECT_THROW(part.CopyFrom(source, 6), EReadError);  // only 5 left

    // More than one chunk.
    TMemoryStream big, copy;
    std::string text(200000, 'x');
    // Neighbouring bytes differ, so a byte lost or doubled where two chunks meet would show.
    for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(i * 7);
    WriteText(big, text);
    EXPECT_EQ(copy.CopyFrom(big, 0), 200000);
    EXPECT_EQ(Contents(copy), text);
}

TEST(MemoryStream, LoadFromStreamTakesAllAndRewinds) {
    TMemoryStream source, target;
    WriteText(source, "lexikon");
    WriteText(target, "old contents");
    source.SetPosition(4);
    // Neither the source's position 4 nor the target's longer old contents may leave a trace.
    target.LoadFromStream(source);
    EXPECT_EQ(Contents(target), "lexikon");
    EXPECT_EQ(target.Position(), 0);

    TMemoryStream saved;
    WriteText(saved, "[");
    target.SetPosition(3);
    // Saving writes the whole contents despite position 3, and puts them at the other stream's
    // position, behind the bracket.
    target.SaveToStream(saved);
    EXPECT_EQ(Contents(saved), "[lexikon");
}

TEST_F(FileStreamTest, CreateWriteAndReadBack) {
    std::string name = dir_ + "a.bin";
    {
        // The block ends the stream's life, and so closes the file, before its contents are read
        // by other means.
        TFileStream stream(name, fmCreate);
        WriteText(stream, "hello world");
        EXPECT_EQ(stream.Size(), 11);
        EXPECT_EQ(stream.FileName(), name);
    }
    EXPECT_EQ(ReadFile(name), "hello world");
    TFileStream stream(name, fmOpenRead | fmShareDenyWrite);
    EXPECT_EQ(stream.Size(), 11);
    stream.SetPosition(6);
    EXPECT_EQ(ReadText(stream, 5), "world");
    char c;
    EXPECT_EQ(stream.Read(&c, 1), 0);
    EXPECT_THROW(stream.ReadBuffer(&c, 1), EReadError);
    EXPECT_THROW(stream.WriteBuffer("x", 1), EWriteError);  // opened for reading only
}

TEST_F(FileStreamTest, CreateTruncatesAndReadWriteKeepsContents) {
    std::string name = dir_ + "b.txt";
    std::ofstream(name) << "0123456789";
    {
        TFileStream stream(name, fmOpenReadWrite);
        EXPECT_EQ(ReadText(stream, 2), "01");
        // Reading and writing share one position: "ab" lands on bytes 2 and 3, and the next read
        // begins at byte 4.
        WriteText(stream, "ab");               // a write right after a read
        EXPECT_EQ(ReadText(stream, 2), "45");  // and a read right after a write
        stream.Seek(0, soFromEnd);
        WriteText(stream, "!");
    }
    EXPECT_EQ(ReadFile(name), "01ab456789!");
    {
        TFileStream stream(name, fmOpenWrite);
        // Opening for writing keeps the contents and starts at 0, so just the first byte changes.
        WriteText(stream, "X");
    }
    EXPECT_EQ(ReadFile(name), "X1ab456789!");
    {
        TFileStream stream(name, fmCreate);
        EXPECT_EQ(stream.Size(), 0);
    }
    EXPECT_EQ(ReadFile(name), "");
}

TEST_F(FileStreamTest, SetSizeCutsTheFile) {
    std::string name = dir_ + "c.txt";
    std::ofstream(name) << "0123456789";
    {
        TFileStream stream(name, fmOpenReadWrite);
        stream.Seek(0, soFromEnd);
        stream.SetSize(4);
        // The position was 10 and is drawn back to the new end, so the next write follows the
        // fourth byte without a gap.
        EXPECT_EQ(stream.Position(), 4);
        EXPECT_EQ(stream.Size(), 4);
        WriteText(stream, "x");
    }
    EXPECT_EQ(ReadFile(name), "0123x");
}

TEST_F(FileStreamTest, OpenFindsTheFileIgnoringCase) {
    std::filesystem::create_directories(dir_ + "lexikon");
    std::ofstream(dir_ + "lexikon/index.idx") << "entries";
    // Both the folder and the file name differ in case from those on disk.
    TFileStream stream(dir_ + "Lexikon/INDEX.IDX", fmOpenRead);
    EXPECT_EQ(ReadText(stream, 7), "entries");
    {
        TFileStream created(dir_ + "LEXIKON/Index.Idx", fmCreate);  // the existing file, anew
        WriteText(created, "new");
    }
    EXPECT_EQ(ReadFile(dir_ + "lexikon/index.idx"), "new");
    // The name on disk keeps its first spelling, although the file was written anew under another.
    EXPECT_EQ(std::filesystem::directory_iterator(dir_ + "lexikon")->path().filename(),
              "index.idx");
}

TEST_F(FileStreamTest, FailuresNameTheFile) {
    struct Case {
        std::string name;
        unsigned mode;
        std::string message;
    } cases[] = {
        {dir_ + "none.txt", fmOpenRead, "Cannot open file \"" + dir_ + "none.txt\""},
        {dir_ + "none.txt", fmOpenReadWrite, "Cannot open file \"" + dir_ + "none.txt\""},
        {dir_, fmOpenRead, "Cannot open file \"" + dir_ + "\": not a regular file"},
        {dir_ + "no/dir/x.txt", fmCreate, "Cannot create file \"" + dir_ + "no/dir/x.txt\""},
        {"", fmCreate, "Cannot create file \"\""},
    };
    for (const Case& c : cases) {
        try {
            TFileStream stream(c.name, c.mode);
            ADD_FAILURE() << "opened " << c.name;
        } catch (const EFCreateError& e) {
            EXPECT_EQ(c.mode, fmCreate) << c.name;
            EXPECT_EQ(e.Message, c.message);
        } catch (const EFOpenError& e) {
            EXPECT_NE(c.mode, fmCreate) << c.name;
            EXPECT_EQ(e.Message, c.message);
        }
    }
}

TEST_F(FileStreamTest, MemoryStreamSavesAndLoadsFiles) {
    TMemoryStream out;
    // A zero byte, a byte beyond ASCII and a line break must come back unchanged, so nothing on
    // the way may treat the contents as text.
    std::string bytes("a\0b\xFF\r\n", 6);
    WriteText(out, bytes);
    out.SaveToFile(dir_ + "m.bin");
    TMemoryStream in;
    // Loading by name ignores case too.
    in.LoadFromFile(dir_ + "M.BIN");
    EXPECT_EQ(Contents(in), bytes);
    EXPECT_THROW(in.LoadFromFile(dir_ + "none"), EFOpenError);
}

// Every way of reading a file whole or as a stream opens it alike: a FIFO
// without a writer, a device or a folder is refused at once (never waited
// on), and a file read whole is refused beyond its cap.
TEST_F(FileStreamTest, OnlyRegularFilesAreRead) {
    ASSERT_EQ(mkfifo((dir_ + "fifo").c_str(), 0600), 0);
    std::filesystem::create_directories(dir_ + "folder");
    std::ofstream(dir_ + "small.txt", std::ios::binary) << "0123456789\r\n";
    const std::function<void(const std::string&)> readers[] = {
        [](const std::string& n) { TFileStream s(n, fmOpenRead | fmShareDenyWrite); },
        [](const std::string& n) { TMemoryStream().LoadFromFile(n); },
        [](const std::string& n) { TMemoryStream().LoadFromRegularFile(n, 1 << 20); },
        [](const std::string& n) { TStringList().LoadFromFile(n); },
        [](const std::string& n) { TStringList().LoadFromRegularFile(n, 1 << 20); },
    };
    for (const std::string& name :
         {dir_ + "fifo", dir_ + "FIFO", dir_ + "folder", std::string("/dev/zero")}) {
        for (size_t i = 0; i < std::size(readers); ++i)
            EXPECT_THROW(readers[i](name), EFileRefused) << name << " reader " << i;
        TOpenFailure why = TOpenFailure::None;
        EXPECT_EQ(OpenRegularFile(name, &why), -1) << name;
        EXPECT_EQ(why, TOpenFailure::NotRegular) << name;
    }
    TOpenFailure why = TOpenFailure::None;
    EXPECT_EQ(OpenRegularFile(dir_ + "none", &why), -1);
    EXPECT_EQ(why, TOpenFailure::CannotOpen);
    const int fd = OpenRegularFile(dir_ + "SMALL.TXT", &why);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(why, TOpenFailure::None);
    if (fd >= 0) ::close(fd);

    TStringList lines;
    lines.Add("kept");
    EXPECT_THROW(lines.LoadFromRegularFile(dir_ + "small.txt", 11), EFileRefused);
    EXPECT_EQ(lines.Text(), "kept\r\n");
    lines.LoadFromRegularFile(dir_ + "small.txt", 12);
    EXPECT_EQ(lines.Text(), "0123456789\r\n");
    // A stream for writing still opens what it is given.
    TFileStream(dir_ + "small.txt", fmOpenReadWrite);
}
