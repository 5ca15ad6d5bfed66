#include "engine/text/text_section.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/document/section_list.h"
#include "engine/parse/attributes.h"
#include "engine/parse/token_obj.h"
#include "platform/graphics/screen.h"

namespace {

using namespace TextCodes;

// The first is a mark that comes in with tokens, the second what a block stores for it. A mark is
// either dropped or turned into a 160, and does not reach the stored text itself.
const std::string kNB(1, NoBreakChar);
const std::string k160(1, NoBreakSpace);

// The characters get consecutive source positions from firstPos on, so two tokens join into one
// stretch only if the second starts where the first one ended.
std::unique_ptr<TokenObj> Token(const std::string& text, int firstPos = 0) {
    auto t = std::make_unique<TokenObj>();
    for (size_t i = 0; i < text.size(); ++i) t->AddChar(text[i], firstPos + static_cast<int>(i));
    return t;
}

std::unique_ptr<TAttributeList> Attributes(
    std::initializer_list<std::tuple<THtmlSymbol, int, std::string>> items) {
    auto list = std::make_unique<TAttributeList>();
    for (const auto& [sy, value, text] : items)
        list->Add(std::make_unique<TAttribute>(sy, value, text));
    return list;
}

class TextSectionTest : public ::testing::Test {
  protected:
    // The document's fonts are set before the builder's font takes its values from them. This is
    // where the size of 12 that later tests count on comes from.
    void SetUp() override {
        EnsureGuiApplication();
        doc.SetFonts("Times New Roman", "Courier New", 12, clBlack, clBlue, clPurple, clRed,
                     clWhite, true);
        font.ApplyDocument(&doc, clBlack);
    }

    std::unique_ptr<TSection> NewBlock(const TUrlTarget* link = nullptr, int level = 0) {
        return std::make_unique<TSection>(&doc, level, font, link, 1);
    }

    // Goes by the length and not by a closing zero, so it can be used on a block before
    // FinishText.
    static std::string TextOf(const TSection& s) { return std::string(s.Text(), s.Length()); }

