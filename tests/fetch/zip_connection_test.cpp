#include "fetch/zip_connection.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>

#include "fetch_test_files.h"
#include "platform/system/zip_reader.h"

namespace {

TEST(SplitZipURL, ParsesTheArchiveAndTheMember) {
    const struct {
        const char* url;
        const char* archive;
        const char* member;
    } cases[] = {
        {"zip:///home/lex/data.zip/a.htm", "/home/lex/data.zip", "a.htm"},
        {"zip://C|/lex/data.zip/a.htm", "C:/lex/data.zip", "a.htm"},
        {"zip:///home/my%20lex/data.zip/a.htm?x=1", "/home/my lex/data.zip", "a.htm"},
        {"zip:///home/lex/data.zip/", "/home/lex/data.zip", ""},
        {"zip://", "", ""},
    };
    for (const auto& c : cases) {
        std::string archive, member;
        SplitZipURL(c.url, archive, member);
        EXPECT_EQ(archive, c.archive) << c.url;
        EXPECT_EQ(member, c.member) << c.url;
    }
}

// Archives made by the real tools once for the suite: Info-ZIP's zip and
// Python's zipfile (tests/fetch/make_archives.py).
class ZipConnectionTest : public ::testing::Test {
  protected:
    // Shared by the tests of this fixture, so a file that one test adds stays visible to the next;
    // tests that create files pick their own names or overwrite.
    static ScratchFolder* folder;

    // Needs zip and python3 on the machine. A failed ASSERT returns from here at once, so the
    // archives below that point are then absent.
    static void SetUpTestSuite() {
        folder = new ScratchFolder("zip-connection");
        const ScratchFolder& f = *folder;
        f.Write("src/a.htm", LongText("a.htm"));
        f.Write("src/sub/b.htm", "<p>b in a folder");
        f.Write("src/one/dup.htm", "first");
        f.Write("src/two/dup.htm", "second");
        f.Write("src/Mixed.HTM", "<p>mixed case");
        f.Write("src/pic.gif", "GIF89a not really");
        f.Write("src/stored.txt", "stored plain text");
        // The second zip call appends to the archive made by the first: -9 compresses the members,
        // -0 stores stored.txt as it is. Running inside src keeps member names relative, such as
        // sub/b.htm, and packing dup.htm from two folders provides the ambiguous name.
        ASSERT_TRUE(
            f.Run("cd src && zip -q -X -9 ../infozip.zip a.htm sub/b.htm one/dup.htm "
                  "two/dup.htm Mixed.HTM pic.gif && zip -q -X -0 ../infozip.zip stored.txt"));
        // The script supplies the archives that the commands above don't make, such as python.zip
        // and damaged.zip. The quotes keep a source path with spaces in one piece.
        ASSERT_TRUE(
            f.Run("python3 '" + std::string(LEX_SOURCE_DIR) + "/tests/fetch/make_archives.py' ."));
        f.Write("garbage.zip", "this is no zip archive at all, only text");
        std::string whole = f.Read("infozip.zip");
        // A zip's central directory stands at the end, so the first half still begins like an
        // archive but has lost its table of members.
        f.Write("truncated.zip", whole.substr(0, whole.size() / 2));
    }
    static void TearDownTestSuite() {
        delete folder;
        folder = nullptr;
    }

    // 300 numbered lines, 0 to 299, repetitive enough to deflate well and long enough that a cut
    // or reordered result shows.
    static std::string LongText(const std::string& name) {
        std::string text;
        for (int n = 0; n < 300; ++n) text += "<p>" + name + " line " + std::to_string(n) + "\n";
        return text;
    }

    // The path goes in unescaped, so the scratch folder's own path must not hold characters that
    // SplitZipURL treats specially, such as % or ?.
    static std::string Url(const std::string& archive, const std::string& member) {
        return "zip://" + (*folder / archive) + "/" + member;
    }

    // googletest builds a new fixture for each test, so no archive is still open from the test
    // before.
    TZipConnection connection;
    RequestDoneLog log;
    TObject tag;

    // The tag is what the log later reports as the Sender of each finished request.
    void SetUp() override {
        connection.RequestTag = &tag;
        log.Attach(connection);
    }

