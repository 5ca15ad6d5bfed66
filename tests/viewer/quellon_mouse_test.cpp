// The viewer's mouse: cursors and link reports while hovering, clicks that
// follow links against drags that select, word selection, the pan and
// auto-scroll loop on an injected clock, the wheel and right clicks.
#include <chrono>
#include <thread>

#include "engine/objects/image_obj.h"
#include "images/display_setup.h"
#include "viewer_mouse_util.h"

namespace {

// Two links with unlinked text between and after them. The tests find their mouse points by words
// on this page, so each word looked up should occur just once in it.
const std::string LinksPage =
    "<BODY BGCOLOR=WHITE><P><A HREF=\"one.htm\">first link</A> gap "
    "<A HREF=\"two.htm\">second link</A> and plain words here</BODY>";

using Hover = MouseTest;

// Six moves give three reports. Two points on the first link give one, the second link gives one
// and the move onto plain text gives the empty URL. The second move on plain text and the one
// below the text add nothing, because the covered link has not changed.
TEST_F(Hover, CoveredReportsEachNewLinkOnceAndLeavingOnceWithAnEmptyURL) {
    Show(LinksPage);
    std::vector<std::string> covered;
    viewer->OnHotSpotCovered = [&](TObject* sender, const std::string& url) {
        EXPECT_EQ(sender, viewer);
        covered.push_back(url);
    };
    const TPoint first = PointOfChar(IndexOf("first") + 1);
    const TPoint first2 = PointOfChar(IndexOf("link"));
    const TPoint second = PointOfChar(IndexOf("second") + 2);
    const TPoint plain = PointOfChar(IndexOf("plain") + 1);
    struct Step {
        TPoint at;
        TCursor cursor;
        bool captured;
    };
    // The hand cursor and the mouse capture go together: both hold on a link and both are gone on
    // text. Unlinked text shows crDefault, the viewer's own cursor here, while a point outside any
    // text shows the arrow.
    const Step steps[] = {
        {first, crLinkHand, true},  {first2, crLinkHand, true},
        {second, crLinkHand, true}, {plain, crDefault, false},
        {plain, crDefault, false},  {TPoint{5, 190}, crArrow, false},  // below the text
    };
    for (const Step& s : steps) {
        test_input::MouseMove(viewer->DrawPanel, s.at.X, s.at.Y);
        SCOPED_TRACE(std::to_string(s.at.X) + "," + std::to_string(s.at.Y));
        EXPECT_EQ(viewer->DrawPanel->Cursor(), s.cursor);
        EXPECT_EQ(viewer->DrawPanel->MouseCapture(), s.captured);
    }
    // Going straight from one link to the next gives no empty URL in between, so a host sees the
    // new URL replace the old one.
    EXPECT_EQ(covered, (std::vector<std::string>{"one.htm", "two.htm", ""}));
    EXPECT_EQ(viewer->GetLinkURL(), "");
}

// The host's handler notes the panel's cursor at the time it is called. Setting the viewer's
// cursor does not reach the panel by itself. The panel takes it while a move over text is handled,
// so the first call must still see another cursor.
TEST_F(Hover, TheHostsMoveHandlerRunsFirstAndOverTextTheViewersCursorShows) {
    Show(LinksPage);
    viewer->SetCursor(crCross);
    std::vector<TCursor> seen;
    viewer->OnMouseMove = [&](TObject*, TShiftState, int, int) {
        seen.push_back(viewer->DrawPanel->Cursor());
    };
    const TPoint plain = PointOfChar(IndexOf("plain"));
    test_input::MouseMove(viewer->DrawPanel, plain.X, plain.Y);
    test_input::MouseMove(viewer->DrawPanel, plain.X + 1, plain.Y);
    EXPECT_EQ(viewer->DrawPanel->Cursor(), crCross);
    // The first call saw the cursor before the move was handled.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_NE(seen[0], crCross);
}

using Clicks = MouseTest;

// The same click is made twice, first with a handler that sets handled and then with none. The
// title tells the two apart: it stays "Start" while the host takes the click and becomes "Two"
// once the viewer loads the file itself.
TEST_F(Clicks, APressAndReleaseOnALinkFollowsItAndTheHostMayTakeItOver) {
    const std::string two = WriteFile("two.htm", "<TITLE>Two</TITLE><P>the second page");
    WriteFile("one.htm", "<P>one");
    viewer->LoadHTMLFile(WriteFile("start.htm", "<TITLE>Start</TITLE>" + LinksPage));
    Paint();
    const TPoint second = PointOfChar(IndexOf("second") + 1);
    // With a handler that takes the click, the viewer does nothing.
    std::vector<std::string> offered;
    viewer->OnHotSpotClick = [&](TObject*, const std::string& url, bool& handled) {
        offered.push_back(url);
        handled = true;
    };
    test_input::Click(viewer->DrawPanel, mbLeft, second.X, second.Y);
    EXPECT_EQ(offered, (std::vector<std::string>{"two.htm"}));
    EXPECT_EQ(viewer->GetTitle(), "Start");
    // The flag is set even though the host took the click and no page was loaded. It records that
    // the click went to a link, not that a document changed.
    EXPECT_TRUE(viewer->LinkFollowed);
    // Unassigned: followed.
    viewer->OnHotSpotClick = nullptr;
    test_input::Click(viewer->DrawPanel, mbLeft, second.X, second.Y);
    EXPECT_EQ(viewer->GetTitle(), "Two");
    EXPECT_EQ(viewer->GetCurrentFile(), two);
}

// The press is on plain text and the release on a link, so a click handler that looked only at the
// release point would follow "two.htm". The selection made in between has to prevent that.
TEST_F(Clicks, ADragThatSelectsDoesNotFollowTheLinkUnderTheRelease) {
    Show(LinksPage);
    std::vector<std::string> offered;
    viewer->OnHotSpotClick = [&](TObject*, const std::string& url, bool&) {
        offered.push_back(url);
    };
    const TPoint from = PointOfChar(IndexOf("gap"));
    // The release is on the fourth letter of "second". The selection ends before the character at
    // that index, so it holds "gap", the blank and "sec".
    const TPoint to = PointOfChar(IndexOf("second") + 3);
    test_input::MouseDown(viewer->DrawPanel, mbLeft, from.X, from.Y);
    test_input::MouseMove(viewer->DrawPanel, to.X, to.Y, TShiftState{ssLeft});
    test_input::MouseUp(viewer->DrawPanel, mbLeft, to.X, to.Y);
    EXPECT_EQ(Selected(), "gap sec");
    EXPECT_TRUE(offered.empty());
    EXPECT_FALSE(viewer->DragSelecting);
    EXPECT_FALSE(viewer->LeftPressed);
    // A drag backwards selects the same way round.
    test_input::MouseDown(viewer->DrawPanel, mbLeft, to.X, to.Y);
    // Now the anchor is the later end and the caret moves in front of it. The selected range is
    // still stored in text order, and only the caret index shows which way the drag went.
    test_input::MouseMove(viewer->DrawPanel, from.X, from.Y, TShiftState{ssLeft});
    test_input::MouseUp(viewer->DrawPanel, mbLeft, from.X, from.Y);
    EXPECT_EQ(Selected(), "gap sec");
    EXPECT_EQ(viewer->CaretIndex, IndexOf("gap"));
}

// The drag starts in the gap, passes over the second link and ends on plain text, so with
// selection off it must leave no trace. The click that follows shows that link handling does not
// depend on selection being allowed.
TEST_F(Clicks, WithNoSelectDraggingSelectsNothingButLinksStillWork) {
    Show(LinksPage);
    viewer->SetNoSelect(true);
    Paint();
    const TPoint from = PointOfChar(IndexOf("gap"));
    const TPoint to = PointOfChar(IndexOf("plain"));
    test_input::MouseDown(viewer->DrawPanel, mbLeft, from.X, from.Y);
    test_input::MouseMove(viewer->DrawPanel, to.X, to.Y, TShiftState{ssLeft});
    test_input::MouseUp(viewer->DrawPanel, mbLeft, to.X, to.Y);
    EXPECT_EQ(Selected(), "");
    std::vector<std::string> offered;
    viewer->OnHotSpotClick = [&](TObject*, const std::string& url, bool& handled) {
        offered.push_back(url);
        // Taking the click keeps the viewer from loading "one.htm", which this test never writes.
        handled = true;
    };
    const TPoint link = PointOfChar(IndexOf("first"));
    test_input::Click(viewer->DrawPanel, mbLeft, link.X, link.Y);
    EXPECT_EQ(offered, (std::vector<std::string>{"one.htm"}));
}

// The handler destroys the viewer while the viewer's own mouse code is still on the call stack.
// After the callback returns, that code may use only locals such as handled, and no member of the
// viewer or its panel.
TEST_F(Clicks, AHostThatFreesTheViewerOnAClickLeavesNothingTouchingIt) {
    Show(LinksPage);
    const TPoint link = PointOfChar(IndexOf("first"));
    viewer->OnHotSpotClick = [&](TObject*, const std::string&, bool& handled) {
        handled = true;
        FreeAndNil(viewer);
    };
    test_input::Click(viewer->DrawPanel, mbLeft, link.X, link.Y);
    EXPECT_EQ(viewer, nullptr);
    // Messages queued by the click are delivered now, when the viewer is gone. One still aimed at
    // it would show up here.
    Application->ProcessMessages();
}

using WordSelection = MouseTest;

TEST_F(WordSelection, ADoubleClickSelectsTheWordOnTheClickedSide) {
    // The literal is split after \xDF because a hex escape takes every hex digit that follows.
    // Joined up, the "e42" of the next part would become part of the escape.
    Show(
        "<BODY BGCOLOR=WHITE><P>go Stra\xDF"
        "e42x now, well-known words. <A HREF=\"x.htm\">linked</A>");
    std::vector<std::string> doubles;
    viewer->OnMouseDouble = [&](TObject*, TMouseButton, TShiftState shift, int, int) {
        doubles.push_back(shift.Contains(ssDouble) ? "double" : "plain");
    };
    struct Case {
        std::string clicked;
        int offset;
        std::string selected;
    };
    // A non-ASCII byte and digits belong to a word, so a click on either half of the first word
    // selects all of it. A hyphen ends a word: "well" and "known" are selected apart.
    const Case cases[] = {
        {"Stra", 2,
         "Stra\xDF"
         "e42x"},
        {"e42x", 1,
         "Stra\xDF"
         "e42x"},
        {"known", 2, "known"},
        {"well", 1, "well"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clicked);
        const TPoint p = PointOfChar(IndexOf(c.clicked) + c.offset);
        test_input::DoubleClick(viewer->DrawPanel, mbLeft, p.X, p.Y);
        EXPECT_EQ(Selected(), c.selected);
        // A word selection leaves the caret at the word's start, not at its end or at the clicked
        // character.
        EXPECT_EQ(viewer->CaretIndex, viewer->Document->SelBegin);
    }
    EXPECT_EQ(doubles.size(), 4u);
    // The first click of a double click on a link followed it: no word.
    viewer->OnHotSpotClick = [](TObject*, const std::string&, bool& handled) { handled = true; };
    const TPoint link = PointOfChar(IndexOf("linked") + 1);
    test_input::DoubleClick(viewer->DrawPanel, mbLeft, link.X, link.Y);
    // The word selected by the last case is gone as well, so the click on the link cleared the old
    // selection and the double click made no new one.
    EXPECT_EQ(Selected(), "");
}

TEST_F(WordSelection, ADoubleClickBesideTheTextSelectsNothing) {
    Show("<BODY BGCOLOR=WHITE><P>word<P>second");
    // The caret is left on a word by a click first.
    const TPoint p = PointOfChar(IndexOf("word") + 1);
    test_input::Click(viewer->DrawPanel, mbLeft, p.X, p.Y);
    // This precondition gives the test its point. With the caret already inside "word", a double
    // click that relied on the caret instead of the mouse point would select that word.
    ASSERT_EQ(viewer->CaretIndex, IndexOf("word") + 1);
    // Right of the line's end the caret snaps to it, but the point is not in text.
    test_input::DoubleClick(viewer->DrawPanel, mbLeft, 250, p.Y);
    EXPECT_EQ(Selected(), "");
    std::string word;
    int after = 0, before = 0;
    // The same point asked directly: the lookup returns false and leaves the word empty.
    EXPECT_FALSE(viewer->WordUnderMouse(250, p.Y, word, after, before));
    EXPECT_EQ(word, "");
    // With NoSelect on, a double click on a word selects nothing but still reports.
    viewer->SetNoSelect(true);
    int doubles = 0;
    viewer->OnMouseDouble = [&](TObject*, TMouseButton, TShiftState, int, int) { ++doubles; };
    test_input::DoubleClick(viewer->DrawPanel, mbLeft, p.X, p.Y);
    EXPECT_EQ(Selected(), "");
    EXPECT_EQ(doubles, 1);
}

using PanMode = MouseTest;

// One pan run: dy is the mouse's distance from the anchor, negative above it, and start is the
// scroll position before the run. The positions are those after each step, without the start
// itself.
struct PanCase {
    int dy;
    int start;
    std::vector<int> positions;
    TCursor cursor;
};

class PanSteps : public MouseTest, public ::testing::WithParamInterface<PanCase> {};

// The middle click sets the anchor at y 100, and a single move starts the scrolling. From then on
// the loop has to find the mouse by itself, which is why MouseAt places it before the move is
// sent.
TEST_P(PanSteps, EachStepMovesByTheDistanceFromTheAnchorOncePer100ms) {
    const PanCase& c = GetParam();
    Show(Paragraphs(200, "<BODY BGCOLOR=WHITE>"));
    viewer->ScrollTo(c.start);
    test_input::Click(viewer->DrawPanel, mbMiddle, 100, 100);
    ASSERT_TRUE(viewer->PanMode);
    EXPECT_EQ(viewer->DrawPanel->Cursor(), crPanUpDown);
    MouseAt(100, 100 + c.dy);
    std::vector<int> positions;
    std::vector<TCursor> cursors;
    // Each pass reads the clock once; it moves 50 ms a reading, so a step
    // comes every third pass. After the last expected step the left button
    // ends pan mode, which ends the loop.
    DriveClock(50, [&](uint32_t) {
        const int p = viewer->GetScrollPos();
        if (positions.empty() || positions.back() != p) {
            positions.push_back(p);
            cursors.push_back(viewer->DrawPanel->Cursor());
        }
        // The list also holds the start position, so three expected steps are complete at four
        // entries, such as 0, 8, 16 and 24. The PanMode test stops further presses from being
        // queued once the mode has ended.
        if (positions.size() == c.positions.size() + 1 && viewer->PanMode)
            Soon([&] { test_input::MouseDown(viewer->DrawPanel, mbLeft, 100, 100 + c.dy); });
    });
    test_input::MouseMove(viewer->DrawPanel, 100, 100 + c.dy);
    // The move only switches scrolling on. The loop runs inside ProcessMessages, which returns
    // after the queued left press has ended pan mode.
    EXPECT_TRUE(viewer->AutoScrolling);
    Application->ProcessMessages();
    EXPECT_FALSE(viewer->AutoScrolling);
    EXPECT_FALSE(viewer->PanMode);
    ASSERT_FALSE(positions.empty());
    // The first entry was noted before any step was made, so it is the start position and not a
    // result.
    positions.erase(positions.begin());
    EXPECT_EQ(positions, c.positions);
    EXPECT_EQ(cursors.back(), c.cursor);
    // Three passes between steps: one step per 100 ms and more.
    EXPECT_GE(clockReads, 3 * static_cast<int>(c.positions.size()) - 2);
    EXPECT_EQ(viewer->DrawPanel->Cursor(), viewer->Cursor());
}

// Distances of 30 move 8 pixels a step, while 61 and 70 move 32. The upward cases start at 400 so
// that the top of the document does not cut a step short.
INSTANTIATE_TEST_SUITE_P(Distances, PanSteps,
                         ::testing::Values(PanCase{30, 0, {8, 16, 24}, crPanDownOnly},
                                           PanCase{70, 0, {32, 64, 96}, crPanDownOnly},
                                           PanCase{-30, 400, {392, 384}, crPanUpOnly},
                                           PanCase{-61, 400, {368, 336}, crPanUpOnly}));

// Pan mode outlasts a middle click only if the release comes where the press was. Here a right
// release ends it, and so does a middle release four pixels away from its press.
TEST_F(PanMode, AMotionlessMiddleClickKeepsItOnAndAnyOtherReleaseEndsIt) {
    Show(Paragraphs(50));
    int ups = 0;
    viewer->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { ++ups; };
    test_input::Click(viewer->DrawPanel, mbMiddle, 50, 60);
    EXPECT_TRUE(viewer->PanMode);
    EXPECT_EQ(viewer->PanAnchorY, 60);
    // A movement inside 20 pixels starts nothing.
    test_input::MouseMove(viewer->DrawPanel, 50, 80);
    EXPECT_FALSE(viewer->AutoScrolling);
    test_input::MouseUp(viewer->DrawPanel, mbRight, 50, 61);
    EXPECT_FALSE(viewer->PanMode);
    // The host hears of neither the middle release that left the mode on nor the right release
    // that ended it.
    EXPECT_EQ(ups, 0);
    // A middle press and a release elsewhere switches it on and off again.
    test_input::MouseDown(viewer->DrawPanel, mbMiddle, 50, 60);
    test_input::MouseUp(viewer->DrawPanel, mbMiddle, 50, 64);
    EXPECT_FALSE(viewer->PanMode);
}

TEST_F(PanMode, TheLoopSleepsBetweenStepsInsteadOfSpinning) {
    Show(Paragraphs(200));
    test_input::Click(viewer->DrawPanel, mbMiddle, 100, 100);
    MouseAt(100, 130);
    // The real clock; after 400 ms the left button ends pan mode.
    const auto start = std::chrono::steady_clock::now();
    int reads = 0;
    // Each reading of the clock stands for one pass of the loop, so counting the readings counts
    // the wake-ups.
    SetTickCountSource([&] {
        ++reads;
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - start)
                            .count();
        if (ms > 400 && viewer->PanMode)
            Soon([&] { test_input::MouseDown(viewer->DrawPanel, mbLeft, 100, 130); });
        return static_cast<uint32_t>(ms + 1000);
    });
    test_input::MouseMove(viewer->DrawPanel, 100, 130);
    // This call lasts for the whole run of about 400 ms, since the loop ends only when the queued
    // press is handled.
    Application->ProcessMessages();
    EXPECT_FALSE(viewer->PanMode);
    // A handful of wake-ups, not a busy loop.
    EXPECT_LT(reads, 100);
    // Steps of 8 pixels, at once and then at most one per 100 ms: no more
    // than five in 400 ms, however busy the machine.
    EXPECT_GE(viewer->GetScrollPos(), 8);
    EXPECT_LE(viewer->GetScrollPos(), 40);
}

