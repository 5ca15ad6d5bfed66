#include "engine/blocks/section_base.h"
#include "engine/text/font_runs.h"
#include "images/display_setup.h"
#include "platform/graphics/bitmap.h"
#include "platform/runtime/ansi.h"
#include "platform/runtime/streams.h"
#include "platform/windowing/screen_cursors.h"
#include "viewer_test_util.h"

namespace {

class Loading : public ViewerTest {
  protected:
    // A long page with an anchor far down.
    std::string AnchorPage(int before = 40) {
        std::string html = "<HTML><HEAD><TITLE>Anchors</TITLE></HEAD><BODY>";
        for (int i = 0; i < before; ++i) html += "<P>Line " + std::to_string(i) + "\n";
        html += "<P><A NAME=\"mid\">Middle</A>\n";
        // The paragraphs after the anchor make room below it, so that a jump there isn't stopped
        // at once by the document's end.
        for (int i = 0; i < 40; ++i) html += "<P>More " + std::to_string(i) + "\n";
        return html + "</BODY></HTML>";
    }
    int Pos() const { return viewer->GetScrollPos(); }
};

TEST_F(Loading, AnHtmlFileTakesTitleBaseAndExpandedNameAndRecordsHistory) {
    viewer->SetHistoryMaxCount(5);
    int historyChanges = 0;
    viewer->OnHistoryChange = [&](TObject*) { ++historyChanges; };
    const std::string a = WriteFile("a.htm",
                                    "<HTML><HEAD><TITLE>Page A</TITLE><BASE HREF=\"http://x/y/\" "
                                    "TARGET=\"right\"></HEAD><BODY><P>Text</BODY></HTML>");
    const std::string b = WriteFile("b.htm", "<TITLE>Page B</TITLE><P>B");
    viewer->LoadHTMLFile(a);
    EXPECT_EQ(viewer->GetTitle(), "Page A");
    EXPECT_EQ(viewer->GetBase(), "http://x/y/");
    EXPECT_EQ(viewer->GetBaseTarget(), "right");
    EXPECT_EQ(viewer->GetCurrentFile(), a);
    EXPECT_EQ(viewer->LoadedFileType, HTMLtype);
    EXPECT_GT(viewer->Document->Count(), 0);
    viewer->LoadHTMLFile(b);
    EXPECT_EQ(viewer->GetTitle(), "Page B");
    EXPECT_EQ(viewer->GetBase(), "");  // the base belongs to each document
    // The newest file comes first and the current one is part of the list, so two loads give two
    // entries and two notifications.
    ASSERT_EQ(viewer->HistoryFiles.Count(), 2);
    EXPECT_EQ(viewer->HistoryFiles.Strings(0), b);
    EXPECT_EQ(viewer->HistoryFiles.Strings(1), a);
    EXPECT_EQ(viewer->HistoryTitles.Strings(1), "Page A");
    EXPECT_EQ(historyChanges, 2);
    // The same file again records nothing.
    viewer->LoadHTMLFile(b);
    EXPECT_EQ(viewer->HistoryFiles.Count(), 2);
    // An empty name does nothing at all.
    viewer->LoadHTMLFile("");
    EXPECT_EQ(viewer->GetCurrentFile(), b);
}

TEST_F(Loading, AFallbackBaseServesDocumentsWithoutOne) {
    // A base set before the load serves a document that has no BASE; a document's own one goes
    // first.
    viewer->SetBase("http://fallback/");
    LoadHtml("<TITLE>t</TITLE><P>x");
    EXPECT_EQ(viewer->GetBase(), "http://fallback/");
    LoadHtml("<BASE HREF=\"http://own/\"><P>x");
    EXPECT_EQ(viewer->GetBase(), "http://own/");
    // Clear also drops the fallback; otherwise the next document without a BASE would report it
    // again.
    viewer->Clear();
    LoadHtml("<P>x");
    EXPECT_EQ(viewer->GetBase(), "");
}

TEST_F(Loading, TextAndPictureFilesAndBuffersAndStreams) {
    const std::string text = WriteFile("notes.txt", "line one <b>not bold</b>\nline two\n");
    viewer->LoadFileOfType(text, TEXTtype);
    EXPECT_EQ(viewer->LoadedFileType, TEXTtype);
    EXPECT_GT(viewer->Document->Count(), 0);
    EXPECT_EQ(viewer->GetTitle(), "");

    // The file holds just the two letters "BM", no decodable picture, yet the load sets the kind
    // and name and builds a document.
    const std::string picture = WriteFile("pic.bmp", "BM");
    viewer->LoadPictureFile(picture);
    EXPECT_EQ(viewer->LoadedFileType, ImgType);
    EXPECT_EQ(viewer->GetCurrentFile(), picture);
    EXPECT_GT(viewer->Document->Count(), 0);

    // A buffer load has no file name and leaves the kind as it was.
    LoadHtml("<TITLE>Buffer</TITLE><P>x");
    EXPECT_EQ(viewer->GetTitle(), "Buffer");
    EXPECT_EQ(viewer->GetCurrentFile(), "");
    EXPECT_EQ(viewer->LoadedFileType, ImgType);

    TMemoryStream html;
    const std::string page = "<TITLE>Stream</TITLE><P>from a stream";
    html.Write(page.data(), static_cast<int64_t>(page.size()));
    html.SetPosition(0);
    viewer->LoadFromStream("http://host/page.htm", &html, HTMLtype);
    EXPECT_EQ(viewer->GetTitle(), "Stream");
    EXPECT_EQ(viewer->GetCurrentFile(), "http://host/page.htm");
    // LoadedFileType still tells of the picture file above: neither the buffer load nor this
    // stream load of HTMLtype changes it.
    EXPECT_EQ(viewer->LoadedFileType, ImgType);

    TMemoryStream plain;
    const std::string lines = "plain\ntext\n";
    plain.Write(lines.data(), static_cast<int64_t>(lines.size()));
    plain.SetPosition(0);
    viewer->LoadFromStream("http://host/a.txt", &plain, TEXTtype);
    EXPECT_GT(viewer->Document->Count(), 0);
}

TEST_F(Loading, AStreamImageLoadAnswersImageRequestsWithTheStreamThenRestoresTheHostsHandler) {
    int hostCalls = 0;
    viewer->SetOnImageRequest([&](TObject*, const std::string&, TMemoryStream*& stream) {
        ++hostCalls, stream = nullptr;
    });
    TMemoryStream image;
    image.Write("GIF89a", 6);
    viewer->SetViewImages(true);
    TMemoryStream* answered = nullptr;
    viewer->LoadFromStream("http://host/anim.gif", &image, ImgType);
    EXPECT_EQ(viewer->GetCurrentFile(), "http://host/anim.gif");
    // image is a local of the test, so the viewer must not hold on to its address once the load is
    // over.
    EXPECT_EQ(viewer->ImageStream, nullptr);
    ASSERT_TRUE(viewer->OnImageRequest());
    viewer->OnImageRequest()(viewer, "any.gif", answered);
    // One call in all: the host was not asked during the load, and its handler is back in place
    // now. The document has its own handler, checked the same way below.
    EXPECT_EQ(hostCalls, 1);
    EXPECT_EQ(answered, nullptr);
    ASSERT_TRUE(viewer->Document->OnImageRequest);
    viewer->Document->OnImageRequest(viewer, "any.gif", answered);
    EXPECT_EQ(hostCalls, 2);
}

TEST_F(Loading, AnImageFromAStreamShowsWhereTheHostsHandlerWouldFindNothing) {
    ShowHost();
    int hostCalls = 0;
    viewer->SetOnImageRequest([&](TObject*, const std::string&, TMemoryStream*& stream) {
        ++hostCalls;
        stream = nullptr;
    });
    viewer->SetViewImages(true);
    TBitmap red(30, 20);
    red.Canvas().Brush().SetColor(clRed);
    red.Canvas().FillRect(Rect(0, 0, 30, 20));
    TMemoryStream data;
    red.SaveToStream(data);
    data.SetPosition(0);
    viewer->LoadFromStream("http://host/red.bmp", &data, ImgType);
    EXPECT_EQ(hostCalls, 0);
    int redPixels = 0;
    // Every second pixel of an 80 x 60 area is sampled in both directions, so the 30 x 20 picture
    // covers 15 * 10 = 150 samples; 120 red ones suffice.
    for (int y = 0; y < 60; y += 2)
        for (int x = 0; x < 80; x += 2)
            if (test_input::ShownPixel(viewer->DrawPanel, x, y) == clRed) ++redPixels;
    EXPECT_GE(redPixels, 15 * 10 - 30);  // the picture, give or take its edges
}

TEST_F(Loading, TheBodyBackgroundIsAskedOfTheHostOnlyWhileImagesAreShown) {
    std::vector<std::string> asked;
    viewer->SetOnImageRequest([&](TObject* sender, const std::string& src, TMemoryStream*& stream) {
        EXPECT_EQ(sender, viewer);
        asked.push_back(src);
        stream = nullptr;
    });
    const std::string html = "<BODY BACKGROUND=\"tile.bmp\"><P>x";
    LoadHtml(html);
    EXPECT_TRUE(asked.empty());
    // Turning images on asks for the background of the document already loaded, without a new
    // load.
    viewer->SetViewImages(true);
    EXPECT_EQ(asked, (std::vector<std::string>{"tile.bmp"}));
    LoadHtml(html);
    EXPECT_EQ(asked.size(), 2u);  // once per document
    viewer->Relayout();
    EXPECT_EQ(asked.size(), 2u);
    // The flag records that the host was asked, not that a picture came: the host answered null.
    // With the flag set, a relayout doesn't ask again.
    EXPECT_TRUE(viewer->Document->BackgroundLoaded);
    EXPECT_EQ(viewer->Document->BackgroundBitmap, nullptr);
}

// The anchor list is sorted once at the end of the parse: every name is
// found, and a name given twice keeps the block of its first place.
TEST_F(Loading, EveryAnchorIsFoundAndARepeatedNameKeepsItsFirstBlock) {
    std::string html = "<BODY><P><A NAME=twice>first</A>";
    // The names are added in falling order, so a lookup that relies on sorted names fails unless
    // the list is sorted after the parse.
    for (int k = 30; k >= 0; --k)
        html += "<P><A NAME=n" + std::to_string(k) + " HREF=#n" + std::to_string(k) + ">x</A>";
    html += "<P><A NAME=TWICE>second</A>";
    LoadHtml(html);
    int index = 0;
    for (int k = 0; k <= 30; ++k)
        EXPECT_TRUE(viewer->AnchorList.Find("N" + std::to_string(k), index)) << k;
    ASSERT_TRUE(viewer->AnchorList.Find("TWICE", index));
    const auto* twice = static_cast<TSectionBase*>(viewer->AnchorList.Objects(index));
    ASSERT_TRUE(viewer->AnchorList.Find("N30", index));
    const auto* next = static_cast<TSectionBase*>(viewer->AnchorList.Objects(index));
    // n30 stands directly after the first "twice" and far before the second, so only the first
    // place lies above it.
    EXPECT_LT(twice->YPosition, next->YPosition);
    // n0 to n30 are 31 names, and both spellings of "twice" share one entry: 32.
    EXPECT_EQ(viewer->AnchorList.Count(), 32);
    // Strictly less for each neighbouring pair means sorted and without two names that differ only
    // in case.
    for (int i = 1; i < viewer->AnchorList.Count(); ++i)
        EXPECT_LT(AnsiCompareText(viewer->AnchorList.Strings(i - 1), viewer->AnchorList.Strings(i)),
                  0);
}

TEST_F(Loading, AnAnchorDestinationScrollsThereAndAReloadKeepsThePlace) {
    const std::string file = WriteFile("anchors.htm", AnchorPage());
    viewer->LoadHTMLFile(file + "#mid");
    ASSERT_GT(Pos(), 0);
    int index = 0;
    ASSERT_TRUE(viewer->AnchorList.Find("MID", index));
    auto* section = static_cast<TSectionBase*>(viewer->AnchorList.Objects(index));
    // An anchor near the end can't reach the top of the panel, so the target is limited to
    // MaxScroll().
    EXPECT_EQ(Pos(), std::min(section->YPosition, MaxScroll()));
    EXPECT_EQ(viewer->GetCurrentFile(), file);  // the "#" part is not the file's
    const int there = Pos();
    viewer->LoadHTMLFile(file);
    EXPECT_EQ(Pos(), there);
    EXPECT_EQ(viewer->Document->YOffset, there);
    // The anchor search ignores case and a leading "#".
    viewer->ScrollTo(0);
    EXPECT_TRUE(viewer->ScrollToAnchor("#Mid"));
    EXPECT_EQ(Pos(), there);
    EXPECT_FALSE(viewer->ScrollToAnchor("nowhere"));
    EXPECT_EQ(Pos(), there);
    EXPECT_FALSE(viewer->ScrollToAnchor(""));
}

TEST_F(Loading, ANewFileWhoseAnchorIsMissingStartsAtTheTop) {
    const std::string first = WriteFile("first.htm", AnchorPage());
    const std::string second = WriteFile("second.htm", AnchorPage());
    viewer->LoadHTMLFile(first + "#mid");
    ASSERT_GT(Pos(), 0);
    // The position in the first file is above 0 here, so a jump that only gave up on the unknown
    // name would leave the new file scrolled down.
    viewer->LoadHTMLFile(second + "#absent");
    EXPECT_EQ(viewer->GetCurrentFile(), second);
    EXPECT_EQ(Pos(), 0);
    EXPECT_EQ(viewer->Document->YOffset, 0);
}

TEST_F(Loading, AReloadOfAShorterFileClampsItsPosition) {
    const std::string file = WriteFile("page.htm", Paragraphs(80));
    viewer->LoadHTMLFile(file);
    viewer->ScrollTo(1 << 20);
    ASSERT_GT(Pos(), 500);
    // The same name with less content: the reload wants to keep the old place, which now lies
    // beyond the end.
    WriteFile("page.htm", Paragraphs(12));
    viewer->LoadHTMLFile(file);
    EXPECT_EQ(Pos(), std::max(0, MaxScroll()));
    EXPECT_EQ(viewer->Document->YOffset, Pos());
    EXPECT_EQ(viewer->VertBar->Position(), Pos());
}

TEST_F(Loading, AMissingFileRaisesAndKeepsThePreviousDocument) {
    const std::string file = WriteFile("kept.htm", "<TITLE>Kept</TITLE><P>one<P>two");
    viewer->LoadHTMLFile(file);
    const int sections = viewer->Document->Count();
    // Sets a known cursor, so the check after the failure shows that the load put it back.
    Screen->SetCursor(crDefault);
    const std::string missing = (dir / "gone.htm").string();
    try {
        viewer->LoadHTMLFile(missing + "#there");
        FAIL() << "no exception";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.Message, "Can't locate file: " + missing);
    }
    EXPECT_EQ(viewer->GetTitle(), "Kept");
    EXPECT_EQ(viewer->GetCurrentFile(), file);
    EXPECT_EQ(viewer->Document->Count(), sections);
    EXPECT_EQ(Screen->Cursor(), crDefault);
    EXPECT_FALSE(viewer->Processing());
}