    // The document outlives the blocks that tests hold in local variables. It has to, since a
    // block that goes away takes its links out of the document's list.
    TSectionList doc;
    TMyFont font;
};

// ---- Blank rules ------------------------------------------------------------

struct TokenCase {
    std::string name;
    bool noBreak;
    std::vector<std::string> tokens;
    std::string expected;
};

TEST_F(TextSectionTest, BlankCollapsing) {
    // In the first case the blank before a is dropped as the block is empty, the lone blank is
    // stored, and the one before b goes because a blank is already there. The rule looks at the
    // stored text, so it works across tokens. In the first NOBR case the mark after q becomes a
    // 160, and the two after "x " both go.
    const TokenCase cases[] = {
        {"leading blank of an empty block, a lone blank after a letter, a blank after a blank",
         false,
         {" a", " ", " b"},
         "a b"},
        {"a lone blank in an empty block", false, {" "}, ""},
        {"inner blanks of one token stay", false, {"a  b"}, "a  b"},
        {"160 is no blank", false, {"a" + k160, " b"}, "a" + k160 + " b"},
        {"an empty token", false, {"", "a"}, "a"},
        {"NOBR: the twin after a blank goes, the leading one becomes 160",
         true,
         {"q", kNB + "x " + kNB + kNB + "y"},
         "q" + k160 + "x y"},
        {"NOBR: a leading no-break blank of an empty block", true, {kNB + "a"}, "a"},
        {"NOBR: a leading no-break blank after a blank", true, {"a ", kNB + "b"}, "a b"},
        {"NOBR: two in a row become one 160", true, {"a" + kNB + kNB + "b"}, "a" + k160 + "b"},
        {"NOBR: one before a blank goes", true, {"a" + kNB + " b"}, "a b"},
        {"NOBR: after a stored 160", true, {"a" + kNB, kNB + "b"}, "a" + k160 + "b"},
        {"NOBR: a token of only a no-break blank after a letter", true, {"a", kNB}, "a" + k160},
        {"NOBR: ordinary blanks stay as they are", true, {"a", " b"}, "a b"},
    };
    for (const auto& c : cases) {
        doc.BuildState.NoBreakMode = c.noBreak;
        auto block = NewBlock();
        // Each token is gone after its call, so the block has to copy the characters.
        for (const auto& t : c.tokens) block->AddTokenObj(*Token(t));
        EXPECT_EQ(TextOf(*block), c.expected) << c.name;
        // Dropped blanks must not count as cursor positions either, or cursors would no longer
        // match the stored text.
        EXPECT_EQ(block->CursorCount, static_cast<int>(c.expected.size())) << c.name;
    }
}

TEST_F(TextSectionTest, NoBreakAfterABlankInPreviousToken) {
    auto block = NewBlock();
    block->AddTokenObj(*Token("a "));
    // The mode is switched on only after the blank was stored. The rule for a mark after a blank
    // must hold no matter in which mode the blank came in.
    doc.BuildState.NoBreakMode = true;
    block->AddTokenObj(*Token(kNB + "b"));
    EXPECT_EQ(TextOf(*block), "a b");
}

TEST_F(TextSectionTest, RemovedCharactersTakeTheirPositionsAlong) {
    doc.BuildState.NoBreakMode = true;
    auto block = NewBlock();
    block->AddChar('q', 0);
    // NoBreakChar x blank NoBreakChar NoBreakChar y from positions 10 to 15.
    block->AddTokenObj(*Token(kNB + "x " + kNB + kNB + "y", 10));
    ASSERT_EQ(TextOf(*block), "q" + k160 + "x y");
    // The token's six characters have positions 10 to 15. The two marks at 13 and 14 are dropped,
    // so y moves up to index 4 but keeps 15; without that, every later character would point to
    // the wrong source.
    const int expected[] = {0, 10, 11, 12, 15};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(block->SourcePosition(i), expected[i]) << i;
}

TEST_F(TextSectionTest, BlanksAfterLeadingFloatsAreDropped) {
    struct Case {
        std::string name;
        bool noBreak;
        std::vector<int> aligns;  // images added first, in order
        std::string token;
        std::string expectedTail;  // what follows the object characters
    };
    // A float has a character in the text but does not count as text, so a blank behind leading
    // floats is still a leading one. One inline image before it is enough to keep the blank.
    const Case cases[] = {
        {"left float", false, {TFloatingObj::AlignLeft}, " word", "word"},
        {"two floats", false, {TFloatingObj::AlignLeft, TFloatingObj::AlignRight}, " w", "w"},
        {"an inline image is text", false, {TFloatingObj::AlignBottom}, " word", " word"},
        {"a float after an inline image",
         false,
         {TFloatingObj::AlignBottom, TFloatingObj::AlignLeft},
         " w",
         " w"},
        {"NOBR: a 160 after a float", true, {TFloatingObj::AlignRight}, kNB + "w", "w"},
        {"a lone blank after a float", false, {TFloatingObj::AlignLeft}, " ", ""},
    };
    for (const auto& c : cases) {
        doc.BuildState.NoBreakMode = c.noBreak;
        auto block = NewBlock();
        // The alignment is set before the token comes in, because the blank rule looks at it when
        // the token is added.
        for (int align : c.aligns) block->AddImage(nullptr, nullptr, 0)->ObjAlign = align;
        block->AddTokenObj(*Token(c.token));
        // Objects use a different character in no-break mode, so the expected start of the text
        // depends on the mode as well.
        const std::string objects(c.aligns.size(), c.noBreak ? NoBreakObjectChar : ObjectChar);
        EXPECT_EQ(TextOf(*block), objects + c.expectedTail) << c.name;
    }
}

// ---- Objects and controls ---------------------------------------------------

TEST_F(TextSectionTest, ImagesAndPanelsStandAtTheirObjectCharacter) {
    auto block = NewBlock();
    block->AddTokenObj(*Token("ab"));
    TCell* cell = &doc;
    TImageObj* image = block->AddImage(nullptr, cell, 7);
    block->AddPanel(nullptr, cell, 8);
    // The mode changes the character only for objects added from here on; the two before keep
    // theirs.
    doc.BuildState.NoBreakMode = true;
    block->AddImage(nullptr, cell, 9);
    EXPECT_EQ(TextOf(*block), std::string("ab") + ObjectChar + ObjectChar + NoBreakObjectChar);
    ASSERT_EQ(block->Images().Count(), 3);
    // An object's position is the index of its character. Two letters come first, so the image is
    // at 2 and the panel at 3.
    EXPECT_EQ(image->Pos, 2);
    EXPECT_EQ(image->Cell, cell);
    EXPECT_EQ(block->Images().Object(1)->Pos, 3);
    // Panels share the list of images, in text order, and the document lists them once more in
    // Panels.
    EXPECT_NE(dynamic_cast<TPanelObj*>(block->Images().Object(1)), nullptr);
    EXPECT_EQ(doc.Panels.Count(), 1);
    EXPECT_EQ(block->SourcePosition(3), 8);
}

TEST_F(TextSectionTest, FormControlsByTagAndType) {
    struct Case {
        std::string name;
        THtmlSymbol sy;
        std::vector<std::tuple<THtmlSymbol, int, std::string>> attrs;
        bool noBreak;
        // A reference is enough, since type_info objects last as long as the program.
        const std::type_info& kind;
        std::string added;  // the characters the block receives
        // False for the two kinds the block does not list as its controls: an image input, which
        // is shown by an image, and a hidden field, which is not shown at all.
        bool inBlockList;
    };
    const std::string fc(1, FormControlChar), nfc(1, NoBreakFormControlChar), oc(1, ObjectChar);
    // The type is compared without regard to case, and a missing or unknown one gives an edit
    // field. A SELECT becomes a list box if SIZE is above 1 or MULTIPLE is given, and a combo box
    // otherwise.
    const Case cases[] = {
        {"no TYPE", TagInput, {}, false, typeid(TEditFormControlObj), fc, true},
        {"Password in mixed case",
         TagInput,
         {{AttrType, 0, "PassWord"}},
         false,
         typeid(TEditFormControlObj),
         fc,
         true},
        {"unknown type",
         TagInput,
         {{AttrType, 0, "colour"}},
         false,
         typeid(TEditFormControlObj),
         fc,
         true},
        {"submit",
         TagInput,
         {{AttrType, 0, "Submit"}},
         false,
         typeid(TButtonFormControlObj),
         fc,
         true},
        {"reset",
         TagInput,
         {{AttrType, 0, "reset"}},
         false,
         typeid(TButtonFormControlObj),
         fc,
         true},
        {"button",
         TagInput,
         {{AttrType, 0, "button"}},
         false,
         typeid(TButtonFormControlObj),
         fc,
         true},
        {"radio",
         TagInput,
         {{AttrType, 0, "radio"}},
         false,
         typeid(TRadioButtonFormControlObj),
         fc,
         true},
        {"checkbox",
         TagInput,
         {{AttrType, 0, "CHECKBOX"}},
         false,
         typeid(TCheckBoxFormControlObj),
         fc,
         true},
        {"IMAGE adds an object character",
         TagInput,
         {{AttrType, 0, "IMAGE"}},
         false,
         typeid(TImageFormControlObj),
         oc,
         false},
        {"hidden adds nothing",
         TagInput,
         {{AttrType, 0, "hidden"}},
         false,
         typeid(THiddenFormControlObj),
         "",
         false},
        {"SELECT SIZE 1",
         TagSelect,
         {{AttrSize, 1, "1"}},
         false,
         typeid(TComboFormControlObj),
         fc,
         true},
        {"SELECT without SIZE", TagSelect, {}, false, typeid(TComboFormControlObj), fc, true},
        {"SELECT SIZE 2",
         TagSelect,
         {{AttrSize, 2, "2"}},
         false,
         typeid(TListBoxFormControlObj),
         fc,
         true},
        {"SELECT MULTIPLE",
         TagSelect,
         {{AttrMultiple, 0, ""}},
         false,
         typeid(TListBoxFormControlObj),
         fc,
         true},
        {"TEXTAREA", TagTextArea, {}, false, typeid(TTextAreaFormControlObj), fc, true},
        {"inside NOBR", TagInput, {}, true, typeid(TEditFormControlObj), nfc, true},
    };
    for (const auto& c : cases) {
        doc.BuildState.NoBreakMode = c.noBreak;
        auto block = NewBlock();
        // One letter goes first, so that a position of 1 can be told from one that was left at
        // zero.
        block->AddTokenObj(*Token("x"));
        auto attrs = std::make_unique<TAttributeList>();
        for (const auto& [sy, value, text] : c.attrs)
            attrs->Add(std::make_unique<TAttribute>(sy, value, text));
        TFormControlObj* control = block->AddFormControl(c.sy, attrs.get(), &doc, 5);
        ASSERT_NE(control, nullptr) << c.name;
        // Applied to the object and not to the pointer, typeid gives the class that was really
        // created.
        EXPECT_EQ(typeid(*control), c.kind) << c.name;
        EXPECT_EQ(TextOf(*block), "x" + c.added) << c.name;
        // The hidden field adds no character but still records the place in the text where it was
        // met.
        EXPECT_EQ(control->Pos, 1) << c.name;
        EXPECT_EQ(block->FormControls().Count(), c.inBlockList ? 1 : 0) << c.name;
        // The document lists every control, including those the block leaves out.
        EXPECT_EQ(doc.FormControls->IndexOf(control) >= 0, true) << c.name;
    }
}

TEST_F(TextSectionTest, ImageInputIsShownByItsImage) {
    auto block = NewBlock();
    auto attrs = Attributes({{AttrType, 0, "image"}});
    auto* control =
        dynamic_cast<TImageFormControlObj*>(block->AddFormControl(TagInput, attrs.get(), &doc, 0));
    ASSERT_NE(control, nullptr);
    ASSERT_EQ(block->Images().Count(), 1);
    auto* image = dynamic_cast<TImageObj*>(block->Images().Object(0));
    ASSERT_NE(image, nullptr);
    // The image and its control point at each other, so a click on the picture leads to the
    // control and the control can find its picture.
    EXPECT_EQ(image->FormControl, control);
    EXPECT_EQ(control->MyImage, image);
}

TEST_F(TextSectionTest, ControlsOutsideAFormShareAnImplicitOne) {
    auto block = NewBlock();
    auto attrs = Attributes({{AttrName, 0, "q"}, {AttrValue, 0, "v"}});
    TFormControlObj* a = block->AddFormControl(TagInput, attrs.get(), &doc, 0);
    // A control without attributes is allowed, and the missing list is passed as null. It joins
    // the form made for the first control instead of starting a second one.
    TFormControlObj* b = block->AddFormControl(TagTextArea, nullptr, &doc, 1);
    ASSERT_NE(a->Form, nullptr);
    EXPECT_EQ(a->Form, b->Form);
    EXPECT_EQ(a->Form->Method, "Get");
    EXPECT_EQ(a->Form->Controls.Count(), 2);
    EXPECT_EQ(doc.Forms.Count(), 1);
    EXPECT_EQ(a->Name, "q");
    EXPECT_EQ(a->Value, "v");
}

// ---- Source positions -------------------------------------------------------

TEST_F(TextSectionTest, SourceIndexHasOneEntryPerUnbrokenStretch) {
    struct Case {
        std::string name;
        std::vector<std::pair<std::string, int>> tokens;  // text, first source position
        std::vector<std::pair<int, int>> entries;         // TextPos, SourcePos
    };
    // A new entry starts wherever a source position is not one more than the last. In the third
    // case the blank at 2 is dropped, so b has index 2 but position 3 and needs an entry, even
    // though the tokens followed each other in the source. A step backward starts one too.
    const Case cases[] = {
        {"10 to 14, then 20 to 22", {{"abcde", 10}, {"fgh", 20}}, {{0, 10}, {5, 20}}},
        {"one stretch across tokens", {{"ab", 3}, {"cd", 5}}, {{0, 3}}},
        {"a dropped blank breaks the stretch", {{"a ", 0}, {" b", 2}}, {{0, 0}, {2, 3}}},
        {"a position that goes back", {{"ab", 7}, {"c", 1}}, {{0, 7}, {2, 1}}},
    };
    for (const auto& c : cases) {
        auto block = NewBlock();
        for (const auto& [text, pos] : c.tokens) block->AddTokenObj(*Token(text, pos));
        // Finishing replaces the position kept for each character by the index and closes the text
        // with a zero, so the checks below hold only after it.
        block->FinishText();
        EXPECT_FALSE(block->HasSourcePositions()) << c.name;
        EXPECT_EQ(block->Text()[block->Length()], '\0') << c.name;
        ASSERT_TRUE(block->HasSourceIndex()) << c.name;
        ASSERT_EQ(block->SourceIndexCount(), static_cast<int>(c.entries.size())) << c.name;
        for (size_t i = 0; i < c.entries.size(); ++i) {
            EXPECT_EQ(block->GetIndexObj(static_cast<int>(i)).TextPos, c.entries[i].first);
            EXPECT_EQ(block->GetIndexObj(static_cast<int>(i)).SourcePos, c.entries[i].second);
        }
    }
}

TEST_F(TextSectionTest, EmptyBlockFinishesWithoutIndex) {
    auto block = NewBlock();
    // Finishing a block without characters must work and leave no index, since there is no
    // position to start an entry with.
    block->FinishText();
    EXPECT_FALSE(block->HasSourceIndex());
    EXPECT_EQ(block->SourceIndexCount(), 0);
    EXPECT_EQ(block->Length(), 0);
}

TEST_F(TextSectionTest, BufferGrowsAHundredBeyondNeed) {
    auto block = NewBlock();
    block->AddChar('a', 0);
    // One character and a hundred to spare.
    EXPECT_EQ(block->BuffSize, 101);
    int grows = 0, size = block->BuffSize;
    for (int i = 1; i < 1000; ++i) {
        block->AddChar('a', i);
        if (block->BuffSize != size) ++grows, size = block->BuffSize;
    }
    // Even steps of a hundred would stay within this limit for a thousand characters. The test
    // with the long block is the one that tells them from growth in proportion.
    EXPECT_LE(grows, 10);
    // One place more than the text is needed for the closing zero.
    EXPECT_GE(block->BuffSize, block->Length() + 1);
    // The positions are moved along with the text at each growth, so all of them are checked and
    // not just the last.
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(block->SourcePosition(i), i);
    block->GrowBuffer(50);  // never shrinks
    EXPECT_EQ(block->BuffSize, size);
}

// A paragraph of a long page comes in thousands of tokens; each new buffer
// copies all text so far, so the buffer must grow in proportion to its size.
TEST_F(TextSectionTest, ALongBlockReallocatesItsBufferRarely) {
    auto block = NewBlock();
    int grows = 0, size = block->BuffSize;
    for (int i = 0; i < 100000; ++i) {
        // The blanks stand alone between letters and none comes first, so no blank rule applies
        // and character i stays at index i.
        block->AddChar(i % 7 == 3 ? ' ' : 'a', i);
        if (block->BuffSize != size) ++grows, size = block->BuffSize;
    }
    // Doubling from 101 passes 100000 in ten steps, while fixed steps of a hundred would take
    // about a thousand.
    EXPECT_LE(grows, 20);
    EXPECT_GE(block->BuffSize, block->Length() + 1);
    // A step of 997 is no multiple of 7, so the samples meet both blanks and letters: index 0 is a
    // letter and 997 a blank.
    for (int i = 0; i < block->Length(); i += 997)
        ASSERT_EQ(block->Text()[i], i % 7 == 3 ? ' ' : 'a') << i;
}

TEST_F(TextSectionTest, PlaceholderOnlyForAnEmptyBlock) {
    auto empty = NewBlock();
    // The blank is stored although the block is empty, where the same blank coming in a token
    // would be dropped. The block so gets one character, with the source position that was passed
    // in.
    empty->AddPlaceholderIfEmpty(4);
    EXPECT_EQ(TextOf(*empty), " ");
    EXPECT_EQ(empty->SourcePosition(0), 4);
    auto full = NewBlock();
    full->AddTokenObj(*Token("a"));
    full->AddPlaceholderIfEmpty(4);
    EXPECT_EQ(TextOf(*full), "a");
}

TEST_F(TextSectionTest, ClearFromBreakTag) {
    struct Case {
        std::vector<std::tuple<THtmlSymbol, int, std::string>> attrs;
        int expected;
    };
    // The result is 1 for left, 2 for right and 3 for all. A value that is empty or unknown also
    // counts as 3; only a tag without the attribute leaves 0.
    const Case cases[] = {{{{AttrClear, 0, "left"}}, 1}, {{{AttrClear, 0, "RIGHT"}}, 2},
                          {{{AttrClear, 0, "all"}}, 3},  {{{AttrClear, 0, "nonsense"}}, 3},
                          {{{AttrClear, 0, ""}}, 3},     {{{AttrAlign, 0, "left"}}, 0}};
    for (const auto& c : cases) {
        auto block = NewBlock();
        auto attrs = std::make_unique<TAttributeList>();
        for (const auto& [sy, value, text] : c.attrs)
            attrs->Add(std::make_unique<TAttribute>(sy, value, text));
        block->SetClear(*attrs);
        EXPECT_EQ(block->ClearAttr, c.expected);
    }
}

// ---- Creation, font runs and links ------------------------------------------

TEST_F(TextSectionTest, CreationTakesTheBuilderState) {
    // The builder state is set before the block is made, because the constructor reads it. The
    // style goes into the block's first run, and the script is set back to 0 on the way.
    doc.BuildState.CurrentScript = 2;
    doc.BuildState.CurrentStyle = {fsBold};
    TUrlTarget link;
    link.Assign("a.htm", "_top");
    auto block = NewBlock(&link, 2);
    EXPECT_EQ(doc.BuildState.CurrentScript, 0);
    // Each level indents by 35 pixels, so level 2 gives 70.
    EXPECT_EQ(block->Indent(), 70);
    EXPECT_EQ(block->ListLevel, 2);
    ASSERT_EQ(block->Fonts.Count(), 1);
    TFontObj* run = block->Fonts.Run(0);
    EXPECT_EQ(run->Pos, 0);
    EXPECT_TRUE(run->TheFont->Style().Contains(fsBold));
    EXPECT_TRUE(block->FirstFont()->Style().Contains(fsBold));
    ASSERT_NE(run->UrlTarget, nullptr);
    EXPECT_EQ(run->UrlTarget->Url, "a.htm");
    EXPECT_EQ(run->UrlTarget->Target, "_top");
    ASSERT_EQ(doc.LinkList->Count(), 1);
    // The document lists the run itself, so the entry is good only as long as the block that owns
    // the run.
    EXPECT_EQ(doc.LinkList->Items(0), run);
    // The builder's font is copied, not taken.
    EXPECT_NE(run->TheFont.get(), &font);
}

TEST_F(TextSectionTest, FontChangesWithoutTextLeaveOneRun) {
    auto block = NewBlock();
    TMyFont arial, courier;
    arial.Assign(font);
    arial.SetName("Arial");
    courier.Assign(font);
    courier.SetName("Courier New");
    // Both changes come at position 0 with no text between them, so the second overwrites the
    // first instead of leaving an empty run. Once "ab" is stored, the next change starts a run of
    // its own at 2.
    block->StartFontRun(arial);
    block->StartFontRun(courier);
    ASSERT_EQ(block->Fonts.Count(), 1);
    EXPECT_EQ(block->Fonts.Run(0)->TheFont->Name(), "Courier New");
    block->AddTokenObj(*Token("ab"));
    block->StartFontRun(arial);
    ASSERT_EQ(block->Fonts.Count(), 2);
    EXPECT_EQ(block->Fonts.Run(1)->Pos, 2);
    EXPECT_EQ(block->Fonts.Run(1)->TheFont->Name(), "Arial");
}

TEST_F(TextSectionTest, FontRunsTakeStyleAndScript) {
    struct Case {
        uint8_t script;
        int relativeSize;
    };
    // Both script values bring the size of 12 down to 9, and a run without script keeps the full
    // size.
    for (const Case c : {Case{0, 12}, Case{1, 9}, Case{2, 9}}) {
        auto block = NewBlock();
        // A character is needed first; without it the change would alter run 0 and there would be
        // no run 1 to look at.
        block->AddTokenObj(*Token("a"));
        doc.BuildState.CurrentStyle = {fsItalic, fsStrikeOut};
        doc.BuildState.CurrentScript = c.script;
        block->StartFontRun(font);
        TFontObj* run = block->Fonts.Run(1);
        EXPECT_EQ(run->SScript, c.script);
        EXPECT_EQ(run->TheFont->RelativeSize, c.relativeSize);
        EXPECT_EQ(run->TheFont->Size(), c.relativeSize);
        EXPECT_EQ(run->TheFont->Style(), TFontStyles({fsItalic, fsStrikeOut}));
        // Without the reset, the next block would be made with this case's style and script.
        doc.BuildState.Reset();
    }
}

TEST_F(TextSectionTest, LinksStartEndAndContinueAcrossFontChanges) {
    auto block = NewBlock();
    block->AddTokenObj(*Token("see "));
    TUrlTarget link;
    link.Assign("b.htm", "main");
    block->SetLink(AttrHref, font, &link);
    block->AddTokenObj(*Token("here"));
    TMyFont bold;
    bold.Assign(font);
    bold.SetStyle({fsBold});
    // The font changes inside the link without any mention of it, so the new run must take over
    // the URL and the target of the run before.
    block->StartFontRun(bold);
    block->AddTokenObj(*Token(" now"));
    block->SetLink(TagAEnd, font, nullptr);
    block->AddTokenObj(*Token(" end"));

    ASSERT_EQ(block->Fonts.Count(), 4);
    // The runs are "see ", "here", the bold " now" and " end". The link covers the middle two,
    // since it was ended only after " now".
    const std::string urls[] = {"", "b.htm", "b.htm", ""};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(block->Fonts.Run(i)->GetUrl(), urls[i]) << i;
    ASSERT_NE(block->Fonts.Run(2)->UrlTarget, nullptr);
    EXPECT_EQ(block->Fonts.Run(2)->UrlTarget->Target, "main");
    // Ordinary text holds no link at all.
    EXPECT_EQ(block->Fonts.Run(0)->UrlTarget, nullptr);
    EXPECT_EQ(block->Fonts.Run(3)->UrlTarget, nullptr);
    // Only the run that starts the link is listed.
    ASSERT_EQ(doc.LinkList->Count(), 1);
    EXPECT_EQ(doc.LinkList->Items(0), block->Fonts.Run(1));
}

TEST_F(TextSectionTest, ALinkReplacingAnEmptyLinkIsListedOnce) {
    auto block = NewBlock();
    block->AddTokenObj(*Token("x"));
    TUrlTarget a, b;
    a.Assign("a.htm", "");
    b.Assign("b.htm", "");
    block->SetLink(AttrHref, font, &a);
    // No text came between the two links, so the second takes over the run of the first. That run
    // is already in the document's list and must not be added again.
    block->SetLink(AttrHref, font, &b);
    ASSERT_EQ(block->Fonts.Count(), 2);
    EXPECT_EQ(block->Fonts.Run(1)->GetUrl(), "b.htm");
    EXPECT_EQ(doc.LinkList->Count(), 1);
}

TEST_F(TextSectionTest, FreedBlockLeavesTheLinkList) {
    TUrlTarget link;
    link.Assign("a.htm", "");
    auto block = NewBlock(&link);
    // The document points at a run the block owns. Freeing the block has to clear this pointer and
    // the list entry, or both would point to freed memory.
    doc.ActiveLink = block->Fonts.Run(0);
    ASSERT_EQ(doc.LinkList->Count(), 1);
    block.reset();
    EXPECT_EQ(doc.LinkList->Count(), 0);
    EXPECT_EQ(doc.ActiveLink, nullptr);
}

// ---- Copy for printing ------------------------------------------------------

TEST_F(TextSectionTest, CloneCopiesContentButNoSourceIndex) {
    TUrlTarget link;
    link.Assign("a.htm", "");
    auto block = NewBlock(&link, 1);
    block->AddTokenObj(*Token("ab", 3));
    block->AddImage(nullptr, &doc, 5)->ObjAlign = TFloatingObj::AlignLeft;
    block->AddFormControl(TagTextArea, nullptr, &doc, 6);
    block->ClearAttr = 2;
    block->Justify = 3;
    // The document takes over the block below, so a plain pointer is kept to compare the copy
    // with.
    TSection* original = block.get();
    doc.AddSection(std::move(block));

    TSectionList copyDoc;
    copyDoc.FontSize = 12;
    // The clone is made for the document that will own it, and adding it there must leave that as
    // its owner.
    copyDoc.AddSection(original->CreateClone(&copyDoc));
    auto* copy = dynamic_cast<TSection*>(copyDoc.Section(0));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Owner, &copyDoc);
    EXPECT_EQ(TextOf(*copy), TextOf(*original));
    EXPECT_EQ(copy->Text()[copy->Length()], '\0');
    // A printed copy is not searched by source position, so neither the index nor the single
    // positions are copied.
    EXPECT_FALSE(copy->HasSourceIndex());
    EXPECT_EQ(copy->SourceIndexCount(), 0);
    EXPECT_FALSE(copy->HasSourcePositions());
    EXPECT_EQ(copy->Fonts.Count(), 1);
    // Runs and images are objects of the copy's own, with the same contents as those of the
    // original.
    EXPECT_NE(copy->Fonts.Run(0), original->Fonts.Run(0));
    EXPECT_EQ(copy->Fonts.Run(0)->GetUrl(), "a.htm");
    ASSERT_EQ(copy->Images().Count(), 1);
    EXPECT_NE(copy->Images().Object(0), original->Images().Object(0));
    EXPECT_EQ(copy->Images().Object(0)->ObjAlign, TFloatingObj::AlignLeft);
    ASSERT_EQ(copy->FormControls().Count(), 1);
    // The control is not duplicated: both blocks refer to the same object, so what was entered in
    // it is the same for the copy.
    EXPECT_EQ(copy->FormControls().Control(0), original->FormControls().Control(0));
    EXPECT_EQ(copy->Indent(), 35);
    EXPECT_EQ(copy->ClearAttr, 2);
    EXPECT_EQ(copy->Justify, 3);
    EXPECT_EQ(copy->FirstFont()->Name(), original->FirstFont()->Name());
    // The copy's link run is no link of the copy document's list.
    EXPECT_EQ(copyDoc.LinkList->Count(), 0);
}

