#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cell_fixture.h"
#include "engine/blocks/preformatted.h"
#include "engine/blocks/simple_blocks.h"
#include "engine/document/section_list.h"
#include "engine/document/url_target.h"
#include "engine/objects/animated_image.h"
#include "engine/objects/floating_objects.h"
#include "engine/objects/form_controls.h"
#include "platform/graphics/bitmap.h"
#include "platform/runtime/string_list.h"
#include "platform/system/clipboard.h"
#include "platform/windowing/timer.h"

namespace {

// A GIF as the animation timer sees it.
class StandInGif : public TAnimatedImage {
  public:
    // Keeps the last argument beside the count, so a test can tell a GIF restarted from one merely
    // reset and held still.
    void RestartAnimation(bool animate) override {
        ++Restarts;
        Animating = animate;
    }
    // The repaint callback is ignored, so a step leaves no trace but the count.
    void StepAnimation(const std::function<void(const TRect&)>&) override { ++Steps; }
    int Restarts = 0;
    bool Animating = false;
    int Steps = 0;
};

// A table: a block with a cell of its own, whose layout can fail.
class StandInTable : public TSectionBase, public CellContainer {
  public:
    explicit StandInTable(TSectionList* doc)
        : TSectionBase(doc), Cell(std::make_unique<TCell>(doc)) {
        SectionHeight = 30;
    }
    // Through these two the document reaches the cell inside the block, which it needs in order to
    // find everything that belongs to a table it removes.
    int CellCount() const override { return 1; }
    TCell* CellAt(int) const override { return Cell.get(); }
    int Layout(TCanvas* canvas, int y, IndentManager&, int& maxWidth, int& cursor) override {
        // Thrown before the cell is laid out, so nothing inside a failing table ever gets lines.
        // The document's layout catches it and removes the block.
        if (Fails) throw EProcessError("Table has too many Columns");
        // The cell is always 100 wide, whatever width the document is laid out in.
        return Cell->Layout(canvas, y, 100, maxWidth, cursor);
    }
    std::unique_ptr<TCell> Cell;
    bool Fails = false;
};

class DocumentRootTest : public CellFixture {
  public:
    // Adds a block with a single run of text, to the given cell or, without one, to the document
    // itself. With `link` the run becomes a hyperlink and is entered in the document's LinkList.
    TSection* Text(const std::string& text, TCell* cell = nullptr, const char* link = nullptr) {
        TUrlTarget url;
        if (link) url.Url = link;
        auto block = std::make_unique<TSection>(&doc, 0, font, link ? &url : nullptr, 1);
        AddText(*block, text);
        return Join(std::move(block), cell);
    }
};

// Plants a pointer into the table in each list and field of the document that can hold one, next
// to entries that lead elsewhere. After the failed layout the first kind must be gone and the
// second kind untouched.
TEST_F(DocumentRootTest, FailedTableLeavesNothingPointingIntoIt) {
    auto tableBlock = std::make_unique<StandInTable>(&doc);
    // Taken before the block is handed to the document. Once LayOut has dropped the table,
    // `table`, `inner`, `linked` and `image` may dangle, so the checks use only objects outside
    // it.
    StandInTable* table = tableBlock.get();
    TCell* inner = table->Cell.get();
    TSection* linked = Text("x", inner, "a.htm");
    TImageObj* image = linked->AddImage(nullptr, inner, 1);
    linked->AddPanel(nullptr, inner, 2);
    auto* radio = &MakeFormControl<TRadioButtonFormControlObj>(&doc, 3, nullptr, inner);
    // This control is not placed in the cell, but its MyImage is. It shows that references from
    // outside are cut too, not only the contents of the table.
    auto* imageInput = &MakeFormControl<TImageFormControlObj>(&doc, 4, nullptr);
    imageInput->MyImage = image;
    doc.AddSection(std::move(tableBlock));
    TSection* after = Text("after");

    TStringList anchors;
    anchors.AddObject("TOP", after);
    anchors.AddObject("INSIDE", linked);
    doc.AnchorList = &anchors;
    doc.MissingImages.AddObject("pic.gif", image);
    StandInGif gifInside, gifOutside;
    // Holder is what ties a GIF to the image object showing it. `gifOutside` has none and must
    // stay in the list.
    gifInside.Holder = image;
    doc.GIFs = {&gifInside, &gifOutside};
    doc.ActiveLink = linked->Fonts.Run(0);
    doc.ActiveImage = image;
    ASSERT_EQ(doc.LinkList->Count(), 1);
    ASSERT_EQ(doc.Panels.Count(), 1);

    table->Fails = true;
    bool laidOutWhenShown = false;
    // Runs at the moment the box appears. One line at Y 0 means that the table had already gone
    // and the block behind it had moved up into its place.
    OnMessage = [&] { laidOutWhenShown = after->Lines.Count() == 1 && after->YPosition == 0; };
    LayOut(300);

    ASSERT_EQ(doc.Count(), 1);
    EXPECT_EQ(doc.Section(0), after);
    EXPECT_EQ(doc.LinkList->Count(), 0);
    EXPECT_EQ(doc.Panels.Count(), 0);
    EXPECT_EQ(doc.ActiveLink, nullptr);
    EXPECT_EQ(doc.ActiveImage, nullptr);
    EXPECT_EQ(doc.MissingImages.Count(), 0);
    EXPECT_EQ(doc.GIFs, std::vector<TAnimatedImage*>{&gifOutside});
    ASSERT_EQ(anchors.Count(), 1);
    EXPECT_EQ(anchors[0], "TOP");
    // The control outlives the cell it stood in, so its pointer is set to null instead of being
    // left to dangle.
    EXPECT_EQ(radio->Cell, nullptr);
    EXPECT_EQ(imageInput->MyImage, nullptr);
    // The controls live on in their form.
    EXPECT_EQ(doc.FormControls->Count(), 2);
    // One box, once the whole document had been laid out.
    EXPECT_EQ(messages, std::vector<std::string>{"Table has too many Columns"});
    EXPECT_TRUE(laidOutWhenShown);
    // The anchor list and the GIFs are local to this test while the document belongs to the
    // fixture and lives longer, so it must let go of them here.
    doc.AnchorList = nullptr;
    doc.GIFs.clear();
}

TEST_F(DocumentRootTest, SeveralFailuresInOneLayoutShowOneBox) {
    for (int i = 0; i < 3; ++i) {
        auto table = std::make_unique<StandInTable>(&doc);
        table->Fails = true;
        doc.AddSection(std::move(table));
        StandIn(10);
    }
    EXPECT_EQ(LayOut(300), 30);
    EXPECT_EQ(doc.Count(), 3);
    EXPECT_EQ(messages.size(), 1u);
}

// The timer exists after any screen layout but is enabled only if there is a GIF to step. A print
// copy gets none, even with a GIF in it.
TEST_F(DocumentRootTest, AnimationTimerRunsOnlyWhileGifsAreShown) {
    struct Case {
        const char* name;
        bool printing;
        int gifs;
        bool timer;
        bool enabled;
    };
    const Case cases[] = {{"screen, no GIF", false, 0, true, false},
                          {"screen, one GIF", false, 1, true, true},
                          {"screen, two GIFs", false, 2, true, true},
                          {"print copy with a GIF", true, 1, false, false}};
    for (const Case& c : cases) {
        // Clear drops the timer, so each row starts without one and cannot pass on what an earlier
        // row left.
        doc.Clear();
        EXPECT_EQ(doc.AnimationTimer, nullptr) << c.name;
        doc.Printing = c.printing;
        StandIn(10);
        // Created at its full size, because the document keeps the addresses of the elements and a
        // growing vector would move them.
        std::vector<StandInGif> gifs(static_cast<size_t>(c.gifs));
        for (StandInGif& g : gifs) doc.GIFs.push_back(&g);
        LayOut(300);
        ASSERT_EQ(doc.AnimationTimer != nullptr, c.timer) << c.name;
        if (c.timer) {
            EXPECT_EQ(doc.AnimationTimer->Enabled(), c.enabled) << c.name;
            EXPECT_EQ(doc.AnimationTimer->Interval(), 50u) << c.name;
            // The document is the only owner.
            EXPECT_EQ(doc.AnimationTimer->Owner(), nullptr) << c.name;
        }
        for (StandInGif& g : gifs) {
            // A layout restarts each GIF exactly once, in a print copy too; there the argument is
            // false, which holds the picture still.
            EXPECT_EQ(g.Restarts, 1) << c.name;
            EXPECT_EQ(g.Animating, !c.printing) << c.name;
        }
        doc.GIFs.clear();
        doc.Printing = false;
    }
}

TEST_F(DocumentRootTest, TimerSurvivesLayoutsAndGoesWithClear) {
    StandIn(10);
    LayOut(300);
    TTimer* first = doc.AnimationTimer.get();
    LayOut(300);
    // A new layout reuses the timer it finds. Only the enabled state follows the GIF list, as the
    // third layout shows.
    EXPECT_EQ(doc.AnimationTimer.get(), first);
    StandInGif gif;
    doc.GIFs.push_back(&gif);
    LayOut(300);
    EXPECT_TRUE(doc.AnimationTimer->Enabled());
    doc.Clear();
    EXPECT_EQ(doc.AnimationTimer, nullptr);
    EXPECT_TRUE(doc.GIFs.empty());
}

TEST_F(DocumentRootTest, TickStepsOnlyTheGifsOfTheLastPaint) {
    StandIn(10);
    StandInGif shown, hidden;
    doc.GIFs = {&shown, &hidden};
    LayOut(300);
    // Both flags are raised by hand so that the paint has something to clear. No image object is
    // attached to these GIFs, so nothing sets the flags again.
    shown.Drawn = hidden.Drawn = true;
    // A paint clears the flags; the image objects set them again for what they draw.
    doc.Draw(&canvas, Rect(0, 0, 300, 300), 300, 0, 0);
    EXPECT_FALSE(shown.Drawn);
    EXPECT_FALSE(hidden.Drawn);
    EXPECT_TRUE(doc.AnimationTimer->Enabled());
    // Plays the part of an image object that was painted. From here `shown` counts as visible and
    // `hidden` does not.
    shown.Drawn = true;
    // Fires the tick directly instead of waiting for real time. Two calls give two steps, and
    // Drawn survives a tick, since only a paint clears it.
    doc.AnimationTimer->Timer();
    doc.AnimationTimer->Timer();
    EXPECT_EQ(shown.Steps, 2);
    EXPECT_EQ(hidden.Steps, 0);
    EXPECT_EQ(doc.AnimationTimer->Interval(), 50u);
    doc.Printing = true;
    // A tick that reaches a printing document does nothing, so the count stays at 2 although
    // `shown` is still marked as drawn.
    doc.AnimationTimerTick();
    EXPECT_EQ(shown.Steps, 2);
    doc.GIFs.clear();
}

TEST_F(DocumentRootTest, CopyForPrintingTakesEachSettingAndNothingElse) {
    doc.ShowImages = true;
    doc.YOffset = 120;
    doc.YOffsetChanged = true;
    doc.SelBegin = 3;
    doc.SelEnd = 9;
    // The first eight arguments end up in FontName, PreFontName, FontSize, FontColor,
    // HotSpotColor, VisitedColor, HoverColor and Background. The colours all differ, so a copy
    // that swaps two of them is noticed.
    doc.SetFonts("Arial", "Courier New", 10, 0x123456, 0x654321, 0x111111, 0x222222, 0x333333,
                 true);
    doc.Charset = 238;
    doc.LinkStyle = {fsBold};
    doc.PrintTableBackground = true;
    TComponent viewer(nullptr);
    doc.TheOwner = &viewer;
    int bitmapRequests = 0, imageRequests = 0, expansions = 0, clicks = 0;
    doc.OnBitmapRequest = [&](TObject*, const std::string&, TBitmap*&, TColor&) {
        ++bitmapRequests;
    };
    doc.OnImageRequest = [&](TObject*, const std::string&, TMemoryStream*&) { ++imageRequests; };
    doc.OnExpandName = [&](TObject*, const std::string&, std::string&) { ++expansions; };
    doc.OnObjectClick = [&](TObject*, TObject*, const std::string&) { ++clicks; };
    doc.OnBackgroundChange = [](TSectionList*) {};
    doc.OnFormSubmit = [](TObject*, const std::string&, const std::string&, const std::string&,
                          const std::string&, std::unique_ptr<TStringList>) {};
    doc.OnControlEnter = [](TFormControlObj*) {};
    // The background, the caret and the event handlers for forms and controls are set only so that
    // the copy can be seen to leave them out.
    doc.SetBackgroundImageName("back.gif");
    doc.BackgroundLoaded = true;
    doc.ShowDummyCaret = true;
    doc.AddSection(std::make_unique<TParagraphSpace>(&doc));
    Text("abc", nullptr, "u.htm");
    LayOut(300);

    auto copy = TSectionList::CreateClone(doc);
    const TSectionList& c = *copy;
    EXPECT_TRUE(c.ShowImages);
    EXPECT_EQ(c.YOffset, 120);
    EXPECT_TRUE(c.YOffsetChanged);
    EXPECT_EQ(c.SelBegin, 3);
    EXPECT_EQ(c.SelEnd, 9);
    EXPECT_EQ(c.FontName, "Arial");
    EXPECT_EQ(c.PreFontName, "Courier New");
    EXPECT_EQ(c.FontSize, 10);
    EXPECT_EQ(c.FontColor, 0x123456);
    EXPECT_EQ(c.HotSpotColor, 0x654321);
    EXPECT_EQ(c.VisitedColor, 0x111111);
    EXPECT_EQ(c.HoverColor, 0x222222);
    EXPECT_EQ(c.Background, 0x333333);
    EXPECT_EQ(c.Charset, 238);
    EXPECT_TRUE(c.LinkStyle.Contains(fsBold));
    EXPECT_FALSE(c.LinkStyle.Contains(fsUnderline));
    EXPECT_TRUE(c.PrintTableBackground);
    EXPECT_EQ(c.TheOwner, &viewer);
    TBitmap* bitmap = nullptr;
    TColor color = 0;
    TMemoryStream* stream = nullptr;
    std::string name;
    // Comparing handlers is not possible, so each one is called through the copy. The counters
    // belong to this test, and one call each makes 1 + 1 + 1 + 1 = 4.
    c.OnBitmapRequest(nullptr, "a", bitmap, color);
    c.OnImageRequest(nullptr, "a", stream);
    c.OnExpandName(nullptr, "a", name);
    c.OnObjectClick(nullptr, nullptr, "");
    EXPECT_EQ(bitmapRequests + imageRequests + expansions + clicks, 4);
    // What belongs to the screen document stays behind.
    EXPECT_FALSE(c.OnBackgroundChange);
    EXPECT_FALSE(c.OnFormSubmit);
    EXPECT_FALSE(c.OnControlEnter);
    EXPECT_TRUE(c.BackgroundName.empty());
    EXPECT_FALSE(c.BackgroundLoaded);
    EXPECT_EQ(c.AnimationTimer, nullptr);
    EXPECT_EQ(c.FormControls, nullptr);
    EXPECT_EQ(c.LinkList, nullptr);
    EXPECT_EQ(c.Forms.Count(), 0);
    EXPECT_FALSE(c.OverLinksActive);
    EXPECT_FALSE(c.ShowDummyCaret);
    EXPECT_EQ(c.ClipBuffer, nullptr);
    // The blocks, in their own classes and with heights from the copy.
    ASSERT_EQ(c.Count(), 2);
    // The exact value is 140 / 12 = 11.67, which MulDiv rounds to the nearest whole number. The 10
    // is the copy's own font size.
    EXPECT_EQ(c.Section(0)->SectionHeight, 12);  // MulDiv(14, 10, 12)
    // A copied block has to name the copy as its document. With the old owner it would lay out and
    // paint with the screen document's state.
    EXPECT_EQ(c.Section(0)->Owner, copy.get());
    auto* text = dynamic_cast<TSection*>(c.Section(1));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text->Text()), "abc");
    // The run keeps its target although the copy has no LinkList to enter it in.
    EXPECT_EQ(text->Fonts.Run(0)->GetUrl(), "u.htm");
    // The copy lays out and is freed without touching the screen document.
    copy->Printing = true;
    int w = 0, k = 0;
    copy->Layout(&canvas, 0, 300, w, k);
    copy.reset();
    // Neither copying the linked run nor freeing it may touch the list of the screen document,
    // which still holds just its own link.
    EXPECT_EQ(doc.LinkList->Count(), 1);
}

