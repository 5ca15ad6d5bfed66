#include <gtest/gtest.h>

#include "engine/text/font_runs.h"
#include "frame_host.h"
#include "platform/runtime/sysutils.h"

// The top history of pages and the frames' own histories, stepped through
// by Back and Forward, and the visited list. Run under AddressSanitizer:
// every kept page set and nested set must still be alive when it comes back.
namespace {

class History : public BrowserTest {
  protected:
    // Title and text of each single page equal its short name, so GetTitle alone tells which
    // document is shown.
    void SetUp() override {
        BrowserTest::SetUp();
        for (const char* name : {"a", "b", "c", "d", "l1", "l2", "l3", "r1", "r2", "x"})
            host.Serve(std::string("proto://h/") + name + ".htm",
                       Page(name, std::string("<P>") + name));
        host.Serve("proto://h/lr.htm",
                   "<FRAMESET COLS=\"*,*\"><FRAME NAME=\"left\" SRC=\"l1.htm\">"
                   "<FRAME NAME=\"right\" SRC=\"r1.htm\"></FRAMESET>");
        browser->OnHistoryChange = [this](TObject*) { ++historyChanges; };
    }

    // The page sets the browser still has (shown or kept).
    int LiveSets() {
        // Looks at the browser's direct components, so a nested set owned by a frame doesn't count
        // here; the test of nested sets counts those itself.
        int n = 0;
        for (int i = 0; i < browser->ComponentCount(); ++i)
            if (dynamic_cast<TcvFrameSet*>(browser->Components(i))) ++n;
        return n;
    }
    std::vector<std::string> Entries() {
        std::vector<std::string> out;
        for (int i = 0; i < browser->PageHistory.Count(); ++i)
            out.push_back(browser->PageHistory[i]);
        return out;
    }
    // Names are indexed in upper case, hence the conversion before the lookup. Returns null when
    // the current page has no such frame, so a caller must be sure of the name before using the
    // result.
    TcvFrame* Named(const std::string& name) {
        int index;
        if (!browser->CurrentSet->FrameNameIndex.Find(UpperCase(name), index)) return nullptr;
        return static_cast<TcvFrame*>(browser->CurrentSet->FrameNameIndex.Objects(index));
    }
    void Go(TcvFrame* frame, const std::string& name) {
        frame->LoadURL("proto://h/" + name + ".htm", "", "", true, true, false);
    }

