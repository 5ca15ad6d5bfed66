#include <gtest/gtest.h>

#include "frame_host.h"
#include "platform/runtime/sysutils.h"

namespace {

using Framesets = BrowserTest;

// In a browser 400 wide the columns come to 100, 200 and 100 pixels. The third frame has no name.
std::string ThreeColumns() {
    return "<HTML><HEAD><TITLE>Drei</TITLE></HEAD><FRAMESET COLS=\"100,*,100\">"
           "<FRAME SRC=\"red.htm\" NAME=\"left\"><FRAME SRC=\"green.htm\" NAME=\"mid\">"
           "<FRAME SRC=\"blue.htm\"></FRAMESET></HTML>";
}

class ThreeFrames : public BrowserTest {
  protected:
    void SetUp() override {
        BrowserTest::SetUp();
        // The documents lie in the folder d while the frames name bare files, so they are found
        // only if each SRC is resolved against the page's base.
        host.Serve("proto://h/d/three.htm", ThreeColumns());
        host.Serve("proto://h/d/red.htm", Coloured("#FF0000"));
        host.Serve("proto://h/d/green.htm", Coloured("#00FF00"));
        host.Serve("proto://h/d/blue.htm", Coloured("#0000FF"));
        browser->LoadURL("proto://h/d/three.htm");
    }
};

TEST_F(ThreeFrames, EachFrameRequestsItsDocumentAgainstThePagesBase) {
    EXPECT_EQ(host.Urls(),
              (std::vector<std::string>{"proto://h/d/three.htm", "proto://h/d/red.htm",
                                        "proto://h/d/green.htm", "proto://h/d/blue.htm"}));
    // Request 0 is the page's own, so request i belongs to frame i - 1.
    for (size_t i = 1; i < host.requests.size(); ++i) {
        EXPECT_EQ(host.requests[i].sender, Frames()[i - 1]);
        EXPECT_FALSE(host.requests[i].reload);
    }
    EXPECT_EQ(browser->GetTitle(), "Drei");
    EXPECT_EQ(browser->GetViewerCount(), 3);
    // Two frames and none focused: no active viewer.
    EXPECT_EQ(browser->GetActiveViewer(), nullptr);
    // Takes the place of a focus event.
    browser->CurrentSet->ViewerEnter(browser->GetViewers(1));
    EXPECT_EQ(browser->GetActiveViewer(), browser->GetViewers(1));
    // Names are indexed upper-cased.
    int index;
    // Find supplies the index that the next line uses, so a failed search has to end the test
    // here.
    ASSERT_TRUE(browser->CurrentSet->FrameNameIndex.Find("MID", index));
    EXPECT_EQ(browser->CurrentSet->FrameNameIndex.Objects(index), Frames()[1]);
}

TEST_F(ThreeFrames, EachColourShowsInItsOwnRectangle) {
    auto bitmap = Paint();
    // Pixels 100 and 100 at the sides, the rest in the middle; a few pixels
    // of bevel at each frame's edge are left out.
    EXPECT_EQ(bitmap->Pixel(50, 150), RGB(255, 0, 0));
    EXPECT_EQ(bitmap->Pixel(200, 150), RGB(0, 255, 0));
    EXPECT_EQ(bitmap->Pixel(350, 150), RGB(0, 0, 255));
    EXPECT_EQ(Frames()[0]->Width(), 100);
    EXPECT_EQ(Frames()[1]->Left(), 100);
    EXPECT_EQ(Frames()[1]->Width(), 200);
    EXPECT_EQ(Frames()[2]->Left(), 300);
}

// Three equal columns of 400 pixels are 133 wide each: the last pixel
// column belongs to no frame. Painted over a bitmap of a colour the page
// never uses, every pixel is the page's: the frames' documents, the bevels
// at each frame's edge, and the browser's colour in that last column.
TEST_F(Framesets, EveryPixelIsPaintedAndEachBevelLiesAtItsFramesEdge) {
    host.Serve("proto://h/top.htm",
               "<FRAMESET COLS=\"*,*,*\"><FRAME SRC=\"red.htm\"><FRAME SRC=\"green.htm\">"
               "<FRAME SRC=\"blue.htm\"></FRAMESET>");
    host.Serve("proto://h/red.htm", Coloured("#FF0000"));
    host.Serve("proto://h/green.htm", Coloured("#00FF00"));
    host.Serve("proto://h/blue.htm", Coloured("#0000FF"));
    browser->LoadURL("proto://h/top.htm");
    ASSERT_EQ(Frames().size(), 3u);
    ASSERT_EQ(Frames()[2]->Left() + Frames()[2]->Width(), 399);
    const TColor marker = RGB(255, 0, 255);
    // Paint() would hand back a bitmap of its own without the marker colour, so this test prepares
    // one and paints the window over it.
    TBitmap bitmap(window->Width(), window->Height());
    bitmap.Canvas().Brush().SetColor(marker);
    bitmap.Canvas().FillRect(Rect(0, 0, bitmap.Width(), bitmap.Height()));
    window->PaintTo(bitmap.DC(), 0, 0);

    int unpainted = 0;
    // Visits the whole bitmap, because a gap could lie anywhere, for example between two frames or
    // under a bevel.
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            if (bitmap.Pixel(x, y) == marker) ++unpainted;
    EXPECT_EQ(unpainted, 0);
    EXPECT_EQ(bitmap.Pixel(399, 0), ColorToRGB(browser->Color()));
    EXPECT_EQ(bitmap.Pixel(399, 150), ColorToRGB(browser->Color()));

    // The button colours are system colours, so they are turned into plain RGB values before they
    // are compared with pixels.
    const TColor shadow = ColorToRGB(clBtnShadow), light = ColorToRGB(clBtnHighlight);
    const TColor inside[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};
    for (size_t k = 0; k < 3; ++k) {
        // Adds the frame's index to any failure reported from this pass of the loop.
        SCOPED_TRACE(k);
        const TcvFrame* f = Frames()[k];
        // The last pixels that belong to the frame, hence the - 1: the first frame covers 0 to
        // 132, and the next begins at 133.
        const int left = f->Left(), right = f->Left() + f->Width() - 1;
        const int bottom = f->Height() - 1;
        ASSERT_EQ(f->BevelWidth(), 2);
        // A lowered bevel two pixels wide: dark at the top and left, light
        // at the bottom and right, the document right inside it.
        for (int d = 0; d < 2; ++d) {
            EXPECT_EQ(bitmap.Pixel(left + d, 150), shadow);
            EXPECT_EQ(bitmap.Pixel(right - d, 150), light);
            EXPECT_EQ(bitmap.Pixel(left + 60, d), shadow);
            EXPECT_EQ(bitmap.Pixel(left + 60, bottom - d), light);
        }
        // Two pixels in from each edge is the first pixel past the bevel. At left + 60 the column
        // is clear of the side bevels and of the single letter near the left margin.
        EXPECT_EQ(bitmap.Pixel(left + 2, 150), inside[k]);
        EXPECT_EQ(bitmap.Pixel(right - 2, 150), inside[k]);
        EXPECT_EQ(bitmap.Pixel(left + 60, 2), inside[k]);
        EXPECT_EQ(bitmap.Pixel(left + 60, bottom - 2), inside[k]);
    }
}

TEST_F(ThreeFrames, ReloadRequestsEveryFrameAgainAndKeepsEachPosition) {
    // Two hundred paragraphs are far taller than the 300 pixel window, which leaves room to scroll
    // to 400.
    std::string tall = "<HTML><BODY>";
    for (int i = 0; i < 200; ++i) tall += "<P>line " + std::to_string(i);
    tall += "</BODY></HTML>";
    host.Serve("proto://h/d/green.htm", tall);
    host.Serve("proto://h/d/blue.htm", tall);
    browser->LoadURL("proto://h/d/three.htm#");  // same page: rebuilt with the tall documents
    TQuellon* middle = browser->GetViewers(1);
    // Only the middle viewer is scrolled. With the right one left at its start the two positions
    // differ, so a reload that mixed them up or reset them would be noticed.
    middle->SetScrollPos(400);
    const int position = middle->GetPosition();
    const int top = browser->GetViewers(2)->GetPosition();
    ASSERT_NE(position, top);
    std::vector<TObject*> cleared;
    browser->OnViewerClear = [&](TObject* sender) { cleared.push_back(sender); };
    // Forgets the requests of both loads, so the log holds the reload alone. The page itself is
    // not requested again, only its three frames.
    host.requests.clear();
    browser->Reload();
    EXPECT_EQ(host.Urls(), (std::vector<std::string>{"proto://h/d/red.htm", "proto://h/d/green.htm",
                                                     "proto://h/d/blue.htm"}));
    // Reload leaves the host's reload flag false, unlike a frame's forced LoadURL of the URL it
    // already shows.
    for (const auto& r : host.requests) EXPECT_FALSE(r.reload);
    EXPECT_EQ(browser->GetViewers(1), middle);
    EXPECT_EQ(middle->GetPosition(), position);
    EXPECT_EQ(browser->GetViewers(2)->GetPosition(), top);
    EXPECT_EQ(cleared.size(), 3u);
    browser->OnViewerClear = nullptr;
}

TEST_F(Framesets, NestedFramesetsBuildATreeAndFollowTheirBase) {
    host.Serve("proto://h/top.htm",
               "<FRAMESET ROWS=\"50,*\"><FRAME SRC=\"head.htm\">"
               "<FRAMESET COLS=\"30%,*\"><FRAME SRC=\"sub/inner.htm\"><FRAME SRC=\"body.htm\">"
               "</FRAMESET></FRAMESET>");
    host.Serve("proto://h/head.htm", Page("H", "<P>h"));
    host.Serve("proto://h/body.htm", Page("B", "<P>b"));
    // This document sits in sub/ and holds a frameset itself, so its x.htm and y.htm must resolve
    // against sub/ and not against the folder of top.htm.
    host.Serve("proto://h/sub/inner.htm",
               "<FRAMESET COLS=\"*,*\"><FRAME SRC=\"x.htm\"><FRAME SRC=\"y.htm#sec\"></FRAMESET>");
    host.Serve("proto://h/sub/x.htm", Page("X", "<P>x"));
    host.Serve("proto://h/sub/y.htm", Page("Y", "<P>y<A NAME=\"sec\"></A>"));
    browser->LoadURL("proto://h/top.htm");
    // Loading goes depth first: inner.htm brings in both of its frames before body.htm is
    // requested.
    EXPECT_EQ(host.Urls(),
              (std::vector<std::string>{"proto://h/top.htm", "proto://h/head.htm",
                                        "proto://h/sub/inner.htm", "proto://h/sub/x.htm",
                                        "proto://h/sub/y.htm", "proto://h/body.htm"}));
    // A frame before the frames nested in it.
    ASSERT_EQ(Frames().size(), 5u);
    EXPECT_EQ(Frames()[1]->SourceURL, "proto://h/sub/inner.htm");
    ASSERT_NE(Frames()[1]->NestedSet, nullptr);
    EXPECT_EQ(Frames()[1]->ContentViewer, nullptr);
    // The fragment is split off and kept with its # sign; the request for y.htm went out without
    // it.
    EXPECT_EQ(Frames()[3]->Anchor, "#sec");
    // Five frames but four viewers, because frame 1 holds a nested set in place of a viewer.
    EXPECT_EQ(browser->GetViewerCount(), 4);
    EXPECT_EQ(Frames()[0]->Height(), 50);
}

TEST_F(Framesets, FramesetsNestedFiveDeepLeaveTheInnermostFramesEmpty) {
    // Each level's document holds a frameset of one frame that loads the next level.
    for (int level = 0; level < 6; ++level)
        host.Serve("proto://h/l" + std::to_string(level) + ".htm",
                   "<FRAMESET COLS=\"*\"><FRAME SRC=\"l" + std::to_string(level + 1) +
                       ".htm\"></FRAMESET>");
    browser->LoadURL("proto://h/l0.htm");
    // The page (l0) and frames at depths 0..3 load: l1 to l4. The frame met
    // at depth 4 (the one that would load l5) stays empty.
    EXPECT_EQ(host.Urls(),
              (std::vector<std::string>{"proto://h/l0.htm", "proto://h/l1.htm", "proto://h/l2.htm",
                                        "proto://h/l3.htm", "proto://h/l4.htm"}));
    // Each set here has one frame, so document order puts the deepest frame last.
    TcvFrame* innermost = Frames().back();
    // The URL is resolved and stored even though no request was made for it.
    EXPECT_EQ(innermost->SourceURL, "proto://h/l5.htm");
    EXPECT_EQ(innermost->ContentViewer, nullptr);
    EXPECT_EQ(innermost->NestedSet, nullptr);
    // The depth counter has to be back at 0 once the load is over, ready for the next one.
    EXPECT_EQ(browser->CurrentSet->LoadDepth, 0);
}

TEST_F(Framesets, AFrameThatCannotLoadShowsTheErrorDocumentWithItsURLEscaped) {
    host.Serve("proto://h/top.htm",
               "<FRAMESET COLS=\"*,*\"><FRAME SRC=\"ok.htm\">"
               "<FRAME SRC=\"gone.htm?a=1&amp;b=%3Cb%3E\"></FRAMESET>");
    host.Serve("proto://h/ok.htm", Page("OK", "<P>ok"));
    browser->LoadURL("proto://h/top.htm");
    ASSERT_EQ(Frames().size(), 2u);
    TQuellon* viewer = Frames()[1]->ContentViewer;
    ASSERT_NE(viewer, nullptr);
    // The page stands; the failing frame shows a document, not an exception.
    EXPECT_EQ(browser->GetTitle(), "");
    // The entity &amp; in the attribute becomes a plain &, while the percent escapes stay as they
    // were written.
    EXPECT_EQ(Frames()[1]->SourceURL, "proto://h/gone.htm?a=1&b=%3Cb%3E");
    EXPECT_GT(viewer->DocHeight, 0);
}

TEST_F(Framesets, ErrorDocumentsEscapeMarkupInTheURL) {
    // A URL that would close the text and open a tag stays text.
    host.Serve("proto://h/top.htm",
               "<FRAMESET COLS=\"*\"><FRAME SRC='x\"><h1>big</h1>'></FRAMESET>");
    // Nothing is served under this URL, so the frame falls back to the error document, which
    // carries the URL in its text.
    browser->LoadURL("proto://h/top.htm");
    ASSERT_EQ(Frames().size(), 1u);
    TQuellon* viewer = Frames()[0]->ContentViewer;
    ASSERT_NE(viewer, nullptr);
    // With an H1 in it the document would be far taller than one line of text.
    EXPECT_LT(viewer->DocHeight, 60);
}

TEST_F(Framesets, ALongURLIsCutOnFirstLoadButShownWholeAfterAReload) {
    // A name of 300 letters without a space gives no place to wrap, so the document's width tells
    // how much of the URL is shown.
    const std::string name(300, 'n');
    host.Serve("proto://h/top.htm", "<FRAMESET COLS=\"*\"><FRAME SRC=\"" + name + "\"></FRAMESET>");
    browser->LoadURL("proto://h/top.htm");
    TQuellon* viewer = Frames()[0]->ContentViewer;
    ASSERT_NE(viewer, nullptr);
    const int cutWidth = viewer->DocWidth;
    browser->Reload();
    // The viewer is kept across the reload, so the same pointer can be measured again. A greater
    // width means that more of the URL is shown than before.
    EXPECT_GT(viewer->DocWidth, cutWidth);
}

TEST_F(Framesets, AFrameWithoutRequestHandlerShowsTheErrorDocument) {
    host.Serve("proto://h/top.htm", "<FRAMESET COLS=\"*\"><FRAME SRC=\"a.htm\"></FRAMESET>");
    // The page comes from one handler; the frames find none.
    auto answer = browser->OnGetPostRequest;
    browser->OnGetPostRequest = [&](TObject* sender, bool isGet, const std::string& url,
                                    const std::string& query, bool reload, std::string& newURL,
                                    ThtmlFileType& kind, TMemoryStream*& stream) {
        answer(sender, isGet, url, query, reload, newURL, kind, stream);
        browser->OnGetPostRequest = nullptr;
    };
    browser->LoadURL("proto://h/top.htm");
    ASSERT_EQ(Frames().size(), 1u);
    // The browser's own LoadURL raises when no handler is set; a frame of a loading page gets a
    // viewer all the same.
    EXPECT_NE(Frames()[0]->ContentViewer, nullptr);
}

TEST_F(Framesets, ABaseNamingAFileResolvesAgainstItsFolder) {
    host.Serve("proto://h/top.htm",
               "<HEAD><BASE HREF=\"proto://h/lex/index.htm\"></HEAD>"
               "<FRAMESET COLS=\"*,*\"><FRAME SRC=\"a.htm#s2\"><FRAME SRC=\"proto://o/x.htm\">"
               "</FRAMESET>");
    browser->LoadURL("proto://h/top.htm");
    ASSERT_EQ(Frames().size(), 2u);
    EXPECT_EQ(Frames()[0]->SourceURL, "proto://h/lex/a.htm");
    EXPECT_EQ(Frames()[0]->Anchor, "#s2");
    // A full SRC is used as it stands, whatever BASE says.
    EXPECT_EQ(Frames()[1]->SourceURL, "proto://o/x.htm");
}

TEST_F(Framesets, FrameAttributesSetScrollingAndMargins) {
    host.Serve("proto://h/top.htm",
               "<FRAMESET COLS=\"*,*,*\"><FRAME SRC=\"a.htm\" SCROLLING=\"no\" MARGINWIDTH=\"0\">"
               "<FRAME SRC=\"a.htm\" SCROLLING=\"auto\"><FRAME SRC=\"a.htm\" NAME=\"t\">"
               "<FRAME SRC=\"a.htm\" NAME=\"T\"></FRAMESET>");
    host.Serve("proto://h/a.htm", Page("A", "<P>a"));
    browser->LoadURL("proto://h/top.htm");
    ASSERT_GE(Frames().size(), 3u);
    EXPECT_TRUE(Frames()[0]->HideScrollBars);
    // SCROLLING="no" has to travel from the frame to its viewer, where it takes the scroll bars
    // away.
    EXPECT_EQ(Frames()[0]->ContentViewer->ScrollBars(), ssNone);
    EXPECT_EQ(Frames()[0]->ContentViewer->MarginWidth(), 0);
    EXPECT_FALSE(Frames()[1]->HideScrollBars);
    // Without margin attributes a frame has margins of 10 across and 5 down; the first frame's
    // MARGINWIDTH of 0 shows that zero counts as a given value.
    EXPECT_EQ(Frames()[1]->MarginX, 10);
    EXPECT_EQ(Frames()[1]->MarginY, 5);
    // Two frames of one name: the first keeps it.
    int index;
    // "t" and "T" are the same key once upper-cased, so the fourth frame's name meets an entry
    // that already belongs to the third.
    ASSERT_TRUE(browser->CurrentSet->FrameNameIndex.Find("T", index));
    EXPECT_EQ(browser->CurrentSet->FrameNameIndex.Objects(index), Frames()[2]);
}

TEST_F(Framesets, MoreThanTwentyChildrenKeepTheFirstTwenty) {
    std::string doc = "<FRAMESET COLS=\"*\">";
    // One column is declared for 25 frames. The list of sizes grows to cover the extra frames, but
    // stops at twenty.
    for (int i = 0; i < 25; ++i) doc += "<FRAME SRC=\"f" + std::to_string(i) + ".htm\">";
    doc += "</FRAMESET>";
    host.Serve("proto://h/many.htm", doc);
    for (int i = 0; i < 25; ++i)
        host.Serve("proto://h/f" + std::to_string(i) + ".htm", Coloured("#FFFFFF"));
    browser->LoadURL("proto://h/many.htm");
    TcvFrameSet* set = browser->CurrentSet;
    EXPECT_EQ(set->SpecCount, 20);
    // All 25 children are created, yet only the first twenty get viewers and ask for documents;
    // with the page itself that makes 21 requests.
    EXPECT_EQ(set->Children.size(), 25u);
    EXPECT_EQ(browser->GetViewerCount(), 20);
    EXPECT_EQ(host.requests.size(), 21u);
    // Entry n of LinePos is where child n ends, so entry 20 must meet the right edge of the set.
    EXPECT_EQ(set->LinePos[20], set->ClientWidth());
    EXPECT_FALSE(set->Children[22]->Visible());
}

TEST_F(Framesets, FillerFramesMakeUpForMissingFrames) {
    // Three rows for two frames: a third child is made to fill the last row, so that the layout
    // has no hole.
    host.Serve("proto://h/top.htm",
               "<FRAMESET ROWS=\"*,*,*\"><FRAME SRC=\"a.htm\"><FRAME "
               "SRC=\"a.htm\"></FRAMESET>");
    host.Serve("proto://h/a.htm", Page("A", "<P>a"));
    browser->LoadURL("proto://h/top.htm");
    EXPECT_EQ(browser->CurrentSet->Children.size(), 3u);
    // The filler has no document and asks for none.
    EXPECT_EQ(host.requests.size(), 3u);
    EXPECT_EQ(browser->GetViewerCount(), 2);
}

TEST_F(Framesets, HugeNumbersAndZeroSizesNeverBreakTheLayout) {
    // The digits go far beyond any integer type, and a size of zero stands between them, so both
    // the reading of numbers and the sharing of space are put to the test.
    host.Serve("proto://h/top.htm",
               "<FRAMESET COLS=\"99999999999999999999999999%,0,00000000000000000000000000001*\">"
               "<FRAME SRC=\"a.htm\"><FRAME SRC=\"a.htm\"><FRAME SRC=\"a.htm\"></FRAMESET>");
    host.Serve("proto://h/a.htm", Page("A", "<P>a"));
    EXPECT_NO_THROW(browser->LoadURL("proto://h/top.htm"));
    TcvFrameSet* set = browser->CurrentSet;
    // SizeSpecs counts from 1. The huge percentage is held at 900, stored as -100 - 900 = -1000,
    // and the 0 is raised to 1 pixel.
    EXPECT_EQ(set->SizeSpecs[1], -1000);
    EXPECT_EQ(set->SizeSpecs[2], 1);
    // Whatever the sizes ask for, the third and last column ends exactly at the client width.
    EXPECT_EQ(set->LinePos[3], set->ClientWidth());
    // A set too small for anything: every size 0, nothing negative.
    browser->SetBounds(0, 0, 0, 0);
    for (TcvFrameBase* child : set->Children) EXPECT_GE(child->Width(), 0);
}

TEST_F(Framesets, AFrameborderOfZeroTakesTheBevelsAway) {
    host.Serve("proto://h/top.htm",
               "<FRAMESET COLS=\"*,*\" FRAMEBORDER=\"0\"><FRAME "
               "SRC=\"a.htm\"><FRAME SRC=\"a.htm\"></FRAMESET>");
    host.Serve("proto://h/a.htm", Page("A", "<P>a"));
    browser->LoadURL("proto://h/top.htm");
    TcvFrameSet* set = browser->CurrentSet;
    EXPECT_EQ(set->BorderSize, 0);
    // The set keeps its own lowered bevel with an inset of 2; only the frames inside and their
    // viewers lose their borders. A BORDER of 5 does the reverse.
    EXPECT_EQ(set->BevelInset, 2);
    EXPECT_EQ(set->BevelOuter(), bvLowered);
    EXPECT_EQ(Frames()[0]->BevelOuter(), bvNone);
    EXPECT_EQ(Frames()[0]->ContentViewer->BorderStyle(), htNone);
}

TEST_F(Framesets, ABorderOfFiveGivesFrameBevelsAndNoPageBevel) {
    host.Serve("proto://h/top.htm",
               "<FRAMESET COLS=\"*,*\" BORDER=\"5\"><FRAME "
               "SRC=\"a.htm\"><FRAME SRC=\"a.htm\"></FRAMESET>");
    host.Serve("proto://h/a.htm", Page("A", "<P>a"));
    browser->LoadURL("proto://h/top.htm");
    // The set gives up its own inset here, and the frames take the whole border as their bevel
    // width, 5 instead of the usual 2.
    EXPECT_EQ(browser->CurrentSet->BevelInset, 0);
    EXPECT_EQ(Frames()[0]->BevelOuter(), bvLowered);
    EXPECT_EQ(Frames()[0]->BevelWidth(), 5);
}

}  // namespace