TEST_F(DocumentRootTest, PrintTableBackgroundIsSetBeforeBlocksAreCopied) {
    // A block whose copy reads the document it is copied for, as table cells do.
    class Reader : public TSectionBase {
      public:
        using TSectionBase::TSectionBase;
        std::unique_ptr<TSectionBase> CreateClone(TSectionList* owner) const override {
            // The settings are read from the new document while its blocks are still being copied.
            // CreateClone therefore has to fill in the settings first; the other way round, a
            // block would see the defaults.
            auto copy = std::make_unique<Reader>(owner);
            copy->SawBackground = owner->PrintTableBackground;
            copy->SawFontSize = owner->FontSize;
            return copy;
        }
        bool SawBackground = false;
        int SawFontSize = 0;
    };
    doc.PrintTableBackground = true;
    doc.AddSection(std::make_unique<Reader>(&doc));
    auto copy = TSectionList::CreateClone(doc);
    auto* r = dynamic_cast<Reader*>(copy->Section(0));
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->SawBackground);
    EXPECT_EQ(r->SawFontSize, 12);
}

TEST_F(DocumentRootTest, ScrollingMarksControlsAndPanelsUndrawn) {
    TSection* block = Text("x");
    block->AddPanel(nullptr, &doc, 1);
    auto* panel = static_cast<TPanelObj*>(doc.Panels.Items(0));
    auto* shown = &MakeFormControl<TEditFormControlObj>(&doc, 2, nullptr, "text");
    auto* scrolledAway = &MakeFormControl<TEditFormControlObj>(&doc, 3, nullptr, "text");
    // The three flags put both controls in the state after a paint that showed them, without any
    // real window.
    for (TFormControlObj* c : {shown, scrolledAway}) {
        c->HasControl = true;
        c->Shown = true;
        c->Drawn = true;
    }
    panel->Drawn = true;
    LayOut(300);

    doc.SetYOffset(0);  // unchanged: nothing happens
    EXPECT_FALSE(doc.YOffsetChanged);
    EXPECT_TRUE(shown->Drawn);

    // A changed offset clears Drawn everywhere but leaves Shown alone: which controls have left
    // the window is known only after the next paint.
    doc.SetYOffset(1);
    EXPECT_TRUE(doc.YOffsetChanged);
    EXPECT_FALSE(shown->Drawn);
    EXPECT_FALSE(scrolledAway->Drawn);
    EXPECT_FALSE(panel->Drawn);
    // The paint finds one of them; the other has left the window.
    shown->Drawn = true;
    // After painting, Draw hides the controls whose Drawn is still false and clears
    // YOffsetChanged. The flag was set again by hand for `shown`, so only the other one loses
    // Shown.
    doc.Draw(&canvas, Rect(0, 0, 300, 300), 300, 0, 0);
    EXPECT_FALSE(doc.YOffsetChanged);
    EXPECT_TRUE(shown->Shown);
    EXPECT_FALSE(scrolledAway->Shown);
    // A print copy hides nothing.
    scrolledAway->Shown = true;
    doc.Printing = true;
    // Drawn is still false for this control, so on screen the call would hide it; Printing is the
    // only difference.
    doc.HideUndrawnControls();
    EXPECT_TRUE(scrolledAway->Shown);
}

