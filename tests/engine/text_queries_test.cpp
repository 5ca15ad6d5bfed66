// The queries of a text block: hit tests against the positions of the last
// painting, the cursor at a point and the point of a cursor, search, the
// mapping of source positions and the copy of the selection. Positions of
// the painting are set by hand; every width comes from the layer's own
// measurement of the same strings.

#include <memory>
#include <string>
#include <vector>

#include "engine/blocks/preformatted.h"
#include "engine/document/url_target.h"
#include "engine/objects/form_controls.h"
#include "engine/objects/image_map.h"
#include "engine/support/selection_buffer.h"
#include "text_block_model.h"

namespace {

using namespace TextCodes;

// Adds what painting would leave behind to the layout fixture, so that hit tests run without a
// window. The document, canvas, font and running cursor come from the base class and are shared by
// the helpers below. A block goes through NewBlock, the text helpers, Join and LayOutAt in that
// order before it is queried.
class TextQueriesTest : public TextBlockModel {
  public:
    // Lays the block out with its top at document Y and cursor first, and
    // records each line as painted with the cell's left edge at drawLeft.
    void LayOutAt(TSection& block, int width, int y, int first, int drawLeft = 0) {
        // The cursor is set after the cell is started and just before the layout, which numbers
        // the block's characters from it. With first at 50, the first character answers to cursor
        // 50 and the seventh to 56.
        StartCell(width);
        cursor = first;
        LayOut(block, y);
        // DrawX is taken from the indent as the layout left it. A test that changes LineIndent
        // afterwards leaves DrawX as it was, so the two values can be told apart.
        for (int i = 0; i < block.Lines.Count(); ++i)
            block.Line(i)->DrawX = drawLeft + block.Line(i)->LineIndent;
    }
    // A link run from here on in the block.
    void StartLink(TSection& block, const std::string& url, const std::string& target = "") {
        // This target is gone as soon as the helper returns, while the tests read its URL much
        // later. SetLink therefore has to keep a copy of its own.
        TUrlTarget link;
        link.Assign(url, target);
        block.SetLink(AttrHref, font, &link);
    }
    // A null target ends the link, and text added from here on belongs to a run without one.
    void EndLink(TSection& block) { block.SetLink(TagAEnd, font, nullptr); }
    // Bypasses the tokens to give consecutive characters consecutive source positions: "one" from
    // 10 takes 10, 11 and 12. A gap between two calls stands for markup that produced no text.
    static void AddChars(TSection& block, const std::string& text, int firstSourcePos) {
        for (size_t i = 0; i < text.size(); ++i)
            block.AddChar(text[i], firstSourcePos + static_cast<int>(i));
    }
    // Copies the characters from selBegin up to but not including selEnd, so 10 to 12 takes two.
    // The sink writes into the local buffer, which is why the document's pointer to it is cleared
    // before returning. FinishText has to come before the buffer is read as a C string.
    std::string Copy(TSection& block, int selBegin, int selEnd) {
        char buffer[256];
        SelTextBuf sink(buffer, sizeof buffer);
        doc.ClipBuffer = &sink;
        doc.SelBegin = selBegin;
        doc.SelEnd = selEnd;
        block.CopyToClipBuffer();
        doc.ClipBuffer = nullptr;
        sink.FinishText();
        return buffer;
    }
};

// ---- Links and images under a point ---------------------------------------------

TEST_F(TextQueriesTest, ImagesUnderThePoint) {
    // The block starts at document Y 30; the picture was painted at window X
    // 50, document Y 40, so the block-relative point (60, 30) is (10, 20) in it.
    struct Case {
        std::string name;
        bool inLink;
        bool isMap;
        bool formImage;
        // An image map with one area over the picture's left half.
        bool useMap;
        // The two axes have different origins: x is a window position, as DrawX is, while y counts
        // from the top of the block.
        int x, y;
        // What FindLinkAt returns. It is also true for an image input, where the URL stays empty
        // and the control is the answer.
        bool found;
        std::string url;
        bool isControl;
    };
    const Case cases[] = {
        {"ISMAP inside a link gets the point", true, true, false, false, 60, 30, true,
         "page.html?10,20", false},
        {"a plain image in a link is the link", true, false, false, false, 60, 30, true,
         "page.html", false},
        {"an image outside any link is no link", false, false, false, false, 60, 30, false, "",
         false},
        {"an image input is the control, not the link", true, false, true, false, 60, 30, true, "",
         true},
        {"a map area over the point", true, false, false, true, 60, 30, true, "area.htm", false},
        {"the map decides even where no area is", true, false, false, true, 75, 30, false, "",
         false},
        {"left of the picture", true, true, false, false, 49, 30, false, "", false},
    };
    // The blocks of all cases are joined to one document, so state kept there by one case is still
    // there in the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto owned = NewBlock();
        // The link must be open while the image is added, because the image gets its link from the
        // text run its character stands in. Closing it right afterwards leaves the image as the
        // whole link.
        if (c.inLink) StartLink(*owned, "page.html");
        TImageObj* image = AddImage(*owned, 40, 40, TFloatingObj::AlignBottom);
        if (c.inLink) EndLink(*owned);
        TSection* block = Join(std::move(owned));
        image->IsMap = c.isMap;
        // Stays null in the cases without an image input, where no control may be reported.
        TImageFormControlObj* control = nullptr;
        if (c.formImage) {
            control = &MakeFormControl<TImageFormControlObj>(&doc, 0, nullptr);
            image->FormControl = control;
        }
        if (c.useMap) {
            auto map = std::make_unique<TMapItem>();
            map->MapName = "M";
            // The region covers x from 0 to 19 of a picture 40 wide. The point at window x 60 is
            // 10 inside the picture and hits it; the one at 75 is 25 inside and misses, though it
            // is still on the picture.
            map->Areas.AddObject("area.htm", CreateRectRgn(0, 0, 20, 40));
            // One target goes in beside the one area, so both lists keep the same length.
            map->AreaTargets.Add("");
            // Both map cases add a map under the same name with the same area, so it makes no
            // difference which of the two a lookup by name finds.
            doc.Maps.Add(std::move(map));
            image->UseMap = true;
            image->MapName = "M";
            image->Document = &doc;
        }
        LayOutAt(*block, 300, 30, 0);
        // LayOutAt records a painted position for lines only, so the picture gets its own here.
        // The line starts at 0 and the picture at 50, which shows that the picture is hit by its
        // own position and not by its place in the line.
        image->DrawX = 50;
        image->DrawY = 40;
        // The query leaves its findings in these two fields. Without the reset, the picture or
        // link of the case before could pass for a result of this one.
        doc.ActiveImage = nullptr;
        doc.ActiveLink = nullptr;

        // The caller owns the target that is handed back. A null pointer means no URL, which the
        // check below treats as an empty one.
        std::unique_ptr<TUrlTarget> url;
        TFormControlObj* formControl = nullptr;
        EXPECT_EQ(block->FindLinkAt(&canvas, c.x, c.y, url, formControl), c.found);
        EXPECT_EQ(url ? url->Url : "", c.url);
        EXPECT_EQ(formControl, c.isControl ? control : nullptr);
        // The height is the same in all cases and lies within the picture, so x alone decides. The
        // picture covers 50 to 89.
        const bool onImage = c.x >= 50;
        EXPECT_EQ(doc.ActiveImage, onImage ? image : nullptr);
        // Only a link taken from the text run hovers.
        EXPECT_EQ(doc.ActiveLink != nullptr, c.found && !c.isControl && !c.useMap);

        TObject* obj = nullptr;
        int ix = -1, iy = -1;
        // The object query ignores links and maps: the point outside the map's area still finds
        // the picture. A point is given back relative to the picture's corner, for instance 60 -
        // 50 = 10 across and 30 + 30 - 40 = 20 down.
        EXPECT_EQ(block->FindObjectAt(c.x, c.y, obj, ix, iy), onImage);
        if (onImage) {
            EXPECT_EQ(obj, image);
            EXPECT_EQ(ix, c.x - 50);
            EXPECT_EQ(iy, c.y + 30 - 40);
        }
    }
}