    int historyChanges = 0;
};

TEST_F(History, BackTwiceThenANewPageDropsTheNewerEntriesAndTheirSets) {
    browser->SetHistoryMaxCount(15);
    for (const char* p : {"a", "b", "c"}) browser->LoadURL(std::string("proto://h/") + p + ".htm");
    EXPECT_EQ(Entries(),
              (std::vector<std::string>{"proto://h/c.htm", "proto://h/b.htm", "proto://h/a.htm"}));
    EXPECT_EQ(LiveSets(), 3);
    EXPECT_TRUE(browser->BackButtonEnabled());
    EXPECT_FALSE(browser->FwdButtonEnabled());
    // From c at index 0, two steps lead over b to a at index 2.
    browser->GoBack();
    browser->GoBack();
    EXPECT_EQ(browser->PageHistoryIndex, 2);
    EXPECT_EQ(browser->GetCurrentFile(), "proto://h/a.htm");
    EXPECT_EQ(browser->GetTitle(), "a");
    EXPECT_FALSE(browser->BackButtonEnabled());
    EXPECT_TRUE(browser->FwdButtonEnabled());
    // Beyond the oldest entry nothing moves.
    browser->GoBack();
    EXPECT_EQ(browser->PageHistoryIndex, 2);

    // The new page is recorded after the current entry, a, so the undone c and b are dropped with
    // their sets: three sets become two.
    browser->LoadURL("proto://h/d.htm");
    EXPECT_EQ(Entries(), (std::vector<std::string>{"proto://h/d.htm", "proto://h/a.htm"}));
    EXPECT_EQ(browser->PageHistoryIndex, 0);
    EXPECT_EQ(LiveSets(), 2);
    browser->GoBack();
    EXPECT_EQ(browser->GetCurrentFile(), "proto://h/a.htm");
    browser->GoFwd();
    EXPECT_EQ(browser->GetCurrentFile(), "proto://h/d.htm");
    EXPECT_EQ(browser->GetViewerCount(), 1);
}

TEST_F(History, GoingBackShowsTheKeptSetAgainAndAsksForItsDocument) {
    browser->SetHistoryMaxCount(15);
    browser->LoadURL("proto://h/a.htm");
    TcvFrameSet* a = browser->CurrentSet;
    browser->LoadURL("proto://h/b.htm");
    // Leaves just the requests that GoBack makes in the log.
    host.requests.clear();
    browser->GoBack();
    // The same object must return, not an equal one built anew. Its document is still requested,
    // but not as a reload.
    EXPECT_EQ(browser->CurrentSet, a);
    EXPECT_EQ(host.Urls(), std::vector<std::string>{"proto://h/a.htm"});
    EXPECT_FALSE(host.requests[0].reload);
    auto bitmap = Paint();  // the kept set is in the window again
    EXPECT_EQ(a->Parent(), browser);
}

TEST_F(History, TheLimitDropsTheOldestPage) {
    browser->SetHistoryMaxCount(15);
    // Sixteen pages, p0 to p15, against a limit of 15: p0 falls out and p1 becomes the oldest, at
    // index 14.
    for (int i = 0; i < 16; ++i) {
        const std::string url = "proto://h/p" + std::to_string(i) + ".htm";
        host.Serve(url, Page("p", "<P>p"));
        browser->LoadURL(url);
    }
    EXPECT_EQ(browser->PageHistory.Count(), 15);
    EXPECT_EQ(browser->PageHistory[14], "proto://h/p1.htm");
    EXPECT_EQ(LiveSets(), 15);
}

// SetHistoryMaxCount isn't called, so loading lr.htm records nothing and the set of a.htm is freed
// at once. Back and Forward then depend on the frames' own entries.
TEST_F(History, WithoutATopHistoryTheOldPageGoesAndOnlyFramesMove) {
    browser->LoadURL("proto://h/a.htm");
    browser->LoadURL("proto://h/lr.htm");
    EXPECT_EQ(LiveSets(), 1);
    EXPECT_EQ(browser->PageHistory.Count(), 0);
    EXPECT_FALSE(browser->BackButtonEnabled());
    Go(Named("left"), "l2");
    EXPECT_TRUE(browser->BackButtonEnabled());
    browser->GoBack();
    EXPECT_EQ(Named("left")->SourceURL, "proto://h/l1.htm");
    EXPECT_FALSE(browser->BackButtonEnabled());
    EXPECT_TRUE(browser->FwdButtonEnabled());
    // Nothing is left to undo, so this call must leave the page as it is.
    browser->GoBack();
    EXPECT_EQ(browser->GetCurrentFile(), "proto://h/lr.htm");
}

// Each frame has its own list, yet Back has to follow the order of navigation across them: l2, r2,
// l3 is undone as l3, r2, l2. Stepping through one frame's list first would show l1 with r2 after
// two steps.
TEST_F(History, FrameNavigationsAreUndoneLatestFirstAndRedoneInTheirOrder) {
    browser->SetHistoryMaxCount(15);
    browser->LoadURL("proto://h/a.htm");
    browser->LoadURL("proto://h/lr.htm");
    TcvFrame* left = Named("left");
    TcvFrame* right = Named("right");
    Go(left, "l2");
    Go(right, "r2");
    Go(left, "l3");
    // Reads both frames at each call, so one comparison also catches a step that moved the wrong
    // frame.
    auto shown = [&] { return left->SourceURL + " " + right->SourceURL; };
    EXPECT_EQ(shown(), "proto://h/l3.htm proto://h/r2.htm");
    browser->GoBack();
    EXPECT_EQ(shown(), "proto://h/l2.htm proto://h/r2.htm");
    browser->GoBack();
    EXPECT_EQ(shown(), "proto://h/l2.htm proto://h/r1.htm");
    browser->GoBack();
    EXPECT_EQ(shown(), "proto://h/l1.htm proto://h/r1.htm");
    browser->GoFwd();
    EXPECT_EQ(shown(), "proto://h/l2.htm proto://h/r1.htm");
    browser->GoFwd();
    EXPECT_EQ(shown(), "proto://h/l2.htm proto://h/r2.htm");
    browser->GoFwd();
    EXPECT_EQ(shown(), "proto://h/l3.htm proto://h/r2.htm");
    // Back to the first documents, then the top history steps.
    for (int i = 0; i < 3; ++i) browser->GoBack();
    EXPECT_EQ(browser->GetCurrentFile(), "proto://h/lr.htm");
    // The frames have no steps left, so this one moves the top history from lr.htm at index 0 to
    // a.htm at index 1.
    browser->GoBack();
    EXPECT_EQ(browser->GetCurrentFile(), "proto://h/a.htm");
    EXPECT_EQ(browser->PageHistoryIndex, 1);
}

TEST_F(History, AFrameStepWhoseDocumentIsGoneStillMovesAndReportsTheFailure) {
    browser->LoadURL("proto://h/lr.htm");
    TcvFrame* left = Named("left");
    Go(left, "l2");
    // Nothing is served at the new address, so going back to l1 fails while loading.
    host.Redirect("proto://h/l1.htm", "proto://h/gone.htm");
    EXPECT_THROW(browser->GoBack(), EInOutError);
    // The index moves from l2 at 0 to l1 at 1 in spite of the exception, so the buttons match the
    // position and Forward can still return to l2.
    EXPECT_EQ(left->FrameHistoryIndex, 1);
    EXPECT_EQ(left->SourceURL, "proto://h/l1.htm");
    EXPECT_TRUE(browser->FwdButtonEnabled());
    EXPECT_FALSE(browser->BackButtonEnabled());
}

// The left frame's undone l2 must go although the navigation is in the right frame. Otherwise
// Forward could redo a step older than the latest one.
TEST_F(History, ANewFrameNavigationDropsTheUndoneOnesOfEveryFrame) {
    browser->LoadURL("proto://h/lr.htm");
    TcvFrame* left = Named("left");
    TcvFrame* right = Named("right");
    Go(left, "l2");
    browser->GoBack();
    Go(right, "r2");
    EXPECT_EQ(left->FrameHistory.Count(), 1);
    EXPECT_EQ(left->FrameHistoryIndex, 0);
    EXPECT_FALSE(browser->FwdButtonEnabled());
}

TEST_F(History, AKeptNestedSetComesBackWithItsFramesAndNames) {
    host.Serve("proto://h/nest.htm",
               "<FRAMESET ROWS=\"*,*\"><FRAME NAME=\"up\" SRC=\"a.htm\">"
               "<FRAME NAME=\"down\" SRC=\"b.htm\"></FRAMESET>");
    host.Serve("proto://h/outer.htm",
               "<FRAMESET COLS=\"*,*\"><FRAME NAME=\"left\" SRC=\"nest.htm\">"
               "<FRAME NAME=\"right\" SRC=\"r1.htm\"></FRAMESET>");
    browser->LoadURL("proto://h/outer.htm");
    TcvFrame* left = Named("left");
    // Kept as a bare address, to prove later that the same set comes back.
    TcvSubFrameSet* nest = left->NestedSet;
    ASSERT_NE(nest, nullptr);
    EXPECT_EQ(browser->GetViewerCount(), 3);
    TcvFrame* up = Named("up");
    ASSERT_NE(up, nullptr);
    // The nested set leaves the display but stays alive for its history entry. Its names must go
    // from the page's index, and the viewers drop from three (up, down, right) to two.
    Go(left, "x");
    EXPECT_EQ(left->NestedSet, nullptr);
    EXPECT_EQ(Named("up"), nullptr);
    EXPECT_EQ(browser->GetViewerCount(), 2);

    browser->GoBack();
    EXPECT_EQ(left->NestedSet, nest);
    EXPECT_EQ(left->ContentViewer, nullptr);
    EXPECT_EQ(Named("up"), up);
    EXPECT_EQ(browser->GetViewerCount(), 3);
    EXPECT_EQ(left->SourceURL, "proto://h/nest.htm");
    // Its frames can be targeted again.
    host.requests.clear();
    bool handled;
    // The target is looked up by name, so this works only if the returned set has put its names
    // back in the index.
    up->ContentViewer->CurrentLinkTarget = "down";
    browser->HotSpotClick(up->ContentViewer, "c.htm", handled);
    ASSERT_EQ(host.requests.size(), 1u);
    EXPECT_EQ(host.requests[0].sender, Named("down"));

    // That navigation dropped the frames' undone entries, left's too.
    EXPECT_EQ(left->FrameHistory.Count(), 1);
    EXPECT_EQ(left->EntrySet(0), nest);

    // A set kept only by an undone entry goes with it.
    auto keptSets = [&] {
        int n = 0;
        for (int i = 0; i < left->ComponentCount(); ++i)
            if (dynamic_cast<TcvSubFrameSet*>(left->Components(i))) ++n;
        return n;
    };
    // Puts x at index 0 and moves the nested page to index 1, which now holds the set that is no
    // longer shown.
    Go(left, "x");
    EXPECT_EQ(left->EntrySet(1), nest);
    EXPECT_EQ(keptSets(), 1);
    host.Serve("proto://h/nest2.htm",
               "<FRAMESET ROWS=\"*,*\"><FRAME SRC=\"a.htm\"><FRAME SRC=\"b.htm\"></FRAMESET>");
    // Two sets are now owned by the frame: the shown one of nest2 and the one kept for the oldest
    // entry.
    Go(left, "nest2");
    EXPECT_EQ(keptSets(), 2);
    browser->GoBack();
    EXPECT_EQ(left->SourceURL, "proto://h/x.htm");
    // Going back made nest2 an undone entry; this navigation drops it, and its set with it, so one
    // set remains. The entry for x was current and stays.
    Go(left, "l2");
    EXPECT_EQ(keptSets(), 1);
    EXPECT_EQ(left->FrameHistory.CommaText(),
              "proto://h/l2.htm,proto://h/x.htm,proto://h/nest.htm");
    // The first step goes from l2 to x, the second from x to the nested page.
    browser->GoBack();
    browser->GoBack();
    EXPECT_EQ(left->NestedSet, nest);
    browser->LoadURL("proto://h/a.htm");  // the page goes, with all it kept
}

// This page has no FRAMESET, yet a followed link has to be undone like any other step, and the
// title must follow the document.
TEST_F(History, AOneFramePageThatFollowedLinksGoesBackToEachDocument) {
    browser->SetHistoryMaxCount(15);
    browser->LoadURL("proto://h/a.htm");
    bool handled;
    browser->HotSpotClick(browser->GetViewers(0), "b.htm", handled);
    EXPECT_EQ(browser->GetCurrentFile(), "proto://h/b.htm");
    browser->GoBack();
    EXPECT_EQ(browser->GetCurrentFile(), "proto://h/a.htm");
    EXPECT_EQ(browser->GetTitle(), "a");
    browser->GoFwd();
    EXPECT_EQ(browser->GetCurrentFile(), "proto://h/b.htm");
}

// Two entries share one set, so dropping an entry must not free a set that another entry or the
// window still uses. Clearing removes both entries at once, and freeing per entry would delete the
// shown set, even twice.
TEST_F(History, SamePageAgainGainsAnEntryForTheSameSet) {
    browser->SetHistoryMaxCount(15);
    browser->LoadURL("proto://h/a.htm");
    TcvFrameSet* set = browser->CurrentSet;
    browser->LoadURL("proto://h/a.htm");
    ASSERT_EQ(browser->PageHistory.Count(), 2);
    EXPECT_EQ(browser->PageHistory.Objects(0), set);
    EXPECT_EQ(browser->PageHistory.Objects(1), set);
    browser->SetHistoryMaxCount(0);  // clears: the shown set stays
    EXPECT_EQ(browser->CurrentSet, set);
    EXPECT_EQ(LiveSets(), 1);
}

TEST_F(History, ClearingRaisesOneChangeAndEmptiesTheFrames) {
    browser->LoadURL("proto://h/lr.htm");
    TcvFrame* left = Named("left");
    Go(left, "l2");
    EXPECT_EQ(left->FrameHistory.Count(), 2);
    // The navigations above may have counted too, so the counter starts again just before the call
    // under test.
    historyChanges = 0;
    browser->ClearHistory();
    EXPECT_EQ(historyChanges, 1);
    EXPECT_EQ(left->FrameHistory.Count(), 0);
    EXPECT_FALSE(browser->BackButtonEnabled());
    // There is nothing left to clear, so no second event is raised.
    browser->ClearHistory();
    EXPECT_EQ(historyChanges, 1);
}

// With room for two, adding a, b, c leaves c,b. Adding B finds b in spite of the case, moves it to
// the front and takes the new spelling; adding b when B is already first changes nothing.
TEST_F(History, TheVisitedListKeepsTheNewestAndIgnoresCase) {
    browser->SetVisitedMaxCount(2);
    for (const char* u : {"a", "b", "c"}) browser->AddVisited(u);
    EXPECT_EQ(browser->Visited.CommaText(), "c,b");
    browser->AddVisited("B");
    EXPECT_EQ(browser->Visited.CommaText(), "B,c");
    browser->AddVisited("b");
    EXPECT_EQ(browser->Visited.CommaText(), "B,c");
    // With a limit of 0 the list is emptied and a later AddVisited stores nothing.
    browser->SetVisitedMaxCount(0);
    browser->AddVisited("d");
    EXPECT_EQ(browser->Visited.Count(), 0);
}

TEST_F(History, LinksToVisitedURLsAreMarked) {
    host.Serve("proto://h/p.htm", Page("p",
                                       "<A HREF=\"#top\">top</A> <A HREF=\"b.htm\">b</A> "
                                       "<A HREF=\"proto://h/c.htm\">c</A>"));
    browser->LoadURL("proto://h/p.htm");
    // Removes whatever loading the page recorded, so the marks depend on the two URLs added below.
    browser->Visited.Clear();
    browser->AddVisited("PROTO://H/P.HTM#TOP");
    browser->AddVisited("proto://h/c.htm");
    browser->CheckVisitedLinks();
    TList* links = browser->GetViewers(0)->GetLinkList();
    ASSERT_EQ(links->Count(), 3);
    std::vector<bool> visited;
    for (int i = 0; i < links->Count(); ++i)
        visited.push_back(static_cast<TFontObj*>(links->Items(i))->Visited);
    EXPECT_EQ(visited, (std::vector<bool>{true, false, true}));
}

}  // namespace