TEST_F(DocumentRootTest, DrawSetsThePageBottom) {
    StandIn(10);
    LayOut(300);
    doc.YOffset = 500;
    doc.Draw(&canvas, Rect(0, 0, 300, 700), 300, 0, 0);
    // The offset plus the bottom of the paint rectangle: 500 + 700 = 1200, in document
    // coordinates.
    EXPECT_EQ(doc.PageBottom, 1200);
}

TEST_F(DocumentRootTest, PrintedPageEndsAtPageBreaksAndWholeLines) {
    // PageBottom is where the next printed page begins, in document coordinates. It is normally
    // `yOffset` plus the page height and moves up when something asks for an earlier end.
    struct Case {
        const char* name;
        int above;    // height of the block before the page break
        int yOffset;  // document Y at the page's top
        int pageBottom;
    };
    // Pages of 500 pixels.
    const Case cases[] = {{"page break in the middle of the page", 100, 0, 100},
                          {"page break 3 pixels below the page's top", 3, 0, 500},
                          {"page break 6 pixels below the page's top", 6, 0, 6},
                          {"page break on an earlier page", 100, 200, 700}};
    // A break 3 pixels below the page's top is passed over and the page runs its full 500, while
    // one at 6 ends the page there. Without such a margin, a break that ended the last page could
    // end this one as well. The last row starts at 200, past the break at 100, so its bottom is
    // 200 + 500 = 700.
    for (const Case& c : cases) {
        doc.Clear();
        doc.Printing = true;
        StandIn(c.above);
        doc.AddSection(std::make_unique<TPage>(&doc));
        // Taller than a page, so the end of the document never decides where a page ends.
        StandIn(600);
        LayOut(300);
        doc.YOffset = c.yOffset;
        doc.Draw(&canvas, Rect(0, 0, 300, 500), 300, 0, 0);
        EXPECT_EQ(doc.PageBottom, c.pageBottom) << c.name;
    }
    // A line that would cross the page's bottom starts the next page.
    doc.Clear();
    doc.Printing = true;
    std::vector<TPreFormated*> lines;
    for (int i = 0; i < 60; ++i) {
        auto block = std::make_unique<TPreFormated>(&doc, 0, preFont, nullptr, 1);
        AddText(*block, "line");
        lines.push_back(Join(std::move(block)));
    }
    LayOut(300);
    doc.YOffset = 0;
    TBitmap page(300, 100);
    doc.Draw(&page.Canvas(), Rect(0, 0, 300, 100), 300, 0, 0);
    const int h = lines[0]->SectionHeight;
    ASSERT_GT(h, 0);
    // The integer division counts the whole lines that fit. For a line height of 16 that is 100 /
    // 16 = 6 lines, so the page ends at 96 and the seventh line is left for the next one.
    EXPECT_EQ(doc.PageBottom, (100 / h) * h);
}