namespace {

// Starts each test from a loaded page of two frames, with the left one as the frame to drive. Its
// document is long enough to scroll, and the request log is empty, so a test counts only what it
// causes itself.
class FrameLoadURL : public BrowserTest {
  protected:
    void SetUp() override {
        BrowserTest::SetUp();
        host.Serve("proto://h/two.htm",
                   "<FRAMESET COLS=\"*,*\"><FRAME SRC=\"a.htm\"><FRAME "
                   "SRC=\"b.htm\"></FRAMESET>");
        std::string tall = "<HTML><BODY>";
        for (int i = 0; i < 100; ++i) tall += "<P>line " + std::to_string(i);
        // The anchor sits below a hundred lines, so that a jump to it has to move the view.
        tall += "<A NAME=\"end\"></A><P>last</BODY></HTML>";
        host.Serve("proto://h/a.htm", tall);
        host.Serve("proto://h/b.htm", Page("B", "<P>b"));
        host.Serve("proto://h/c.htm", Page("C", "<P>c"));
        browser->LoadURL("proto://h/two.htm");
        frame = Frames()[0];
        host.requests.clear();
    }
    TcvFrame* frame = nullptr;
};

TEST_F(FrameLoadURL, AnotherDocumentGoesIntoTheSameViewer) {
    TQuellon* viewer = frame->ContentViewer;
    frame->LoadURL("proto://h/c.htm", "", "", true, true, false);
    // Only the driven frame asks the host; neither the page nor the other frame is loaded again.
    ASSERT_EQ(host.requests.size(), 1u);
    EXPECT_EQ(host.requests[0].sender, frame);
    EXPECT_FALSE(host.requests[0].reload);
    EXPECT_EQ(frame->ContentViewer, viewer);
    EXPECT_EQ(viewer->GetTitle(), "C");
    EXPECT_EQ(frame->SourceURL, "proto://h/c.htm");
    // One entry from the load in SetUp and one for c.htm.
    EXPECT_EQ(frame->FrameHistory.Count(), 2);
}

TEST_F(FrameLoadURL, AJumpWithinTheDocumentMakesNoRequest) {
    const int before = frame->ContentViewer->GetPosition();
    // An empty URL stands for the document on show, so the call only moves to the anchor. The jump
    // still adds a history entry of its own.
    frame->LoadURL("", "#end", "", true, true, false);
    EXPECT_TRUE(host.requests.empty());
    EXPECT_NE(frame->ContentViewer->GetPosition(), before);
    EXPECT_EQ(frame->FrameHistory.Count(), 2);
    // Already there: the history does not grow.
    frame->LoadURL("", "#end", "", true, true, false);
    EXPECT_EQ(frame->FrameHistory.Count(), 2);
}

TEST_F(FrameLoadURL, ForcingTheShownURLRequestsItAgainAsAReload) {
    // With the last argument true the frame asks again for the URL it already shows, and the host
    // sees the reload flag. The history stays at one entry because the place has not changed.
    frame->LoadURL("proto://h/a.htm", "", "", true, true, true);
    ASSERT_EQ(host.requests.size(), 1u);
    EXPECT_TRUE(host.requests[0].reload);
    EXPECT_EQ(frame->FrameHistory.Count(), 1);
}

TEST_F(FrameLoadURL, AMissingDocumentRaisesAndKeepsTheFramesSource) {
    // Called on a frame directly, a load without a document raises, whereas during the loading of
    // a page the frame would show the error document. Source and base must still be those of the
    // old document, as later relative links depend on them.
    try {
        frame->LoadURL("proto://h/none.htm", "", "", true, true, false);
        FAIL() << "no exception";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.Message, "Can't load: proto://h/none.htm");
    }
    EXPECT_EQ(frame->SourceURL, "proto://h/a.htm");
    EXPECT_EQ(frame->BaseURL, "proto://h/");
}

}  // namespace
