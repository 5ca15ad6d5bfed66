#include "engine/text/font_runs.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/document/section_list.h"
#include "engine/text/text_section.h"
#include "platform/graphics/gdi.h"
#include "platform/graphics/screen.h"
#include "platform/runtime/exceptions.h"

namespace {

// Distinct values, so that a check on a colour tells which of the four was applied.
constexpr TColor kText = 0x101010;
constexpr TColor kLink = clBlue;
constexpr TColor kVisited = clPurple;
constexpr TColor kHover = clRed;

class FontRunsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        EnsureGuiApplication();
        doc.SetFonts("Times New Roman", "Courier New", 12, kText, kLink, kVisited, kHover, clWhite,
                     true);
        // The relative size counts in twelfths of the document's default size and has to be set
        // before ApplyDocument, which computes the real size from it: 12 * 12 / 12 = 12 points.
        font.RelativeSize = 12;
        font.ApplyDocument(&doc, kText);
    }

    // A block with a link run, joined to the document.
    TSection* AddLinkBlock() {
        TUrlTarget link;
        link.Assign("b.htm", "");
        auto block = std::make_unique<TSection>(&doc, 0, font, &link, 1);
        // The pointer is taken before the move; after AddSection the document owns the block, so
        // the pointer is good only while the document keeps it.
        TSection* result = block.get();
        result->AddChar('x', 0);
        doc.AddSection(std::move(block));
        return result;
    }

    static std::unique_ptr<TMyFont> FontOf(int twelfths) {
        auto f = std::make_unique<TMyFont>();
        f->RelativeSize = twelfths;
        return f;
    }

    TSectionList doc;
    TMyFont font;
};

TEST_F(FontRunsTest, RunAtAndCharsToNextRun) {
    TFontList runs(nullptr, 0, FontOf(12));
    // The constructor supplies the run at 0, so the three runs begin at 0, 5 and 10.
    for (int pos : {5, 10}) runs.Add(std::make_unique<TFontObj>(nullptr, pos, FontOf(12)));
    struct Case {
        int pos;
        int runIndex;
        // Up to the start of the following run, or to the end of the block in the last one:
        // position 7 gives 10 - 7 = 3, position 12 gives 14 - 12 = 2.
        int charsToNext;  // with a block length of 14
    };
    const Case cases[] = {{0, 0, 5}, {3, 0, 2},  {4, 0, 1},  {5, 1, 5}, {7, 1, 3},
                          {9, 1, 1}, {10, 2, 4}, {12, 2, 2}, {13, 2, 1}};
    for (const auto& c : cases) {
        int index = -1;
        EXPECT_EQ(runs.RunAt(c.pos, index), runs.Run(c.runIndex)) << c.pos;
        EXPECT_EQ(index, c.runIndex) << c.pos;
        EXPECT_EQ(runs.CharsToNextRun(c.pos, 14), c.charsToNext) << c.pos;
        int overhang = -1;
        EXPECT_EQ(runs.FontAt(c.pos, overhang), runs.Run(c.runIndex)->TheFont.get());
        EXPECT_EQ(overhang, runs.Run(c.runIndex)->Overhang());
    }
    // The first run is the list's own; an index past either end is refused.
    EXPECT_EQ(runs.Count(), 3);
    for (int bad : {-1, 3}) EXPECT_THROW(runs.Run(bad), EListError) << bad;
    TFontList one(nullptr, 0, FontOf(12));
    EXPECT_EQ(one.Count(), 1);
    EXPECT_THROW(one.Run(1), EListError);
}