TEST_F(DocumentRootTest, BlocksPaintThroughTheDisplayPalette) {
    LOGPALETTE description;
    description.palNumEntries = 2;
    description.palPalEntry[1].peRed = 255;
    std::unique_ptr<TPaletteHandle> palette(CreatePalette(&description));
    // The palette selected in the DC, read by selecting another and restoring it.
    std::unique_ptr<TPaletteHandle> probe(CreatePalette(&description));
    // SelectPalette returns the palette it replaces, so two calls read the current one and put it
    // back.
    auto selected = [&](HDC dc) {
        HPALETTE current = SelectPalette(dc, probe.get(), true);
        SelectPalette(dc, current, true);
        return current;
    };
    HPALETTE whilePainting = nullptr;
    // Has to be read from inside a block's painting, because Draw restores the former palette
    // before it returns.
    StandIn(10)->OnDraw = [&](TCanvas& c) { whilePainting = selected(c.Handle()); };
    LayOut(300);
    TBitmap b(50, 50);
    HPALETTE before = selected(b.Canvas().Handle());
    doc.Palette = palette.get();
    doc.Draw(&b.Canvas(), Rect(0, 0, 50, 50), 50, 0, 0);
    EXPECT_EQ(whilePainting, palette.get());
    EXPECT_EQ(selected(b.Canvas().Handle()), before);
    // Without a display palette (deeper screens) the DC keeps its own.
    doc.Palette = nullptr;
    doc.Draw(&b.Canvas(), Rect(0, 0, 50, 50), 50, 0, 0);
    EXPECT_EQ(whilePainting, before);
}