    // The zip connection's failure for the URL, with its checks of the state.
    EZipFileError FailureOf(const std::string& url) {
        // A connection and log of its own, so the fixture's log doesn't count this request. An
        // exception of an unrelated type isn't caught here and fails the test.
        TZipConnection one;
        RequestDoneLog done;
        done.Attach(one);
        try {
            one.Get(url);
        } catch (const EZipFileError& e) {
            EXPECT_EQ(e.Message, "Can't open: " + url);
            EXPECT_EQ(one.GetStatusCode(), 404) << url;
            EXPECT_EQ(one.GetReasonPhrase(), "Can't get file") << url;
            EXPECT_EQ(done.Calls.size(), 1u) << url;
            // EXPECT_EQ goes on after a mismatch, so the list may be empty here and must be
            // checked before it is indexed.
            if (!done.Calls.empty()) {
                EXPECT_EQ(done.Calls[0].Error, 1) << url;
            }
            return e;
        }
        // ADD_FAILURE is used because googletest's fatal assertions need a function returning
        // void. The caller then gets an error with empty texts.
        ADD_FAILURE() << url << " was fetched";
        return EZipFileError("", "");
    }
};

ScratchFolder* ZipConnectionTest::folder = nullptr;

TEST_F(ZipConnectionTest, ExtractsMembersOfBothToolsArchives) {
    const struct {
        const char* archive;
        const char* member;  // as the URL names it
        std::string bytes;
        ThtmlFileType kind;
    } cases[] = {
        // Info-ZIP: deflated, stored, in a folder, another letter case.
        {"infozip.zip", "a.htm", LongText("a.htm"), HTMLtype},
        {"infozip.zip", "stored.txt", "stored plain text", TEXTtype},
        {"infozip.zip", "b.htm", "<p>b in a folder", HTMLtype},
        {"infozip.zip", "pic.gif", "GIF89a not really", ImgType},
        {"infozip.zip", "mixed.htm", "<p>mixed case", HTMLtype},
        {"infozip.zip", "MIXED.HTM?q=1", "<p>mixed case", HTMLtype},
        // Python: stored, deflated, deep in folders, an exact name preferred
        // over one in another case.
        {"python.zip", "s.htm", "<p>stored", HTMLtype},
        {"python.zip", "x.txt", "plain text in a folder", TEXTtype},
        {"python.zip", "readme.txt", "lower-case name", TEXTtype},
        {"python.zip", "README.TXT", "upper-case name", TEXTtype},
        {"python.zip", "pic.jpg", "\xff\xd8\xff not really a jpeg", ImgType},
    };
    for (const auto& c : cases) {
        std::string url = Url(c.archive, c.member);
        TZipConnection one;
        RequestDoneLog done;
        done.Attach(one);
        ASSERT_NO_THROW(one.Get(url)) << url;
        EXPECT_EQ(StreamText(one.OutputStream()), c.bytes) << url;
        EXPECT_EQ(one.GetDocKind(), c.kind) << url;
        EXPECT_EQ(one.GetStatusCode(), 200) << url;
        EXPECT_EQ(one.GetReasonPhrase(), "OK") << url;
        ASSERT_EQ(done.Calls.size(), 1u) << url;
        EXPECT_EQ(done.Calls[0].Error, 0) << url;
    }
    std::string text;
    for (int n = 0; n < 400; ++n)
        text += "<p>Line " + std::to_string(n) + " of the deflated member.</p>\n";
    TZipConnection deflated;
    deflated.Get(Url("python.zip", "d.htm"));
    EXPECT_EQ(StreamText(deflated.OutputStream()), text);
}

// Each fetch of a connection that stays open has its own outcome: a member
// that is not there after one that was is a failure again.
TEST_F(ZipConnectionTest, AReusedConnectionReportsEachFetchsOwnOutcome) {
    connection.Get(Url("infozip.zip", "a.htm"));
    EXPECT_EQ(connection.GetStatusCode(), 200);
    EXPECT_EQ(connection.GetReasonPhrase(), "OK");
    EXPECT_THROW(connection.Get(Url("infozip.zip", "none.htm")), EZipFileError);
    EXPECT_EQ(connection.GetStatusCode(), 404);
    EXPECT_EQ(connection.GetReasonPhrase(), "Can't get file");
    connection.Get(Url("infozip.zip", "stored.txt"));
    EXPECT_EQ(connection.GetStatusCode(), 200);
    EXPECT_EQ(connection.GetReasonPhrase(), "OK");
}

// The fetch tool's status line, as a script reads it: an intact member says
// what a success says and is saved; a missing one fails and leaves the file.
TEST_F(ZipConnectionTest, TheFetchToolSaysOKForAnIntactMemberAndSavesIt) {
    const struct {
        const char* member;
        int exitCode;
        std::string says;
        std::string saved;
    } cases[] = {
        {"a.htm", 0,
         "status 200\nreason OK\ncontent type HTMLtype\nbytes " +
             std::to_string(LongText("a.htm").size()) + "\n",
         LongText("a.htm")},
        {"stored.txt", 0, "status 200\nreason OK\ncontent type TEXTtype\nbytes 17\n",
         "stored plain text"},
        {"none.htm", 1, "status 404\nreason Can't get file\n", "the old file"},
    };
    for (const auto& c : cases) {
        const std::string out = folder->Write("tool/out.bin", "the old file");
        const std::string command = std::string("'") + LEX_FETCH_TOOL + "' '" +
                                    Url("infozip.zip", c.member) + "' '" + out + "'";
        FILE* pipe = ::popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string printed;
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            printed.append(buffer, n);
        const int status = ::pclose(pipe);
        ASSERT_TRUE(WIFEXITED(status)) << c.member;
        EXPECT_EQ(WEXITSTATUS(status), c.exitCode) << c.member;
        EXPECT_NE(printed.find(c.says), std::string::npos) << printed;
        EXPECT_EQ(folder->Read("tool/out.bin"), c.saved) << c.member;
        // Nothing but the file is left in its folder.
        EXPECT_TRUE(folder->Run("test \"$(ls -A tool)\" = out.bin")) << c.member;
    }
}

TEST_F(ZipConnectionTest, MissingAndAmbiguousMembersCannotBeOpened) {
    const struct {
        const char* archive;
        const char* member;
        const char* reason;
    } cases[] = {
        {"infozip.zip", "missing.htm", "no member"},
        {"infozip.zip", "dup.htm", "several members"},
        {"python.zip", "dup.gif", "several members"},
        {"python.zip", "Readme.Txt", "several members"},  // two differ only in case
        {"python.zip", "emptydir", "no member"},          // a folder is no member
        {"python.zip", "", "no member"},
        {"python.zip", "er", "no member"},
    };
    for (const auto& c : cases) {
        EZipFileError e = FailureOf(Url(c.archive, c.member));
        EXPECT_NE(e.Reason.find(c.reason), std::string::npos) << c.member << ": " << e.Reason;
    }
}

TEST_F(ZipConnectionTest, ADamagedMemberCannotBeOpened) {
    EZipFileError e = FailureOf(Url("damaged.zip", "d.htm"));
    EXPECT_FALSE(e.Reason.empty());
    // The members around it are whole.
    TZipConnection one;
    // Succeeds because the damage is confined to one member's data: the archive still opens and
    // its table of members can be read.
    one.Get(Url("damaged.zip", "s.htm"));
    EXPECT_EQ(StreamText(one.OutputStream()), "<p>stored");
}

// No limit is set here, so the refusal comes from the one that the connection works with by
// default.
TEST_F(ZipConnectionTest, AMemberThatUnpacksBeyondTheCapIsRefused) {
    EZipFileError e = FailureOf(Url("bomb.zip", "bomb.htm"));
    EXPECT_NE(e.Reason.find("more than"), std::string::npos) << e.Reason;
}

// The failure lies in the archive, not in a member, so the message names the archive's path
// instead of the URL. The name "src" is a folder, which exists but can't be read as a file.
TEST_F(ZipConnectionTest, ABrokenOrMissingArchiveRaisesTheReadersErrorAndIsNotKept) {
    for (const char* archive : {"garbage.zip", "truncated.zip", "missing.zip", "src"}) {
        TZipConnection one;
        RequestDoneLog done;
        done.Attach(one);
        std::string url = Url(archive, "a.htm");
        try {
            one.Get(url);
            ADD_FAILURE() << url << " was fetched";
        } catch (const EZipError& e) {
            EXPECT_NE(e.Message.find(*folder / archive), std::string::npos) << e.Message;
        }
        EXPECT_EQ(one.GetStatusCode(), 404) << archive;
        ASSERT_EQ(done.Calls.size(), 1u) << archive;
        EXPECT_EQ(done.Calls[0].Error, 1) << archive;
        // The name must be empty after a failure; if it were kept, a later fetch from that path
        // could take the archive for open.
        ASSERT_TRUE(one.UnZipper);
        EXPECT_EQ(one.UnZipper->ZipName(), "") << archive;
        // The same connection goes on with a good archive.
        one.Get(Url("infozip.zip", "b.htm"));
        EXPECT_EQ(StreamText(one.OutputStream()), "<p>b in a folder");
    }
}

// A plain open of a fifo for reading blocks until a writer comes. None does here, so a regression
// would hang the test instead of failing it.
TEST_F(ZipConnectionTest, AFifoNamedAsArchiveIsRefusedWithoutWaiting) {
    std::string fifo = *folder / "pipe.zip";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_THROW(connection.Get(Url("pipe.zip", "a.htm")), EZipError);
    // Removed before the last check because the folder is shared; EXPECT_THROW doesn't stop the
    // test, so this line runs either way.
    std::filesystem::remove(fifo);
    EXPECT_EQ(connection.UnZipper->ZipName(), "");
}

TEST_F(ZipConnectionTest, AnArchiveOpensOnceForFetchesFromIt) {
    const ScratchFolder& f = *folder;
    std::string archive = f / "kept.zip";
    std::filesystem::copy_file(f / "infozip.zip", archive,
                               std::filesystem::copy_options::overwrite_existing);
    connection.Get(Url("kept.zip", "b.htm"));
    EXPECT_EQ(connection.UnZipper->ZipName(), archive);

    // Another archive now takes the name; the open one still reads as before.
    std::filesystem::copy_file(f / "python.zip", f / "next.zip",
                               std::filesystem::copy_options::overwrite_existing);
    // A rename swaps the directory entry and leaves the old file intact for whoever has it open.
    // Copying over kept.zip directly would instead change the bytes under the reader.
    std::filesystem::rename(f / "next.zip", archive);
    connection.Get(Url("kept.zip", "stored.txt"));
    EXPECT_EQ(StreamText(connection.OutputStream()), "stored plain text");

    // A fetch from another archive opens that one, and coming back opens anew.
    connection.Get(Url("infozip.zip", "pic.gif"));
    EXPECT_EQ(connection.UnZipper->ZipName(), f / "infozip.zip");
    // The text of s.htm shows that the path was opened again, because the file now under this name
    // is the copy of python.zip.
    connection.Get(Url("kept.zip", "s.htm"));
    EXPECT_EQ(StreamText(connection.OutputStream()), "<p>stored");
    // Four calls to Get were made, and each must report exactly once, whether or not it had to
    // open an archive.
    EXPECT_EQ(log.Calls.size(), 4u);
    for (const auto& call : log.Calls) {
        EXPECT_EQ(call.Sender, &tag);
        EXPECT_EQ(call.Error, 0);
    }
}

TEST_F(ZipConnectionTest, EachFetchEmptiesTheStreamFirst) {
    TMemoryStream stream;
    stream.WriteBuffer("old", 3);
    // The stream lives on this test's stack, so the connection writes to it but must not delete
    // it.
    connection.SetOutputStream(&stream);
    connection.Get(Url("python.zip", "s.htm"));
    EXPECT_EQ(StreamText(&stream), "<p>stored");
    // A failed fetch empties the stream too, so the text of the previous document can't be
    // mistaken for its result.
    EXPECT_THROW(connection.Get(Url("python.zip", "missing.htm")), EZipFileError);
    EXPECT_EQ(stream.Size(), 0);
}

// ---- The reader's cap on what a member unpacks to

TEST_F(ZipConnectionTest, TheReaderNeverUnpacksMoreThanItsCap) {
    TZipReader reader(nullptr);
    TMemoryStream stream;
    // The headers claim 1000 bytes; the data holds 2 MB.
    reader.SetZipName(*folder / "liar.zip");
    // 1,048,576 bytes lies above the claimed 1000 and below the real 2 MB, so the header passes
    // and the limit has to be applied to the bytes as they are unpacked. What was already written
    // must then be taken back, as the empty stream shows.
    reader.MaxUnpackedSize = 1 << 20;
    EXPECT_THROW(reader.ExtractToStream("liar.htm", stream), EZipError);
    EXPECT_EQ(stream.Size(), 0);
    // An honest member over the cap is refused by its size.
    reader.SetZipName(*folder / "python.zip");
    // d.htm unpacks to 400 lines of at least 38 bytes, over 15,000 in all, far beyond 100.
    reader.MaxUnpackedSize = 100;
    try {
        reader.ExtractToStream("d.htm", stream);
        ADD_FAILURE() << "a member over the cap was unpacked";
    } catch (const EZipError& e) {
        EXPECT_NE(e.Message.find("more than 100 bytes"), std::string::npos) << e.Message;
    }
    EXPECT_EQ(stream.Size(), 0);
    // s.htm has 9 bytes and fits, so the reader stays usable after a refusal.
    EXPECT_EQ(reader.ExtractToStream("s.htm", stream), 1);
}

// An empty name means no archive: setting it raises nothing, while extracting without one does.
TEST(ZipReader, WithoutAnArchiveNothingIsExtracted) {
    TZipReader reader(nullptr);
    TMemoryStream stream;
    EXPECT_EQ(reader.ZipName(), "");
    EXPECT_THROW(reader.ExtractToStream("a.htm", stream), EZipError);
    reader.SetZipName("");
    EXPECT_EQ(reader.ZipName(), "");
}

}  // namespace