TEST_F(TextQueriesTest, LinkTextUnderThePoint) {
    auto owned = NewBlock();
    AddText(*owned, "see ");
    StartLink(*owned, "here.htm", "main");
    AddText(*owned, "here");
    EndLink(*owned);
    AddText(*owned, " now");
    TSection* block = Join(std::move(owned));
    // A left edge other than zero makes the test fail if the query measured from the cell instead
    // of from the painted line.
    const int left = 20;
    LayOutAt(*block, 400, 100, 0, left);
    // The expected positions below add up widths along a single line, so they hold only if nothing
    // wrapped.
    ASSERT_EQ(block->Lines.Count(), 1);
    // The first y that is no longer in the block. Heights are counted from the block's top, so the
    // 100 it was laid out at plays no part.
    const int lineBottom = block->SectionHeight;
    struct Case {
        std::string name;
        int x, y;
        std::string url;
    };
    // The points lie one pixel inside the edges of the link. Its first pixel comes after "see "
    // and its last one before the end of "see here", so a run boundary that is off by a character
    // shows up at once.
    const Case cases[] = {
        {"on the link's first letter", left + W("see ") + 1, 2, "here.htm"},
        {"on the link's last letter", left + W("see here") - 1, 2, "here.htm"},
        {"on plain text before it", left + 1, 2, ""},
        {"on plain text after it", left + W("see here ") + 1, 2, ""},
        {"left of the line", left - 1, 2, ""},
        {"beyond the line's text", left + W("see here now") + 5, 2, ""},
        {"below the last line", left + W("see ") + 1, lineBottom, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc.ActiveLink = nullptr;
        std::unique_ptr<TUrlTarget> url;
        TFormControlObj* control = nullptr;
        EXPECT_EQ(block->FindLinkAt(&canvas, c.x, c.y, url, control), !c.url.empty());
        EXPECT_EQ(url ? url->Url : "", c.url);
        // The frame target must come along with the URL, since both were given to the same link.
        if (url) {
            EXPECT_EQ(url->Target, "main");
        }
        EXPECT_EQ(control, nullptr);
        EXPECT_EQ(doc.ActiveLink != nullptr, !c.url.empty());
    }
}

// ---- Cursor at a point, point of a cursor -------------------------------------

TEST_F(TextQueriesTest, CursorAtAPoint) {
    TSection* block = Paragraph("WORLD WIDE");
    const int left = 10;
    // Two lines: "WORLD " and "WIDE".
    LayOutAt(*block, W("WORLD W"), 0, 50, left);
    // The width has room for "WORLD W" but not for "WORLD WIDE", so the line breaks at the blank.
    // Cursors 50 to 55, with the blank, are on the first line and 56 to 59 on the second.
    ASSERT_EQ(block->Lines.Count(), 2);
    const LineRec& first = *block->Line(0);
    const LineRec& second = *block->Line(1);
    // A line takes up its height plus the space before and after it, so this is where the second
    // line begins, counted from the block's top.
    const int h1 = first.SpaceBefore + first.LineHt + first.SpaceAfter;
    const int cw = W("R");
    // The cases probe one pixel in from either side of a letter. In a letter 3 wide these are 1
    // and 2, on different sides of the middle at 1.5; in one 2 wide both would be pixel 1 and the
    // halves could not be told apart.
    ASSERT_GE(cw, 3);
    struct Case {
        std::string name;
        int x, y;
        int result;
        int xr, yr;
        // False when the point is beside the text and the result is only the nearest end of the
        // line.
        bool inText;
    };
    // Cursor 56 turns up for two places: past the end of the first line and at the first letter of
    // the second. Only the returned point tells them apart, which is why the caret position is
    // checked along with the cursor.
    const Case cases[] = {
        {"left half of R: before it", left + W("WO") + 1, 1, 52, left + W("WO"), 0, true},
        {"right half of R: after it", left + W("WOR") - 1, 1, 53, left + W("WO") + cw, 0, true},
        {"left of the line: its first character", left - 3, 1, 50, left, 0, false},
        {"beyond the first line's text", left + W("WORLD ") + 30, 1, 56, left + W("WORLD "), 0,
         false},
        {"second line, right half of I", left + W("WI") - 1, h1 + 1, 58, left + W("W") + W("I"), h1,
         true},
        {"second line, first character", left + 1, h1 + 1, 56, left, h1, true},
        {"below the last line", left + 1,
         h1 + second.SpaceBefore + second.LineHt + second.SpaceAfter, -1, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Values no correct answer can have, so an output that is left unset is noticed.
        int xr = -99, yr = -99, caret = -99;
        TCell* cell = nullptr;
        // Starts as the opposite of what is expected, so the query has to write it to pass.
        bool inText = !c.inText;
        const int r = block->FindCursorAt(&canvas, c.x, c.y, xr, yr, caret, cell, inText);
        EXPECT_EQ(r, c.result);
        // A plain text block has no inner cell to report, and the pointer must be left null even
        // when the cursor is found.
        EXPECT_EQ(cell, nullptr);
        // With no cursor found, the position, the caret height and the flag have no defined value
        // to compare.
        if (r < 0) continue;
        EXPECT_EQ(xr, c.xr);
        // The caret starts below the space before its line and is as high as the line without its
        // spacing. The expected yr is 0 for the first line and h1 for the second, so it also picks
        // the line to take these from.
        EXPECT_EQ(yr, c.yr + (c.yr == 0 ? first.SpaceBefore : second.SpaceBefore));
        EXPECT_EQ(caret, c.yr == 0 ? first.LineHt : second.LineHt);
        EXPECT_EQ(inText, c.inText);
    }
}

// The way back from a cursor to a point. Here y is a document position and names the top of the
// line, without the space before it that FindCursorAt adds.
TEST_F(TextQueriesTest, PointOfACursor) {
    TSection* block = Paragraph("WORLD WIDE");
    LayOutAt(*block, W("WORLD W"), 200, 50);
    ASSERT_EQ(block->Lines.Count(), 2);
    // Set after the lines were recorded as painted, so DrawX still holds the old indent. The
    // expected x of 7 shows that this query goes by LineIndent and can answer before the block has
    // been painted.
    block->Line(1)->LineIndent = 7;
    const LineRec& first = *block->Line(0);
    const int h1 = first.SpaceBefore + first.LineHt + first.SpaceAfter;
    struct Case {
        std::string name;
        int cursor;
        bool found;
        int x, y;
    };
    // The block has ten characters from cursor 50, so 59 is the last one it answers for. Cursor 60
    // is refused, although FindCursorAt can return such a number for a point after the text.
    const Case cases[] = {
        {"the block's first character", 50, true, 0, 200},
        {"inside the first line", 53, true, W("WOR"), 200},
        {"the first character of the second line", 56, true, 7, 200 + h1},
        {"the last character", 59, true, 7 + W("WID"), 200 + h1},
        {"just past the last character", 60, false, 0, 0},
        {"before the block", 49, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int x = -1, y = -1;
        EXPECT_EQ(block->CursorToPoint(&canvas, c.cursor, x, y), c.found);
        if (!c.found) continue;
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
}

// An inline image takes up one cursor position and reads as the object character. The object
// reported is the text block that holds the character, even at the image.
TEST_F(TextQueriesTest, CharacterAtACursor) {
    auto owned = NewBlock();
    AddText(*owned, "ab");
    AddImage(*owned, 10, 10, TFloatingObj::AlignBottom);
    TSection* block = Join(std::move(owned));
    LayOutAt(*block, 300, 0, 20);
    struct Case {
        int cursor;
        bool found;
        char ch;
    };
    // The block holds three characters from cursor 20, so 22 is the image and 19 and 23 lie just
    // outside.
    const Case cases[] = {
        {19, false, 0}, {20, true, 'a'}, {21, true, 'b'}, {22, true, ObjectChar}, {23, false, 0},
    };
    for (const Case& c : cases) {
        char ch = 0;
        TObject* obj = nullptr;
        EXPECT_EQ(block->CharAtCursor(c.cursor, ch, obj), c.found) << c.cursor;
        if (!c.found) continue;
        EXPECT_EQ(ch, c.ch) << c.cursor;
        EXPECT_EQ(obj, block) << c.cursor;
    }
}

// ---- Search -----------------------------------------------------------------

TEST_F(TextQueriesTest, FindText) {
    // Positions:       0123456789012345678
    const std::string text = "xx abc AbC ABC ab";
    TSection* block = Paragraph(text);
    // With the block starting at 100, results are cursors of the document: the "abc" at index 3 is
    // found at 103. The text is 17 characters long, so 117 is the first cursor after it.
    LayOutAt(*block, 1000, 0, 100);
    struct Case {
        std::string name;
        int from;
        std::string toFind;
        bool matchCase;
        int result;
    };
    // A match may begin at the start cursor but must fit into the block: from 115 only two
    // characters are left, too few for "abc".
    const Case cases[] = {
        {"without case: abc first", 100, "ABC", false, 103},
        {"without case, after abc: AbC", 104, "ABC", false, 107},
        {"without case, lower-case search text", 108, "abc", false, 111},
        {"with case only ABC", 100, "ABC", true, 111},
        {"with case, lower case", 100, "abc", true, 103},
        {"from before the block: from its start", 0, "xx", false, 100},
        {"a match at the start position itself", 103, "abc", true, 103},
        {"too few characters left for the text", 115, "abc", false, -1},
        {"from the block's end", 117, "b", false, -1},
        {"not in the block", 100, "abd", false, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(block->FindText(c.from, c.toFind, c.matchCase), c.result) << c.name;
}

// The literals are split after some escapes because a hex escape takes in every hex digit that
// follows, and the letter e is one. The capital stands at index 3 and the small letter at index
// 10.
TEST_F(TextQueriesTest, FindTextIgnoresCaseOfLettersAboveAscii) {
    // A with diaeresis in code page 1252: upper 0xC4, lower 0xE4.
    TSection* block = Paragraph(
        "gro\xC4"
        "e und \xE4"
        "pfel");
    LayOutAt(*block, 1000, 0, 0);
    EXPECT_EQ(block->FindText(0, "\xC4PFEL", false), 10);
    // The other direction: a small letter in the search text finds the capital at index 3, and the
    // capital E finds the small one after it.
    EXPECT_EQ(block->FindText(0,
                              "\xE4"
                              "E",
                              false),
              3);
    EXPECT_EQ(block->FindText(0, "\xC4PFEL", true), -1);
}

TEST_F(TextQueriesTest, EmptyBlocksFindNothing) {
    TSection* block = Join(NewBlock());
    // The block is numbered from 0 but has no character, so even cursor 0, its own first one, gets
    // no answer from the queries below.
    LayOutAt(*block, 300, 0, 0);
    EXPECT_EQ(block->FindText(0, "a", false), -1);
    EXPECT_EQ(block->CursorToSourcePos(0), -1);
    EXPECT_EQ(block->SourcePosToCursor(0, false), -1);
    int x = 0, y = 0;
    EXPECT_FALSE(block->CursorToPoint(&canvas, 0, x, y));
    EXPECT_EQ(Copy(*block, 0, 5), "");
}

// ---- Source positions ---------------------------------------------------------

TEST_F(TextQueriesTest, SourcePositions) {
    // "one<b>two" written at source position 10: the tag (13 to 15) produced
    // no characters; the text is "onetwo".
    auto owned = NewBlock();
    // The six characters get cursors 40 to 45. Source positions run from 10 to 12 and then from 16
    // to 18, with 13 to 15 missing for the tag.
    AddChars(*owned, "one", 10);
    AddChars(*owned, "two", 16);
    TSection* block = Join(std::move(owned));
    LayOutAt(*block, 300, 0, 40);
    ASSERT_EQ(std::string(block->Text()), "onetwo");
    // A source position without a character goes to a neighbour: forward is the first character at
    // or after it, backward the last one at or before it.
    struct ToCursor {
        std::string name;
        int sourcePos;
        int forward;
        int backward;
    };
    // Position 14 lies in the gap, so it goes forward to cursor 43 (position 16) or backward to 42
    // (position 12). If there is no character on the side asked for, the answer is -1, as for 5
    // backward and 19 forward.
    const ToCursor toCursor[] = {
        {"before the block's source", 5, 40, -1},
        {"the first character", 10, 40, 40},
        {"inside the first word", 11, 41, 41},
        {"inside the tag: the next word forward, the previous backward", 14, 43, 42},
        {"the tag's first character", 13, 43, 42},
        {"the second word's first character", 16, 43, 43},
        {"the last character", 18, 45, 45},
        {"beyond the block's source", 19, -1, 45},
    };
    for (const ToCursor& c : toCursor) {
        EXPECT_EQ(block->SourcePosToCursor(c.sourcePos, false), c.forward) << c.name;
        EXPECT_EQ(block->SourcePosToCursor(c.sourcePos, true), c.backward) << c.name;
    }
    struct ToSource {
        int cursor;
        int sourcePos;
    };
    // Between cursors 42 and 43 the source position jumps from 12 to 16, over the tag. A cursor
    // outside the block gives -1.
    const ToSource toSource[] = {{39, -1}, {40, 10}, {42, 12}, {43, 16}, {45, 18}, {46, -1}};
    for (const ToSource& c : toSource)
        EXPECT_EQ(block->CursorToSourcePos(c.cursor), c.sourcePos) << c.cursor;
    // Every character maps back to itself.
    for (int k = 40; k < 46; ++k) {
        // A character's own position is an exact hit, so both directions must agree on it.
        const int s = block->CursorToSourcePos(k);
        EXPECT_EQ(block->SourcePosToCursor(s, false), k);
        EXPECT_EQ(block->SourcePosToCursor(s, true), k);
    }
}

TEST_F(TextQueriesTest, APrintCopyHasNoSourcePositions) {
    TSection* block = Paragraph("abc");
    auto copy = block->CreateClone(&doc);
    // The clone is not laid out, so it gets its first cursor by hand. That makes the cursor asked
    // for below one of its own, and the -1 can come only from the lack of source positions.
    copy->FirstCursor = block->FirstCursor;
    EXPECT_EQ(copy->CursorToSourcePos(block->FirstCursor), -1);
    EXPECT_EQ(copy->SourcePosToCursor(0, false), -1);
}

// ---- Copy -------------------------------------------------------------------

TEST_F(TextQueriesTest, CopyOfTheSelection) {
    // A line's break is copied once the selection takes in the line's last character. The first
    // line ends at 17, so an end of 18 brings CR LF and an end of 12 does not.
    struct Case {
        std::string name;
        // The selected cursors, with the end itself left out.
        int selBegin, selEnd;
        // The second line's indent, set as if a list or a float indented it.
        int indent;
        std::string copied;
    };
    // Lines "aaa bbb " (cursors 10 to 17) and "ccc" (18 to 20).
    const Case cases[] = {
        {"the whole block: each line ends with CR LF", 10, 21, 0, "aaa bbb \r\nccc\r\n"},
        {"a selection ending inside a line: no line break", 10, 12, 0, "aa"},
        {"from inside the first line to the end", 13, 21, 0, " bbb \r\nccc\r\n"},
        {"across the break, ending inside the second line", 14, 19, 0, "bbb \r\nc"},
        {"ending just before the second line", 10, 18, 0, "aaa bbb \r\n"},
        {"starting at the second line: no break of the line before", 18, 21, 0, "ccc\r\n"},
        {"70 pixels of indent: six blanks", 18, 21, 70, "      ccc\r\n"},
        {"69 pixels of indent: three blanks", 18, 21, 69, "   ccc\r\n"},
        {"indent is left out when the copy starts inside the line", 19, 21, 70, "cc\r\n"},
        {"a selection beyond the block", 30, 40, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSection* block = Paragraph("aaa bbb ccc");
        // There is room for only one letter of the last word, which therefore moves to a line of
        // its own.
        LayOutAt(*block, W("aaa bbb c"), 0, 10);
        ASSERT_EQ(block->Lines.Count(), 2);
        // Only whole steps of the indent become blanks: 70 gives six and 69 only three, as with
        // three blanks for each full 35 pixels. They are written only if the copy takes in the
        // line's first character.
        block->Line(1)->LineIndent = c.indent;
        EXPECT_EQ(Copy(*block, c.selBegin, c.selEnd), c.copied);
    }
}

TEST_F(TextQueriesTest, CopyLeavesObjectsOut) {
    auto owned = NewBlock();
    AddText(*owned, "a");
    AddImage(*owned, 10, 10, TFloatingObj::AlignBottom);
    AddText(*owned, "b");
    TSection* block = Join(std::move(owned));
    LayOutAt(*block, 300, 0, 0);
    // The selection covers three cursors, but the image at cursor 1 leaves nothing in the copy,
    // not even a blank.
    EXPECT_EQ(Copy(*block, 0, 3), "ab\r\n");
}

TEST_F(TextQueriesTest, AnEmptyPreformattedLineCopiesALineBreak) {
    struct Case {
        std::string name;
        bool preformatted;
        std::string copied;
    };
    // The block has no character to select, so the type of block decides. The selection from 0 to
    // 10 lies around its cursor 5.
    const Case cases[] = {
        {"an empty preformatted line", true, "\r\n"},
        {"an empty paragraph", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSection* block = c.preformatted
                              ? Join(std::make_unique<TPreFormated>(&doc, 0, font, nullptr, 1))
                              : Join(NewBlock());
        LayOutAt(*block, 300, 0, 5);
        EXPECT_EQ(Copy(*block, 0, 10), c.copied);
        // The generic copy alone gives the same line break.
        char buffer[16];
        SelTextBuf sink(buffer, sizeof buffer);
        doc.ClipBuffer = &sink;
        // The qualified name skips any override in the preformatted block and runs the base
        // version. The selection is still the one Copy set, but the buffer pointer was cleared and
        // needs a new sink.
        block->TSection::CopyToClipBuffer();
        doc.ClipBuffer = nullptr;
        sink.FinishText();
        EXPECT_EQ(std::string(buffer), c.copied);
    }
}

}  // namespace

namespace {

// Through the cell: each block answers only for its own characters, so the
// cursor just past one block's last character is the next block's first.
TEST_F(TextQueriesTest, BlocksOfACellAnswerForTheirOwnCharacters) {
    TSection* first = Paragraph("abc");
    TSection* second = Paragraph("def");
    // Both blocks are numbered by one layout of the cell, which passes this cursor on from block
    // to block. Three letters take 0 to 2, so the second block starts at 3 without a gap.
    cursor = 0;
    int width = 0;
    doc.TCell::Layout(&canvas, 0, 300, width, cursor);
    ASSERT_EQ(second->FirstCursor, 3);
    struct Case {
        int cursor;
        bool found;
        int x, y;
        char ch;
        const TSection* block;
    };
    const Case cases[] = {
        {0, true, 0, 0, 'a', first},
        {2, true, W("ab"), 0, 'c', first},
        {3, true, 0, second->YPosition, 'd', second},
        {5, true, W("de"), second->YPosition, 'f', second},
        {6, false, 0, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        int x = -1, y = -1;
        // The qualified calls here run the plain cell's search through its blocks, even if the
        // document class has versions of its own.
        EXPECT_EQ(doc.TCell::CursorToPoint(&canvas, c.cursor, x, y), c.found) << c.cursor;
        char ch = 0;
        TObject* obj = nullptr;
        const bool inside = doc.TCell::CharAtCursor(c.cursor, ch, obj);
        if (!c.found) continue;
        EXPECT_EQ(x, c.x) << c.cursor;
        EXPECT_EQ(y, c.y) << c.cursor;
        EXPECT_TRUE(inside) << c.cursor;
        EXPECT_EQ(ch, c.ch) << c.cursor;
        EXPECT_EQ(obj, c.block) << c.cursor;
    }
    struct Find {
        std::string name;
        int from;
        std::string toFind;
        int result;
    };
    // The search takes up each block in turn. From cursor 1 the first block has no "f", so it goes
    // on and finds the one at cursor 5, while "cd" would need the end of one block and the start
    // of the next.
    const Find finds[] = {
        {"in the second block", 0, "DE", 3},
        {"a match never spans two blocks", 0, "cd", -1},
        {"from inside the first block on into the second", 1, "f", 5},
    };
    for (const Find& f : finds)
        EXPECT_EQ(doc.TCell::FindText(f.from, f.toFind, false), f.result) << f.name;
}

}  // namespace