// The later runs, the objects and the later index entries share one room,
// made by whichever comes first; each kind must survive the others coming
// after it, and the print copy must take the runs and objects along.
TEST_F(TextSectionTest, LaterRunsObjectsAndIndexEntriesKeepEachOther) {
    TMyFont bold;
    bold.Assign(font);
    bold.SetStyle({fsBold});
    const struct {
        const char* name;
        // The steps are done in this order, and each is followed by one letter named after the
        // step.
        std::vector<char> steps;  // r: a second run, i: an image, s: a second stretch
    } cases[] = {
        {"run, image, stretch", {'r', 'i', 's'}},
        {"image, run, stretch", {'i', 'r', 's'}},
        {"stretch, image, run", {'s', 'i', 'r'}},
    };
    // Whatever the order, the block ends up with six characters: "ab", three letters and the
    // image.
    for (const auto& c : cases) {
        auto block = NewBlock();
        block->AddTokenObj(*Token("ab", 10));
        for (char step : c.steps) {
            if (step == 'r') block->StartFontRun(bold);
            if (step == 'i') block->AddImage(nullptr, &doc, block->Length() + 10);
            // The next characters come from further on: an entry of their own.
            block->AddTokenObj(*Token(std::string(1, step), 100 + block->Length()));
        }
        block->FinishText();
        ASSERT_EQ(block->Fonts.Count(), 2) << c.name;
        EXPECT_TRUE(block->Fonts.Run(1)->TheFont->Style().Contains(fsBold)) << c.name;
        ASSERT_EQ(block->Images().Count(), 1) << c.name;
        // "ab" from 10, then every later character is a stretch of its own
        // but for the image's and the next letter's, which are one.
        ASSERT_GE(block->SourceIndexCount(), 2) << c.name;
        EXPECT_EQ(block->GetIndexObj(0).SourcePos, 10) << c.name;
        EXPECT_EQ(block->CursorToSourcePos(block->FirstCursor + 1), 11) << c.name;
        // Each step's letter gets 100 plus its index as its source position. The last one has
        // index 5, so its position is 105, which is 100 + 6 - 1.
        EXPECT_EQ(block->CursorToSourcePos(block->FirstCursor + block->Length() - 1),
                  100 + block->Length() - 1)
            << c.name;

        auto copy = block->CreateClone(&doc);
        auto* text = dynamic_cast<TSection*>(copy.get());
        ASSERT_NE(text, nullptr);
        ASSERT_EQ(text->Fonts.Count(), 2) << c.name;
        EXPECT_EQ(text->Fonts.Run(1)->Pos, block->Fonts.Run(1)->Pos) << c.name;
        // Each run points back to its block. A run copied as it is would still name the original.
        EXPECT_EQ(text->Fonts.Run(1)->Section, text) << c.name;
        EXPECT_EQ(text->Images().Count(), 1) << c.name;
        EXPECT_FALSE(text->HasSourceIndex()) << c.name;
    }
}