// The refresh META's content and what the host hears after the load.
struct RefreshCase {
    const char* content;
    bool reported;
    int delay;
    const char* url;
};

TEST_F(Loading, RefreshMetaIsReadAsTheTableSays) {
    // A delay of 0 is reported as 1, and a missing URL as an empty text. "URL=" matches whatever
    // its case while the address keeps its own, and only the first semicolon separates, so
    // "a.htm;x" stays whole. Content that doesn't start with a number of at least 0 reports
    // nothing.
    const std::vector<RefreshCase> cases = {
        {"0; URL=NEXT.HTM", true, 1, "NEXT.HTM"},
        {"5", true, 5, ""},
        {"3;url=Mixed/Case.htm", true, 3, "Mixed/Case.htm"},
        {"2; Url=a.htm;x", true, 2, "a.htm;x"},
        {"soon; URL=x.htm", false, 0, ""},
        {"-1; URL=x.htm", false, 0, ""},
        {"", false, 0, ""},
    };
    for (const RefreshCase& c : cases) {
        SCOPED_TRACE(c.content);
        bool reported = false;
        int delay = 0;
        std::string url;
        // Starts as true, so the later check passes only if the handler ran and saw the busy state
        // over.
        bool processingAtReport = true;
        viewer->OnMetaRefresh = [&](TObject* sender, int d, const std::string& u) {
            EXPECT_EQ(sender, viewer);
            reported = true;
            delay = d;
            url = u;
            processingAtReport = viewer->Processing();
        };
        const std::string html = std::string("<HEAD><META HTTP-EQUIV=\"Refresh\" CONTENT=\"") +
                                 c.content + "\"></HEAD><P>x";
        LoadHtml(html);
        EXPECT_EQ(reported, c.reported);
        if (c.reported) {
            EXPECT_EQ(delay, c.delay);
            EXPECT_EQ(url, c.url);
            EXPECT_FALSE(processingAtReport);  // after the busy state ends
        }
    }
}