TEST_F(FontRunsTest, MetricsAreThoseOfTheFontOnTheScreen) {
    TFontObj run(nullptr, 0, std::make_unique<TMyFont>());
    run.SetFont(font);
    HDC dc = GetDC(nullptr);
    HFONT previous = SelectObject(dc, run.TheFont->Handle());
    TEXTMETRIC tm;
    ASSERT_TRUE(GetTextMetrics(dc, tm));
    SelectObject(dc, previous);
    ReleaseDC(nullptr, dc);
    EXPECT_EQ(run.TextHeight(), tm.tmHeight);
    EXPECT_EQ(run.FontHeight(), tm.tmHeight + tm.tmExternalLeading);
    EXPECT_EQ(run.Descent(), tm.tmDescent);
    EXPECT_EQ(run.Overhang(), tm.tmOverhang);
    int desc = -1;
    EXPECT_EQ(run.GetHeight(desc), run.FontHeight());
    EXPECT_EQ(desc, run.Descent());

    // Every later change of the run's font re-reads them.
    const int before = run.TextHeight();
    run.EditFont([](TMyFont& f) { f.SetSize(f.Size() * 2); });
    // Rounding may keep the height from doubling exactly, so half as much again is enough: 20 has
    // to grow past 30.
    EXPECT_GT(run.TextHeight(), before + before / 2);
}

// The runs of a document share metrics and a measuring handle per font
// description; what they measure with must always be their font's current
// description, whatever its colour and however it was changed.
TEST_F(FontRunsTest, RunsOfADocumentMeasureWithTheirFontsDescription) {
    auto block = std::make_unique<TSection>(&doc, 0, font, nullptr, 1);
    TSection* b = block.get();
    b->AddChar('x', 0);
    // Bold differs from the block's font in style alone and red in colour alone, which lets the
    // handle checks below tell the two effects apart.
    TMyFont bold;
    bold.Assign(font);
    bold.SetStyle({fsBold});
    // Opens a run at the current end of the text, so the order counts: each AddChar puts its
    // character into the run opened just before it.
    b->StartFontRun(bold);
    b->AddChar('y', 1);
    TMyFont red;
    red.Assign(font);
    red.SetColor(clRed);
    b->StartFontRun(red);
    b->AddChar('z', 2);
    doc.AddSection(std::move(block));
    ASSERT_EQ(b->Fonts.Count(), 3);
    TFontObj* plain = b->Fonts.Run(0);
    TFontObj* strong = b->Fonts.Run(1);
    TFontObj* coloured = b->Fonts.Run(2);

    auto describes = [](TFontObj* run) {
        const LOGFONT d = run->MeasureHandle()->Description;
        const LOGFONT f = run->TheFont->Description();
        return d.lfFaceName == f.lfFaceName && d.lfHeight == f.lfHeight &&
               d.lfWeight == f.lfWeight && d.lfItalic == f.lfItalic &&
               d.lfUnderline == f.lfUnderline && d.lfCharSet == f.lfCharSet &&
               d.lfPitchAndFamily == f.lfPitchAndFamily;
    };
    // Measures the font afresh, apart from anything the run has stored, so a stale metric in the
    // run would differ.
    auto screen = [](const TFont& f) {
        HDC dc = GetDC(nullptr);
        HFONT previous = SelectObject(dc, f.Handle());
        TEXTMETRIC tm;
        GetTextMetrics(dc, tm);
        SelectObject(dc, previous);
        ReleaseDC(nullptr, dc);
        return tm;
    };
    for (TFontObj* run : {plain, strong, coloured}) {
        EXPECT_TRUE(describes(run));
        const TEXTMETRIC tm = screen(*run->TheFont);
        EXPECT_EQ(run->TextHeight(), tm.tmHeight);
        EXPECT_EQ(run->FontHeight(), tm.tmHeight + tm.tmExternalLeading);
        EXPECT_EQ(run->Descent(), tm.tmDescent);
    }
    // The colour is no part of the description.
    EXPECT_EQ(plain->MeasureHandle(), coloured->MeasureHandle());
    EXPECT_NE(plain->MeasureHandle(), strong->MeasureHandle());

    // A change of the run's font reads the new size's metrics.
    coloured->EditFont([](TMyFont& f) { f.SetSize(24); });
    EXPECT_TRUE(describes(coloured));
    EXPECT_EQ(coloured->TextHeight(), screen(*coloured->TheFont).tmHeight);
    EXPECT_NE(plain->MeasureHandle(), coloured->MeasureHandle());

    // A change of a font the block shares with its first run measures with
    // the changed font and leaves the block's as it was.
    ASSERT_EQ(b->FirstFont().get(), plain->TheFont.get());
    // EditFont has to work on a separate font here: the object is shared with the block, whose
    // style must stay empty.
    plain->EditFont([](TMyFont& f) { f.SetStyle({fsItalic}); });
    EXPECT_TRUE(describes(plain));
    EXPECT_EQ(b->FirstFont()->Style(), TFontStyles());
}