TEST_F(DocumentRootTest, HoverFollowsTheLinkUnderTheMouse) {
    TSection* a = Text("a", nullptr, "a.htm");
    TSection* b = Text("b", nullptr, "b.htm");
    TFontObj* runA = a->Fonts.Run(0);
    TFontObj* runB = b->Fonts.Run(0);
    // Stand-ins for the text blocks' hit test, which names the link run found.
    StandInBlock* probe = StandIn(10);
    TFontObj* under = nullptr;
    // Does what a text block's own hit test would do. `under` is captured by reference, so each
    // row picks the link just by assigning it.
    probe->OnFindLink = [&](StandInBlock&) { doc.ActiveLink = under; };
    LayOut(300);
    const int probeY = doc.SectionTop(2) + 1;
    struct Case {
        const char* name;
        bool overLinksActive;
        TFontObj* under;
        bool hoverA, hoverB;
        TColor colorA;
    };
    // The rows build on each other: moving from a to b must also take the hover off a, which only
    // the row before has put there. In the last row the link is still reported as active, but with
    // hover colouring off neither run changes.
    const Case cases[] = {
        {"onto a", true, runA, true, false, clRed | 0x2000000},
        {"from a to b", true, runB, false, true, clBlue | 0x2000000},
        {"off every link", true, nullptr, false, false, clBlue | 0x2000000},
        {"hover colouring off", false, runA, false, false, clBlue | 0x2000000},
    };
    for (const Case& c : cases) {
        doc.OverLinksActive = c.overLinksActive;
        under = c.under;
        std::unique_ptr<TUrlTarget> url;
        TFormControlObj* control = nullptr;
        doc.FindLinkAt(&canvas, 1, probeY, url, control);
        EXPECT_EQ(doc.ActiveLink, c.under) << c.name;
        EXPECT_EQ(runA->Hover, c.hoverA) << c.name;
        EXPECT_EQ(runB->Hover, c.hoverB) << c.name;
        EXPECT_EQ(runA->TheFont->Color(), c.colorA) << c.name;
    }
    // A visited link shows the hover colour while hovered and the visited
    // colour after.
    runA->SetVisited(true);
    doc.OverLinksActive = true;
    // The first step moves onto no link, so run a shows its visited purple. Hovering over it turns
    // it red, and moving on to b brings back purple, not the blue it had before the visit.
    for (auto [link, color] : {std::pair{static_cast<TFontObj*>(nullptr), clPurple},
                               std::pair{runA, clRed}, std::pair{runB, clPurple}}) {
        under = link;
        std::unique_ptr<TUrlTarget> url;
        TFormControlObj* control = nullptr;
        doc.FindLinkAt(&canvas, 1, probeY, url, control);
        EXPECT_EQ(runA->TheFont->Color(), color | 0x2000000);
    }
}

