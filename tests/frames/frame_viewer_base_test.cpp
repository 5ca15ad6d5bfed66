#include <gtest/gtest.h>

#include "engine/text/font_runs.h"
#include "frame_host.h"
#include "images/display_setup.h"

namespace {

class ViewerBase : public BrowserTest {
  protected:
    void SetUp() override {
        BrowserTest::SetUp();
        host.Serve("proto://h/two.htm",
                   "<FRAMESET COLS=\"*,*\"><FRAME SRC=\"a.htm\"><FRAME "
                   "SRC=\"b.htm\"></FRAMESET>");
        host.Serve("proto://h/a.htm", Page("A", "<P>Some text in frame a"));
        host.Serve("proto://h/b.htm", Page("B", "<P>Some text in frame b"));
        browser->LoadURL("proto://h/two.htm");
        // A fatal failure in SetUp keeps the test body from running, so the bodies can use a and b
        // without checking them.
        ASSERT_EQ(browser->GetViewerCount(), 2);
        a = browser->GetViewers(0);
        b = browser->GetViewers(1);
    }
    void TearDown() override {
        // Tests set OnProcessing to lambdas that refer to their own locals. Those are gone by now,
        // so the event is cleared before the base class destroys the browser.
        browser->OnProcessing = nullptr;
        BrowserTest::TearDown();
    }
    TQuellon* a = nullptr;
    TQuellon* b = nullptr;
};

TEST_F(ViewerBase, EverySettingReachesEveryViewer) {
    browser->SetDefFontSize(17);
    browser->SetDefFontColor(0x123456);
    browser->SetDefHotSpotColor(0x00AA00);
    browser->SetDefVisitedLinkColor(0x0000AA);
    browser->SetDefOverLinkColor(0xAA0000);
    browser->SetDefBackground(0x00FFFF);
    browser->SetNoSelect(true);
    browser->SetImageCacheCount(9);
    browser->SetViewImages(false);
    browser->SetDefPreFontName("Courier");
    browser->SetPrintMarginLeft(1.5);
    browser->SetCursor(crHandPoint);
    browser->SetCharSet(0);
    for (TQuellon* v : {a, b}) {
        EXPECT_EQ(v->DefFontSize(), 17);
        EXPECT_EQ(v->DefFontColor(), 0x123456);
        EXPECT_EQ(v->DefHotSpotColor(), 0x00AA00);
        EXPECT_EQ(v->DefVisitedLinkColor(), 0x0000AA);
        EXPECT_EQ(v->DefOverLinkColor(), 0xAA0000);
        EXPECT_EQ(v->DefBackground(), 0x00FFFF);
        EXPECT_TRUE(v->NoSelect());
        EXPECT_EQ(v->ImageCacheCount(), 9);
        EXPECT_FALSE(v->ViewImages());
        EXPECT_EQ(v->DefPreFontName(), "Courier");
        EXPECT_EQ(v->PrintMarginLeft, 1.5);
        EXPECT_EQ(v->Cursor(), crHandPoint);
        EXPECT_EQ(v->CharSet(), 0);
    }
    // The default background also becomes the browser's own colour.
    EXPECT_EQ(browser->Color(), 0x00FFFF);
    // Viewers made later start with the browser's settings.
    host.Serve("proto://h/c.htm", Page("C", "<P>c"));
    browser->LoadURL("proto://h/c.htm");
    EXPECT_EQ(browser->GetViewers(0)->DefFontSize(), 17);
    EXPECT_EQ(browser->GetViewers(0)->Cursor(), crHandPoint);
}

TEST_F(ViewerBase, AFontNameThatDiffersOnlyInCaseChangesNothing) {
    // Giving a a name of its own makes a push visible: had the browser taken the other spelling
    // for a change, a would have lost "Other".
    a->SetDefFontName("Other");
    browser->SetDefFontName("times new roman");
    EXPECT_EQ(browser->DefFontName(), "Times New Roman");
    EXPECT_EQ(a->DefFontName(), "Other");
}

TEST_F(ViewerBase, EventsAreSetOnEveryViewer) {
    int scripts = 0;
    browser->SetOnScript([&](TObject*, const std::string&, std::unique_ptr<char[]>) { ++scripts; });
    browser->SetOnMeta([](TObject*, const std::string&, const std::string&, const std::string&) {});
    browser->SetOnImageClick([](TObject*, TObject*, TMouseButton, TShiftState, int, int) {});
    browser->SetOnImageOver([](TObject*, TObject*, TShiftState, int, int) {});
    browser->SetOnPrintHeader([](TObject*, TCanvas*, int, int, int, bool&) {});
    browser->SetOnPrintFooter([](TObject*, TCanvas*, int, int, int, bool&) {});
    for (TQuellon* v : {a, b}) {
        EXPECT_TRUE(static_cast<bool>(v->OnPrintHeader));
        EXPECT_TRUE(static_cast<bool>(v->OnPrintFooter));
        EXPECT_TRUE(static_cast<bool>(v->OnScript()));
        EXPECT_TRUE(static_cast<bool>(v->OnMeta));
        EXPECT_TRUE(static_cast<bool>(v->OnImageClick));
        EXPECT_TRUE(static_cast<bool>(v->OnImageOver));
    }
    // Viewers made later take them too.
    host.Serve("proto://h/c.htm", Page("C", "<P>c"));
    browser->LoadURL("proto://h/c.htm");
    EXPECT_TRUE(static_cast<bool>(browser->GetViewers(0)->OnImageClick));
    EXPECT_TRUE(static_cast<bool>(browser->GetViewers(0)->OnImageOver));
    EXPECT_TRUE(static_cast<bool>(browser->GetViewers(0)->OnPrintHeader));
}

TEST_F(ViewerBase, TheBusyStateCombinesTheBrowserAndItsViewers) {
    std::vector<bool> events;
    browser->OnProcessing = [&](TObject*, bool on) { events.push_back(on); };
    browser->ViewerProcessing(a, true);
    browser->ViewerProcessing(a, true);  // held once
    browser->ViewerProcessing(b, true);  // already busy: no event
    EXPECT_EQ(browser->BusyViewers.size(), 2u);
    EXPECT_TRUE(browser->GetProcessing());
    // Settings that wait for an idle browser are lost, not deferred.
    browser->SetViewImages(false);
    browser->SetImageCacheCount(3);
    EXPECT_TRUE(browser->ViewImages());
    EXPECT_TRUE(a->ViewImages());
    // Five is the count from before; the refused 3 leaves no trace.
    EXPECT_EQ(browser->ImageCacheCount(), 5);
    // One false releases a although it was reported busy twice. b still holds the browser busy, so
    // no event follows until b is released too.
    browser->ViewerProcessing(a, false);
    EXPECT_EQ(events, (std::vector<bool>{true}));
    browser->ViewerProcessing(b, false);
    EXPECT_EQ(events, (std::vector<bool>{true, false}));
    // With the browser busy, the last viewer going idle reports nothing.
    browser->SetProcessing(true, false);
    // The third event marks the browser's own change to busy. The viewer going busy and idle on
    // top of it adds none, because the browser's own state still holds.
    browser->ViewerProcessing(a, true);
    browser->ViewerProcessing(a, false);
    EXPECT_EQ(events, (std::vector<bool>{true, false, true}));
    browser->SetProcessing(false, false);
}

TEST_F(ViewerBase, AViewerFreedWhileBusyLeavesTheBusyList) {
    browser->ViewerProcessing(a, true);
    ASSERT_TRUE(browser->GetProcessing());
    // The frame of a gets a frameset document in place of its viewer.
    host.Serve("proto://h/inner.htm",
               "<FRAMESET ROWS=\"*,*\"><FRAME SRC=\"b.htm\"><FRAME "
               "SRC=\"b.htm\"></FRAMESET>");
    // A frame's LoadURL goes through while a viewer is busy, which the browser's own LoadURL
    // refuses. The frameset document takes the place of a, so a must not be used after this call.
    Frames()[0]->LoadURL("proto://h/inner.htm", "", "", true, true, false);
    EXPECT_EQ(Frames()[0]->ContentViewer, nullptr);
    EXPECT_TRUE(browser->BusyViewers.empty());
    EXPECT_FALSE(browser->GetProcessing());
}

TEST_F(ViewerBase, CommandsGoToTheActiveViewer) {
    // Two viewers, neither focused: the commands have nowhere to go.
    EXPECT_EQ(browser->GetActiveViewer(), nullptr);
    EXPECT_FALSE(browser->Find("text", false));
    EXPECT_EQ(browser->SelLength(), 0);
    EXPECT_EQ(browser->SelStart(), 0);
    browser->SetSelLength(5);
    EXPECT_NO_THROW(browser->CopyToClipboard());
    EXPECT_NO_THROW(browser->SelectAll());
    EXPECT_NO_THROW(browser->Print(1, 9999));

    // Makes b the active viewer, as focus would; from here the browser's selection calls reach b.
    browser->CurrentSet->ViewerEnter(b);
    browser->SetSelStart(2);
    browser->SetSelLength(4);
    // The length counts from the start, so a start of 2 and a length of 4 end at 6.
    EXPECT_EQ(b->Document->SelBegin, 2);
    EXPECT_EQ(b->Document->SelEnd, 6);
    EXPECT_EQ(a->Document->SelEnd - a->Document->SelBegin, 0);
    EXPECT_EQ(browser->SelStart(), 2);
    EXPECT_EQ(browser->SelLength(), 4);
}

TEST_F(ViewerBase, ASelectionTooLongForTheClipboardBufferRaises) {
    browser->CurrentSet->ViewerEnter(b);
    struct Case {
        int begin, length;
        bool raises;
    };
    // The limit applies to the length in either direction: 31999 passes and 32000 raises. The
    // negative cases begin at 32000, so that their ends, 1 and 0, do not fall below zero.
    for (const Case c : {Case{0, 31999, false}, Case{32000, -31999, false}, Case{0, 32000, true},
                         Case{32000, -32000, true}}) {
        // Collapses the selection at the case's starting point, so that nothing of the previous
        // case remains when the length is set.
        b->Document->SelBegin = c.begin;
        b->Document->SelEnd = c.begin;
        browser->SetSelLength(c.length);
        // The text in b is far shorter than these lengths. Had the selection been cut to fit, the
        // copy would prove nothing about the limit, so the length is confirmed first.
        ASSERT_EQ(std::abs(browser->SelLength()), std::abs(c.length));
        if (c.raises) {
            try {
                browser->CopyToClipboard();
                // ADD_FAILURE records the failure and carries on with the remaining cases, where
                // FAIL would leave the test.
                ADD_FAILURE() << c.length << ": no exception";
            } catch (const EBufferTooSmall& e) {
                EXPECT_EQ(e.Message, "Selected text exceeds buffer size");
            }
        } else {
            EXPECT_NO_THROW(browser->CopyToClipboard()) << c.length;
        }
    }
}

TEST_F(ViewerBase, VisitedMaxCountKeepsTheNewestAndZeroEmptiesTheList) {
    // Drops what the load in SetUp added, so that the indexes below count only the thirty new
    // entries.
    browser->Visited.Clear();
    for (int i = 0; i < 30; ++i) browser->AddVisited("proto://h/" + std::to_string(i));
    browser->SetVisitedMaxCount(10);
    ASSERT_EQ(browser->Visited.Count(), 10);
    // The newest entry stands first: of the entries 0 to 29, a limit of ten keeps 29 down to 20.
    EXPECT_EQ(browser->Visited[0], "proto://h/29");
    EXPECT_EQ(browser->Visited[9], "proto://h/20");
    // A negative limit is taken as 0, unlike in SetHistoryMaxCount, which ignores it.
    browser->SetVisitedMaxCount(-5);
    EXPECT_EQ(browser->VisitedMaxCount(), 0);
    EXPECT_EQ(browser->Visited.Count(), 0);
}

TEST_F(ViewerBase, VisitedMaxCountOfZeroShowsEveryLinkNotVisited) {
    // Both frames link to c.htm, which has been visited.
    host.Serve("proto://h/links.htm",
               "<FRAMESET COLS=\"*,*\"><FRAME SRC=\"la.htm\"><FRAME SRC=\"lb.htm\"></FRAMESET>");
    host.Serve("proto://h/la.htm", Page("LA", "<A HREF=\"c.htm\">c</A> <A HREF=\"d.htm\">d</A>"));
    host.Serve("proto://h/lb.htm", Page("LB", "<A HREF=\"c.htm\">c</A>"));
    browser->LoadURL("proto://h/links.htm");
    browser->AddVisited("proto://h/c.htm");
    // A reload marks the links visited.
    browser->Reload();
    ASSERT_EQ(browser->GetViewerCount(), 2);
    auto marks = [&] {
        std::vector<bool> out;
        for (int v = 0; v < browser->GetViewerCount(); ++v) {
            TList* links = browser->GetViewers(v)->GetLinkList();
            for (int i = 0; links && i < links->Count(); ++i)
                out.push_back(static_cast<TFontObj*>(links->Items(i))->Visited);
        }
        return out;
    };
    ASSERT_EQ(marks(), (std::vector<bool>{true, false, true}));
    browser->SetVisitedMaxCount(-5);
    EXPECT_EQ(marks(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(browser->Visited.Count(), 0);
}

TEST_F(ViewerBase, HistoryMaxCountIgnoresNegativeAndUnchangedValues) {
    browser->SetHistoryMaxCount(-1);
    EXPECT_EQ(browser->HistoryMaxCount(), 0);
    browser->SetHistoryMaxCount(7);
    EXPECT_EQ(browser->HistoryMaxCount(), 7);
    EXPECT_EQ(a->HistoryMaxCount(), 7);
    EXPECT_EQ(b->HistoryMaxCount(), 7);
    // Frame a goes on to b.htm and c.htm: its history holds three entries.
    host.Serve("proto://h/c.htm", Page("C", "<P>c"));
    TcvFrame* frame = Frames()[0];
    frame->LoadURL("proto://h/b.htm", "", "", true, true, false);
    frame->LoadURL("proto://h/c.htm", "", "", true, true, false);
    const int entries = frame->FrameHistory.Count();
    ASSERT_GE(entries, 2);
    for (int value : {7, -1}) {
        browser->SetHistoryMaxCount(value);
        EXPECT_EQ(browser->HistoryMaxCount(), 7) << value;
        EXPECT_EQ(frame->FrameHistory.Count(), entries) << value;
    }
    // Another value starts the histories afresh.
    browser->SetHistoryMaxCount(8);
    EXPECT_EQ(frame->FrameHistory.Count(), 0);
}

TEST_F(ViewerBase, InsertImageCountsAViewersFailureAsDone) {
    // Frame a waits for pic.gif, which the host delivers later.
    browser->SetOnImageRequest([](TObject*, const std::string&, TMemoryStream*& stream) {
        stream = DisplayGlobals().DelayedImageStream.get();
    });
    host.Serve("proto://h/pic.htm", Page("Pic", "<IMG SRC=\"pic.gif\"> text"));
    Frames()[0]->LoadURL("proto://h/pic.htm", "", "", true, true, false);
    a = browser->GetViewers(0);
    ASSERT_GE(a->Document->MissingImages.Count(), 1);
    TMemoryStream gif;
    gif.LoadFromFile(std::string(LEX_TESTDATA_DIR) + "/images/gif/fire.gif");
    // The viewer fails while it takes the picture: here its busy report is refused.
    browser->OnProcessing = [](TObject*, bool on) {
        if (on) throw Exception("refused");
    };
    EXPECT_TRUE(browser->InsertImage(a, "pic.gif", &gif));
}

}  // namespace