TEST_F(FontRunsTest, AssignCopiesTheEngineFieldsOnlyFromAnEngineFont) {
    TMyFont source;
    source.RelativeSize = 18;
    source.FixedPitch = true;
    source.SetName("Arial");
    TMyFont copy;
    copy.Assign(source);
    EXPECT_EQ(copy.RelativeSize, 18);
    EXPECT_TRUE(copy.FixedPitch);
    EXPECT_EQ(copy.Name(), "Arial");

    TFont plain;
    plain.SetName("Courier New");
    // A plain TFont carries no RelativeSize or FixedPitch, so the copy keeps 18 and true from the
    // earlier Assign and takes over the new name.
    copy.Assign(plain);
    EXPECT_EQ(copy.RelativeSize, 18);
    EXPECT_TRUE(copy.FixedPitch);
    EXPECT_EQ(copy.Name(), "Courier New");
}

TEST_F(FontRunsTest, ApplyDocumentRebuildsFromTheDefaults) {
    doc.Charset = GREEK_CHARSET;
    struct Case {
        bool fixedPitch;
        int twelfths;
        std::string name;
        int points;
    };
    // The fixed pitch flag picks the second font name, and the points follow from the default of
    // 12: 12 * 10 / 12 = 10 in the second row.
    const Case cases[] = {{false, 12, "Times New Roman", 12},
                          {true, 10, "Courier New", 10},
                          {false, 24, "Times New Roman", 24},
                          {false, 18, "Times New Roman", 18}};
    for (const auto& c : cases) {
        TMyFont f;
        // Set before ApplyDocument to show that the style survives, while name, size, character
        // set and colour are rebuilt from the document and the argument.
        f.SetStyle({fsItalic});
        f.FixedPitch = c.fixedPitch;
        f.RelativeSize = c.twelfths;
        f.ApplyDocument(&doc, clGreen);
        EXPECT_EQ(f.Name(), c.name);
        EXPECT_EQ(f.Size(), c.points);
        EXPECT_EQ(f.Charset(), GREEK_CHARSET);
        EXPECT_EQ(f.Color(), clGreen | PaletteRelativeFlag);
        EXPECT_EQ(f.Style(), TFontStyles({fsItalic}));
    }
}

TEST_F(FontRunsTest, SetRelativeSizeFollowsTheDefaultSize) {
    TMyFont f;
    f.SetRelativeSize(&doc, 9);
    EXPECT_EQ(f.RelativeSize, 9);
    EXPECT_EQ(f.Size(), 9);
    doc.FontSize = 10;
    f.SetRelativeSize(&doc, 18);
    // Computed from the changed default: 10 * 18 / 12 = 15.
    EXPECT_EQ(f.Size(), 15);
}

TEST_F(FontRunsTest, LinkColoursByHoverThenVisitedThenLink) {
    // Each step sets visited (V) or hover (H) to a value; then the colour shown.
    struct Step {
        char which;
        bool value;
        TColor shown;
    };
    struct Case {
        std::string name;
        std::vector<Step> steps;
    };
    // Hover wins over visited and visited over the link colour. The second case shows that a link
    // visited while hovered remembers it: the visited colour appears once the hover ends.
    const Case cases[] = {
        {"visited", {{'V', true, kVisited}}},
        {"visited while hovered keeps the hover colour",
         {{'H', true, kHover}, {'V', true, kHover}, {'H', false, kVisited}}},
        {"hover over a visited link", {{'V', true, kVisited}, {'H', true, kHover}}},
        {"no longer visited", {{'V', true, kVisited}, {'V', false, kLink}}},
    };
    for (const auto& c : cases) {
        TFontObj* run = AddLinkBlock()->Fonts.Run(0);
        for (const auto& s : c.steps) {
            if (s.which == 'V')
                run->SetVisited(s.value);
            else
                run->SetHover(s.value);
            EXPECT_EQ(run->TheFont->Color(), s.shown | PaletteRelativeFlag) << c.name;
        }
    }
}

