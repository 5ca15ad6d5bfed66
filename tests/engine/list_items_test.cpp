#include "engine/blocks/list_items.h"

#include <gtest/gtest.h>

#include <string>

#include "cell_fixture.h"
#include "engine/blocks/preformatted.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/gdi.h"

namespace {

class ListItemsTest : public CellFixture {
  public:
    static constexpr int Width = 300;
    static constexpr int Height = 40;

    // Sizes the bitmap and fills it with one colour. InkLeftOf counts each pixel that differs from
    // that colour, so both must be given the same page.
    void Clean(TBitmap& b, TColor page) {
        b.SetSize(Width, Height);
        b.Canvas().Brush().SetColor(page);
        b.Canvas().FillRect(Rect(0, 0, Width, Height));
    }
    // Lays the document out and paints it on a page of the colour.
    void Paint(TBitmap& b, TColor page = clWhite) {
        LayOut(Width);
        Clean(b, page);
        doc.Draw(&b.Canvas(), Rect(0, 0, Width, Height), Width, 0, 0);
    }
    // Pixels other than the page colour left of the item's text edge.
    static int InkLeftOf(TBitmap& b, int right, TColor page = clWhite) {
        int n = 0;
        // The mask reduces the page colour to its three colour bytes, the form in which Pixel is
        // compared here.
        for (int y = 0; y < b.Height(); ++y)
            for (int x = 0; x < right; ++x)
                if (b.Pixel(x, y) != (page & 0xFFFFFF)) ++n;
        return n;
    }
};

TEST_F(ListItemsTest, KindsSetTheMarker) {
    auto u = std::make_unique<TUListItem>(&doc, 1, font, nullptr);
    auto d = std::make_unique<TDListItem>(&doc, 1, font, nullptr);
    auto o = std::make_unique<TOListItem>(&doc, 2, 4, 'i', font, nullptr);
    EXPECT_EQ(u->ListType, 2);
    EXPECT_EQ(d->ListType, 3);
    EXPECT_EQ(o->ListType, 1);
    EXPECT_EQ(o->Number, 4);
    EXPECT_EQ(o->ListNumType(), 'i');
    EXPECT_EQ(o->Indent(), 70);
    EXPECT_EQ(u->Justify, 1);
}

TEST_F(ListItemsTest, CopiesKeepKindNumberAndPlainness) {
    auto* plain = Join(std::make_unique<TUListItem>(&doc, 1, font, nullptr));
    // Plain is set after construction, so the copy has to carry it over as a field of its own; the
    // constructor arguments alone would not bring it back.
    plain->Plain = true;
    AddText(*plain, "a");
    AddText(*Join(std::make_unique<TDListItem>(&doc, 1, font, nullptr)), "b");
    AddText(*Join(std::make_unique<TOListItem>(&doc, 1, 7, 'A', font, nullptr)), "c");
    auto copy = TSectionList::CreateClone(doc);
    ASSERT_EQ(copy->Count(), 3);
    // The casts prove that the copy keeps the class of each item, not just its text.
    auto* u = dynamic_cast<TUListItem*>(copy->Section(0));
    ASSERT_NE(u, nullptr);
    EXPECT_TRUE(u->Plain);
    EXPECT_TRUE(u->IsPlainItem());
    EXPECT_NE(dynamic_cast<TDListItem*>(copy->Section(1)), nullptr);
    auto* o = dynamic_cast<TOListItem*>(copy->Section(2));
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->NumType, 'A');
    EXPECT_EQ(o->Number, 7);
    EXPECT_EQ(o->ListType, 1);
}