TEST_F(Loading, WithoutARefreshHandlerNothingIsKeptButOnMetaStillFires) {
    std::vector<std::string> metas;
    viewer->OnMeta = [&](TObject* sender, const std::string& httpEq, const std::string& name,
                         const std::string& content) {
        EXPECT_EQ(sender, viewer);
        metas.push_back(httpEq + "|" + name + "|" + content);
    };
    LoadHtml("<META HTTP-EQUIV=refresh CONTENT=\"4; URL=a.htm\"><META NAME=author CONTENT=me><P>x");
    // Each entry joins the three arguments with bars, and an attribute the tag lacks arrives
    // empty: the first has no NAME, the second no HTTP-EQUIV.
    EXPECT_EQ(metas, (std::vector<std::string>{"refresh||4; URL=a.htm", "|author|me"}));
    EXPECT_EQ(viewer->MetaRefreshDelay, 0);
    // The last refresh of a document wins; a new load starts from none.
    int delay = 0;
    std::string url;
    viewer->OnMetaRefresh = [&](TObject*, int d, const std::string& u) { delay = d, url = u; };
    LoadHtml(
        "<META HTTP-EQUIV=refresh CONTENT=\"4; URL=a.htm\">"
        "<META HTTP-EQUIV=REFRESH CONTENT=\"7; URL=b.htm\"><P>x");
    EXPECT_EQ(delay, 7);
    EXPECT_EQ(url, "b.htm");
    // Cleared by hand, because a handler that isn't called would leave the 7 from the load before.
    delay = 0;
    LoadHtml("<P>no refresh");
    EXPECT_EQ(delay, 0);
}

