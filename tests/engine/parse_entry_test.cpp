// The parse entry points: every source, the parse results, plain text, the
// frameset test and the frameset reader's calls, and how failures leave them.
#include "engine/builder/parse_entry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "builder_dump.h"
#include "engine/document/section_list.h"
#include "engine/parse/attributes.h"
#include "engine/text/text_section.h"
#include "platform/graphics/screen.h"
#include "platform/runtime/streams.h"
#include "platform/runtime/string_list.h"
#include "test_temp.h"

namespace {

// Writes in binary mode so that line ends and special bytes reach the file unchanged. The stream
// is a temporary and closes at the end of its statement, so the file is complete when the path is
// returned. The caller removes it.
std::string WriteTempFile(const std::string& name, const std::string& text) {
    const std::string path = UniqueTempPath("parse_entry_" + name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

std::unique_ptr<TMemoryStream> StreamOf(const std::string& text) {
    auto stream = std::make_unique<TMemoryStream>();
    stream->Write(text.data(), static_cast<int64_t>(text.size()));
    // The parse reads from the stream's beginning, wherever it stands.
    return stream;
}

class ParseEntryTest : public ::testing::Test {
  protected:
    void SetUp() override { EnsureGuiApplication(); }

    // Replaces the document and the anchors together, so a dump shows the result of one parse and
    // nothing from the case before.
    void NewDocument() {
        doc = std::make_unique<TSectionList>();
        doc->SetFonts("Times New Roman", "Courier New", 12, clBlack, clBlue, clPurple, clRed,
                      clWhite, true);
        anchors = std::make_unique<TStringList>();
    }
    // Parses into a new document and returns its dump. If the parse throws, the document stays in
    // the fixture, so a test can still look at what was built up to then. The meta handler comes
    // first here but last in the parse call.
    std::string FromBuffer(const std::string& html, TMetaType meta = nullptr,
                           TIncludeType include = nullptr) {
        NewDocument();
        ParseDocumentFromBuffer(doc.get(), anchors.get(), html.data(),
                                static_cast<int>(html.size()), std::move(include), nullptr,
                                std::move(meta));
        return Dump();
    }
    std::string Dump() const { return builder_dump::Dump(*doc, anchors.get()); }

    std::unique_ptr<TSectionList> doc;
    std::unique_ptr<TStringList> anchors;
};

// ---- Document parses ----------------------------------------------------------

TEST_F(ParseEntryTest, EverySourceGivesTheSameDocumentAndResults) {
    const std::string html =
        "<title>The  title</title><base href=http://h/a/ target=main><base target=side>"
        "<a name=n>x</a><p>y";
    // The anchor named n is listed as N. The two BASE tags are there to overlap: the second has
    // just a target, so "side" replaces "main" while the address of the first stays.
    const std::string expected = "text \"x\"\nspace\ntext \"y\"\nanchor N @0";
    const std::string file = WriteTempFile("doc.htm", html);
    auto stream = StreamOf(html);
    // The calls read doc and anchors when they run, not when the table is built, so each one works
    // on the pair that NewDocument has just made.
    const struct {
        const char* name;
        std::function<void()> parse;
    } sources[] = {
        {"file",
         [&] { ParseDocumentFromFile(doc.get(), anchors.get(), file, nullptr, nullptr, nullptr); }},
        {"buffer",
         [&] {
             ParseDocumentFromBuffer(doc.get(), anchors.get(), html.data(),
                                     static_cast<int>(html.size()), nullptr, nullptr, nullptr);
         }},
        {"stream",
         [&] {
             ParseDocumentFromStream(doc.get(), anchors.get(), stream.get(), nullptr, nullptr,
                                     nullptr);
         }},
    };
    for (const auto& source : sources) {
        NewDocument();
        source.parse();
        EXPECT_EQ(Dump(), expected) << source.name;
        // The title is blank-collapsed, not trimmed; a later BASE overwrites.
        EXPECT_EQ(ParsedTitle(), "The title") << source.name;
        EXPECT_EQ(ParsedBase(), "http://h/a/") << source.name;
        EXPECT_EQ(ParsedBaseTarget(), "side") << source.name;
    }
    std::remove(file.c_str());
}

TEST_F(ParseEntryTest, ResultsAreEmptiedByTheNextParseAndTest) {
    FromBuffer("<title>T</title><base href=b target=t>x");
    ASSERT_EQ(ParsedTitle(), "T");
    // This text has neither a title nor a base, so anything still found below would be left over
    // from the first parse.
    FromBuffer("x");
    EXPECT_EQ(ParsedTitle(), "");
    EXPECT_EQ(ParsedBase(), "");
    EXPECT_EQ(ParsedBaseTarget(), "");

    FromBuffer("<title>T</title><base href=b target=t>x");
    const std::string plain = "<p>x";
    // The frameset test uses the same results as a document parse and empties them even when its
    // answer is false. The values are filled again just before, because the previous parse has
    // cleared them.
    EXPECT_FALSE(IsFrameSetDocument(skBuffer, "", nullptr, nullptr, plain.data(),
                                    static_cast<int>(plain.size()), nullptr));
    EXPECT_EQ(ParsedTitle(), "");
    EXPECT_EQ(ParsedBase(), "");
    EXPECT_EQ(ParsedBaseTarget(), "");
}

TEST_F(ParseEntryTest, EmptyAndBrokenDocuments) {
    const struct {
        const char* name;
        std::string html;
        // Each expected dump names the blocks that survive. Inside PRE the "a" is kept because its
        // line end has finished it, while the "b" that runs into the open comment is lost and
        // leaves an empty line.
        std::string expected;
    } cases[] = {
        {"an empty document holds the initial block", "", "text \"\""},
        {"an open comment gives an empty document, no error", "<!-- never closed", "text \"\""},
        // The text run that meets the open comment is not finished, so it is lost.
        {"what came before an open comment stays", "a<p>b<!-- never closed c", "text \"a\"\nspace"},
        {"an open comment inside PRE", "<pre>a\nb<!-- open",
         "text \"\"\npre \"a\" <0 sz=10 fixed>\npre \"\" <0 sz=10 fixed>"},
        {"an open comment inside a script", "a<script>x<!-- open", "text \"a\""},
    };
    for (const auto& c : cases) EXPECT_EQ(FromBuffer(c.html), c.expected) << c.name;

    NewDocument();
    const std::string empty = WriteTempFile("empty.htm", "");
    ParseDocumentFromFile(doc.get(), anchors.get(), empty, nullptr, nullptr, nullptr);
    EXPECT_EQ(Dump(), "text \"\"");
    std::remove(empty.c_str());
}

TEST_F(ParseEntryTest, FailuresReachTheCallerAfterTheCleanup) {
    NewDocument();
    EXPECT_THROW(ParseDocumentFromFile(doc.get(), anchors.get(), "/nonexistent/x.htm", nullptr,
                                       nullptr, nullptr),
                 EFOpenError);
    // The initial block was closed into the document by the cleanup.
    EXPECT_EQ(Dump(), "text \"\"");

    // A handler's own exception passes; the builder is released all the same.
    auto throwing = [](TObject*, const std::string&, const std::string&, const std::string&) {
        throw Exception("handler failed");
    };
    // The exception comes out at the META tag: "a" is already in the document, and the "b" after
    // the tag is not read any more.
    EXPECT_THROW(FromBuffer("a<b><meta name=x>b", throwing), Exception);
    EXPECT_EQ(Dump(), "text \"a\"");
    // Nothing of the failed parse carries over: no bold, no open link, the
    // next parse works.
    EXPECT_EQ(FromBuffer("x"), "text \"x\"");
}

TEST_F(ParseEntryTest, ASecondParseFromAHandlerFailsLoudly) {
    std::vector<std::string> seen;
    // Called in the middle of a parse, this tries both a second parse and a frameset test. It
    // catches each refusal itself, so the outer parse does not notice and can go on.
    auto reentering = [&](TObject*, const std::string&, const std::string&, const std::string&) {
        TSectionList other;
        TStringList otherAnchors;
        const std::string text = "<title>other</title>y";
        try {
            ParseDocumentFromBuffer(&other, &otherAnchors, text.data(),
                                    static_cast<int>(text.size()), nullptr, nullptr, nullptr);
            seen.push_back("parsed");
        } catch (const EParseReentered&) {
            seen.push_back("refused");
        }
        try {
            IsFrameSetDocument(skBuffer, "", nullptr, nullptr, text.data(),
                               static_cast<int>(text.size()), nullptr);
            seen.push_back("tested");
        } catch (const EParseReentered&) {
            seen.push_back("refused");
        }
    };
    // The first parse goes on untouched.
    EXPECT_EQ(FromBuffer("<title>first</title><b>a<meta name=m>b</b>c", reentering),
              "text \"abc\" <0 B> <2>");
    EXPECT_EQ(seen, (std::vector<std::string>{"refused", "refused"}));
    EXPECT_EQ(ParsedTitle(), "first");

    // Let through, the refusal reaches the first parse's caller.
    auto letThrough = [&](TObject*, const std::string&, const std::string&, const std::string&) {
        const std::string text = "y";
        TSectionList other;
        // Here the handler catches nothing, so the exception passes through the outer parse. The
        // parse after it shows that the lock is released on this way out too.
        ParseDocumentFromBuffer(&other, nullptr, text.data(), 1, nullptr, nullptr, nullptr);
    };
    EXPECT_THROW(FromBuffer("a<meta name=m>", letThrough), EParseReentered);
    EXPECT_EQ(FromBuffer("x"), "text \"x\"");
}

TEST_F(ParseEntryTest, IncludeHandlerOfADocumentParse) {
    std::vector<std::string> commands;
    // The handler passes out a pointer into this string, so the string is kept outside the
    // handler; a local one would be gone by the time the parser reads it.
    const std::string replacement = "<b>inc</b>";
    auto include = [&](TObject*, const std::string& command, std::unique_ptr<TStrings>,
                       const char*& buffer, int& size) {
        commands.push_back(command);
        buffer = replacement.data();
        size = static_cast<int>(replacement.size());
    };
    // The replacement is parsed as HTML and not inserted as text: "inc" fills positions 1 to 3 in
    // bold, and "b" at position 4 is plain again. The command arrives without its "#".
    EXPECT_EQ(FromBuffer("a<!--#insert x=\"1\" -->b", nullptr, include),
              "text \"aincb\" <1 B> <4>");
    EXPECT_EQ(commands, (std::vector<std::string>{"insert"}));

    // The frameset test keeps no handler of an earlier parse.
    commands.clear();
    // No include handler can be passed here. If the one from the parse above were still in force,
    // it would add to commands; the insert is passed over and the FRAMESET behind it is still
    // found.
    const std::string text = "<!--#insert x=\"1\" --><frameset>";
    EXPECT_TRUE(IsFrameSetDocument(skBuffer, "", nullptr, nullptr, text.data(),
                                   static_cast<int>(text.size()), nullptr));
    EXPECT_TRUE(commands.empty());
}

// ---- Plain text ------------------------------------------------------------------

TEST_F(ParseEntryTest, PlainTextIsPreformattedLines) {
    const std::string pre = " <0 sz=10 fixed>";
    const struct {
        const char* name;
        std::string text;
        std::string expected;
    } cases[] = {
        {"tags and references are characters", "a<b>&amp;", "text \"\"\npre \"a<b>&amp;\"" + pre},
        {"comments are removed", "<!-- x -->y", "text \"\"\npre \"y\"" + pre},
        {"three lines and a line end give four lines", "1\n2\r\n3\n",
         "text \"\"\npre \"1\"" + pre + "\npre \"2\"" + pre + "\npre \"3\"" + pre + "\npre \"\"" +
             pre},
        {"blanks and tabs stay", "a \tb", "text \"\"\npre \"a  b\"" + pre},
        {"an open comment ends the text", "a\nb<!-- c",
         "text \"\"\npre \"a\"" + pre + "\npre \"\"" + pre},
    };
    for (const auto& c : cases) {
        const std::string file = WriteTempFile("plain.txt", c.text);
        NewDocument();
        ParsePlainTextFile(doc.get(), anchors.get(), file);
        EXPECT_EQ(Dump(), c.expected) << c.name << " (file)";
        std::remove(file.c_str());

        NewDocument();
        auto stream = StreamOf(c.text);
        ParsePlainTextStream(doc.get(), anchors.get(), stream.get());
        EXPECT_EQ(Dump(), c.expected) << c.name << " (stream)";
    }
    NewDocument();
    EXPECT_THROW(ParsePlainTextFile(doc.get(), anchors.get(), "/nonexistent/a.txt"), EFOpenError);
    // A device without end is no file: refused at once instead of being
    // read for ever.
    NewDocument();
    EXPECT_THROW(ParsePlainTextFile(doc.get(), anchors.get(), "/dev/zero"), EFileRefused);
}

// A stream that hands out at most a few bytes a read: the reader must join
// what it reads across every seam.
class TrickleStream : public TMemoryStream {
  public:
    int64_t Read(void* buffer, int64_t count) override {
        // A read that returns less than was asked for is not the end of the stream; a reader that
        // took it for the end would stop after 7 bytes.
        return TMemoryStream::Read(buffer, std::min<int64_t>(count, 7));
    }
};

// A long text file is read in pieces. A line end, a comment and the source
// positions all cross the seams between pieces, and a byte 26 in a later
// piece still ends the text.
TEST_F(ParseEntryTest, PlainTextReadInPiecesKeepsLinesAndPositions) {
    std::string text;
    // Each line's text and the source position of its first character.
    std::vector<std::pair<std::string, int>> expected;
    // Notes the position before the line is added, so it is that of the line's first character.
    // The shown text is given separately because comments and the end byte make it differ from the
    // source.
    auto addLine = [&](const std::string& line, const std::string& shown) {
        expected.emplace_back(shown, static_cast<int>(text.size()));
        text += line + "\r\n";
    };
    // Adds short numbered lines until fewer than about 20 bytes are left before end. Such a line
    // with its CR LF is shorter than 20 bytes, so end is not passed. The lines are entered with an
    // empty shown text, and the loop below fills it in from the source up to the CR.
    auto fillTo = [&](size_t end) {
        while (text.size() + 20 < end) addLine("line " + std::to_string(expected.size()), "");
        for (auto& e : expected)
            if (e.first.empty())
                e.first = text.substr(e.second, text.find('\r', e.second) - e.second);
    };
    // A line of padding, so that the next line starts at start.
    auto padTo = [&](size_t start) {
        // Stopping 30 bytes early leaves room for the padding line. Its length is what is missing,
        // less 2 for its own CR LF: with 65490 bytes written and a start of 65537 it is 45, and
        // 65490 + 45 + 2 gives 65537.
        fillTo(start - 30);
        const std::string padding(start - 2 - text.size(), 'p');
        addLine(padding, padding);
    };
    // The CR LF of this line straddles the end of the first piece of 64 KB.
    padTo(65537);
    // "<" ends the second piece, "!" starts the third.
    padTo(131072 - 7);
    // The line starts at 131065, so the six letters of "before" end at 131070 and "<" stands at
    // 131071, the last byte of the second piece. A reader that looked for the comment's start
    // within one piece would miss it.
    addLine("before<!-- " + std::string(40, 'c') + " -->after", "beforeafter");
    // The same where the trickle's reads of 7 bytes meet.
    padTo(140000 / 7 * 7);
    // The line starts at 140000, a multiple of 7. Six letters put "<" at 140006, the last byte of
    // its group of seven, and "!" into the next.
    addLine("befor2<!-- x -->after", "befor2after");
    fillTo(200000);
    addLine("end\x1aignored", "end");
    // Added to the source but not to the expected lines: what follows byte 26 must give no line at
    // all.
    text += "more\r\n";

    auto lines = [&](const char* name) {
        std::vector<std::pair<std::string, int>> got;
        for (int i = 0; i < doc->Count(); ++i) {
            auto* line = dynamic_cast<TSection*>(doc->Section(i));
            // Passes over the initial block, which is not preformatted and matches no source line.
            if (!line || !line->IsPreformatted()) continue;
            // Position -1 stands for a line without characters, as there is no first character to
            // ask for its source position.
            got.emplace_back(std::string(line->Text(), line->Length()),
                             line->Length() > 0 ? line->GetIndexObj(0).SourcePos : -1);
        }
        EXPECT_EQ(got.size(), expected.size()) << name;
        for (size_t i = 0; i < std::min(got.size(), expected.size()); ++i) {
            EXPECT_EQ(got[i], expected[i]) << name << " line " << i;
            // One lost byte would shift every later position, so the comparison stops at the first
            // difference instead of reporting thousands.
            if (got[i] != expected[i]) break;
        }
    };
    const std::string file = WriteTempFile("long.txt", text);
    NewDocument();
    ParsePlainTextFile(doc.get(), anchors.get(), file);
    lines("file");
    std::remove(file.c_str());

    NewDocument();
    TrickleStream stream;
    stream.Write(text.data(), static_cast<int64_t>(text.size()));
    ParsePlainTextStream(doc.get(), anchors.get(), &stream);
    lines("trickle");
}

// ---- Framesets -------------------------------------------------------------------

// Answers the frameset test for one text from each kind of source.
struct Source {
    TSourceKind kind;
    const char* name;
};
const Source kSources[] = {
    {skBuffer, "buffer"}, {skStrings, "strings"}, {skStream, "stream"}, {skFile, "file"}};

// Holds one text in all four forms, so a test can pass everything in one call and let the kind
// choose what is read. The temporary file lives as long as this object. The stream is used again
// for several parses, which works because each parse starts at its beginning.
struct SourceData {
    explicit SourceData(const std::string& text)
        : text(text), file(WriteTempFile("frames.htm", text)), stream(StreamOf(text)) {
        strings.SetText(text);
    }
    ~SourceData() { std::remove(file.c_str()); }
    std::string text;
    std::string file;
    std::unique_ptr<TMemoryStream> stream;
    TStringList strings;
};

TEST_F(ParseEntryTest, IsFrameSetDocumentTruthTable) {
    // The first deciding tag gives the answer: a FRAMESET before any body sign means true. Titles,
    // loose words, unknown tags and META decide nothing, and a FRAMESET inside a script or a
    // comment is not a tag.
    const struct {
        const char* name;
        std::string html;
        bool frameset;
    } cases[] = {
        {"BODY before FRAMESET", "<html><body><frameset>", false},
        {"title and loose words before FRAMESET", "<title>T</title>Hello<frameset>", true},
        {"neither", "<html><head></head>text", false},
        {"an empty text", "", false},
        {"P is a body sign", "<p><frameset>", false},
        {"IMG is a body sign", "<img src=a><frameset>", false},
        {"TABLE is a body sign", "<table><frameset>", false},
        {"FORM is a body sign", "<form><frameset>", false},
        {"unknown tags and META do not count", "<foo><meta name=a><frameset rows=*>", true},
        {"FRAMESET inside a script is script text", "<script>'<frameset>'</script><p>", false},
        {"a script before the FRAMESET", "<script>x<y</script><frameset>", true},
        {"an open comment answers false", "<!-- <frameset>", false},
        {"FRAMESET after an open-ended comment inside the head",
         "<title>a</title><!-- x --><frameset>", true},
    };
    for (const auto& c : cases) {
        SourceData data(c.html);
        for (const Source& s : kSources) {
            const bool answer =
                IsFrameSetDocument(s.kind, data.file, &data.strings, data.stream.get(),
                                   data.text.data(), static_cast<int>(data.text.size()), nullptr);
            EXPECT_EQ(answer, c.frameset) << c.name << " (" << s.name << ")";
        }
    }
}

class FrameSet : public TObject {
  public:
    explicit FrameSet(int id) : Id(id) {}
    int Id;
};

// Records the frameset reader's calls in order.
class RecordingViewer : public TPellatineBase {
  public:
    RecordingViewer() : TPellatineBase(nullptr) {}

    // Logs before it fails, so the log also shows the frame that caused the exception.
    TObject* InsertFrame(TObject* frameSet, const TAttributeList& attributes,
                         const std::string& fileName) override {
        Log.push_back("frame " + Id(frameSet) + Attributes(attributes) +
                      (fileName.empty() ? "" : " in " + fileName));
        if (FailOnFrame) throw Exception("frame failed");
        return nullptr;
    }
    TObject* OpenSubFrameSet(TObject* frameSet) override {
        // The viewer owns the nested framesets, and the reader passes their pointers back in later
        // calls. Each is allocated by itself, so the pointers stay good when the vector grows.
        // Numbering starts at 1 because 0 is the root.
        sets_.push_back(std::make_unique<FrameSet>(static_cast<int>(sets_.size()) + 1));
        Log.push_back("open " + Id(frameSet) + ">" + Id(sets_.back().get()));
        return sets_.back().get();
    }
    void ApplyFrameSetAttributes(TObject* frameSet, const TAttributeList& attributes) override {
        Log.push_back("apply " + Id(frameSet) + Attributes(attributes));
    }
    void CloseFrameSet(TObject* frameSet) override { Log.push_back("close " + Id(frameSet)); }

    std::string Joined() const {
        std::string s;
        for (const auto& l : Log) s += (s.empty() ? "" : "; ") + l;
        return s;
    }

    std::vector<std::string> Log;
    bool FailOnFrame = false;
    FrameSet Root{0};

  private:
    static std::string Id(TObject* frameSet) {
        // Anything that is not one of the test's framesets, null included, is logged as "?", so a
        // wrong parent shows up in the compared text instead of crashing the test.
        auto* set = dynamic_cast<FrameSet*>(frameSet);
        return set ? std::to_string(set->Id) : "?";
    }
    static std::string Attributes(const TAttributeList& attributes) {
        std::string s;
        // Just the values are written, each after a blank: cols="50%,50%" on the root gives "apply
        // 0 50%,50%".
        for (int i = 0; i < attributes.Count(); ++i) s += " " + attributes[i]->Text;
        return s;
    }
    std::vector<std::unique_ptr<FrameSet>> sets_;
};

TEST_F(ParseEntryTest, FrameSetCallbacksComeInDocumentOrder) {
    const struct {
        const char* name;
        std::string html;
        // The calls as one line. A frameset's attributes are applied before its frames arrive, a
        // nested one is opened under its parent first, and each one opened is closed, inner before
        // outer, even if the text ends or breaks off early.
        std::string calls;
    } cases[] = {
        {"two frames", "<frameset cols=\"50%,50%\"><frame src=a><frame src=b></frameset>",
         "apply 0 50%,50%; frame 0 a; frame 0 b; close 0"},
        {"a nested frameset is closed before the last frame",
         "<frameset rows=*,*><frameset cols=*,*><frame><frame></frameset><frame></frameset>",
         "apply 0 *,*; open 0>1; apply 1 *,*; frame 1; frame 1; close 1; frame 0; close 0"},
        {"a script inside still lets the frame in",
         "<frameset><script>x</script><frame src=a></frameset>", "apply 0; frame 0 a; close 0"},
        {"NOFRAMES content is skipped",
         "<frameset><noframes><frame src=no></noframes><frame src=a></frameset>",
         "apply 0; frame 0 a; close 0"},
        {"NOFRAMES before the frameset", "<noframes><frameset></noframes><frameset></frameset>",
         "apply 0; close 0"},
        {"a frameset left open is closed at the end", "<frameset><frameset><frame src=a>",
         "apply 0; open 0>1; apply 1; frame 1 a; close 1; close 0"},
        {"a second top-level frameset goes into the same parent",
         "<frameset></frameset><frameset rows=1></frameset>",
         "apply 0; close 0; apply 0 1; close 0"},
        {"the reading stops at a body sign", "<p><frameset><frame></frameset>", ""},
        // The open framesets are closed all the same.
        {"a parse error ends the reading quietly",
         "<frameset><frameset><frame src=a> x <!-- open <frame src=b>",
         "apply 0; open 0>1; apply 1; frame 1 a; close 1; close 0"},
    };
    for (const auto& c : cases) {
        SourceData data(c.html);
        for (const Source& s : kSources) {
            // A new viewer for each source, so the log is empty and the numbering of nested
            // framesets starts again at 1.
            RecordingViewer viewer;
            ParseFrameSetDocument(&viewer, &viewer.Root, s.kind, data.file, &data.strings,
                                  data.stream.get(), data.text.data(),
                                  static_cast<int>(data.text.size()), nullptr);
            std::string calls = viewer.Joined();
            // Only a file source names its file.
            const std::string in = " in " + data.file;
            // With the file source a frame is logged with the path behind it. Cutting that out
            // lets one expected text serve all four sources.
            for (size_t p; (p = calls.find(in)) != std::string::npos;) calls.erase(p, in.size());
            EXPECT_EQ(calls, c.calls) << c.name << " (" << s.name << ")";
        }
    }
}

TEST_F(ParseEntryTest, FrameSetHeadAndFailures) {
    SourceData data(
        "<title>Frames</title><base href=http://b/ target=t><meta name=n content=c>"
        "<bgsound src=s.wav><frameset><frame src=a></frameset>");
    std::vector<std::string> calls;
    RecordingViewer viewer;
    // The senders differ and both are checked: a sound reports the viewer, META reports the
    // frameset being filled. A BGSOUND without a loop count is passed on as 1.
    viewer.SoundHandler = [&](TObject* sender, const std::string& src, int loop, bool) {
        calls.push_back("sound " + src + " " + std::to_string(loop) +
                        (sender == &viewer ? " from viewer" : ""));
    };
    auto meta = [&](TObject* sender, const std::string&, const std::string& name,
                    const std::string& content) {
        calls.push_back("meta " + name + "=" + content +
                        (sender == &viewer.Root ? " from frameset" : ""));
    };
    // The strings source is read here with no file name, so the frame in the log has no path to
    // cut off.
    ParseFrameSetDocument(&viewer, &viewer.Root, skStrings, "", &data.strings, nullptr, nullptr, 0,
                          meta);
    EXPECT_EQ(ParsedTitle(), "Frames");
    EXPECT_EQ(ParsedBase(), "http://b/");
    EXPECT_EQ(ParsedBaseTarget(), "t");
    EXPECT_EQ(calls,
              (std::vector<std::string>{"meta n=c from frameset", "sound s.wav 1 from viewer"}));
    EXPECT_EQ(viewer.Joined(), "apply 0; frame 0 a; close 0");

    // The viewer's own failure reaches the caller, from every kind of source.
    for (const Source& s : kSources) {
        RecordingViewer failing;
        // The exception comes out of the frame callback, in the middle of the reading. Unlike a
        // parse error in the text, which ends the reading quietly, it must not be swallowed.
        failing.FailOnFrame = true;
        EXPECT_THROW(ParseFrameSetDocument(&failing, &failing.Root, s.kind, data.file,
                                           &data.strings, data.stream.get(), data.text.data(),
                                           static_cast<int>(data.text.size()), nullptr),
                     Exception)
            << s.name;
    }
    // A missing file too; and the parser is free again afterwards.
    RecordingViewer missing;
    EXPECT_THROW(ParseFrameSetDocument(&missing, &missing.Root, skFile, "/nonexistent/f.htm",
                                       nullptr, nullptr, nullptr, 0, nullptr),
                 EFOpenError);
    // A plain document parse shows that neither the callback's failure nor the missing file has
    // left the parser locked.
    EXPECT_EQ(FromBuffer("x"), "text \"x\"");
}

TEST_F(ParseEntryTest, DeepFrameSetNestingIsBounded) {
    std::string html;
    // None of the tags is closed, so without a limit each one would nest a level deeper, down to
    // 20000.
    for (int i = 0; i < 20000; ++i) html += "<frameset>";
    RecordingViewer viewer;
    ParseFrameSetDocument(&viewer, &viewer.Root, skBuffer, "", nullptr, nullptr, html.data(),
                          static_cast<int>(html.size()), nullptr);
    int opens = 0;
    // Counts the log entries that begin with "open"; the comparison adds 1 for a match and 0
    // otherwise. The outermost frameset is not counted, as it is applied to the root without being
    // opened.
    for (const auto& l : viewer.Log) opens += l.rfind("open", 0) == 0;
    EXPECT_EQ(opens, TDocumentBuilder::MaxNesting);
    // The framesets that were opened are closed at the end of the text from the inside out, so the
    // root has to be the last.
    EXPECT_EQ(viewer.Log.back(), "close 0");
}

}  // namespace
