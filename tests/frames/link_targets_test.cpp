#include <gtest/gtest.h>

#include <memory>

#include "frame_host.h"
#include "frames/query_encoding.h"
#include "platform/runtime/sysutils.h"

// Link clicks and form submissions as the viewers report them, called
// directly: the target chosen, the URL resolved and the request made.
namespace {

class LinkTargets : public BrowserTest {
  protected:
    void SetUp() override {
        BrowserTest::SetUp();
        host.Serve("proto://h/two.htm",
                   "<FRAMESET COLS=\"*,*\"><FRAME NAME=\"menu\" SRC=\"m/menu.htm\">"
                   "<FRAME NAME=\"main\" SRC=\"main.htm\"></FRAMESET>");
        host.Serve("proto://h/m/menu.htm", Page("Menu", "<P>menu"));
        host.Serve("proto://h/main.htm", Page("Main", "<P>main"));
        host.Serve("proto://h/m/other.htm", Page("Other", "<P>other"));
        host.Serve("proto://h/other.htm", Page("Top other", "<P>other"));
        host.Serve("proto://h/m/find.cgi", Page("Found", "<P>found"));
        host.Serve("proto://h/find.cgi", Page("Found", "<P>found"));
        host.Serve("proto://h/one.htm", Page("One", "<P>one<A NAME=\"sec\">sec</A>"));
        host.Serve("proto://h/b.htm", Page("B", "<P>b"));
    }