TEST_F(Loading, TheOrderOfNotificationsOfAFileLoad) {
    std::vector<std::string> order;
    viewer->OnProcessing = [&](TObject*, bool on) { order.push_back(on ? "busy" : "idle"); };
    viewer->OnSoundRequest = [&](TObject*, const std::string& src, int, bool terminate) {
        order.push_back(terminate ? "stop sound" : "sound " + src);
    };
    viewer->OnMeta = [&](TObject*, const std::string&, const std::string&, const std::string&) {
        order.push_back("meta");
    };
    viewer->OnMetaRefresh = [&](TObject*, int, const std::string&) { order.push_back("refresh"); };
    viewer->SetHistoryMaxCount(3);
    viewer->OnHistoryChange = [&](TObject*) { order.push_back("history"); };
    const std::string file = WriteFile("order.htm", "<META HTTP-EQUIV=refresh CONTENT=1><P>x");
    viewer->LoadHTMLFile(file);
    // The old sound stops before the new document is parsed, META tags are reported during the
    // parse, and the refresh and the history follow once the viewer is idle.
    EXPECT_EQ(order, (std::vector<std::string>{"busy", "stop sound", "meta", "idle", "refresh",
                                               "history"}));
}

TEST_F(Loading, InsertImageIsRefusedWhileBusyAndServesAPendingBackground) {
    viewer->SetViewImages(true);
    viewer->SetOnImageRequest([](TObject*, const std::string&, TMemoryStream*& stream) {
        // Answering with this shared stream leaves the background pending: no bitmap yet, and
        // InsertImage supplies it later by its name.
        stream = DisplayGlobals().DelayedImageStream.get();
    });
    LoadHtml("<BODY BACKGROUND=\"late.bmp\"><P>x");
    EXPECT_EQ(viewer->Document->BackgroundBitmap, nullptr);
    // A 2 x 2 red BMP arriving late.
    TBitmap red(2, 2);
    red.Canvas().Brush().SetColor(clRed);
    red.Canvas().FillRect(Rect(0, 0, 2, 2));
    TMemoryStream data;
    red.SaveToStream(data);
    // A name other than the pending background's still returns true but changes no background.
    // data isn't rewound after SaveToStream or between the two calls, so InsertImage has to read
    // the picture wherever the position stands.
    EXPECT_TRUE(viewer->InsertImage("other.bmp", &data));
    EXPECT_EQ(viewer->Document->BackgroundBitmap, nullptr);
    EXPECT_TRUE(viewer->InsertImage("late.bmp", &data));
    ASSERT_NE(viewer->Document->BackgroundBitmap, nullptr);
    EXPECT_EQ(viewer->Document->BackgroundBitmap->Pixel(1, 1), clRed);
    EXPECT_FALSE(viewer->Processing());
}