TEST_F(PanMode, AViewerFreedDuringTheLoopEndsItWithoutBeingTouched) {
    Show(Paragraphs(200));
    test_input::Click(viewer->DrawPanel, mbMiddle, 100, 100);
    MouseAt(100, 150);
    // A handler that runs while the loop waits frees the viewer.
    DriveClock(50, [&](uint32_t) {
        // The test is for equality, so the deletion is queued just once. This callback reads
        // nothing from the viewer, because the loop may ask for the time around the moment it is
        // freed.
        if (clockReads == 4)
            Soon([&] {
                delete viewer;
                viewer = nullptr;
            });
    });
    test_input::MouseMove(viewer->DrawPanel, 100, 150);
    Application->ProcessMessages();
    // A null pointer here shows that the queued deletion really ran during the first
    // ProcessMessages. The call below then delivers whatever is left for the freed viewer.
    EXPECT_EQ(viewer, nullptr);
    Application->ProcessMessages();
}

using AutoScroll = MouseTest;

TEST_F(AutoScroll, ADragAboveThePanelScrollsUp128PerStepAndTheReleaseStopsAtOnce) {
    // One block of lines, so that every point beside the text is in it.
    std::string html = "<BODY BGCOLOR=WHITE><P>";
    for (int i = 1; i <= 300; ++i) html += "Line " + std::to_string(i) + "<BR>";
    Show(html);
    viewer->ScrollTo(2000);
    Paint();
    // With 300 lines this text occurs just once, as no longer number begins with 130. The line
    // must be on the panel at scroll position 2000, because the drag starts on it.
    const int anchor = viewer->Document->FindText(0, "Line 130", true);
    ASSERT_GE(anchor, 0);
    const TPoint from = PointOfChar(anchor);
    test_input::MouseDown(viewer->DrawPanel, mbLeft, from.X, from.Y);
    ASSERT_EQ(viewer->SelAnchor, anchor);
    MouseAt(from.X, -20);
    std::vector<int> positions;
    int afterRelease = -1;
    DriveClock(50, [&](uint32_t) {
        const int p = viewer->GetScrollPos();
        if (positions.empty() || positions.back() != p) positions.push_back(p);
        // Four entries are the start and three steps of 128: 2000, 1872, 1744, 1616. LeftPressed
        // keeps a second release from being queued after the first was handled.
        if (positions.size() == 4 && viewer->LeftPressed)
            Soon([&] {
                test_input::MouseUp(viewer->DrawPanel, mbLeft, from.X, -20);
                // Noted right after the release, so the comparison at the end shows that not even
                // one pending step followed.
                afterRelease = viewer->GetScrollPos();
            });
    });
    test_input::MouseMove(viewer->DrawPanel, from.X, -20, TShiftState{ssLeft});
    EXPECT_TRUE(viewer->AutoScrolling);
    Application->ProcessMessages();
    EXPECT_EQ(positions, (std::vector<int>{2000, 1872, 1744, 1616}));
    EXPECT_EQ(viewer->GetScrollPos(), afterRelease);
    EXPECT_FALSE(viewer->AutoScrolling);
    // The selection reaches from the top of the window to the anchor.
    EXPECT_LT(viewer->Document->SelBegin, anchor);
    // The drag went upwards, so the anchor is the end of the selection and the moving side is its
    // beginning.
    EXPECT_EQ(viewer->Document->SelEnd, anchor);
}

