// Panels in running text: the panel control's defaults, the attributes, the
// host's create and destroy events, placing on screen, the printed
// placeholder and the print copy.

#include "engine/builder/parse_entry.h"
#include "engine/text/text_section.h"
#include "image_fixture.h"

using namespace docimg;

namespace {

constexpr int kW = 300;
constexpr int kH = 200;

// Gives the document a parent for its panel controls and offers the two steps the tests share:
// parsing HTML, and laying out and painting on a silver ground. Silver is not used by the panels
// here, so a silver pixel means that nothing was drawn there.
class PanelInText : public ImageFixture {
  protected:
    void SetUp() override {
        ImageFixture::SetUp();
        // New panel controls take this panel as their parent, so it has to be set before a test
        // creates or parses any.
        doc.PaintPanel = &paintPanel;
        paintPanel.SetBounds(0, 0, kW, kH);
    }
    void Parse(const std::string& html) {
        ParseDocumentFromBuffer(&doc, &anchors, html.data(), static_cast<int>(html.size()), nullptr,
                                nullptr, nullptr);
    }
    // Takes the document as a parameter because the print test paints both the screen document and
    // its copy. Layout comes first, since Draw uses the positions it sets.
    void LayOutAndPaint(TSectionList& d, TBitmap& bmp) {
        int maxWidth = 0, cursor = 0;
        d.Layout(&measure.Canvas(), 0, kW, maxWidth, cursor);
        bmp.SetSize(kW, kH);
        bmp.Canvas().Brush().SetColor(clSilver);
        bmp.Canvas().FillRect(Rect(0, 0, kW, kH));
        d.Draw(&bmp.Canvas(), Rect(0, 0, kW, kH), kW, 0, 0);
    }
    static TPanelObj* Panel(const TSectionList& d, int index) {
        // The list hands out a general pointer, so the cast relies on the list holding panel
        // objects and nothing else.
        return static_cast<TPanelObj*>(d.Panels.Items(index));
    }
    // The panels of a print copy are in no list: found through the blocks.
    static std::vector<TPanelObj*> BlockPanels(const TSectionList& d) {
        std::vector<TPanelObj*> out;
        // Goes through the text blocks and picks the panels from their image lists, in document
        // order. Blocks of other kinds and ordinary images fail the casts and are passed over.
        for (int i = 0; i < d.Count(); ++i)
            if (auto* text = dynamic_cast<TSection*>(d.Section(i)))
                for (int j = 0; j < text->Images().Count(); ++j)
                    if (auto* panel = dynamic_cast<TPanelObj*>(text->Images().Object(j)))
                        out.push_back(panel);
        return out;
    }
    TPanel paintPanel{nullptr};
    TStringList anchors;
};

}  // namespace

TEST_F(PanelInText, ANewPanelHasItsDefaultsAndWaitsOutOfSight) {
    TPanelObj panel(&doc, 4, nullptr, nullptr);
    ASSERT_NE(panel.Panel, nullptr);
    const TqnPanel& p = *panel.Panel;
    EXPECT_EQ(p.Parent(), &paintPanel);
    // Until it is painted for the first time the control is parked at -400, -400, outside its
    // parent's area, so it cannot flash up in a wrong place.
    EXPECT_EQ(p.Left(), -400);
    EXPECT_EQ(p.Top(), -400);
    EXPECT_EQ(p.Width(), 30);
    EXPECT_EQ(p.Height(), 20);
    EXPECT_EQ(p.Color(), clWhite);
    EXPECT_EQ(p.BevelOuter(), bvNone);
    EXPECT_EQ(p.BorderStyle(), bsSingle);
    EXPECT_FALSE(p.Ctl3D());
    EXPECT_FALSE(p.ParentCtl3D());
    EXPECT_TRUE(p.Caption().empty());
    EXPECT_TRUE(p.ShowPanel);
    EXPECT_EQ(panel.ObjWidth, 30);
    EXPECT_EQ(panel.ObjHeight, 20);
    EXPECT_EQ(panel.ObjAlign, TFloatingObj::AlignBottom);
    EXPECT_EQ(panel.HSpace, 5);
    EXPECT_EQ(panel.Pos, 4);
    // The constructor enters the object in the document's list by itself.
    ASSERT_EQ(doc.Panels.Count(), 1);
    EXPECT_EQ(doc.Panels.Items(0), &panel);
}

