#include <gtest/gtest.h>

#include "frame_host.h"
#include "platform/runtime/sysutils.h"

namespace {

using Loading = BrowserTest;

TEST_F(Loading, APlainPageIsOneFrameLoadedThroughOneRequest) {
    host.Serve("proto://h/a.htm", Page("Der Aal", "<P>Text<A NAME=\"x\"></A>"));
    std::vector<bool> processing;
    browser->OnProcessing = [&](TObject*, bool on) { processing.push_back(on); };
    browser->LoadURL("proto://h/a.htm#x");

    ASSERT_EQ(host.requests.size(), 1u);
    EXPECT_EQ(host.requests[0].sender, browser);
    // The fragment stays in the browser: the host is asked for the URL without #x, while the first
    // Visited entry keeps the whole string.
    EXPECT_EQ(host.requests[0].url, "proto://h/a.htm");
    EXPECT_TRUE(host.requests[0].isGet);
    EXPECT_FALSE(host.requests[0].reload);
    EXPECT_EQ(browser->GetViewerCount(), 1);
    EXPECT_EQ(browser->GetTitle(), "Der Aal");
    EXPECT_EQ(browser->GetCurrentFile(), "proto://h/a.htm");
    // The only viewer is the active one without any focus event.
    EXPECT_EQ(browser->GetActiveViewer(), browser->GetViewers(0));
    ASSERT_GE(browser->Visited.Count(), 1);
    EXPECT_EQ(browser->Visited[0], "proto://h/a.htm#x");
    EXPECT_EQ(processing, (std::vector<bool>{true, false}));
    EXPECT_FALSE(browser->GetProcessing());
}

TEST_F(Loading, APlainPagePaintsItsDocumentOverTheWholeBrowser) {
    host.Serve("proto://h/green.htm", Coloured("#00FF00"));
    browser->LoadURL("proto://h/green.htm");
    auto bitmap = Paint();
    // The browser is 400 by 300, so these points lie in the middle and near the lower left corner,
    // below the single line of text. Green at both shows that the body's colour fills the area and
    // not just the height of the text.
    EXPECT_EQ(bitmap->Pixel(200, 200), RGB(0, 255, 0));
    EXPECT_EQ(bitmap->Pixel(20, 280), RGB(0, 255, 0));
}

TEST_F(Loading, WithoutARequestHandlerNothingLoads) {
    browser->OnGetPostRequest = nullptr;
    try {
        browser->LoadURL("proto://h/a.htm");
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message, "No OnGetPostRequest event defined");
    }
    EXPECT_EQ(browser->GetViewerCount(), 0);
    EXPECT_FALSE(browser->GetProcessing());
}

TEST_F(Loading, ANewPageWithoutADocumentKeepsTheOldPage) {
    host.Serve("proto://h/a.htm", Page("A", "<P>a"));
    browser->LoadURL("proto://h/a.htm");
    TcvFrameSet* shown = browser->CurrentSet;
    std::vector<bool> processing;
    // Hooked up only after the first load, so the list records the failing load alone: busy goes
    // on, and comes off again although the load throws.
    browser->OnProcessing = [&](TObject*, bool on) { processing.push_back(on); };
    try {
        browser->LoadURL("proto://h/missing.htm");
        FAIL() << "no exception";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.Message, "Can't load: proto://h/missing.htm");
    }
    EXPECT_EQ(browser->CurrentSet, shown);
    EXPECT_EQ(browser->GetTitle(), "A");
    EXPECT_EQ(browser->GetViewerCount(), 1);
    EXPECT_EQ(processing, (std::vector<bool>{true, false}));
}

TEST_F(Loading, AHostThatRaisesLeavesTheOldPageAndTheBusyStateCleared) {
    host.Serve("proto://h/a.htm", Page("A", "<P>a"));
    browser->LoadURL("proto://h/a.htm");
    // The exception starts inside the request and must leave LoadURL with its type intact. b.htm
    // needs no document, because the hook runs before the host looks one up.
    host.OnRequest = [](const std::string& url) {
        if (url == "proto://h/b.htm") throw EInOutError("host failed");
    };
    EXPECT_THROW(browser->LoadURL("proto://h/b.htm"), EInOutError);
    EXPECT_EQ(browser->GetTitle(), "A");
    EXPECT_FALSE(browser->GetProcessing());
}