// The block's first font is the one it was made with, whatever its first run
// comes to show: list markers and empty preformatted lines go by it.
TEST_F(TextSectionTest, TheFirstFontOutlivesChangesOfTheFirstRun) {
    auto block = NewBlock();
    TMyFont bold;
    bold.Assign(font);
    bold.SetStyle({fsBold});
    // A font change before any character changes the first run itself.
    block->StartFontRun(bold);
    block->AddTokenObj(*Token("one", 0));
    block->FinishText();
    // There is still one run, now bold, while the block's first font is kept apart from it and
    // stays plain.
    ASSERT_EQ(block->Fonts.Count(), 1);
    EXPECT_TRUE(block->Fonts.Run(0)->TheFont->Style().Contains(fsBold));
    EXPECT_FALSE(block->FirstFont()->Style().Contains(fsBold));

    TSectionList copyDoc;
    // The copy must take both fonts along; one rebuilt from the run alone would come out bold.
    auto clone = block->CreateClone(&copyDoc);
    auto* copy = dynamic_cast<TSection*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->Fonts.Run(0)->TheFont->Style().Contains(fsBold));
    EXPECT_FALSE(copy->FirstFont()->Style().Contains(fsBold));

    // New defaults reach both fonts and keep them apart.
    doc.SetFonts("Times New Roman", "Courier New", 20, clBlack, clBlue, clPurple, clRed, clWhite,
                 true);
    // The block takes over the document's new defaults only here. Both fonts get the new size, and
    // the style keeps them different.
    block->RefreshFonts();
    EXPECT_TRUE(block->Fonts.Run(0)->TheFont->Style().Contains(fsBold));
    EXPECT_FALSE(block->FirstFont()->Style().Contains(fsBold));
    EXPECT_EQ(block->FirstFont()->Size(), block->Fonts.Run(0)->TheFont->Size());

    // Set back to the block's font, the run shows the first font again.
    block->Fonts.Run(0)->SetFont(*block->FirstFont());
    // Once the two fonts are equal, refreshing makes them one shared object again, which is why
    // the pointers are compared and not just the values.
    block->RefreshFonts();
    EXPECT_EQ(block->FirstFont().get(), block->Fonts.Run(0)->TheFont.get());
}

// A long document has a block for every line: the block of one line of text
// (with its run, its line and its source position) must stay within the
// size malloc serves from its 160-byte step.
TEST_F(TextSectionTest, ABlockOfOneLineStaysSmall) {
#if defined(__x86_64__) && defined(__GNUC__)
    // The size depends on the platform's pointer width and class layout, so it is checked only for
    // this one. The allocator keeps 8 bytes of a 160-byte chunk for itself, which leaves 152 for
    // the object.
    EXPECT_LE(sizeof(TSection), 152u);
#endif
    auto block = NewBlock();
    block->AddTokenObj(*Token("one line", 0));
    block->FinishText();
    EXPECT_EQ(block->Fonts.Count(), 1);
    EXPECT_EQ(block->Images().Count(), 0);
    // The text comes from one unbroken stretch, so a single entry is enough for the whole line.
    EXPECT_EQ(block->SourceIndexCount(), 1);
}

}  // namespace