TEST_F(FontRunsTest, SettingTheSameStateAgainChangesNothing) {
    TFontObj* run = AddLinkBlock()->Fonts.Run(0);
    run->SetVisited(true);
    const TMyFont* shown = run->TheFont.get();
    // Comparing both pointer and version catches two kinds of needless work: a font swapped for an
    // equal one, and the same font changed in place.
    const uint32_t version = shown->Version();
    run->SetVisited(true);
    EXPECT_EQ(run->TheFont.get(), shown);
    run->SetHover(false);
    EXPECT_EQ(run->TheFont.get(), shown);
    EXPECT_EQ(run->TheFont->Version(), version);
}

TEST_F(FontRunsTest, RefreshKeepsTheLinkStateColours) {
    TSection* block = AddLinkBlock();
    TFontObj* visited = block->Fonts.Run(0);
    visited->SetVisited(true);
    TSection* other = AddLinkBlock();
    TFontObj* hovered = other->Fonts.Run(0);
    hovered->SetHover(true);
    TSection* plainBlock = AddLinkBlock();
    TFontObj* link = plainBlock->Fonts.Run(0);
    auto text = std::make_unique<TSection>(&doc, 0, font, nullptr, 1);
    TSection* textBlock = text.get();
    doc.AddSection(std::move(text));

    const TColor newText = 0x202020, newLink = 0x00AA00, newVisited = 0x0000AA, newHover = 0xAA0000;
    // The four blocks are already in the document, so this call must reach their existing runs and
    // pick the new colour by the state each one holds.
    doc.SetFonts("Arial", "Courier New", 12, newText, newLink, newVisited, newHover, clWhite, true);
    EXPECT_EQ(visited->TheFont->Color(), newVisited | PaletteRelativeFlag);
    EXPECT_TRUE(visited->Visited);
    EXPECT_EQ(hovered->TheFont->Color(), newHover | PaletteRelativeFlag);
    EXPECT_EQ(link->TheFont->Color(), newLink | PaletteRelativeFlag);
    EXPECT_EQ(textBlock->Fonts.Run(0)->TheFont->Color(), newText | PaletteRelativeFlag);
    EXPECT_EQ(visited->TheFont->Name(), "Arial");
}

TEST_F(FontRunsTest, DefaultSizeChangeRescalesEveryRun) {
    auto block = std::make_unique<TSection>(&doc, 0, font, nullptr, 1);
    TSection* b = block.get();
    b->AddChar('a', 0);
    TMyFont big;
    big.Assign(font);
    big.SetRelativeSize(&doc, 18);
    b->StartFontRun(big);
    b->AddChar('b', 1);
    doc.AddSection(std::move(block));
    ASSERT_EQ(b->Fonts.Count(), 2);
    EXPECT_EQ(b->Fonts.Run(1)->TheFont->Size(), 18);
    const int heightBefore = b->Fonts.Run(1)->FontHeight();

    // Each run is rescaled by its own twelfths: 12 * 10 / 12 = 10 for the first and 18 * 10 / 12 =
    // 15 for the second.
    doc.SetFonts("Times New Roman", "Courier New", 10, kText, kLink, kVisited, kHover, clWhite,
                 true);
    EXPECT_EQ(b->Fonts.Run(0)->TheFont->Size(), 10);
    EXPECT_EQ(b->Fonts.Run(1)->TheFont->Size(), 15);
    EXPECT_EQ(b->FirstFont()->Size(), 10);
    // The metrics follow the new size.
    EXPECT_LT(b->Fonts.Run(1)->FontHeight(), heightBefore);
}

