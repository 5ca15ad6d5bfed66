// Line breaking and layout of text blocks, checked on the line records. Every
// width comes from the layer's own measurement of the same strings.

#include <functional>
#include <string>
#include <vector>

#include "engine/blocks/indent_manager_floats.h"
#include "text_block_model.h"

namespace {

using namespace TextCodes;

// Lays out hand-built text blocks at chosen widths and compares the line records, the floats and
// the reported sizes with measurements of the same strings. A test fills a block with text, font
// runs and objects in their order, passes it to the document with Join, calls StartCell for the
// width and then LayOut. StartCell clears the indent manager, so floats set by hand have to be
// added after it. Floats registered by one block stay in the manager for blocks laid out later,
// which the CLEAR tests rely on. LayOut resets maxWidth on entry but lets cursor run on.
class TextLayoutTest : public TextBlockModel {};

// ---- Break rules ------------------------------------------------------------

TEST_F(TextLayoutTest, BreakRules) {
    const std::string nbsp(1, NoBreakSpace);
    struct Case {
        std::string name;
        std::string text;
        // The width the block is laid out at.
        std::function<int(TextLayoutTest&)> width;
        // The expected lines include their trailing blanks, because a blank at a break belongs to
        // the line it ends.
        std::vector<std::string> lines;
    };
    // Widths are functions because they depend on the font measured at run time. At the width of
    // "aaa bbb c" the ninth character of "aaa bbb ccc" still fits but lies inside a word, so the
    // line goes back to the blank before it and keeps eight characters. When there is no blank to
    // go back to, the word stays whole and overhangs the room, as "enormousword " does.
    const Case cases[] = {
        {"the rest fits", "aaa bbb", [](auto& t) { return t.W("aaa bbb") + 50; }, {"aaa bbb"}},
        {"exactly as wide as the room",
         "aaa bbb",
         [](auto& t) { return t.W("aaa bbb"); },
         {"aaa bbb"}},
        {"in the middle of a word: after the last blank, which stays",
         "aaa bbb ccc",
         [](auto& t) { return t.W("aaa bbb c"); },
         {"aaa bbb ", "ccc"}},
        {"several blanks at a break stay on the first line",
         "aaa   bbb",
         [](auto& t) { return t.W("aaa "); },
         {"aaa   ", "bbb"}},
        {"a fitting blank takes the blanks after it along",
         "aaa  bbb",
         [](auto& t) { return t.W("aaa ") + 1; },
         {"aaa  ", "bbb"}},
        {"an overlong word stays whole with its blank",
         "tiny enormousword end",
         [](auto& t) { return t.W("tiny ") + 2; },
         {"tiny ", "enormousword ", "end"}},
        {"an overlong word at the block's end",
         "tiny enormousword",
         [](auto& t) { return t.W("tiny ") + 2; },
         {"tiny ", "enormousword"}},
        {"each line holds at least one character", "a b", [](auto&) { return 0; }, {"a ", "b"}},
        {"one character at no width", "x", [](auto&) { return 0; }, {"x"}},
        {"a no-break space is no break opportunity",
         "aaa" + nbsp + "bbb ccc",
         [](auto& t) { return t.W("aaa" + std::string(1, NoBreakSpace) + "b"); },
         {"aaa" + nbsp + "bbb ", "ccc"}},
        {"three lines",
         "aa bb aa bb aa",
         [](auto& t) { return t.W("aa bb a"); },
         {"aa bb ", "aa bb ", "aa"}},
    };
    for (const auto& c : cases) {
        TSection* block = Paragraph(c.text);
        const int width = c.width(*this);
        StartCell(width);
        // Starting at 100 instead of 0 shows that the block counts on from the position it is
        // given: "aaa bbb ccc" has 11 characters and leaves the cursor at 111.
        cursor = 100;
        const int h = LayOut(*block);
        // The loop below indexes the line records, so a wrong count has to end the test here.
        ASSERT_EQ(block->Lines.Count(), static_cast<int>(c.lines.size())) << c.name;
        for (size_t i = 0; i < c.lines.size(); ++i)
            EXPECT_EQ(LineText(*block, static_cast<int>(i)), c.lines[i]) << c.name << " line " << i;
        EXPECT_EQ(h, block->SectionHeight) << c.name;
        // The height returned, the stored one and the sum over the lines must agree, or the next
        // block would be placed over this one or leave a gap.
        EXPECT_EQ(HeightOfLines(*block), h) << c.name;
        EXPECT_EQ(cursor, 100 + block->Length()) << c.name;
        EXPECT_EQ(block->FirstCursor, 100) << c.name;
    }
}

TEST_F(TextLayoutTest, AnOverlongWordIsReportedThroughMaxWidth) {
    TSection* block = Paragraph("tiny enormousword end");
    const int width = W("tiny ") + 2;
    StartCell(width);
    LayOut(*block);
    // The blank kept at the end of the overlong word's line is not part of the width it asks for.
    EXPECT_EQ(maxWidth, W("enormousword"));
    // A block that fits reports the width of the cell.
    TSection* narrow = Paragraph("ab");
    // The cell is still at the same width, so StartCell is not repeated. LayOut sets maxWidth back
    // to 0 first, which keeps the overlong word's width out of this result.
    LayOut(*narrow);
    EXPECT_EQ(maxWidth, width);
}

TEST_F(TextLayoutTest, LineHeightsComeFromTheRunsOnTheLine) {
    auto block = NewBlock();
    AddText(*block, "small words ");
    TMyFont big;
    big.Assign(font);
    big.SetRelativeSize(&doc, 24);
    // A run applies to text added after it, so the order of StartFontRun and AddText decides which
    // words are big.
    block->StartFontRun(big);
    AddText(*block, "BIG");
    TMyFont small;
    small.Assign(font);
    block->StartFontRun(small);
    AddText(*block, " tailpiece");
    TSection* b = Join(std::move(block));
    // The big word on the second line (with the blank of the run after it),
    // the tail on the third.
    StartCell(W("small words ") + 2);
    LayOut(*b);
    ASSERT_EQ(b->Lines.Count(), 3);
    const TFontObj* normal = b->Fonts.Run(0);
    const TFontObj* large = b->Fonts.Run(1);
    // If both fonts had the same height, the checks below could not tell which run set a line's
    // height.
    ASSERT_GT(large->FontHeight(), normal->FontHeight());
    EXPECT_EQ(b->Line(0)->LineHt, normal->FontHeight());
    EXPECT_EQ(b->Line(0)->Descent, normal->Descent());
    EXPECT_EQ(LineText(*b, 1), "BIG ");
    EXPECT_EQ(b->Line(1)->LineHt, large->FontHeight());
    // The blank after BIG belongs to the small run but stands on this line, so both runs take part
    // and the larger descent counts.
    EXPECT_EQ(b->Line(1)->Descent, std::max(large->Descent(), normal->Descent()));
    EXPECT_EQ(b->Line(2)->LineHt, normal->FontHeight());
    // Both fonts on one line: the larger height counts.
    StartCell(10000);
    LayOut(*b);
    ASSERT_EQ(b->Lines.Count(), 1);
    EXPECT_EQ(b->Line(0)->LineHt, large->FontHeight());
}

TEST_F(TextLayoutTest, FittingAndHitCountsAgreeWithMeasurements) {
    TSection* block = Paragraph("abcdef ghij");
    StartCell(1000);
    // A value the fitting could not have left by accident; the check for 0 after the loop shows
    // that it was written.
    int imgHt = -1;
    std::vector<TFloatingObj*> floats;
    for (const std::string prefix : {"", "a", "abc", "abcdef ", "abcdef ghij"}) {
        const int n = static_cast<int>(prefix.size());
        const int w = W(prefix);
        EXPECT_EQ(block->TextWidth(&canvas, 0, n, false), w) << prefix;
        if (n < block->Length()) {
            // The width is exactly that of the prefix, so n characters fit and the next one does
            // not. For the empty prefix this gives 0: the rule that a line holds at least one
            // character is not applied in this count.
            EXPECT_EQ(block->FitCharsToWidth(&canvas, w, 0, block->Length(), 0, *doc.Indents, imgHt,
                                             floats),
                      n)
                << prefix;
            EXPECT_EQ(block->CharIndexAtX(&canvas, w, 0, block->Length()), n) << prefix;
        }
    }
    EXPECT_EQ(imgHt, 0);
    EXPECT_TRUE(floats.empty());
    // Stripping leaves trailing blanks out, but keeps one character.
    EXPECT_EQ(block->TextWidth(&canvas, 0, 7, true), W("abcdef"));
    EXPECT_EQ(block->TextWidth(&canvas, 6, 1, true), W(" "));
    // The count never exceeds the maximum asked for.
    EXPECT_EQ(block->FitCharsToWidth(&canvas, 10000, 0, 3, 0, *doc.Indents, imgHt, floats), 3);
}

// ---- Alignment --------------------------------------------------------------

TEST_F(TextLayoutTest, Alignment) {
    const int room = 400;
    struct Case {
        std::string name;
        int justify;
        std::string text;
        int leftBand;  // a left float narrowing the line
        // Gets the edges the line has to work with, the float's width and the room. For a text 100
        // wide between 60 and 400, centring gives (400 + 60 - 100) / 2 = 180 and right alignment
        // 400 - 100 - 1 = 299, one pixel short of the edge.
        std::function<int(TextLayoutTest&, int l, int r)> indent;
    };
    const Case cases[] = {
        {"left", 1, "short line", 0, [](auto&, int l, int) { return l; }},
        {"centre", 2, "short line", 0,
         [](auto& t, int l, int r) { return (r + l - t.W("short line")) / 2; }},
        {"centre between a float and the edge", 2, "short line", 60,
         [](auto& t, int l, int r) { return (r + l - t.W("short line")) / 2; }},
        {"centre leaves trailing blanks out", 2, "short line ", 0,
         [](auto& t, int l, int r) { return (r + l - t.W("short line")) / 2; }},
        {"right", 3, "short line", 0,
         [](auto& t, int, int r) { return r - t.W("short line") - 1; }},
        {"right beside a float", 3, "short line", 60,
         [](auto& t, int, int r) { return r - t.W("short line") - 1; }},
    };
    for (const auto& c : cases) {
        TSection* block = Paragraph(c.text, c.justify);
        StartCell(room);
        // Added after StartCell, which would clear it. At 1000 high it narrows the line whatever
        // the font's height is.
        if (c.leftBand) doc.Indents->AddFloat(0, c.leftBand, 1000, 1);
        LayOut(*block);
        ASSERT_EQ(block->Lines.Count(), 1) << c.name;
        EXPECT_EQ(block->Line(0)->LineIndent, c.indent(*this, c.leftBand, room)) << c.name;
    }
}

TEST_F(TextLayoutTest, AnOverlongWordStartsAtTheLeftEdgeWhateverTheAlignment) {
    // Centred and right-aligned words wider than the room must not start left
    // of their cell. Beside a float that leaves it too little room, the word
    // goes below the float first, and overflows from the cell's edge there.
    for (int justify : {1, 2, 3}) {
        for (int band : {0, 40}) {
            TSection* block = Paragraph("Donaudampfschifffahrtsgesellschaft", justify);
            StartCell(band + W("Donau"));
            if (band) doc.Indents->AddFloat(0, band, 1000, 1);
            LayOut(*block);
            ASSERT_EQ(block->Lines.Count(), band ? 2 : 1);
            const LineRec* word = block->Line(block->Lines.Count() - 1);
            EXPECT_EQ(word->LineIndent, 0) << "justify " << justify;
            if (band) {
                EXPECT_EQ(block->Line(0)->LineHt, 1000) << "justify " << justify;
            }
        }
    }
}

// ---- Objects in the text ----------------------------------------------------

TEST_F(TextLayoutTest, AnObjectAfterAFullLineStartsTheNextLine) {
    auto block = NewBlock();
    AddText(*block, "aaaa");
    AddImage(*block, 30, 10, TFloatingObj::AlignBottom);
    AddText(*block, "b");
    TSection* b = Join(std::move(block));
    // Ten pixels remain after the text, too few for the 30 of the image. There is no blank to
    // break at, so the break has to come directly before the object.
    StartCell(W("aaaa") + 10);
    LayOut(*b);
    ASSERT_EQ(b->Lines.Count(), 2);
    EXPECT_EQ(LineText(*b, 0), "aaaa");
    // An object takes up one character in the block's text, so it counts in Start, Ln and Length
    // like a letter.
    EXPECT_EQ(LineText(*b, 1), std::string(1, ObjectChar) + "b");
}

TEST_F(TextLayoutTest, AnObjectIsABreakOpportunity) {
    auto block = NewBlock();
    AddText(*block, "aa");
    AddImage(*block, 20, 10, TFloatingObj::AlignBottom);
    AddText(*block, "bbbbbb");
    TSection* b = Join(std::move(block));
    // The room ends inside the run of b's. With no blank in the block, the place after the object
    // is the nearest break.
    StartCell(W("aa") + 20 + W("bb"));
    LayOut(*b);
    ASSERT_EQ(b->Lines.Count(), 2);
    EXPECT_EQ(LineText(*b, 0), "aa" + std::string(1, ObjectChar));
    EXPECT_EQ(LineText(*b, 1), "bbbbbb");
}

TEST_F(TextLayoutTest, InlineObjectsMakeRoomByAlignment) {
    // A font object made from a copy of the block's font, so that height and descent are known
    // before any layout. The lambda returns the copy in a unique_ptr, which the font object takes
    // over.
    const TFontObj probe(nullptr, 0, [&] {
        auto f = std::make_unique<TMyFont>();
        f->Assign(font);
        return f;
    }());
    const int t = probe.FontHeight();
    const int d = probe.Descent();
    // Three times the text height, so that the image needs extra room under each of the
    // alignments.
    const int h = 3 * t;
    struct Case {
        std::string name;
        int align;
        int before;
        int after;
    };
    // With a text height of 20 and a descent of 4 the image is 60 high. At the bottom it stands on
    // the baseline and needs 60 - 16 = 44 above the line. At the top it hangs 60 - 20 = 40 below
    // it. In the middle those 40 are split into 20 and 20.
    const Case cases[] = {
        {"bottom: above the baseline", TFloatingObj::AlignBottom, h - (t - d), 0},
        {"top: below the text", TFloatingObj::AlignTop, 0, h - t},
        {"middle: split", TFloatingObj::AlignMiddle, h - t - (h - t) / 2, (h - t) / 2},
    };
    for (const auto& c : cases) {
        auto block = NewBlock();
        AddText(*block, "x");
        AddImage(*block, 20, h, c.align);
        AddText(*block, "y");
        TSection* b = Join(std::move(block));
        StartCell(500);
        LayOut(*b);
        ASSERT_EQ(b->Lines.Count(), 1) << c.name;
        const LineRec* line = b->Line(0);
        // The image must not enter the text height; its extra room goes into the space before and
        // after.
        EXPECT_EQ(line->LineHt, t) << c.name;
        EXPECT_EQ(line->SpaceBefore, c.before) << c.name;
        EXPECT_EQ(line->SpaceAfter, c.after) << c.name;
        EXPECT_EQ(b->SectionHeight, c.before + t + c.after) << c.name;
    }
    // A line of nothing but an image has no text height.
    auto block = NewBlock();
    AddImage(*block, 20, 50, TFloatingObj::AlignBottom);
    TSection* b = Join(std::move(block));
    StartCell(500);
    LayOut(*b);
    EXPECT_EQ(b->Line(0)->LineHt, 0);
    // With no text there is no descent to add, so the section is exactly as high as the image.
    EXPECT_EQ(b->SectionHeight, 50);
}

TEST_F(TextLayoutTest, FormControlsTakeTheirWidthAndSitOnTheLine) {
    auto block = NewBlock();
    AddText(*block, "name ");
    TFormControlObj* control = block->AddFormControl(TagInput, nullptr, nullptr, 0);
    // The control's size is set by hand, so the layout has fixed numbers to work with. Its 40
    // pixels are meant to exceed the text height, or no space before the line would be needed.
    control->HasControl = true;
    control->ControlWidth = 80;
    control->ControlHeight = 40;
    AddText(*block, " more");
    TSection* b = Join(std::move(block));
    StartCell(500);
    LayOut(*b, 30);
    ASSERT_EQ(b->Lines.Count(), 1);
    const int t = b->Line(0)->LineHt;
    // The control's lower edge lines up with the bottom of the line, so the whole text height
    // counts as room for it.
    EXPECT_EQ(b->Line(0)->SpaceBefore, 40 - t);
    EXPECT_EQ(control->YPosition, 30);
    EXPECT_EQ(b->TextWidth(&canvas, 0, b->Length(), false), W("name ") + 80 + W(" more"));
    // Too narrow for the control after the text: it starts the next line.
    StartCell(W("name ") + 40);
    LayOut(*b);
    // At least two lines, not exactly two: whether the text after the control still fits beside it
    // depends on the font.
    ASSERT_GE(b->Lines.Count(), 2);
    EXPECT_EQ(LineText(*b, 0), "name ");
    // On the baseline the descent counts as room.
    control->OnBaseline = true;
    StartCell(500);
    LayOut(*b);
    EXPECT_EQ(b->Line(0)->SpaceBefore, 40 - (t - b->Line(0)->Descent));
}

// ---- Floats -----------------------------------------------------------------

TEST_F(TextLayoutTest, AFloatAtTheBlockStartIsRegisteredAtItsTop) {
    for (int align : {TFloatingObj::AlignLeft, TFloatingObj::AlignRight}) {
        auto block = NewBlock();
        // Added before any text, so the line has not begun when the float is met and can still be
        // narrowed by it.
        TImageObj* image = AddImage(*block, 50, 40, align);
        AddText(*block, "words beside the image");
        TSection* b = Join(std::move(block));
        const int room = 400;
        StartCell(room);
        LayOut(*b, 10);
        IndentManager& in = *doc.Indents;
        const int w = 50 + image->HSpace;
        const LineRec* line = b->Line(0);
        if (align == TFloatingObj::AlignLeft) {
            // The float covers the rows from 10 up to but not including 10 + 40 = 50, so 49 is
            // still narrowed and 50 is free again.
            EXPECT_EQ(in.LeftEdgeAt(10), w);
            EXPECT_EQ(in.LeftEdgeAt(49), w);
            EXPECT_EQ(in.LeftEdgeAt(50), 0);
            EXPECT_EQ(image->Indent, 0);
            EXPECT_EQ(line->LineIndent, w);
        } else {
            EXPECT_EQ(in.RightEdgeAt(10), room - w);
            // The space lies on the side of the text. With an HSpace of 5 the edge moves to 400 -
            // 55 = 345 and the image starts at 350, which lets it end exactly at 400.
            EXPECT_EQ(image->Indent, room - w + image->HSpace);
            EXPECT_EQ(line->LineIndent, 0);
        }
        EXPECT_EQ(line->LineImgHt, std::max(line->LineHt, 40));
        // The float reaches below the text: painting may go there.
        EXPECT_EQ(b->DrawHeight, 40);
        // The section height counts the text alone, so a following block starts beside the float
        // and not below it.
        EXPECT_EQ(b->SectionHeight, line->LineHt);
    }
}

TEST_F(TextLayoutTest, AFloatMidLineIsRegisteredBelowTheLine) {
    auto block = NewBlock();
    AddText(*block, "before ");
    TImageObj* image = AddImage(*block, 50, 40, TFloatingObj::AlignLeft);
    AddText(*block, "after");
    TSection* b = Join(std::move(block));
    StartCell(400);
    LayOut(*b);
    ASSERT_EQ(b->Lines.Count(), 1);
    const LineRec* line = b->Line(0);
    IndentManager& in = *doc.Indents;
    // The line starts at 0, so its height is also the first row under it. The float has to wait
    // until there because the text before it already occupies the left edge.
    const int below = line->LineHt;
    EXPECT_EQ(line->LineIndent, 0);
    EXPECT_EQ(in.LeftEdgeAt(below - 1), 0);
    EXPECT_EQ(in.LeftEdgeAt(below), 50 + image->HSpace);
    // Measured from the top of the line: the line itself and then the 40 pixels of the image
    // beneath it.
    EXPECT_EQ(line->LineImgHt, line->LineHt + 40);
    // A float adds no width to the line.
    EXPECT_EQ(b->TextWidth(&canvas, 0, b->Length(), false), W("before after"));
}

TEST_F(TextLayoutTest, AFloatPastTheBreakIsRegisteredOnceBelowItsOwnLine) {
    // Inside NOBR the image is no break opportunity: the line breaks at the
    // blank before the stretch, after the fitting walk has met the float.
    auto block = NewBlock();
    AddText(*block, "aaa ");
    // The mode must be on before the text and the image are added, because the choice of the
    // object's character is made as it enters the block.
    doc.BuildState.NoBreakMode = true;
    AddText(*block, "bbb");
    TImageObj* image = AddImage(*block, 50, 40, TFloatingObj::AlignLeft);
    AddText(*block, "ccc");
    doc.BuildState.NoBreakMode = false;
    TSection* b = Join(std::move(block));
    // Four characters of "aaa " and three of "bbb" come first, which puts the image at index 7.
    ASSERT_EQ(b->Text()[7], NoBreakObjectChar);
    // The float adds no width, so the walk goes past "bbb" and the image before "ccc" fails to
    // fit. The break then falls back to index 4, which leaves the image to the second line.
    StartCell(W("aaa bbb") + 1);
    LayOut(*b);
    ASSERT_EQ(b->Lines.Count(), 2);
    EXPECT_EQ(LineText(*b, 0), "aaa ");
    const LineRec* first = b->Line(0);
    const LineRec* second = b->Line(1);
    // The float was met while fitting this line but belongs to the next, so it must not count in
    // this line's height.
    EXPECT_EQ(first->LineImgHt, first->LineHt);
    IndentManager& in = *doc.Indents;
    // A single entry shows that the float was not registered a second time when the second line
    // met it again.
    ASSERT_EQ(in.LeftIndents.Count(), 1);
    const int below = first->LineHt + second->LineHt;
    EXPECT_EQ(in.LeftEdgeAt(below - 1), 0);
    EXPECT_EQ(in.LeftEdgeAt(below), 50 + image->HSpace);
}

TEST_F(TextLayoutTest, TextFlowsAroundAFloatAndReturnsBelowIt) {
    auto block = NewBlock();
    TImageObj* image = AddImage(*block, 100, 30, TFloatingObj::AlignLeft);
    std::string text;
    for (int i = 0; i < 30; ++i) text += "word ";
    AddText(*block, text);
    TSection* b = Join(std::move(block));
    // Beside the float there is room for exactly three words and their blanks, 15 characters.
    const int room = 100 + image->HSpace + W("word word word ");
    StartCell(room);
    LayOut(*b);
    int y = 0;
    bool returned = false;
    for (int i = 0; i < b->Lines.Count(); ++i) {
        const LineRec* line = b->Line(i);
        // The float covers rows 0 to 29, so what counts is where a line starts: one that starts at
        // 29 is still indented, one at 30 is not.
        const int expected = y < 30 ? 100 + image->HSpace : 0;
        EXPECT_EQ(line->LineIndent, expected) << "line " << i << " at " << y;
        if (expected == 0) {
            returned = true;
            // Beside the float three words fit; below it more.
            EXPECT_GT(line->Ln, 15);
        }
        y += line->SpaceBefore + line->LineHt + line->SpaceAfter;
    }
    // Without this the test would also pass if the text ended before it got below the float.
    EXPECT_TRUE(returned);
}

TEST_F(TextLayoutTest, AddImageFloatStacksFloatsAndKeepsHSpaceOnTheTextSide) {
    IndentManager in;
    in.Reset(0, 600);
    TImageObj a(0, nullptr), b(1, nullptr), r(2, nullptr), centre(3, nullptr);
    for (TImageObj* o : {&a, &b}) {
        o->ObjAlign = TFloatingObj::AlignLeft;
        o->ObjWidth = 100;
        o->ObjHeight = 50;
    }
    r.ObjAlign = TFloatingObj::AlignRight;
    r.ObjWidth = 80;
    r.ObjHeight = 20;
    r.HSpace = 4;
    // Not a floating alignment. Adding this object, like adding null, must leave the manager
    // unchanged, which the counts at the end confirm.
    centre.ObjAlign = TFloatingObj::AlignBottom;
    in.AddImageFloat(0, &a);
    in.AddImageFloat(10, &b);
    in.AddImageFloat(10, &r);
    in.AddImageFloat(10, &centre);
    in.AddImageFloat(10, nullptr);
    EXPECT_EQ(a.Indent, 0);
    // The second float starts 10 rows lower, while the first is still there, and so goes beside
    // it: 100 of width and the default space of 5. It ends at 105 + 105 = 210.
    EXPECT_EQ(b.Indent, 105);
    EXPECT_EQ(in.LeftEdgeAt(10), 210);
    // The first float ended at 50, but the second reaches to 60 and keeps the edge at 210 until
    // then.
    EXPECT_EQ(in.LeftEdgeAt(55), 210);
    EXPECT_EQ(in.LeftEdgeAt(60), 0);
    EXPECT_EQ(in.RightEdgeAt(10), 600 - 84);
    // The edge stands at 516 and the space of 4 comes before the image, which therefore covers 520
    // to 600.
    EXPECT_EQ(r.Indent, 600 - 84 + 4);
    EXPECT_EQ(in.LeftIndents.Count(), 2);
    EXPECT_EQ(in.RightIndents.Count(), 1);
}

// ---- CLEAR ------------------------------------------------------------------

TEST_F(TextLayoutTest, ClearMovesTheFirstLineBelowTheFloats) {
    struct Case {
        std::string name;
        // The values used are 0 for none, 1 for left, 2 for right and 3 for both sides.
        int clear;
        int floatAlign;
        int spacer;  // the spacer line's height, 0 for none
    };
    const Case cases[] = {
        {"left after a left float", 1, TFloatingObj::AlignLeft, 80},
        {"all after a left float", 3, TFloatingObj::AlignLeft, 80},
        {"right after a left float", 2, TFloatingObj::AlignLeft, 0},
        {"right after a right float", 2, TFloatingObj::AlignRight, 80},
        {"left after a right float", 1, TFloatingObj::AlignRight, 0},
        {"none", 0, TFloatingObj::AlignLeft, 0},
    };
    for (const auto& c : cases) {
        // An image 100 pixels high floated at Y 0, then a block at Y 20.
        auto holder = NewBlock();
        AddImage(*holder, 60, 100, c.floatAlign);
        TSection* floatBlock = Join(std::move(holder));
        TSection* block = Paragraph("cleared text");
        block->ClearAttr = static_cast<uint8_t>(c.clear);
        // Called once for both blocks: a second call before the cleared block would remove the
        // float it has to clear.
        StartCell(400);
        LayOut(*floatBlock, 0);
        // From Y 20 to the float's end at 100 leaves 80, the height of the spacer line.
        const int h = LayOut(*block, 20);
        // The index of the text line, which is pushed to 1 when a spacer line precedes it.
        const int text = c.spacer ? 1 : 0;
        ASSERT_EQ(block->Lines.Count(), 1 + text) << c.name;
        if (c.spacer) {
            // The spacer holds no characters, so the text's own line still starts at the block's
            // first one.
            EXPECT_EQ(block->Line(0)->Ln, 0) << c.name;
            EXPECT_EQ(block->Line(0)->LineHt, c.spacer) << c.name;
        }
        // The text starts at Y 100, clear of the float, at the full width.
        EXPECT_EQ(block->Line(text)->LineIndent,
                  c.spacer || c.floatAlign == TFloatingObj::AlignRight ? 0 : 60 + 5)
            << c.name;
        EXPECT_EQ(h, c.spacer + block->Line(text)->LineHt) << c.name;
        EXPECT_EQ(HeightOfLines(*block), h) << c.name;
    }
}

TEST_F(TextLayoutTest, AnEmptyBlockTakesOnlyItsClearSpace) {
    auto holder = NewBlock();
    AddImage(*holder, 60, 100, TFloatingObj::AlignLeft);
    TSection* floatBlock = Join(std::move(holder));
    auto empty = NewBlock();
    empty->ClearAttr = 3;
    TSection* e = Join(std::move(empty));
    StartCell(400);
    LayOut(*floatBlock, 0);
    // Values that the block must visibly replace or leave alone. Layout is called directly because
    // the LayOut helper would reset maxWidth first.
    maxWidth = 77;
    cursor = 5;
    // The float ends at 100 and the block starts at 30, so clearing takes 70. With no text that is
    // the whole height, and no line record is made for it.
    EXPECT_EQ(e->Layout(&canvas, 30, *doc.Indents, maxWidth, cursor), 70);
    EXPECT_EQ(e->SectionHeight, 70);
    EXPECT_EQ(e->DrawHeight, 70);
    EXPECT_EQ(maxWidth, 0);
    EXPECT_EQ(cursor, 5);
    EXPECT_EQ(e->Lines.Count(), 0);
}

// ---- Lists ------------------------------------------------------------------

TEST_F(TextLayoutTest, ListLevelsIndentAndItemsGrowOverFloatsInsideThem) {
    TSection* item = Paragraph("item text", 1, 1);
    StartCell(400);
    LayOut(*item, 10);
    // One list level indents by 35, and the line starts there as well.
    EXPECT_EQ(item->LeftEdgeAtTop, 35);
    EXPECT_EQ(item->Line(0)->LineIndent, 35);
    EXPECT_EQ(doc.Indents->CurrentLevel, 1);
    // A float inside the item's indent reaches below its text: the item grows.
    auto block = NewBlock(1, 1);
    AddImage(*block, 40, 90, TFloatingObj::AlignLeft);
    AddText(*block, "beside");
    TSection* withFloat = Join(std::move(block));
    StartCell(400);
    LayOut(*withFloat, 10);
    // The float begins at the item's indent, and the text follows after its 40 pixels and the
    // space of 5.
    EXPECT_EQ(withFloat->Line(0)->LineIndent, 35 + 45);
    // The float runs from 10 to 100 and the item is extended to one pixel beyond it, 91 in all. An
    // unindented block keeps its text height in the same situation, so the next one may stand
    // beside its float.
    EXPECT_EQ(withFloat->SectionHeight, 100 + 1 - 10);
}

// ---- Width range ------------------------------------------------------------

TEST_F(TextLayoutTest, WidthRange) {
    struct Case {
        std::string name;
        std::string text;
        int level;
        std::vector<std::pair<int, int>> images;  // width, alignment; before the text
        // The narrowest width at which no word or object overhangs, against the width that takes
        // everything on one line.
        std::function<int(TextLayoutTest&)> min;
        std::function<int(TextLayoutTest&)> max;
    };
    // An inline image can stand on a line of its own, so it competes with the widest word for the
    // minimum and adds to the maximum: 90 against "ab" gives 90 and 90 + W("ab"). A float stands
    // beside the text, so its 50 + 5 goes into both. The list indent also enters both.
    const Case cases[] = {
        {"a single long word",
         "Streichholzschachtel",
         0,
         {},
         [](auto& t) { return t.W("Streichholzschachtel"); },
         [](auto& t) { return t.W("Streichholzschachtel"); }},
        {"the widest word",
         "a bbbbbb cc",
         0,
         {},
         [](auto& t) { return t.W("bbbbbb"); },
         [](auto& t) { return t.W("a bbbbbb cc"); }},
        {"a list level adds its indent",
         "word",
         1,
         {},
         [](auto& t) { return t.W("word") + 35; },
         [](auto& t) { return t.W("word") + 35; }},
        {"a float adds its width and space to both",
         "word",
         0,
         {{50, TFloatingObj::AlignLeft}},
         [](auto& t) { return t.W("word") + 55; },
         [](auto& t) { return t.W("word") + 55; }},
        {"an inline image wider than the words",
         "ab",
         0,
         {{90, TFloatingObj::AlignBottom}},
         [](auto&) { return 90; },
         [](auto& t) { return 90 + t.W("ab"); }},
    };
    for (const auto& c : cases) {
        auto block = NewBlock(1, c.level);
        for (auto [w, align] : c.images) AddImage(*block, w, 10, align);
        AddText(*block, c.text);
        TSection* b = Join(std::move(block));
        // A width is never negative, so -1 shows whether the call wrote its results. This matters
        // most for the empty block, where 0 is expected.
        int min = -1, max = -1;
        // No StartCell or LayOut comes first; the range is found without a width to lay out at.
        b->GetWidthRange(&canvas, min, max);
        EXPECT_EQ(min, c.min(*this)) << c.name;
        EXPECT_EQ(max, c.max(*this)) << c.name;
    }
    auto empty = Join(NewBlock());
    int min = -1, max = -1;
    empty->GetWidthRange(&canvas, min, max);
    EXPECT_EQ(min, 0);
    EXPECT_EQ(max, 0);
}

TEST_F(TextLayoutTest, LayoutAtTheMinimumWidthBreaksNoWord) {
    TSection* block = Paragraph("one three fifteen seven");
    int min, max;
    block->GetWidthRange(&canvas, min, max);
    StartCell(min);
    LayOut(*block);
    // The widest word fills the cell exactly. A larger value would mean that the minimum was too
    // small for some word.
    EXPECT_EQ(maxWidth, min);
    std::string all;
    for (int i = 0; i < block->Lines.Count(); ++i) {
        const std::string text = LineText(*block, i);
        all += text;
        // A line other than the last must end in a blank, which rules out a break inside a word.
        EXPECT_TRUE(text.back() == ' ' || i == block->Lines.Count() - 1) << text;
        // Measured without trailing blanks, since these may overhang the room.
        EXPECT_LE(block->TextWidth(&canvas, block->Line(i)->Start, block->Line(i)->Ln, true), min)
            << text;
    }
    // The lines joined together must give the text again, with no character lost or repeated at a
    // break.
    EXPECT_EQ(all, "one three fifteen seven");
    // The other end of the range: at the maximum the text must not break at all.
    StartCell(max);
    LayOut(*block);
    EXPECT_EQ(block->Lines.Count(), 1);
}

}  // namespace