TEST_F(Loading, TheSamePageAgainIsRequestedAndRebuiltInPlace) {
    host.Serve("proto://h/a.htm", Page("A", "<P>a"));
    browser->LoadURL("proto://h/a.htm");
    TcvFrameSet* shown = browser->CurrentSet;
    // Serving a URL again replaces its stored document, so the title A2 can come only from a
    // second request. The unchanged set pointer shows that the page was rebuilt, not replaced.
    host.Serve("proto://h/a.htm", Page("A2", "<P>a"));
    browser->LoadURL("proto://h/a.htm");
    EXPECT_EQ(host.requests.size(), 2u);
    EXPECT_EQ(browser->CurrentSet, shown);
    EXPECT_EQ(browser->GetTitle(), "A2");
}

TEST_F(Loading, TheSamePageWithoutADocumentIsACacheMiss) {
    host.Serve("proto://h/a.htm", Page("A", "<P>a"));
    browser->LoadURL("proto://h/a.htm");
    host.Serve("proto://h/other.htm", "");
    FrameHost empty;
    // Attach overwrites the browser's handler, so the URL of the page on show now gets a null
    // stream. Reloading the shown page reports a missing cache file, where a page not shown before
    // reports "Can't load".
    empty.Attach(*browser);
    try {
        browser->LoadURL("proto://h/a.htm");
        FAIL() << "no exception";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.Message, "Can't locate cache file: proto://h/a.htm");
    }
    EXPECT_EQ(browser->GetTitle(), "A");
}

TEST_F(Loading, PathsThatDifferInCaseAreDifferentPages) {
    host.Serve("proto://h/a.htm", Page("lower", "<P>a"));
    host.Serve("proto://h/A.htm", Page("upper", "<P>a"));
    browser->LoadURL("proto://h/a.htm");
    TcvFrameSet* first = browser->CurrentSet;
    browser->LoadURL("proto://h/A.htm");
    // A comparison that ignored case would take A.htm for the shown page and rebuild the same set,
    // and this pointer check would fail.
    EXPECT_NE(browser->CurrentSet, first);
    EXPECT_EQ(browser->GetTitle(), "upper");
    // Scheme and host are not case-sensitive.
    EXPECT_TRUE(SameDocumentURL("PROTO://H/A.htm", "proto://h/A.htm"));
    EXPECT_FALSE(SameDocumentURL("proto://h/A.htm", "proto://h/a.htm"));
}

TEST_F(Loading, NewURLFromTheHostGivesThePageItsURLAndBase) {
    host.Serve("proto://h/b/b.htm", "<FRAMESET COLS=\"*\"><FRAME SRC=\"f.htm\"></FRAMESET>");
    host.Serve("proto://h/b/f.htm", Page("F", "<P>f"));
    host.Redirect("proto://h/a.htm", "proto://h/b/b.htm");
    browser->LoadURL("proto://h/a.htm");
    EXPECT_EQ(browser->GetCurrentFile(), "proto://h/b/b.htm");
    EXPECT_EQ(browser->CurrentSet->BaseURL, "proto://h/b/");
    EXPECT_EQ(host.Urls(), (std::vector<std::string>{"proto://h/a.htm", "proto://h/b/f.htm"}));
}

TEST_F(Loading, ANewURLForAFrameReplacesItsSource) {
    host.Serve("proto://h/top.htm",
               "<FRAMESET COLS=\"*,*\"><FRAME SRC=\"a.htm\"><FRAME "
               "SRC=\"b.htm\"></FRAMESET>");
    host.Serve("proto://h/moved/a.htm", Page("A", "<P>a"));
    host.Serve("proto://h/b.htm", Page("B", "<P>b"));
    host.Redirect("proto://h/a.htm", "proto://h/moved/a.htm");
    browser->LoadURL("proto://h/top.htm");
    ASSERT_EQ(Frames().size(), 2u);
    EXPECT_EQ(Frames()[0]->SourceURL, "proto://h/moved/a.htm");
    EXPECT_EQ(Frames()[0]->BaseURL, "proto://h/moved/");
}

TEST_F(Loading, LoadURLIsRefusedWhileAViewerIsBusy) {
    host.Serve("proto://h/a.htm", Page("A", "<P>a"));
    browser->LoadURL("proto://h/a.htm");
    // Reports the viewer busy directly; no matching false follows, so the browser is still busy at
    // the second LoadURL.
    browser->ViewerProcessing(browser->GetViewers(0), true);
    const size_t before = host.requests.size();
    int events = 0;
    browser->OnProcessing = [&](TObject*, bool) { ++events; };
    // b.htm is not served, so a load that got through would add a request and throw. A refused one
    // returns quietly.
    browser->LoadURL("proto://h/b.htm");
    EXPECT_EQ(host.requests.size(), before);
    EXPECT_EQ(events, 0);
}