// A y of zero or less is used as it is, and a positive one is added to the viewer's height. The
// delta is the scroll change of a single step.
struct DragCase {
    int y;
    int delta;
};

class AutoScrollSteps : public MouseTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(AutoScrollSteps, TheStepDependsOnHowFarOutsideThePanelTheMouseIs) {
    Show(Paragraphs(300));
    viewer->ScrollTo(1000);
    Paint();
    test_input::MouseDown(viewer->DrawPanel, mbLeft, 30, 100);
    // Above the panel: the point itself; below: that far under the bottom.
    const int y = GetParam().y <= 0 ? GetParam().y : viewer->Height() + GetParam().y;
    MouseAt(30, y);
    int steps = 0;
    // The clock moves 200 ms a reading, so each pass is due for a step. The release is queued at
    // the second reading, which leaves exactly two steps: a delta of -128 ends at 744 and one of
    // 16 at 1032.
    DriveClock(200, [&](uint32_t) {
        if (++steps == 2) Soon([&] { test_input::MouseUp(viewer->DrawPanel, mbLeft, 30, y); });
    });
    test_input::MouseMove(viewer->DrawPanel, 30, y, TShiftState{ssLeft});
    Application->ProcessMessages();
    // One step at once, a second after 200 ms.
    EXPECT_EQ(viewer->GetScrollPos(), 1000 + 2 * GetParam().delta);
}