TEST_F(FontRunsTest, CloneKeepsTheShownColourButNotTheState) {
    TFontObj* run = AddLinkBlock()->Fonts.Run(0);
    run->Pos = 0;
    run->SScript = 2;
    run->SetVisited(true);
    // The copy takes the font as it is shown, so the visited colour comes along although the
    // Visited flag starts out false again.
    TFontObj copy(nullptr, *run);
    EXPECT_FALSE(copy.Visited);
    EXPECT_FALSE(copy.Hover);
    EXPECT_EQ(copy.SScript, 2);
    EXPECT_EQ(copy.GetUrl(), "b.htm");
    EXPECT_EQ(copy.TheFont->Color(), kVisited | PaletteRelativeFlag);
    EXPECT_EQ(copy.FontHeight(), run->FontHeight());
    // A change of the copy's font is the copy's own.
    copy.EditFont([](TMyFont& f) { f.SetColor(clGreen); });
    EXPECT_EQ(copy.TheFont->Color(), clGreen);
    EXPECT_EQ(run->TheFont->Color(), kVisited | PaletteRelativeFlag);
    EXPECT_NE(copy.TheFont.get(), run->TheFont.get());

    // The copy keeps its font and link when the document is cleared.
    doc.Clear();
    // From here on only the copy is read: run belonged to a block that Clear has taken out of the
    // document.
    EXPECT_EQ(copy.TheFont->Name(), "Times New Roman");
    EXPECT_EQ(copy.MeasureHandle()->Description.lfFaceName, "Times New Roman");
    EXPECT_EQ(copy.GetUrl(), "b.htm");
}

// Runs and blocks share one font object per distinct font; fonts that differ
// in anything a run shows or is rebuilt from are not shared.
TEST_F(FontRunsTest, IdenticalFontsAreSharedOnce) {
    auto textBlock = std::make_unique<TSection>(&doc, 0, font, nullptr, 1);
    TSection* a = textBlock.get();
    doc.AddSection(std::move(textBlock));
    TSection* b = AddLinkBlock();
    // A new link run still has the font it was given, so it can share with plain text; the link
    // colour arrives with a later state change or SetFonts.
    EXPECT_EQ(a->Fonts.Run(0)->TheFont.get(), b->Fonts.Run(0)->TheFont.get());
    EXPECT_EQ(a->FirstFont().get(), a->Fonts.Run(0)->TheFont.get());
    EXPECT_EQ(b->FirstFont().get(), a->FirstFont().get());

    struct Case {
        const char* name;
        // Each function changes one property, so a wrongly shared font points to the property that
        // was left out of the comparison. The relative size alters nothing visible at once, but
        // gives another size when the font is rebuilt from the defaults.
        void (*change)(TMyFont&);
    };
    const Case cases[] = {
        {"colour", [](TMyFont& f) { f.SetColor(clRed); }},
        {"relative size", [](TMyFont& f) { f.RelativeSize = 13; }},
        {"fixed pitch", [](TMyFont& f) { f.FixedPitch = true; }},
        {"style", [](TMyFont& f) { f.SetStyle({fsUnderline}); }},
        {"name", [](TMyFont& f) { f.SetName("Arial"); }},
    };
    for (const Case& c : cases) {
        TMyFont other;
        other.Assign(font);
        c.change(other);
        auto block = std::make_unique<TSection>(&doc, 0, other, nullptr, 1);
        TSection* changed = block.get();
        doc.AddSection(std::move(block));
        EXPECT_NE(changed->Fonts.Run(0)->TheFont.get(), a->Fonts.Run(0)->TheFont.get()) << c.name;
        // A second block of that font shares it.
        auto again = std::make_unique<TSection>(&doc, 0, other, nullptr, 1);
        // This block is never added to the document, so the sharing must already happen in its
        // constructor.
        EXPECT_EQ(again->Fonts.Run(0)->TheFont.get(), changed->Fonts.Run(0)->TheFont.get())
            << c.name;
    }

    // Hovering colours the link run alone; leaving it again shows the link colour.
    TFontObj* link = b->Fonts.Run(0);
    link->SetHover(true);
    EXPECT_EQ(link->TheFont->Color(), kHover | PaletteRelativeFlag);
    // The link run shared its font with these two until the hover, so recolouring it must not
    // touch the shared object.
    EXPECT_EQ(a->Fonts.Run(0)->TheFont->Color(), kText | PaletteRelativeFlag);
    EXPECT_EQ(b->FirstFont()->Color(), kText | PaletteRelativeFlag);
    link->SetHover(false);
    EXPECT_EQ(link->TheFont->Color(), kLink | PaletteRelativeFlag);
}