TEST_F(ListItemsTest, NumberedMarkersDrawTheirTextAndAPeriod) {
    struct Case {
        char numType;
        int number;
        const char* marker;
    };
    // Besides ordinary values the cases hold the limits. Roman 24 is drawn as XX and letter 30 as
    // Z, so numbers past the end of a series stay at its last marker. Zero, negative numbers and
    // an unknown type such as 'x' are drawn as decimals.
    const Case cases[] = {{'i', 4, "iv."},  {'a', 3, "c."}, {'I', 24, "XX."}, {'A', 30, "Z."},
                          {'1', 12, "12."}, {'x', 5, "5."}, {'i', 0, "0."},   {'A', -1, "-1."}};
    for (const Case& c : cases) {
        doc.Clear();
        auto* item =
            Join(std::make_unique<TOListItem>(&doc, 2, c.number, c.numType, font, nullptr));
        AddText(*item, "Item");
        TBitmap actual;
        Paint(actual);
        const int mx = item->LeftEdgeAtTop;
        // Level 2 puts the text edge at 2 * 35 = 70, which leaves the marker room inside the
        // bitmap.
        ASSERT_EQ(mx, 70);

        // The marker as it must look: right end 5 pixels before the text, on
        // the first line's baseline, in the item's first font.
        TBitmap expected;
        Clean(expected, clWhite);
        const LineRec& line = *item->Line(0);
        const std::string text = c.marker;
        const int w = W(text, *item->FirstFont());
        HDC dc = expected.Canvas().Handle();
        SelectObject(dc, item->FirstFont()->Handle());
        SetTextAlign(dc, TA_BASELINE | TA_LEFT);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, item->FirstFont()->Color());
        ExtTextOut(dc, mx - w - 5, line.SpaceBefore + line.LineHt - line.Descent, 0, nullptr,
                   text.data(), static_cast<int>(text.size()), nullptr);

        // Guards the comparison below: if the expected marker were blank or lay outside the strip,
        // two empty strips would match and prove nothing.
        EXPECT_GT(InkLeftOf(expected, mx), 0) << c.marker;
        int differing = 0;
        // The comparison stops at the text edge, because the expected bitmap holds the marker but
        // not the word "Item".
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < mx; ++x)
                if (actual.Pixel(x, y) != expected.Pixel(x, y)) ++differing;
        EXPECT_EQ(differing, 0) << c.marker;
    }
}

TEST_F(ListItemsTest, DefinitionAndPlainItemsDrawNoMarker) {
    struct Case {
        const char* name;
        std::function<std::unique_ptr<TSection>()> make;
    };
    const Case cases[] = {
        {"definition item", [&] { return std::make_unique<TDListItem>(&doc, 1, font, nullptr); }},
        {"plain bulleted item",
         [&] {
             auto item = std::make_unique<TUListItem>(&doc, 1, font, nullptr);
             item->Plain = true;
             return item;
         }},
        {"preformatted line in a list",
         [&] { return std::make_unique<TPreFormated>(&doc, 1, preFont, nullptr, 1); }},
    };
    for (const Case& c : cases) {
        doc.Clear();
        TSection* item = Join(c.make());
        AddText(*item, "Item");
        TBitmap b;
        Paint(b);
        // At level 1 the text starts at 35, so ink to the left of it could come just from a
        // marker. The next check makes sure that the item was painted at all.
        EXPECT_EQ(InkLeftOf(b, 35), 0) << c.name;
        EXPECT_GT(InkLeftOf(b, Width), 0) << c.name;
    }
}

TEST_F(ListItemsTest, BulletsByLevelAndPage) {
    struct Case {
        const char* name;
        int level;
        TColor page;
        bool filled;
        TColor color;  // the disc's fill, or the ring of a hollow one
    };
    // The fill depends on the level: red, navy and maroon for 0, 1 and 2, and navy again for 4. On
    // the dark page the disc is hollow, with a white ring.
    const Case cases[] = {{"level 0 on white", 0, clWhite, true, clRed},
                          {"level 1 on white", 1, clWhite, true, clNavy},
                          {"level 2 on silver", 2, clSilver, true, clMaroon},
                          {"level 4 on white", 4, clWhite, true, clNavy},
                          {"level 1 on dark blue", 1, 0x400000, false, clWhite}};
    for (const Case& c : cases) {
        doc.Clear();
        doc.SetFonts("Times New Roman", "Courier New", 12, clWhite, clBlue, clPurple, clRed, c.page,
                     true);
        font.ApplyDocument(&doc, clBlack);
        auto* item = Join(std::make_unique<TUListItem>(&doc, c.level, font, nullptr));
        AddText(*item, "Item");
        TBitmap b;
        // The text edge: 35 per level; level 0 items sit at the cell's edge,
        // so the cell starts 20 pixels in to leave room for the disc.
        LayOut(Width - 20);
        Clean(b, c.page);
        doc.Draw(&b.Canvas(), Rect(0, 0, Width, Height), Width, 20, 0);
        const LineRec& line = *item->Line(0);
        const int bx = 20 + item->LeftEdgeAtTop - 8;
        const int by = line.SpaceBefore + line.LineHt - line.LineHt / 2;
        if (c.filled) {
            EXPECT_EQ(b.Pixel(bx, by), c.color & 0xFFFFFF) << c.name;
        } else {
            EXPECT_EQ(b.Pixel(bx, by), c.page & 0xFFFFFF) << c.name;
            // The centre of a hollow disc shows the page, so the ring is looked for in the 5 by 5
            // square around it. One pixel is enough, as the exact outline is not what is tested.
            int ring = 0;
            for (int y = by - 2; y <= by + 2; ++y)
                for (int x = bx - 2; x <= bx + 2; ++x)
                    if (b.Pixel(x, y) == (c.color & 0xFFFFFF)) ++ring;
            EXPECT_GT(ring, 0) << c.name;
        }
    }
}

}  // namespace