TEST_F(PanelInText, AttributesAndTheHostsEvents) {
    // The first case sets everything, and its HSpace of -33 comes out as 20. The second shows the
    // fallbacks: the name "1 bad" leaves the name empty, "50%" counts as 50 pixels, the missing
    // height stays at 20 and the missing HSpace at 5.
    struct Case {
        const char* label;
        std::vector<Attr> attrs;
        std::string name;
        std::string src;
        int width, height;
        uint8_t align;
        int hspace;
    } cases[] = {
        {"size, name, source, float",
         {{AttrName, 0, "Clock1"},
          {AttrSrc, 0, "clock"},
          {AttrWidth, 120, "120"},
          {AttrHeight, 45, "45"},
          {AttrAlign, 0, "left"},
          {AttrHSpace, -33, "-33"}},
         "Clock1",
         "clock",
         120,
         45,
         TFloatingObj::AlignLeft,
         20},
        {"an invalid name is ignored; no percentages",
         {{AttrName, 0, "1 bad"}, {AttrWidth, 50, "50%"}, {AttrAlign, 0, "absmiddle"}},
         "",
         "",
         50,
         20,
         TFloatingObj::AlignMiddle,
         5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::string> created;
        TPanel* createdPanel = nullptr;
        // The event fires inside the TPanelObj constructor. The handlers refer to locals of this
        // pass, so the panel has to be created and destroyed within it.
        doc.OnPanelCreate = [&](TObject* sender, const std::string& src, TPanel* panel) {
            EXPECT_EQ(sender, &viewer);
            created.push_back(src);
            createdPanel = panel;
            // The host sees the attributes' size first.
            EXPECT_EQ(panel->Width(), c.width);
        };
        int destroyed = 0;
        doc.OnPanelDestroy = [&](TObject* sender, TPanel* panel) {
            EXPECT_EQ(sender, &viewer);
            EXPECT_EQ(panel, createdPanel);
            ++destroyed;
        };
        auto attributes = std::make_unique<TAttributeList>();
        for (const Attr& a : c.attrs)
            attributes->Add(std::make_unique<TAttribute>(a.symbol, a.value, a.text));
        auto panel = std::make_unique<TPanelObj>(&doc, 0, attributes.get(), nullptr);
        // Exactly one event for each panel, and the control it passed is the one the object owns.
        ASSERT_EQ(created.size(), 1u);
        EXPECT_EQ(created[0], c.src);
        EXPECT_EQ(createdPanel, panel->Panel.get());
        EXPECT_EQ(panel->Panel->Name(), c.name);
        EXPECT_EQ(panel->ObjWidth, c.width);
        EXPECT_EQ(panel->ObjHeight, c.height);
        EXPECT_EQ(panel->ObjAlign, c.align);
        EXPECT_EQ(panel->HSpace, c.hspace);
        // Destroying the object fires the destroy event and takes the object out of the document's
        // list.
        panel.reset();
        EXPECT_EQ(destroyed, 1);
        EXPECT_EQ(doc.Panels.Count(), 0);
    }
}

TEST_F(PanelInText, TheHostsSizeIsTheObjectsSize) {
    // The tag gives no size, so the panel would be 30 by 20. The object must read the size back
    // after the event; otherwise layout would reserve room for the old one.
    doc.OnPanelCreate = [](TObject*, const std::string&, TPanel* panel) {
        panel->SetBounds(0, 0, 77, 33);
    };
    Parse("<p>a <panel alt=\"clock\"> b</p>");
    ASSERT_EQ(doc.Panels.Count(), 1);
    EXPECT_EQ(Panel(doc, 0)->ObjWidth, 77);
    EXPECT_EQ(Panel(doc, 0)->ObjHeight, 33);
    EXPECT_EQ(Panel(doc, 0)->Alt, "clock");
}

TEST_F(PanelInText, PaintingMovesThePanelIntoPlaceUnlessTheHostHidIt) {
    doc.OnPanelCreate = [](TObject*, const std::string& src, TPanel* panel) {
        if (src == "hidden") static_cast<TqnPanel*>(panel)->ShowPanel = false;
    };
    // Three situations in one page: a panel within a line, one that the host turns off, and one
    // that floats to the right.
    Parse(
        "<p>text <panel src=shown width=40 height=20 align=top> more "
        "<panel src=hidden></p><p><panel src=float align=right width=50 height=30>x</p>");
    ASSERT_EQ(doc.Panels.Count(), 3);
    TBitmap bmp;
    LayOutAndPaint(doc, bmp);
    TqnPanel& shown = *Panel(doc, 0)->Panel;
    TqnPanel& hidden = *Panel(doc, 1)->Panel;
    TqnPanel& floating = *Panel(doc, 2)->Panel;
    EXPECT_TRUE(Panel(doc, 0)->Drawn);
    EXPECT_TRUE(shown.Visible());
    // The word before the panel pushes it away from the left edge, so a left of zero would mean
    // that it was not placed.
    EXPECT_GT(shown.Left(), 0);
    EXPECT_GE(shown.Top(), 0);
    EXPECT_FALSE(hidden.Visible());
    // The right float stands flush with the right edge.
    EXPECT_EQ(floating.Left() + floating.Width(), kW);
    EXPECT_TRUE(floating.Visible());
}

TEST_F(PanelInText, ThePrintCopyPrintsPlaceholdersAndLeavesTheScreenAlone) {
    doc.OnPanelCreate = [](TObject*, const std::string& src, TPanel* panel) {
        panel->SetColor(clAqua);
        if (src == "hidden") static_cast<TqnPanel*>(panel)->ShowPanel = false;
    };
    int destroyed = 0;
    doc.OnPanelDestroy = [&](TObject*, TPanel*) { ++destroyed; };
    // Both panels have the same size and stand side by side, so the hidden one begins 60 pixels
    // right of the shown one.
    Parse(
        "<p><panel src=shown width=60 height=40 align=top alt=\"On paper\">"
        "<panel src=hidden width=60 height=40 align=top></p>");
    TBitmap screen;
    LayOutAndPaint(doc, screen);
    TqnPanel& original = *Panel(doc, 0)->Panel;
    const int left = original.Left(), top = original.Top();
    {
        // The inner block ends the copy's life before the destroy count is checked, so events from
        // its destructor would be counted too.
        std::unique_ptr<TSectionList> copy = TSectionList::CreateClone(doc);
        copy->Printing = true;
        const std::vector<TPanelObj*> panels = BlockPanels(*copy);
        ASSERT_EQ(panels.size(), 2u);
        // A copied panel belongs to no document, which is why it is missing from the copy's list
        // and has to be found through the blocks.
        EXPECT_EQ(panels[0]->Document, nullptr);
        EXPECT_EQ(copy->Panels.Count(), 0);
        TqnPanel& printed = *panels[0]->Panel;
        EXPECT_EQ(printed.Color(), clAqua);
        EXPECT_EQ(printed.Width(), 60);
        EXPECT_FALSE(panels[1]->Panel->ShowPanel);
        TBitmap paper;
        LayOutAndPaint(*copy, paper);
        // The copy's panel control never shows; the screen's stays put.
        EXPECT_FALSE(printed.Visible());
        EXPECT_TRUE(original.Visible());
        EXPECT_EQ(original.Left(), left);
        EXPECT_EQ(original.Top(), top);
        // A black frame filled with the panel's colour, where the panel stands.
        const int x = left, y = top;
        // Row 20 is halfway down the 40 pixel panel. Columns x and x + 59 are the first and last
        // of its 60, so both sides of the frame are hit, and the point 5 pixels in lies on the
        // fill.
        EXPECT_EQ(paper.Pixel(x, y + 20), clBlack);
        EXPECT_EQ(paper.Pixel(x + 5, y + 5), clAqua);
        EXPECT_EQ(paper.Pixel(x + 59, y + 20), clBlack);
        // The hidden panel prints nothing: the page shows where it stands.
        EXPECT_EQ(paper.Pixel(x + 60 + 5, y + 5), clSilver);
        EXPECT_EQ(paper.Pixel(x + 60 + 30, y + 20), clSilver);
    }
    // The copy fires no destroy events.
    EXPECT_EQ(destroyed, 0);
    // The document's own two panels go now, while the counter their handler refers to still
    // exists.
    doc.Clear();
    EXPECT_EQ(destroyed, 2);
}

TEST_F(PanelInText, APanelScrolledOutOfSightIsHidden) {
    // The image 600 pixels high pushes the second panel far below the 200 pixel window while the
    // first stays at the top.
    Parse(
        "<p><panel width=40 height=20></p><p><img src=tall.bmp width=10 height=600></p>"
        "<p><panel width=40 height=20></p>");
    ServeBitmaps(10, 10);
    TBitmap bmp;
    LayOutAndPaint(doc, bmp);
    ASSERT_EQ(doc.Panels.Count(), 2);
    TqnPanel& top = *Panel(doc, 0)->Panel;
    TqnPanel& bottom = *Panel(doc, 1)->Panel;
    EXPECT_TRUE(top.Visible());
    // Scrolling by 500 puts the first panel above the window and brings the second into it.
    // Drawing alone has to update both; there is no new layout.
    doc.SetYOffset(500);
    doc.Draw(&bmp.Canvas(), Rect(0, 0, kW, kH), kW, 0, 0);
    EXPECT_FALSE(top.Visible());
    EXPECT_TRUE(bottom.Visible());
    EXPECT_GE(bottom.Top(), 0);
    EXPECT_LT(bottom.Top(), kH);
}
