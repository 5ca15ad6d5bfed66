/*
 * Checks where child panels end up when their parent lays them out, and how size, visibility,
 * colour and font pass from parent to child. A table of cases drives the alignment test: each row
 * lists children, all are added while alignment is held off, and the resulting edges are compared
 * by index. The other tests build small panel trees on the fixture's host and change them step by
 * step, so each expectation depends on the calls before it. Resize handlers are attached after the
 * setup whose events should not be counted.
 */
#include "windowing_test_util.h"

namespace {

// Table rows fill this by position, so the field order is part of the table's format. The visible
// flag stays last so that rows can leave it out.
struct ChildSetup {
    TAlign align;
    // Width and height, not right and bottom edges: 7, 8, 9, 10 stands for Rect(7, 8, 16, 18).
    int left, top, width, height;
    bool visible = true;
};

struct AlignCase {
    const char* name;
    // A single border takes one pixel from every side, so a client child of the 400 x 300 host
    // gets 1 to 399 and 1 to 299.
    TBorderStyle border;
    std::vector<ChildSetup> children;
    // Needs one entry for each child, as the test indexes it without looking at its size.
    std::vector<TRect> expected;  // bounds after alignment, in the order of the children
};

// WithParamInterface adds only the parameter; TestWithParam would bring in a second testing::Test
// base beside the fixture's.
class Alignment : public WindowingTest, public ::testing::WithParamInterface<AlignCase> {};

TEST_P(Alignment, PlacesChildrenAsTheClassLibraryDoes) {
    const AlignCase& c = GetParam();
    host->SetBorderStyle(c.border);
    std::vector<TPanel*> panels;
    // All children arrive before the first alignment, as when a form is read.
    host->DisableAlign();
    for (const ChildSetup& s : c.children) {
        // The constructor argument is the owner; the panel joins the layout only with SetParent.
        auto* p = new TPanel(host);
        p->SetBounds(s.left, s.top, s.width, s.height);
        p->SetVisible(s.visible);
        p->SetParent(host);
        p->SetAlign(s.align);
        panels.push_back(p);
    }
    // Alignment runs here with every child's own bounds still known. For the two tops, the second
    // child has Top 10 against 50, so it is placed first at 0 to 30 and the first child follows at
    // 30 to 50.
    host->EnableAlign();
    for (size_t i = 0; i < panels.size(); ++i) {
        const TRect b = panels[i]->BoundsRect();
        const TRect& e = c.expected[i];
        EXPECT_EQ(std::make_tuple(b.Left, b.Top, b.Right, b.Bottom),
                  std::make_tuple(e.Left, e.Top, e.Right, e.Bottom))
            << c.name << ": child " << i;
    }
}

// The host is 400 x 300.
INSTANTIATE_TEST_SUITE_P(
    Windowing, Alignment,
    ::testing::Values(
        AlignCase{"client fills all", bsNone, {{alClient, 5, 5, 10, 10}}, {Rect(0, 0, 400, 300)}},
        AlignCase{"client inside a single border",
                  bsSingle,
                  {{alClient, 5, 5, 10, 10}},
                  {Rect(1, 1, 399, 299)}},
        AlignCase{"top, bottom, then client between",
                  bsNone,
                  {{alClient, 0, 0, 10, 10}, {alTop, 0, 0, 10, 20}, {alBottom, 0, 0, 10, 30}},
                  {Rect(0, 20, 400, 270), Rect(0, 0, 400, 20), Rect(0, 270, 400, 300)}},
        AlignCase{"left and right take the height that top and bottom leave",
                  bsNone,
                  {{alLeft, 0, 0, 40, 5},
                   {alRight, 0, 0, 17, 5},
                   {alTop, 0, 0, 5, 10},
                   {alClient, 0, 0, 1, 1}},
                  {Rect(0, 10, 40, 300), Rect(383, 10, 400, 300), Rect(0, 0, 400, 10),
                   Rect(40, 10, 383, 300)}},
        AlignCase{"two tops stack in the order of their Top",
                  bsNone,
                  {{alTop, 0, 50, 10, 20}, {alTop, 0, 10, 10, 30}},
                  {Rect(0, 30, 400, 50), Rect(0, 0, 400, 30)}},
        AlignCase{"an invisible child takes no room",
                  bsNone,
                  {{alTop, 0, 0, 10, 20, false}, {alClient, 0, 0, 10, 10}},
                  {Rect(0, 0, 10, 20), Rect(0, 0, 400, 300)}},
        AlignCase{
            "alNone keeps its bounds", bsNone, {{alNone, 7, 8, 9, 10}}, {Rect(7, 8, 16, 18)}}),
    [](const ::testing::TestParamInfo<AlignCase>& info) {
        // GoogleTest allows only letters, digits and underscores in these names, so the index
        // stands in for the case's text. Moving a row therefore renames its test.
        return "case" + std::to_string(info.index);
    });

using Bounds = WindowingTest;

// Turns a rectangle into a tuple, so that one EXPECT_EQ compares all four edges and prints them on
// failure.
std::tuple<int, int, int, int> Edges(const TRect& r) {
    return {r.Left, r.Top, r.Right, r.Bottom};
}

TEST_F(Bounds, ResizeOfTheParentRealignsAndRaisesOnResizeOnceForEachSizedControl) {
    auto* parent = new TPanel(host);
    // A bevel would shrink the client area; without one the child's width equals the parent's.
    parent->SetBevelOuter(bvNone);
    parent->SetParent(host);
    auto* client = new TPanel(parent);
    client->SetParent(parent);
    client->SetAlign(alClient);
    int parentResizes = 0;
    int clientResizes = 0;
    // No width can be -1, as negative widths become 0, so this value shows that the handler never
    // ran.
    int clientWidthSeen = -1;
    parent->OnResize = [&](TObject*) { ++parentResizes; };
    client->OnResize = [&](TObject*) {
        ++clientResizes;
        // Read inside the handler to prove that the child already has its new width when OnResize
        // is raised.
        clientWidthSeen = client->Width();
    };
    parent->SetBounds(0, 0, 250, 300);
    EXPECT_EQ(parentResizes, 1);
    EXPECT_EQ(clientResizes, 1);
    EXPECT_EQ(clientWidthSeen, 250);
    parent->SetBounds(10, 10, 250, 300);  // a move is no resize
    EXPECT_EQ(parentResizes, 1);
    parent->SetWidth(-5);
    EXPECT_EQ(parent->Width(), 0);
}

// The parent keeps count of its aligned children; every way a child comes,
// goes or changes its alignment must keep the count, or a realignment would
// leave an aligned child where it was.
TEST_F(Bounds, RealignmentFollowsChildrenThatComeGoOrChangeTheirAlignment) {
    auto* parent = new TPanel(host);
    parent->SetBevelOuter(bvNone);
    parent->SetParent(host);
    parent->SetBounds(0, 0, 200, 100);
    auto* plain = new TPanel(parent);
    plain->SetParent(parent);
    // Stays alNone throughout, so its bounds must survive every realignment below.
    plain->SetBounds(5, 5, 10, 10);
    // Aligned after it joined.
    auto* top = new TPanel(parent);
    top->SetParent(parent);
    top->SetHeight(20);
    top->SetAlign(alTop);
    EXPECT_EQ(Edges(top->BoundsRect()), Edges(Rect(0, 0, 200, 20)));
    // Aligned before it joined, then taken out and put back.
    auto* client = new TPanel(nullptr);
    // Has no owner, so the test deletes it itself further down.
    client->SetAlign(alClient);
    client->SetParent(parent);
    EXPECT_EQ(Edges(client->BoundsRect()), Edges(Rect(0, 20, 200, 100)));
    client->SetParent(nullptr);
    // While outside the parent it gets bounds of its own; the parent's resize to 300 must not
    // touch them.
    client->SetBounds(1, 1, 1, 1);
    parent->SetBounds(0, 0, 300, 100);
    EXPECT_EQ(Edges(client->BoundsRect()), Edges(Rect(1, 1, 2, 2)));
    // Joining again aligns it at once to the parent's present width of 300, below the top panel's
    // 20 rows.
    client->SetParent(parent);
    EXPECT_EQ(Edges(client->BoundsRect()), Edges(Rect(0, 20, 300, 100)));
    // No longer aligned: it keeps its place; the others still follow.
    top->SetAlign(alNone);
    parent->SetBounds(0, 0, 400, 100);
    // Its width stays at 300 from the last alignment. An alNone child reserves no room, so the
    // client now starts at row 0 and overlaps it.
    EXPECT_EQ(Edges(top->BoundsRect()), Edges(Rect(0, 0, 300, 20)));
    EXPECT_EQ(Edges(client->BoundsRect()), Edges(Rect(0, 0, 400, 100)));
    EXPECT_EQ(Edges(plain->BoundsRect()), Edges(Rect(5, 5, 15, 15)));
    delete client;
    // The realignment now runs with the client gone from the parent: the height of 20 is kept and
    // the top becomes 100 - 20 = 80.
    top->SetAlign(alBottom);
    EXPECT_EQ(Edges(top->BoundsRect()), Edges(Rect(0, 80, 400, 100)));
}

// A control learns its size through its window; one that has none yet (being
// built, not placed anywhere) raises nothing, and hears of its size once when
// it gets a parent.
TEST_F(Bounds, ResizeWaitsForTheWindow) {
    auto* loose = new TPanel(host);
    int resizes = 0;
    loose->OnResize = [&](TObject*) { ++resizes; };
    loose->SetBounds(0, 0, 150, 150);
    // Two size changes without a window must end in a single event once the parent is set.
    loose->SetWidth(160);
    EXPECT_EQ(resizes, 0);
    loose->SetParent(host);
    EXPECT_EQ(resizes, 1);
    loose->SetParent(nullptr);
    loose->SetParent(host);  // the window was made before
    EXPECT_EQ(resizes, 1);

    int hostResizes = 0;
    host->OnResize = [&](TObject*) { ++hostResizes; };
    // The host has no parent, so its window comes only with ShowHost, which then reports the
    // changed size once.
    host->SetWidth(390);
    EXPECT_EQ(hostResizes, 0);
    ShowHost();  // shown on its own: a top-level window
    EXPECT_EQ(hostResizes, 1);
}

TEST_F(Bounds, AResizeOfAShownWindowReachesTheControl) {
    ShowHost();
    int resizes = 0;
    host->OnResize = [&](TObject*) { ++resizes; };
    host->SetBounds(0, 0, 320, 200);
    // Lets events still queued by the window arrive before counting; the setter and the window's
    // own event must not both raise OnResize.
    Application->ProcessMessages();
    EXPECT_EQ(resizes, 1);
    EXPECT_EQ(host->ClientWidth(), 320);
    EXPECT_EQ(host->ClientHeight(), 200);
}

TEST_F(Bounds, PanelClientAreaLiesInsideBorderBevelsAndBorderWidth) {
    host->SetBorderStyle(bsSingle);
    host->SetBevelOuter(bvRaised);
    host->SetBevelInner(bvLowered);
    host->SetBevelWidth(2);
    host->SetBorderWidth(3);
    const TRect r = host->ClientRect();
    // Border 1, two bevels of 2 and a border width of 3 make 8 pixels on each side, so both
    // dimensions lose 16.
    EXPECT_EQ(r.Left, 1 + 2 + 2 + 3);
    EXPECT_EQ(r.Right, 400 - 8);
    EXPECT_EQ(host->ClientHeight(), 300 - 16);
}

TEST_F(Bounds, VisibilityFollowsTheParent) {
    auto* child = new TPanel(host);
    child->SetParent(host);
    EXPECT_FALSE(child->Showing());  // the host is not shown yet
    ShowHost();
    EXPECT_TRUE(child->Showing());
    // Hide clears the child's own Visible, whereas before ShowHost only Showing was false because
    // of the parent.
    child->Hide();
    EXPECT_FALSE(child->Showing());
    EXPECT_FALSE(child->Visible());
}

TEST_F(Bounds, ParentColorAndParentFontFollowTheParentUntilSetThemselves) {
    auto* child = new TPanel(host);
    child->SetParent(host);
    host->SetColor(clRed);
    EXPECT_EQ(child->Color(), clRed);
    // Setting a colour of its own clears ParentColor, so the host's later green no longer reaches
    // the child.
    child->SetColor(clBlue);
    EXPECT_FALSE(child->ParentColor());
    host->SetColor(clGreen);
    EXPECT_EQ(child->Color(), clBlue);

    host->Font().SetName("Arial");
    EXPECT_EQ(child->Font().Name(), "Arial");
    EXPECT_TRUE(child->ParentFont());
    // Changing just the size detaches the whole font: the name stays at the inherited Arial when
    // the host moves to Courier New.
    child->Font().SetSize(20);
    EXPECT_FALSE(child->ParentFont());
    host->Font().SetName("Courier New");
    EXPECT_EQ(child->Font().Name(), "Arial");
}

}  // namespace
