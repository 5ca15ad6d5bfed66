#include "fetch/file_connection.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fetch_test_files.h"
#include "platform/runtime/exceptions.h"

namespace {

TEST(FileConnectionFileName, TurnsAFileUrlIntoAPosixName) {
    const struct {
        const char* url;
        const char* name;
    } cases[] = {
        {"file:///home/lex/a%20b.htm?x=1", "/home/lex/a b.htm"},
        {"file:///home/lex/a.htm", "/home/lex/a.htm"},
        {"FILE:///home/lex/a.htm", "/home/lex/a.htm"},
        // A drive written on Windows loses the third slash and keeps its letter.
        {"file:///C|/lex/a.htm", "C:/lex/a.htm"},
        {"file://a.htm", "a.htm"},
        {"file://", ""},
        {"file:///home/lex/?q", "/home/lex/"},
    };
    for (const auto& c : cases) EXPECT_EQ(FileConnectionFileName(c.url), c.name) << c.url;
}

class FileConnectionTest : public ::testing::Test {
  protected:
    ScratchFolder folder{"file-connection"};
    TFileConnection connection;
    RequestDoneLog log;
    TObject tag;

    void SetUp() override {
        connection.RequestTag = &tag;
        log.Attach(connection);
    }

    std::string Url(const std::string& name) { return "file://" + (folder / name); }

    void ExpectFailed() {
        EXPECT_EQ(connection.GetStatusCode(), 404);
        EXPECT_EQ(connection.GetReasonPhrase(), "Can't get file");
        ASSERT_EQ(log.Calls.size(), 1u);
        EXPECT_EQ(log.Calls[0].Sender, &tag);
        EXPECT_EQ(log.Calls[0].Error, 1);
    }
};

TEST_F(FileConnectionTest, ReadsTheWholeFileWithItsKindLengthAndStatus) {
    const struct {
        const char* name;
        const char* url;  // as written in the URL
        ThtmlFileType kind;
    } cases[] = {
        {"a b.htm", "a%20b.htm?x=1", HTMLtype},
        {"pic.JPG", "pic.JPG", ImgType},
        {"pic.jpeg", "pic.jpeg", ImgType},
        {"pic.png", "pic.png", ImgType},
        {"pic.bmp", "pic.bmp", ImgType},
        {"anim.gif", "anim.gif", ImgType},
        {"notes.txt", "notes.txt", TEXTtype},
        {"README", "README", HTMLtype},
        {"dir.d/README", "dir.d/README", HTMLtype},
        {"page.html", "page.html", HTMLtype},
    };
    for (const auto& c : cases) {
        std::string bytes = std::string("bytes of ") + c.name + std::string(1000, 'x');
        folder.Write(c.name, bytes);
        TFileConnection one;
        RequestDoneLog done;
        done.Attach(one);
        one.Get(Url(c.url));
        EXPECT_EQ(StreamText(one.OutputStream()), bytes) << c.url;
        EXPECT_EQ(one.GetDocKind(), c.kind) << c.url;
        EXPECT_EQ(one.GetContentLength(), static_cast<int32_t>(bytes.size())) << c.url;
        EXPECT_EQ(one.GetStatusCode(), 200) << c.url;
        ASSERT_EQ(done.Calls.size(), 1u);
        EXPECT_EQ(done.Calls[0].Kind, rqGet);
        EXPECT_EQ(done.Calls[0].Error, 0);
    }
}

TEST_F(FileConnectionTest, FindsAFileNamedInAnotherLetterCase) {
    folder.Write("Lex/Aal.htm", "<p>Aal");
    connection.Get(Url("lex/AAL.HTM"));
    EXPECT_EQ(StreamText(connection.OutputStream()), "<p>Aal");
}

TEST_F(FileConnectionTest, ReplacesWhatTheCallersStreamHeld) {
    folder.Write("a.htm", "new");
    TMemoryStream stream;
    stream.WriteBuffer("old contents", 12);
    connection.SetOutputStream(&stream);
    connection.Get(Url("a.htm"));
    EXPECT_EQ(StreamText(&stream), "new");
    EXPECT_EQ(stream.Position(), 0);
}

TEST_F(FileConnectionTest, AMissingFileRaisesTheFileOpenError) {
    EXPECT_THROW(connection.Get(Url("missing.htm")), EFOpenError);
    ExpectFailed();
}

TEST_F(FileConnectionTest, NothingAfterTheSchemeFailsLikeAMissingFile) {
    EXPECT_THROW(connection.Get("file://"), EFOpenError);
    ExpectFailed();
}

// Refused at once: a fetch must never wait on a pipe or read a device for ever.
TEST_F(FileConnectionTest, AFifoIsRefusedWithoutWaiting) {
    std::string fifo = folder / "pipe.htm";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    try {
        connection.Get("file://" + fifo);
        FAIL() << "a FIFO was read";
    } catch (const EFOpenError& e) {
        EXPECT_NE(e.Message.find("not a regular file"), std::string::npos) << e.Message;
    }
    ExpectFailed();
}

TEST_F(FileConnectionTest, DevicesAndFoldersAreRefused) {
    for (const std::string& url :
         std::vector<std::string>{"file:///dev/zero", "file:///dev/null", "file:///dev/tty",
                                  "file://" + folder.Path()}) {
        TFileConnection one;
        EXPECT_THROW(one.Get(url), EFOpenError) << url;
        EXPECT_EQ(one.GetStatusCode(), 404) << url;
    }
}

TEST_F(FileConnectionTest, AFileOverTheSizeCapIsRefused) {
    std::string big = folder / "big.htm";
    folder.Write("big.htm", "");
    // Sparse: the size is real, the disk stays empty.
    ASSERT_EQ(::truncate(big.c_str(), TFileConnection::MaxFileSize + 1), 0);
    try {
        connection.Get("file://" + big);
        FAIL() << "a file over the cap was read";
    } catch (const EFOpenError& e) {
        EXPECT_NE(e.Message.find("larger than"), std::string::npos) << e.Message;
    }
    ExpectFailed();
    // A file of exactly the cap is read.
    ASSERT_EQ(::truncate(big.c_str(), TFileConnection::MaxFileSize), 0);
    TFileConnection one;
    one.Get("file://" + big);
    EXPECT_EQ(one.GetContentLength(), TFileConnection::MaxFileSize);
}

TEST_F(FileConnectionTest, AnEmptyFileIsFetched) {
    folder.Write("empty.txt", "");
    connection.Get(Url("empty.txt"));
    EXPECT_EQ(connection.GetStatusCode(), 200);
    EXPECT_EQ(connection.GetContentLength(), 0);
    EXPECT_EQ(connection.GetDocKind(), TEXTtype);
}

}  // namespace