    // The index holds names in upper case, so the name is folded before the search. Frames inside
    // a nested set are found through the top set as well. The result is null for an unknown name.
    TcvFrame* Named(const std::string& name) {
        int index;
        if (!browser->CurrentSet->FrameNameIndex.Find(UpperCase(name), index)) return nullptr;
        return static_cast<TcvFrame*>(browser->CurrentSet->FrameNameIndex.Objects(index));
    }
    // A click on a link in viewer, whose link under the mouse has target.
    bool Click(TQuellon* viewer, const std::string& src, const std::string& target = "") {
        // HotSpotClick gets only the link text and reads the target from the viewer, so it has to
        // be set first. The empty default also wipes the target of an earlier click.
        viewer->CurrentLinkTarget = target;
        bool handled = false;
        browser->HotSpotClick(viewer, src, handled);
        return handled;
    }
    void Submit(TQuellon* viewer, const std::string& action, const std::string& target,
                const std::string& method, std::vector<std::string> fields) {
        // The browser takes ownership of the field list, so a new one is built for every
        // submission.
        auto results = std::make_unique<TStringList>();
        for (const std::string& f : fields) results->Add(f);
        browser->FormSubmit(viewer, action, target, "", method, std::move(results));
    }
    void LoadTwo() {
        browser->LoadURL("proto://h/two.htm");
        // Loading the page itself makes requests; dropping them lets a test expect its own load at
        // index 0.
        host.requests.clear();
    }
};

TEST_F(LinkTargets, TheViewersReportTheirLinksAndFormsToTheBrowser) {
    LoadTwo();
    TQuellon* v = Named("menu")->ContentViewer;
    EXPECT_TRUE(v->OnHotSpotClick);
    EXPECT_TRUE(v->OnHotSpotCovered);
    EXPECT_TRUE(v->OnFormSubmit());
    EXPECT_TRUE(v->OnMetaRefresh);
    bool handled = false;
    // Firing the viewer's own event, instead of calling the browser, proves that the two are
    // connected. With no target given, the link loads into the menu frame from the menu's
    // directory.
    v->OnHotSpotClick(v, "other.htm", handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(host.Urls(), std::vector<std::string>{"proto://h/m/other.htm"});
}

TEST_F(LinkTargets, ATargetIsChosenByNameIgnoringCaseAndTheLinkResolvesInItsOwnFrame) {
    LoadTwo();
    TcvFrame* menu = Named("menu");
    TcvFrame* main = Named("main");
    EXPECT_TRUE(Click(menu->ContentViewer, "other.htm", "Main"));
    ASSERT_EQ(host.requests.size(), 1u);
    // The target decides only which frame loads. The URL still resolves against the document
    // holding the link, hence m/other.htm inside main.
    EXPECT_EQ(host.requests[0].sender, main);
    EXPECT_EQ(host.requests[0].url, "proto://h/m/other.htm");
    EXPECT_TRUE(host.requests[0].isGet);
    EXPECT_FALSE(host.requests[0].reload);
    EXPECT_EQ(main->SourceURL, "proto://h/m/other.htm");
    EXPECT_EQ(menu->SourceURL, "proto://h/m/menu.htm");
    // LinkURL and LinkTarget keep the text as the link gave it, neither resolved nor folded to one
    // case.
    EXPECT_EQ(browser->LinkURL, "other.htm");
    EXPECT_EQ(browser->LinkTarget, "Main");
}

TEST_F(LinkTargets, AClickWithoutTargetLoadsIntoTheFrameOfItsViewerNotTheFocusedOne) {
    LoadTwo();
    TcvFrame* menu = Named("menu");
    TcvFrame* main = Named("main");
    // The other frame had the focus last and its document names a target.
    browser->CurrentSet->ViewerEnter(main->ContentViewer);
    // Either value would misdirect the click if it were read from the focused viewer: the base
    // target would load main, and "_top" would replace the page.
    main->ContentViewer->DocBaseTarget = "main";
    main->ContentViewer->CurrentLinkTarget = "_top";
    Click(menu->ContentViewer, "other.htm");
    ASSERT_EQ(host.requests.size(), 1u);
    EXPECT_EQ(host.requests[0].sender, menu);
    EXPECT_EQ(menu->SourceURL, "proto://h/m/other.htm");
    EXPECT_EQ(browser->LinkTarget, "");
    host.requests.clear();
    // Reserved words ignore case too, and "_SELF" names the frame that was clicked. That frame now
    // shows m/other.htm, so the base directory is still m/.
    Click(menu->ContentViewer, "menu.htm", "_SELF");
    ASSERT_EQ(host.requests.size(), 1u);
    EXPECT_EQ(host.requests[0].sender, menu);
}

TEST_F(LinkTargets, TheBaseTargetOfTheViewersDocumentSendsItsLinks) {
    // This takes the place of the menu page from SetUp and must be served before LoadTwo fetches
    // it.
    host.Serve("proto://h/m/menu.htm",
               "<HTML><HEAD><BASE TARGET=\"main\"></HEAD><BODY><P>menu</BODY></HTML>");
    LoadTwo();
    Click(Named("menu")->ContentViewer, "other.htm");
    ASSERT_EQ(host.requests.size(), 1u);
    EXPECT_EQ(host.requests[0].sender, Named("main"));
    // A link without a target falls back on the BASE of its document, and LinkTarget then reports
    // that effective target, not the empty one of the link.
    EXPECT_EQ(browser->LinkTarget, "main");
}

TEST_F(LinkTargets, TopLoadsANewPage) {
    LoadTwo();
    Click(Named("menu")->ContentViewer, "other.htm", "_top");
    // Only the first request is pinned down, since it alone shows who started the load.
    ASSERT_GE(host.requests.size(), 1u);
    EXPECT_EQ(host.requests[0].sender, browser);
    EXPECT_EQ(browser->GetCurrentFile(), "proto://h/m/other.htm");
    // The two viewers of the frame page have given way to a single one.
    EXPECT_EQ(browser->GetViewerCount(), 1);
}

TEST_F(LinkTargets, AFrameNamedLikeAReservedWordWins) {
    host.Serve("proto://h/two.htm",
               "<FRAMESET COLS=\"*,*\"><FRAME NAME=\"menu\" SRC=\"m/menu.htm\">"
               "<FRAME NAME=\"_top\" SRC=\"main.htm\"></FRAMESET>");
    LoadTwo();
    Click(Named("menu")->ContentViewer, "other.htm", "_top");
    ASSERT_EQ(host.requests.size(), 1u);
    // Frame names are searched before the reserved words are considered. If the order were
    // reversed, the sender would be the browser and the page would no longer be two.htm.
    EXPECT_EQ(host.requests[0].sender, Named("_top"));
    EXPECT_EQ(browser->GetCurrentFile(), "proto://h/two.htm");
}

TEST_F(LinkTargets, ParentIsTheFrameEnclosingTheNestedSetElseThePage) {
    host.Serve("proto://h/outer.htm",
               "<FRAMESET COLS=\"*,*\"><FRAME NAME=\"left\" SRC=\"inner.htm\">"
               "<FRAME NAME=\"right\" SRC=\"main.htm\"></FRAMESET>");
    host.Serve("proto://h/inner.htm",
               "<FRAMESET ROWS=\"*,*\"><FRAME NAME=\"up\" SRC=\"main.htm\">"
               "<FRAME NAME=\"down\" SRC=\"main.htm\"></FRAMESET>");
    browser->LoadURL("proto://h/outer.htm");
    host.requests.clear();
    TcvFrame* left = Named("left");
    // The left frame must hold the inner set, or the "_parent" click below would have no enclosing
    // frame to find.
    ASSERT_NE(left->NestedSet, nullptr);
    Click(Named("up")->ContentViewer, "other.htm", "_parent");
    ASSERT_EQ(host.requests.size(), 1u);
    EXPECT_EQ(host.requests[0].sender, left);
    EXPECT_EQ(left->SourceURL, "proto://h/other.htm");
    EXPECT_NE(left->ContentViewer, nullptr);
    // A frame of the top set has only the page above it.
    host.requests.clear();
    Click(Named("right")->ContentViewer, "b.htm", "_parent");
    ASSERT_GE(host.requests.size(), 1u);
    EXPECT_EQ(host.requests[0].sender, browser);
    EXPECT_EQ(browser->GetCurrentFile(), "proto://h/b.htm");
}

TEST_F(LinkTargets, ANewWindowIsTheHostsAndTheLinkCountsAsVisited) {
    LoadTwo();
    TQuellon* menu = Named("menu")->ContentViewer;
    // Without a handler nothing happens.
    EXPECT_TRUE(Click(menu, "other.htm#x", "_blank"));
    EXPECT_TRUE(host.requests.empty());
    EXPECT_EQ(browser->Visited.IndexOf("proto://h/m/other.htm#x"), -1);
    std::vector<std::string> windows;
    browser->OnBlankWindowRequest = [&](TObject* sender, const std::string& target,
                                        const std::string& url) {
        EXPECT_EQ(sender, browser);
        windows.push_back(target + " " + url);
    };
    Click(menu, "other.htm#x", "_blank");
    // The browser fetches nothing for a new window; it passes on the resolved URL, fragment
    // included, and leaves the loading to the handler.
    EXPECT_TRUE(host.requests.empty());
    EXPECT_EQ(windows, std::vector<std::string>{"_blank proto://h/m/other.htm#x"});
    EXPECT_EQ(browser->Visited.IndexOf("proto://h/m/other.htm#x"), 0);
}

TEST_F(LinkTargets, TheHostMayTakeTheClickAndABusyBrowserIgnoresIt) {
    LoadTwo();
    TQuellon* menu = Named("menu")->ContentViewer;
    std::vector<std::string> offered;
    browser->OnHotSpotTargetClick = [&](TObject* sender, const std::string& target,
                                        const std::string& url, bool& handled) {
        EXPECT_EQ(sender, browser);
        offered.push_back(target + " " + url);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. Setting handled for such a link keeps the browser from loading it.
        handled = url.rfind("mailto:", 0) == 0;
    };
    EXPECT_TRUE(Click(menu, "mailto:a@b", "main"));
    EXPECT_EQ(offered, std::vector<std::string>{"main mailto:a@b"});
    EXPECT_TRUE(host.requests.empty());

    // A busy browser swallows the click: it counts as handled, but the host is not even asked, so
    // offered stays at one entry.
    browser->BrowserBusy = true;
    EXPECT_TRUE(Click(menu, "other.htm"));
    browser->BrowserBusy = false;
    EXPECT_EQ(offered.size(), 1u);
    EXPECT_TRUE(host.requests.empty());
}

TEST_F(LinkTargets, AWindowsFilePathBecomesAFileURL) {
    host.Serve("file:///C|/docs/a.htm", Page("A", "<P>a"));
    LoadTwo();
    Click(Named("menu")->ContentViewer, "C:\\docs\\a.htm");
    ASSERT_EQ(host.requests.size(), 1u);
    EXPECT_EQ(host.requests[0].url, "file:///C|/docs/a.htm");
}

TEST_F(LinkTargets, OnAPageOfOneFrameALinkIsANewPageAndAnAnchorOnlyScrolls) {
    // The history needs room for both pages, as the last check counts them.
    browser->SetHistoryMaxCount(15);
    browser->LoadURL("proto://h/one.htm");
    TcvFrameSet* first = browser->CurrentSet;
    host.requests.clear();
    TQuellon* v = browser->GetViewers(0);
    Click(v, "#sec");
    EXPECT_TRUE(host.requests.empty());
    // The same set object means that no new page was built for the anchor.
    EXPECT_EQ(browser->CurrentSet, first);

    Click(v, "b.htm");
    ASSERT_EQ(host.requests.size(), 1u);
    // Without a target the link would normally stay in its frame, but on a page of one frame the
    // browser loads it as a new page with its own history entry.
    EXPECT_EQ(host.requests[0].sender, browser);
    EXPECT_NE(browser->CurrentSet, first);
    EXPECT_EQ(browser->GetCurrentFile(), "proto://h/b.htm");
    EXPECT_EQ(browser->PageHistory.Count(), 2);
}

TEST_F(LinkTargets, HoveringHandsTheLinkToTheHostUnresolved) {
    LoadTwo();
    TQuellon* v = Named("menu")->ContentViewer;
    browser->HotSpotCovered(v, "other.htm");  // no handler: nothing
    std::vector<std::string> seen;
    browser->OnHotSpotTargetCovered = [&](TObject* sender, const std::string& target,
                                          const std::string& url) {
        // Here the sender is the viewer, whereas a click passes the browser. A handler that wants
        // the full URL can join the raw link with GetViewerBase of this viewer.
        EXPECT_EQ(sender, v);
        seen.push_back(target + " " + url);
    };
    v->CurrentLinkTarget = "main";
    browser->HotSpotCovered(v, "other.htm");
    EXPECT_EQ(seen, std::vector<std::string>{"main other.htm"});
    EXPECT_EQ(browser->GetViewerBase(v), "proto://h/m/");
    // A null viewer is accepted and has an empty base.
    EXPECT_EQ(browser->GetViewerBase(nullptr), "");
}

// ---- Forms -------------------------------------------------------------------------

TEST_F(LinkTargets, AGetFormSendsItsEncodedFieldsToItsFrame) {
    LoadTwo();
    TcvFrame* menu = Named("menu");
    Submit(menu->ContentViewer, "find.cgi", "", "GET", {"q=a b", "n=1&2"});
    ASSERT_EQ(host.requests.size(), 1u);
    EXPECT_EQ(host.requests[0].sender, menu);
    EXPECT_EQ(host.requests[0].url, "proto://h/m/find.cgi");
    // The blank becomes a plus sign. The ampersand inside the value becomes %26, followed by the
    // literal 2, so it cannot be taken for the separator between fields. The query travels apart
    // from the URL.
    EXPECT_EQ(host.requests[0].query, "q=a+b&n=1%262");
    EXPECT_TRUE(host.requests[0].isGet);
    // The busy flag must be down again after a submission, or the next click would be ignored.
    EXPECT_FALSE(browser->BrowserBusy);
}

TEST_F(LinkTargets, APostToTopIsAPageLoadAskedForAgain) {
    LoadTwo();
    // The leading slash resolves from the root of the host and drops m/. The method is matched
    // without regard to case.
    Submit(Named("menu")->ContentViewer, "/find.cgi", "_top", "post", {"q=x"});
    ASSERT_GE(host.requests.size(), 1u);
    EXPECT_EQ(host.requests[0].sender, browser);
    EXPECT_EQ(host.requests[0].url, "proto://h/find.cgi");
    EXPECT_EQ(host.requests[0].query, "q=x");
    EXPECT_FALSE(host.requests[0].isGet);
    EXPECT_TRUE(host.requests[0].reload);
    EXPECT_EQ(browser->GetCurrentFile(), "proto://h/find.cgi");
}

TEST_F(LinkTargets, AnEmptyActionAsksForTheFramesOwnDocumentAgain) {
    LoadTwo();
    TcvFrame* main = Named("main");
    Submit(main->ContentViewer, "", "", "", {"a=1"});
    ASSERT_EQ(host.requests.size(), 1u);
    EXPECT_EQ(host.requests[0].sender, main);
    // An empty action falls back on the address of the document in the submitting frame.
    EXPECT_EQ(host.requests[0].url, "proto://h/main.htm");
    EXPECT_FALSE(host.requests[0].isGet);  // no method is a POST
    EXPECT_TRUE(host.requests[0].reload);
}

TEST_F(LinkTargets, ANewWindowGetsTheFormsResolvedActionAndQuery) {
    LoadTwo();
    std::vector<std::string> windows;
    browser->OnBlankWindowRequest = [&](TObject*, const std::string& target,
                                        const std::string& url) {
        windows.push_back(target + " " + url);
    };
    Submit(Named("menu")->ContentViewer, "find.cgi", "_blank", "get", {"q=a"});
    // The handler receives a single URL, so here the query is appended after a question mark.
    EXPECT_EQ(windows, std::vector<std::string>{"_blank proto://h/m/find.cgi?q=a"});
    EXPECT_TRUE(host.requests.empty());
    // Unlike a link opened in a new window, a submitted form leaves no visited entry.
    EXPECT_EQ(browser->Visited.IndexOf("proto://h/m/find.cgi?q=a"), -1);
}

TEST_F(LinkTargets, AFormResultKeepsItsQueryInTheFrameHistory) {
    // The host answers a GET with its query in the URL as the same result.
    host.Serve("proto://h/find.cgi?q=x", Page("Found", "<P>found"));
    LoadTwo();
    TcvFrame* main = Named("main");
    Submit(main->ContentViewer, "find.cgi", "", "get", {"q=x"});
    // The request carried URL and query apart, but the frame remembers them joined. Without that,
    // going forward later would ask for find.cgi with no fields.
    EXPECT_EQ(main->SourceURL, "proto://h/find.cgi?q=x");
    ASSERT_EQ(main->FrameHistory.Count(), 2);
    // The newest entry is at index 0, with main.htm behind it.
    EXPECT_EQ(main->FrameHistory[0], "proto://h/find.cgi?q=x");
    browser->GoBack();
    EXPECT_EQ(main->SourceURL, "proto://h/main.htm");
    host.requests.clear();
    browser->GoFwd();
    ASSERT_EQ(host.requests.size(), 1u);
    EXPECT_EQ(host.requests[0].url, "proto://h/find.cgi?q=x");
}

// Each line is encoded byte by byte; the bytes above 127 are the ANSI code
// page's ("ü" is 252 there).
TEST(QueryEncoding, EveryCaseOfTheTable) {
    struct Case {
        std::string in, out;
    };
    // Letters, digits and *-.=@_ pass unchanged, a blank becomes a plus sign, and the other bytes
    // become a percent sign with two upper-case hex digits: the tilde, 0x7E, gives %7E. The equals
    // sign has to pass, since a whole name=value line is encoded at once.
    const Case cases[] = {
        {"a b", "a+b"},       {"1&2", "1%262"},     {"\xFC", "%FC"},        {"x+y", "x%2By"},
        {"50%", "50%25"},     {"*-.=@_", "*-.=@_"}, {"AZaz09", "AZaz09"},   {"\t\n", "%09%0A"},
        {"/?#", "%2F%3F%23"}, {"~", "%7E"},         {"\x80\xFF", "%80%FF"}, {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(EncodeQueryText(c.in), c.out) << c.in;
}

TEST(QueryEncoding, LinesJoinWithAmpersandsAndValuesKeepTheirBlanks) {
    TStringList fields;
    fields.Add("q=a b");
    // Blanks around the name are trimmed, but those of the value count: one before "two" and two
    // after it give name=+two++.
    fields.Add(" name = two  ");
    fields.Add("n=1&2");
    EXPECT_EQ(BuildQuery(fields), "q=a+b&name=+two++&n=1%262");
    TStringList none;
    // An empty list gives an empty query, with no stray separator.
    EXPECT_EQ(BuildQuery(none), "");
}

}  // namespace