TEST_F(Loading, OnViewerClearFiresOncePerOldViewerBeforeTheRequest) {
    host.Serve("proto://h/two.htm",
               "<FRAMESET ROWS=\"50%,50%\"><FRAME SRC=\"a.htm\"><FRAME "
               "SRC=\"b.htm\"></FRAMESET>");
    host.Serve("proto://h/a.htm", Page("A", "<P>a"));
    host.Serve("proto://h/b.htm", Page("B", "<P>b"));
    host.Serve("proto://h/c.htm", Page("C", "<P>c"));
    browser->LoadURL("proto://h/two.htm");
    // A copy of the list, since the page is replaced before the comparison. The pointers are only
    // compared afterwards, not followed.
    const std::vector<TQuellon*> old = browser->CurrentSet->PageViewers;
    ASSERT_EQ(old.size(), 2u);
    std::vector<TObject*> cleared;
    size_t requestsAtClear = 0;
    browser->OnViewerClear = [&](TObject* sender) {
        cleared.push_back(sender);
        // Takes the log's length at the moment of the event; if it equals the count before the
        // load, c.htm had not been requested yet.
        requestsAtClear = host.requests.size();
    };
    const size_t before = host.requests.size();
    browser->LoadURL("proto://h/c.htm");
    // Once per viewer, before the request: not again when the old page is unloaded.
    EXPECT_EQ(cleared, (std::vector<TObject*>{old[0], old[1]}));
    EXPECT_EQ(requestsAtClear, before);
    // The handler refers to locals of this body, while the browser lives on until TearDown, so it
    // is detached before they go.
    browser->OnViewerClear = nullptr;
}

TEST_F(Loading, ATextDocumentIsAOneFramePage) {
    // The kind passes from Serve through the handler's kind argument to the frame's DocKind.
    host.Serve("proto://h/a.txt", "plain <b>text</b>", TEXTtype);
    browser->LoadURL("proto://h/a.txt");
    EXPECT_EQ(browser->GetViewerCount(), 1);
    ASSERT_EQ(Frames().size(), 1u);
    EXPECT_EQ(Frames()[0]->DocKind, TEXTtype);
    EXPECT_EQ(browser->GetViewers(0)->GetCurrentFile(), "proto://h/a.txt");
}

TEST_F(Loading, ATextOrPicturePageDoesNotKeepThePreviousBase) {
    host.Serve("proto://h/based.htm",
               "<HTML><HEAD><BASE HREF=\"proto://elsewhere/x/\" TARGET=\"right\"></HEAD>"
               "<BODY><P>x</BODY></HTML>");
    host.Serve("proto://h/a.txt", "plain text", TEXTtype);
    host.Serve("proto://h/a.gif", "GIF89a", ImgType);
    for (const char* url : {"proto://h/a.txt", "proto://h/a.gif"}) {
        SCOPED_TRACE(url);
        browser->LoadURL("proto://h/based.htm");
        ASSERT_EQ(browser->GetViewers(0)->GetBase(), "proto://elsewhere/x/");
        browser->LoadURL(url);
        EXPECT_EQ(browser->CurrentSet->DocBase, "");
        EXPECT_EQ(browser->CurrentSet->DocBaseTarget, "");
        EXPECT_EQ(browser->GetViewers(0)->GetBase(), "");
    }
}

}  // namespace

namespace {

TEST_F(Loading, ANewPageTakesOverTheViewersOfThePageItReplacesWithoutTheirPast) {
    host.Serve("proto://h/a.htm", Page("A", "<P>a<A NAME=\"end\"></A>"));
    host.Serve("proto://h/b.htm", Page("B", "<P>b"));
    browser->SetptOptions({ptNoLinkUnderline});
    browser->LoadURL("proto://h/a.htm");
    TQuellon* first = browser->GetViewers(0);
    first->VisitedList.Add("proto://h/x.htm");
    browser->SetptOptions({});
    browser->LoadURL("proto://h/b.htm");
    ASSERT_EQ(browser->GetViewerCount(), 1);
    TQuellon* second = browser->GetViewers(0);
    EXPECT_EQ(second->GetTitle(), "B");
    EXPECT_EQ(second->OwnerFrame, Frames()[0]);
    EXPECT_EQ(second->Parent(), Frames()[0]);
    EXPECT_EQ(second->VisitedList.Count(), 0);
    EXPECT_FALSE(second->htOptions().Contains(htNoLinkUnderline));
}

}  // namespace