TEST_F(DocumentRootTest, SectionTop) {
    StandIn(10);
    StandIn(0);
    StandIn(25);
    // The tops are 0, 10 and 10 + 0 = 10, the heights of the blocks before each one added up. A
    // negative index gives 0, and one past the end gives the top of the last block, so callers
    // need no range check.
    struct Case {
        int index, top;
    };
    for (const Case c :
         {Case{-3, 0}, Case{0, 0}, Case{1, 10}, Case{2, 10}, Case{3, 10}, Case{99, 10}})
        EXPECT_EQ(doc.SectionTop(c.index), c.top) << c.index;
    // With no last block to fall back on, the answer is 0.
    TSectionList empty;
    EXPECT_EQ(empty.SectionTop(5), 0);
}

TEST_F(DocumentRootTest, SetFontsCutsNamesAndRefreshesBlocks) {
    auto* space = Join(std::make_unique<TParagraphSpace>(&doc));
    int changes = 0;
    doc.OnBackgroundChange = [&](TSectionList* d) {
        EXPECT_EQ(d, &doc);
        ++changes;
    };
    const std::string longName(40, 'n');
    // Names are cut to 33 characters, here from 40 and 41. The paragraph space follows the new
    // size at once, without a layout: 14 × 24 / 12 = 28. The handler runs once for the whole call,
    // not once per setting.
    doc.SetFonts(longName, longName + "p", 24, clBlack, clBlue, clPurple, clRed, clYellow, false);
    EXPECT_EQ(doc.FontName, std::string(33, 'n'));
    EXPECT_EQ(doc.PreFontName.size(), 33u);
    EXPECT_EQ(space->SectionHeight, 28);
    EXPECT_EQ(doc.Background, clYellow);
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(doc.OverLinksActive);
}