TEST_F(Loading, ClearEmptiesTheViewerButKeepsFileAndHistory) {
    const std::string file = WriteFile("c.htm", Paragraphs(40));
    viewer->LoadHTMLFile(file);
    viewer->ScrollTo(200);
    bool stopped = false;
    viewer->OnSoundRequest = [&](TObject*, const std::string&, int, bool t) { stopped = t; };
    // Clear asks for the sound to stop through the same handler as a load, with the terminate
    // argument true.
    viewer->Clear();
    EXPECT_EQ(viewer->Document->Count(), 0);
    EXPECT_EQ(viewer->GetTitle(), "");
    EXPECT_FALSE(viewer->VertBar->Visible());
    EXPECT_FALSE(viewer->HorzBar->Visible());
    EXPECT_EQ(viewer->GetCurrentFile(), file);
    EXPECT_TRUE(stopped);
    EXPECT_EQ(viewer->GetScrollPos(), 0);
}

}  // namespace

namespace {

using VisitedLinks = Loading;

TEST_F(VisitedLinks, AnAnchorJumpIsRememberedAndItsLinkMarkedAtTheNextLoad) {
    // Puts two links in front of AnchorPage()'s body: the + 6 skips the length of the BODY tag, so
    // the head and the tag itself are dropped. The page's own anchor has no HREF and isn't in the
    // link list.
    const std::string file = WriteFile(
        "links.htm", "<P><A HREF=\"#mid\">to the middle</A> <A HREF=\"other.htm\">elsewhere</A>" +
                         AnchorPage().substr(AnchorPage().find("<BODY>") + 6));
    viewer->LoadHTMLFile(file);
    ASSERT_TRUE(viewer->ScrollToAnchor("mid"));
    ASSERT_GE(viewer->VisitedList.Count(), 1);
    EXPECT_EQ(viewer->VisitedList.Strings(0), file + "#mid");
    viewer->LoadHTMLFile(file);
    TList* links = viewer->GetLinkList();
    ASSERT_NE(links, nullptr);
    std::vector<std::pair<std::string, bool>> marks;
    for (int i = 0; i < links->Count(); ++i) {
        auto* run = static_cast<TFontObj*>(links->Items(i));
        marks.emplace_back(run->GetUrl(), run->Visited);
    }
    EXPECT_EQ(marks,
              (std::vector<std::pair<std::string, bool>>{{"#mid", true}, {"other.htm", false}}));
    // VisitedMaxCount 0 forgets them and unmarks the links at once.
    viewer->SetVisitedMaxCount(0);
    EXPECT_EQ(viewer->VisitedList.Count(), 0);
    // links is still used after the call, so the marks have to be cleared on the existing objects
    // rather than on a rebuilt list.
    EXPECT_FALSE(static_cast<TFontObj*>(links->Items(0))->Visited);
}

}  // namespace
