// Following links inside the viewer: history with its limit, anchor jumps,
// loads by extension, the visited list and the packed reading position.
#include <set>

#include "engine/text/font_runs.h"
#include "engine/text/text_section.h"
#include "viewer_mouse_util.h"

namespace {

class Navigation : public MouseTest {
  protected:
    // Pages p1.htm .. pN.htm, each linking to the next.
    std::string Chain(int count) {
        for (int i = 1; i <= count; ++i)
            WriteFile("p" + std::to_string(i) + ".htm",
                      "<TITLE>Page " + std::to_string(i) + "</TITLE><P><A HREF=\"p" +
                          std::to_string(i + 1) + ".htm\">next</A>");
        return (dir / "p1.htm").string();
    }
    // Follows a link as a click does.
    void Follow(const std::string& url) {
        viewer->CurrentLinkURL = url;
        viewer->FollowLink();
    }
    std::vector<std::string> Titles() {
        std::vector<std::string> t;
        for (int i = 0; i < viewer->HistoryTitles.Count(); ++i)
            t.push_back(viewer->HistoryTitles.Strings(i));
        return t;
    }
};

TEST_F(Navigation, TheHistoryKeepsTheNewestEntriesUpToItsLimit) {
    viewer->SetHistoryMaxCount(3);
    int changes = 0;
    viewer->OnHistoryChange = [&](TObject*) { ++changes; };
    viewer->LoadHTMLFile(Chain(5));
    for (int i = 2; i <= 5; ++i) {
        Paint();
        // Clicked on the page's link, the way a person follows it.
        const TPoint p = PointOfChar(IndexOf("next") + 1);
        test_input::Click(viewer->DrawPanel, mbLeft, p.X, p.Y);
        ASSERT_EQ(viewer->GetTitle(), "Page " + std::to_string(i));
    }
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Page 5", "Page 4", "Page 3"}));
    EXPECT_EQ(viewer->HistoryFiles.Strings(0), (dir / "p5.htm").string());
    EXPECT_EQ(viewer->HistoryPositions.Count(), 3);
    EXPECT_EQ(viewer->HistoryCursor, 0);
    EXPECT_EQ(changes, 5);
    // Raising the limit keeps the entries, lowering it clears them.
    viewer->SetHistoryMaxCount(10);
    EXPECT_EQ(viewer->HistoryFiles.Count(), 3);
    viewer->SetHistoryMaxCount(5);
    EXPECT_EQ(viewer->HistoryFiles.Count(), 0);
}

TEST_F(Navigation, WithoutAHistoryLimitFollowingRecordsNothing) {
    int changes = 0;
    viewer->OnHistoryChange = [&](TObject*) { ++changes; };
    viewer->LoadHTMLFile(Chain(3));
    Follow("p2.htm");
    Follow("p3.htm");
    EXPECT_EQ(viewer->GetTitle(), "Page 3");
    EXPECT_EQ(viewer->HistoryFiles.Count(), 0);
    EXPECT_EQ(changes, 0);
}

TEST_F(Navigation, AnAnchorLinkScrollsThereAndRecordsThePositionLeft) {
    viewer->SetHistoryMaxCount(5);
    std::string html = "<TITLE>Anchors</TITLE><P><A HREF=\"#top\">up</A>";
    for (int i = 0; i < 60; ++i) html += "<P>filler " + std::to_string(i);
    html += "<P><A NAME=\"Top\">target</A>";
    for (int i = 0; i < 60; ++i) html += "<P>more " + std::to_string(i);
    const std::string file = WriteFile("anchors.htm", html);
    viewer->LoadHTMLFile(file);
    viewer->ScrollTo(100);
    const int before = viewer->GetPosition();
    Follow("#top");
    EXPECT_GT(viewer->GetScrollPos(), 100);
    ASSERT_EQ(viewer->HistoryFiles.Count(), 2);
    EXPECT_EQ(static_cast<PositionObj*>(viewer->HistoryPositions.Items(1))->Pos, before);
    EXPECT_EQ(static_cast<PositionObj*>(viewer->HistoryPositions.Items(0))->Pos,
              viewer->GetPosition());
    EXPECT_EQ(viewer->VisitedList.Strings(0), file + "#top");
    // The link shows as visited at once, without a reload.
    EXPECT_TRUE(static_cast<TFontObj*>(viewer->GetLinkList()->Items(0))->Visited);
    // A missing anchor records nothing; a link to the loaded file itself neither.
    Follow("#nowhere");
    Follow("anchors.htm");
    EXPECT_EQ(viewer->HistoryFiles.Count(), 2);
    // The loaded file with an anchor jumps inside it.
    viewer->ScrollTo(0);
    Follow("anchors.htm#TOP");
    EXPECT_GT(viewer->GetScrollPos(), 100);
    EXPECT_EQ(viewer->HistoryFiles.Count(), 3);
}

TEST_F(Navigation, TargetsLoadByTheirExtension) {
    const std::string picture = (dir / "Photo.JpEg").string();
    std::filesystem::copy_file(std::string(LEX_TESTDATA_DIR) + "/images/jpeg/testimgari.jpg",
                               picture);
    WriteFile("notes.txt", "text");
    viewer->LoadHTMLFile(WriteFile("start.htm", "<TITLE>Start</TITLE><P>start"));
    Follow("notes.txt");
    EXPECT_EQ(viewer->GetTitle(), "Start");
    Follow("Photo.JpEg#ignored");
    EXPECT_EQ(viewer->GetCurrentFile(), picture);
    EXPECT_EQ(viewer->LoadedFileType, ImgType);
}

TEST_F(Navigation, AFollowedLinkIsVisitedAndItsRunsTakeTheMark) {
    WriteFile("b.htm", "<P>b");
    WriteFile("c.htm", "<P>c");
    const std::string a = WriteFile(
        "a.htm",
        "<P><A HREF=\"b.htm\">to b</A> <A HREF=\"B.HTM\">again</A> <A HREF=\"c.htm\">c</A>");
    viewer->LoadHTMLFile(a);
    const std::string b = (dir / "b.htm").string();
    // Marks set as the link is added to the list.
    TList* links = viewer->GetLinkList();
    ASSERT_EQ(links->Count(), 3);
    viewer->OnHotSpotClick = [](TObject*, const std::string&, bool& handled) { handled = true; };
    Follow("b.htm");
    viewer->OnHotSpotClick = nullptr;
    Follow("b.htm");
    EXPECT_EQ(viewer->VisitedList.Strings(0), b);
    // A link to a missing file raises and is not visited.
    EXPECT_THROW(Follow("missing.htm"), EInOutError);
    EXPECT_EQ(viewer->VisitedList.Strings(0), b);
    viewer->LoadHTMLFile(a);
    links = viewer->GetLinkList();
    std::vector<bool> marks;
    for (int i = 0; i < links->Count(); ++i)
        marks.push_back(static_cast<TFontObj*>(links->Items(i))->Visited);
    EXPECT_EQ(marks, (std::vector<bool>{true, true, false}));
    // A viewer of a frame keeps no list of its own.
    viewer->OwnerFrame = host;
    const int count = viewer->VisitedList.Count();
    Follow("c.htm#x");
    EXPECT_EQ(viewer->VisitedList.Count(), count);
}

// The runs of every block of the cell and of the cells nested in it.
void CollectRuns(const TCell& cell, std::set<const TFontObj*>& runs) {
    for (int i = 0; i < cell.Count(); ++i) {
        TSectionBase* block = cell.Section(i);
        if (auto* text = dynamic_cast<TSection*>(block))
            for (int r = 0; r < text->Fonts.Count(); ++r) runs.insert(text->Fonts.Run(r));
        if (auto* container = dynamic_cast<CellContainer*>(block))
            for (int c = 0; c < container->CellCount(); ++c)
                if (const TCell* nested = container->CellAt(c)) CollectRuns(*nested, runs);
    }
}

// The list behind the visited marks holds every run that starts a link, once
// each and in the page's order, and only runs the page still has.
TEST_F(Navigation, TheLinkListHoldsEachLinkStartOnceInPageOrder) {
    struct Case {
        const char* name;
        std::string html;
        std::vector<std::string> urls;
    };
    const Case cases[] = {
        {"an index of one link a line",
         "<BODY><A HREF=e0.htm>Entry 0</A><BR>\n<A HREF=e1.htm>Entry 1</A><BR>\n"
         "<A HREF=e2.htm>Entry 2</A><BR>\n",
         {"e0.htm", "e1.htm", "e2.htm"}},
        {"links one a paragraph",
         "<BODY><P><A HREF=a.htm>a</A><P><A HREF=b.htm>b</A>",
         {"a.htm", "b.htm"}},
        // The link goes on in the next line's block: its first run starts it there.
        {"a link across a line break",
         "<BODY><A HREF=a.htm>one<BR>two</A> <A HREF=b.htm>b</A>",
         {"a.htm", "a.htm", "b.htm"}},
        {"a link across font changes", "<BODY>x <A HREF=a.htm>y<B>bold</B>z</A> w", {"a.htm"}},
        // The run of a link that received no text takes the next link.
        {"an empty link before a link", "<BODY>x <A HREF=a.htm></A><A HREF=b.htm>b</A>", {"b.htm"}},
        {"a link opened twice at a block's start",
         "<BODY><A HREF=a.htm><A HREF=b.htm>b</A><BR><A HREF=c.htm>c</A>",
         {"b.htm", "c.htm"}},
        {"links in table cells",
         "<BODY><TABLE><TR><TD><A HREF=a.htm>a</A><BR><A HREF=b.htm>b</A>"
         "<TD><A HREF=c.htm>c</A></TABLE><A HREF=d.htm>d</A>",
         {"a.htm", "b.htm", "c.htm", "d.htm"}},
        // Stray text before BODY goes with its block; so does an empty link in it.
        {"an empty link before BODY", "x <A HREF=a.htm></A><BODY><A HREF=b.htm>b</A>", {"b.htm"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadHtml(c.html);
        std::set<const TFontObj*> runs;
        CollectRuns(*viewer->Document, runs);
        TList* links = viewer->GetLinkList();
        std::vector<std::string> urls;
        std::set<const void*> seen;
        for (int i = 0; i < links->Count(); ++i) {
            auto* run = static_cast<const TFontObj*>(links->Items(i));
            ASSERT_TRUE(runs.count(run)) << "entry " << i << " is no run of the page";
            EXPECT_TRUE(seen.insert(run).second) << "entry " << i << " is listed twice";
            urls.push_back(run->GetUrl());
        }
        EXPECT_EQ(urls, c.urls);
    }
}

// Following one entry of a long index marks that entry, and only it, visited.
TEST_F(Navigation, AFollowedEntryOfALongIndexIsMarkedVisited) {
    std::string html = "<BODY>";
    for (int k = 0; k < 2000; ++k)
        html += "<A HREF=e" + std::to_string(k) + ".htm>Entry " + std::to_string(k) + "</A><BR>\n";
    viewer->LoadHTMLFile(WriteFile("index.htm", html));
    WriteFile("e1500.htm", "<P>entry");
    Follow("e1500.htm");
    viewer->LoadHTMLFile((dir / "index.htm").string());
    TList* links = viewer->GetLinkList();
    ASSERT_EQ(links->Count(), 2000);
    std::vector<int> visited;
    for (int i = 0; i < links->Count(); ++i)
        if (static_cast<TFontObj*>(links->Items(i))->Visited) visited.push_back(i);
    EXPECT_EQ(visited, (std::vector<int>{1500}));
}

TEST_F(Navigation, ALinkWrittenAnotherWayIsStillVisitedWhenThePageLoadsAgain) {
    std::filesystem::create_directories(dir / "sub");
    std::filesystem::create_directories(dir / "base" / "deep");
    WriteFile("b.htm", "<P>b");
    const std::string b = (dir / "b.htm").string();
    // Each page names b.htm in its own way; each is visited once b is.
    struct Case {
        const char* name;
        std::string text;
    };
    const std::string baseURL = "file://" + (dir / "base" / "deep").string() + "/";
    for (const Case& c :
         {Case{"dots.htm", "<P><A HREF=\"sub/../b.htm\">b</A>"},
          Case{"escaped.htm", "<P><A HREF=\"b%2Ehtm\">b</A>"},
          Case{"based.htm", "<BASE HREF=\"" + baseURL + "\"><P><A HREF=\"../../b.htm\">b</A>"}}) {
        SCOPED_TRACE(c.name);
        viewer->VisitedList.Clear();
        const std::string page = WriteFile(c.name, c.text);
        viewer->LoadHTMLFile(page);
        Follow(static_cast<TFontObj*>(viewer->GetLinkList()->Items(0))->GetUrl());
        ASSERT_EQ(viewer->GetCurrentFile(), b);
        ASSERT_EQ(viewer->VisitedList.Strings(0), b);
        viewer->LoadHTMLFile(page);
        EXPECT_TRUE(static_cast<TFontObj*>(viewer->GetLinkList()->Items(0))->Visited);
    }
}

TEST_F(Navigation, TheReadingPositionSurvivesARelayoutAtAnotherWidth) {
    std::string html = "<BODY>";
    for (int i = 0; i < 40; ++i)
        html += "<P>Paragraph " + std::to_string(i) +
                " with enough words in it to wrap onto several lines in a narrow window.";
    LoadHtml(html);
    viewer->ScrollTo(700);
    const int packed = viewer->GetPosition();
    int top = 0, index = 0;
    ASSERT_NE(viewer->Document->SectionAtY(700, top, index), nullptr);
    EXPECT_EQ(packed, (index << 16) | (700 - top));
    viewer->SetBounds(0, 0, 200, 200);
    Application->ProcessMessages();
    viewer->SetPosition(packed);
    EXPECT_EQ(viewer->GetScrollPos(), viewer->Document->SectionTop(index) + (700 - top));
    EXPECT_EQ(viewer->GetPosition(), packed);
}

TEST_F(Navigation, PositionsPackIntoThirtyTwoUnsignedBits) {
    // More blocks than a signed 16-bit index reaches.
    std::string html = "<BODY>";
    for (int i = 0; i < 33000; ++i) html += "<HR>";
    html += "<P>end";
    LoadHtml(html);
    ASSERT_GT(viewer->Document->Count(), 32768);
    const int index = 32800;
    const int y = viewer->Document->SectionTop(index) + 1;
    viewer->ScrollTo(y);
    const int packed = viewer->GetPosition();
    EXPECT_EQ(static_cast<uint32_t>(packed) >> 16, static_cast<uint32_t>(index));
    viewer->ScrollTo(0);
    viewer->SetPosition(packed);
    EXPECT_EQ(viewer->GetScrollPos(), y);
}

}  // namespace