// The values sit on both sides of each limit. The slow step of 16 already applies at y 0, the
// panel's top row, and the fast step of 128 begins 16 pixels outside.
INSTANTIATE_TEST_SUITE_P(Distances, AutoScrollSteps,
                         ::testing::Values(DragCase{-16, -128}, DragCase{-15, -16},
                                           DragCase{0, -16}, DragCase{1, 16}, DragCase{16, 128}));

using Wheel = MouseTest;

TEST_F(Wheel, ANotchTowardTheUserScrollsDown60Pixels) {
    Show(Paragraphs(100));
    test_input::Wheel(viewer->DrawPanel, -120, 50, 50);
    EXPECT_EQ(viewer->GetScrollPos(), 60);
    // Two notches back ask for more than the 60 pixels available, and the position stops at 0
    // instead of going negative.
    test_input::Wheel(viewer->DrawPanel, 240, 50, 50);
    EXPECT_EQ(viewer->GetScrollPos(), 0);
}

using RightClick = MouseTest;

// Three right clicks go to the image inside the link, a word of the same link and a plain word.
// The link's URL and target belong to the image as well as to its text.
TEST_F(RightClick, TheParametersHoldTheImageItsPointTheLinkAndTheWord) {
    viewer->SetViewImages(true);
    Show(
        "<BODY BGCOLOR=WHITE><P><A HREF=\"target.htm\" TARGET=\"side\">"
        "<IMG SRC=\"none.gif\" WIDTH=40 HEIGHT=30 BORDER=0>over here</A> plain");
    // The values are copied out of the parameters during the callback, so the checks can run after
    // all three clicks.
    struct Seen {
        std::string url, target, word;
        bool image;
        int ix, iy;
    };
    std::vector<Seen> seen;
    std::vector<std::string> imageClicks;
    viewer->OnRightClick = [&](TObject* sender, TRightClickParameters* p) {
        EXPECT_EQ(sender, viewer);
        seen.push_back({p->LinkURL, p->LinkTarget, p->ClickedWord, p->ClickedImage != nullptr,
                        p->ClickedImageX, p->ClickedImageY});
    };
    viewer->OnImageClick = [&](TObject*, TObject* obj, TMouseButton button, TShiftState, int x,
                               int y) {
        EXPECT_NE(dynamic_cast<TImageObj*>(obj), nullptr);
        imageClicks.push_back(std::to_string(button) + "@" + std::to_string(x) + "," +
                              std::to_string(y));
    };
    // The image's top left corner on the panel.
    int ox = -1, oy = -1;
    for (int y = 0; y < 60 && ox < 0; ++y)
        for (int x = 0; x < 100 && ox < 0; ++x) {
            TObject* obj = nullptr;
            int ix = 0, iy = 0;
            // The lookup also returns the point inside the object, so the panel pixel where both
            // parts are 0 is the image's corner. Both loops stop once ox is set.
            if (viewer->Document->FindObjectAt(x, DocY(y), obj, ix, iy) && ix == 0 && iy == 0) {
                ox = x;
                oy = y;
            }
        }
    ASSERT_GE(ox, 0) << "no image under the mouse";
    // Seven right and five down from the corner must come back as the image point 7,5, whatever
    // the page's margins are.
    test_input::Click(viewer->DrawPanel, mbRight, ox + 7, oy + 5);
    const TPoint word = PointOfChar(IndexOf("here") + 1);
    test_input::Click(viewer->DrawPanel, mbRight, word.X, word.Y);
    const TPoint plain = PointOfChar(IndexOf("plain") + 1);
    test_input::Click(viewer->DrawPanel, mbRight, plain.X, plain.Y);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_TRUE(seen[0].image);
    EXPECT_EQ(seen[0].ix, 7);
    EXPECT_EQ(seen[0].iy, 5);
    EXPECT_EQ(seen[0].url, "target.htm");
    EXPECT_EQ(seen[0].target, "side");
    EXPECT_FALSE(seen[1].image);
    EXPECT_EQ(seen[1].url, "target.htm");
    EXPECT_EQ(seen[1].word, "here");
    EXPECT_EQ(seen[2].url, "");
    EXPECT_EQ(seen[2].word, "plain");
    // Only the first click was on the image. The two on text must not report an image click.
    EXPECT_EQ(imageClicks, (std::vector<std::string>{std::to_string(mbRight) + "@7,5"}));
}

}  // namespace