// A document cleared for the next page keeps its fonts and their metrics
// for it, but not past a change of the font set: then the next page measures
// with the faces the font system gives now.
TEST_F(FontRunsTest, TheNextDocumentMeasuresWithTheFontSystemsCurrentFaces) {
    auto faceOfNewBlock = [&] {
        auto block = std::make_unique<TSection>(&doc, 0, font, nullptr, 1);
        TSection* text = block.get();
        text->AddChar('x', 0);
        doc.AddSection(std::move(block));
        return text->Fonts.Run(0)->MeasureHandle()->Face.get();
    };
    auto currentFace = [&] {
        TFont fresh;
        fresh.Assign(font);
        return fresh.Handle()->Face.get();
    };
    faceOfNewBlock();
    doc.Clear();
    EXPECT_EQ(faceOfNewBlock(), currentFace());
    doc.Clear();
    ClearFontCache();
    EXPECT_EQ(faceOfNewBlock(), currentFace());
    doc.Clear();
}

}  // namespace

namespace {

// Runs are kept in slabs of their own: runs made while others are freed in
// between each get room of their own and keep what they hold, and a document
// cleared and built again starts over in the slab kept from the last.
TEST_F(FontRunsTest, RunsMadeAndFreedInTurnEachKeepTheirOwnRoom) {
    std::vector<std::unique_ptr<TFontObj>> runs;
    for (int i = 0; i < 3000; ++i) runs.push_back(std::make_unique<TFontObj>(nullptr, i, font));
    // Every other run goes; as many new ones come, each with its own link.
    for (size_t i = 0; i < runs.size(); i += 2) runs[i].reset();
    TUrlTarget link;
    for (size_t i = 0; i < runs.size(); i += 2) {
        runs[i] = std::make_unique<TFontObj>(nullptr, static_cast<int>(i), font);
        link.Assign("e" + std::to_string(i) + ".htm", "");
        runs[i]->SetUrlTarget(&link);
    }
    std::set<const TFontObj*> distinct;
    for (size_t i = 0; i < runs.size(); ++i) {
        ASSERT_TRUE(distinct.insert(runs[i].get()).second) << i;
        ASSERT_EQ(runs[i]->Pos, static_cast<int>(i));
        ASSERT_EQ(runs[i]->GetUrl(), i % 2 == 0 ? "e" + std::to_string(i) + ".htm" : "");
    }
    runs.clear();
    // Blocks of many runs, freed with their document, and built again.
    for (int round = 0; round < 2; ++round) {
        auto block = std::make_unique<TSection>(&doc, 0, font, nullptr, 1);
        TSection* text = block.get();
        for (int i = 0; i < 2000; ++i) {
            text->AddChar('x', i);
            text->StartFontRun(font);
        }
        doc.AddSection(std::move(block));
        ASSERT_EQ(text->Fonts.Count(), 2001);
        for (int i = 1; i < text->Fonts.Count(); ++i) ASSERT_EQ(text->Fonts.Run(i)->Pos, i);
        doc.Clear();
    }
}

}  // namespace