TEST_F(DocumentRootTest, ClearEmptiesTheDocument) {
    TSection* linked = Text("x", nullptr, "a.htm");
    linked->AddPanel(nullptr, &doc, 1);
    MakeFormControl<TEditFormControlObj>(&doc, 2, nullptr, "text");
    StandInGif gif;
    doc.GIFs.push_back(&gif);
    // The document enters itself as the waiter, as it does for a late background.
    doc.MissingImages.AddObject("a.gif", &doc);
    doc.SetBackgroundImageName("b.gif");
    doc.BackgroundLoaded = true;
    doc.SelBegin = 1;
    doc.SelEnd = 4;
    doc.ActiveLink = linked->Fonts.Run(0);
    LayOut(300);
    doc.Clear();
    EXPECT_EQ(doc.Count(), 0);
    EXPECT_EQ(doc.Forms.Count(), 0);
    // FormControls and LinkList are emptied but still exist, unlike in a print copy, where both
    // are null. That is why the document can be filled again right away.
    EXPECT_EQ(doc.FormControls->Count(), 0);
    EXPECT_EQ(doc.LinkList->Count(), 0);
    EXPECT_EQ(doc.Panels.Count(), 0);
    EXPECT_EQ(doc.MissingImages.Count(), 0);
    EXPECT_TRUE(doc.GIFs.empty());
    EXPECT_EQ(doc.AnimationTimer, nullptr);
    EXPECT_EQ(doc.ActiveLink, nullptr);
    EXPECT_TRUE(doc.BackgroundName.empty());
    EXPECT_FALSE(doc.BackgroundLoaded);
    EXPECT_EQ(doc.SelBegin, 0);
    EXPECT_EQ(doc.SelEnd, 0);
    // The document is filled again as after its creation.
    Text("y");
    EXPECT_EQ(LayOut(300) > 0, true);
}

TEST_F(DocumentRootTest, CopyToClipboardPutsTheSelectionThere) {
    StandIn(10, 3);
    doc.AddSection(std::make_unique<TParagraphSpace>(&doc));
    doc.AddSection(std::make_unique<TPreFormated>(&doc, 0, preFont, nullptr, 1));
    StandIn(10, 3);
    LayOut(300);
    Clipboard().SetAsText("before");
    // An empty selection leaves the clipboard as it was instead of clearing it.
    doc.SelBegin = doc.SelEnd = 2;
    doc.CopyToClipboard();
    EXPECT_EQ(Clipboard().AsText(), "before");
    doc.SelEnd = 5;
    doc.CopyToClipboard();
    // The space and the blank line each end a line; the stand-ins copy nothing.
    EXPECT_EQ(Clipboard().AsText(), "\r\n\r\n");
    // ClipBuffer exists only while the blocks write into it, and the call drops it once the text
    // has been handed over.
    EXPECT_EQ(doc.ClipBuffer, nullptr);
}

}  // namespace
