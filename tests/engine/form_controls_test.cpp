// Forms and their controls: what the builder makes of INPUT, SELECT and
// TEXTAREA, the submission lines, reset, radio groups, Enter, the sizes, the
// controls placed and hidden by painting, and their printed pictures.

#include <memory>
#include <string>
#include <vector>

#include "engine/builder/parse_entry.h"
#include "engine/support/drawing_functions.h"
#include "engine/text/text_section.h"
#include "image_fixture.h"
#include "platform/graphics/metafile.h"
#include "platform/runtime/color.h"
#include "platform/windowing/form_widgets.h"
#include "platform/windowing/test_input.h"
#include "platform/windowing/text_controls.h"

using namespace docimg;

namespace {

// One size serves as layout width, paint panel and bitmap, so a control's Left and Top can be used
// directly as pixel coordinates when a test reads a painted bitmap.
constexpr int kW = 600;
constexpr int kH = 400;

// A copy of what one OnFormSubmit call delivered. The handler owns the result list only until it
// returns, so the lines are copied out into a vector the test can compare later.
struct Submission {
    std::string action, target, encType, method;
    std::vector<std::string> lines;
};

// SetUp installs the panel and a recording submit handler, Parse then fills doc, and the tests
// reach the controls by index. A test acts either on the native widget behind Control or on the
// control object's own methods, and reads the outcome from submissions, which grows by one entry
// per submit.
class FormsTest : public ImageFixture {
  protected:
    void SetUp() override {
        ImageFixture::SetUp();
        // Set before any page is parsed: the controls have this panel as their parent as soon as
        // parsing ends, before the first paint.
        doc.PaintPanel = &paintPanel;
        paintPanel.SetBounds(0, 0, kW, kH);
        doc.OnFormSubmit = [this](TObject* sender, const std::string& action,
                                  const std::string& target, const std::string& encType,
                                  const std::string& method, std::unique_ptr<TStringList> results) {
            // The event names the viewer as its sender, not the form or the button that caused the
            // submit.
            EXPECT_EQ(sender, &viewer);
            Submission s{action, target, encType, method, {}};
            for (int i = 0; i < results->Count(); ++i) s.lines.push_back(results->Strings(i));
            submissions.push_back(s);
        };
    }
    // Does not clear doc itself. Tests that load several pages call doc.Clear() first, so that
    // index 0 means the first control of the new page.
    void Parse(const std::string& html) {
        ParseDocumentFromBuffer(&doc, &anchors, html.data(), static_cast<int>(html.size()), nullptr,
                                nullptr, nullptr);
    }
    // Takes the section list as a parameter so that a printing clone can go through the same steps
    // as doc. Layout must come before Draw, and the offset is set in between because drawing
    // places the controls relative to it.
    void LayOutAndPaint(TSectionList& d, TBitmap& bmp, int yOffset = 0) {
        int maxWidth = 0, cursor = 0;
        d.Layout(&measure.Canvas(), 0, kW, maxWidth, cursor);
        bmp.SetSize(kW, kH);
        // Silver rather than white: the printing test looks for white inside the control frames,
        // and a white ground would pass it with nothing drawn.
        bmp.Canvas().Brush().SetColor(clSilver);
        bmp.Canvas().FillRect(Rect(0, 0, kW, kH));
        d.SetYOffset(yOffset);
        d.Draw(&bmp.Canvas(), Rect(0, 0, kW, kH), kW, 0, 0);
    }
    // The index counts the controls of the whole document in source order, across forms and
    // including hidden inputs. The cast is unchecked; As is the variant that verifies the type.
    TFormControlObj* C(int index) const {
        return static_cast<TFormControlObj*>(doc.FormControls->Items(index));
    }
    template <class T>
    T* As(int index) const {
        auto* control = dynamic_cast<T*>(C(index));
        // EXPECT and not ASSERT, since ASSERT can only be used in functions returning void. On a
        // wrong type the failure is recorded and null is still returned.
        EXPECT_NE(control, nullptr) << "control " << index;
        return control;
    }
    // The text of every text block, form controls as "#".
    std::string BodyText() const {
        // Only top-level sections that are TSection contribute; other kinds are skipped. A control
        // takes one character in the buffer, so "a", a select and "b" give "a#b", and option text
        // that leaked into the page would show up here.
        std::string out;
        for (int i = 0; i < doc.Count(); ++i)
            if (auto* text = dynamic_cast<TSection*>(doc.Section(i)))
                for (int p = 0; p < text->Length(); ++p)
                    out += text->Buff[p] == TextCodes::FormControlChar ? '#' : text->Buff[p];
        return out;
    }
    // Controls outside any form get a form of their own in this list, so index 0 need not be the
    // first form tag of the page.
    ThtmlForm* Form(int index) const { return static_cast<ThtmlForm*>(doc.Forms.Items(index)); }
    // Changes the widget's text directly without raising key events. The control must be backed by
    // a TEdit, as text and password inputs are.
    static void Type(TFormControlObj* c, const std::string& text) {
        static_cast<TEdit*>(c->Control.get())->SetText(text);
    }

    TPanel paintPanel{nullptr};
    TStringList anchors;
    std::vector<Submission> submissions;
};

// ---- The builder's form content --------------------------------------------

TEST_F(FormsTest, SelectOptionsAreReadIntoTheControlNotTheText) {
    Parse("a<select name=s><option value=1 selected>One<option>Two</select>b");
    EXPECT_EQ(BodyText(), "a#b");
    auto* combo = As<TComboFormControlObj>(0);
    ASSERT_EQ(combo->Options.Count(), 2);
    EXPECT_EQ(combo->Options.Strings(0), "One");
    EXPECT_EQ(combo->Options.Strings(1), "Two");
    auto* one = static_cast<TOptionObj*>(combo->Options.Objects(0));
    auto* two = static_cast<TOptionObj*>(combo->Options.Objects(1));
    EXPECT_EQ(one->Value, "1");
    EXPECT_TRUE(one->Selected);
    EXPECT_EQ(two->Value, "");
    EXPECT_FALSE(two->Selected);
    EXPECT_EQ(static_cast<TComboBox*>(combo->Control.get())->ItemIndex(), 0);
}

TEST_F(FormsTest, OptionTextsAreTrimmedCutAndEmptyOnesDropped) {
    const std::string longText(120, 'x');
    // Of the four options two survive. The first loses its tags and outer blanks, the second is
    // empty, the third is cut from 120 to 80 characters, and the last is dropped because it has no
    // text, even though it has a value.
    Parse("<select multiple><option> <b>bold</b> text <option><option>" + longText +
          "<option value=v></select>");
    auto* list = As<TListBoxFormControlObj>(0);
    ASSERT_EQ(list->Options.Count(), 2);
    EXPECT_EQ(list->Options.Strings(0), "bold text");
    EXPECT_EQ(list->Options.Strings(1), std::string(80, 'x'));
    // Counted in characters after the cut, so 80 and not 120.
    EXPECT_EQ(list->WidestOption, 80);
}

TEST_F(FormsTest, TextAreaContentIsReadRawLineByLine) {
    struct Case {
        const char* html;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"<textarea>a&lt;b\n<i>c</i></textarea>", {"a<b", "<i>c</i>"}},
        {"<textarea>\nfirst</textarea>", {"", "first"}},
        {"<textarea>x</TEXTAREA >after", {"x"}},
        {"<pre>p <textarea>one\ntwo</textarea> q</pre>", {"one", "two"}},
        {"<textarea>never ended", {"never ended"}},
        // A "<" token runs on over a second "<": this one is not the end tag.
        {"<textarea>a<</textarea>b</textarea>after", {"a<</textarea>b"}},
        {"<textarea>a<<b> c</textarea>", {"a<<b> c"}},
        {"<textarea>x<y", {"x<y"}},
    };
    for (const Case& c : cases) {
        doc.Clear();
        Parse(c.html);
        auto* area = As<TTextAreaFormControlObj>(0);
        ASSERT_NE(area, nullptr) << c.html;
        std::vector<std::string> got;
        for (int i = 0; i < area->Lines.Count(); ++i) got.push_back(area->Lines.Strings(i));
        EXPECT_EQ(got, c.lines) << c.html;
    }
    doc.Clear();
    Parse("<textarea><b>x</b></textarea>after");
    EXPECT_EQ(BodyText(), "#after");
}

TEST_F(FormsTest, SelectInsidePreIsAControl) {
    Parse("<pre>a <select><option>One<option>Two</select> b</pre>");
    EXPECT_EQ(BodyText(), "a # b");
    EXPECT_EQ(As<TComboFormControlObj>(0)->Options.Count(), 2);
}

// ---- Submission --------------------------------------------------------------

TEST_F(FormsTest, SubmissionLinesInOrderWithTheSubmitterLast) {
    // The control indexes run from 0 (who) to 12 (the unnamed submit). Sent are the unnamed hidden
    // field as "=h", a checked box without a value as "on", and one line per selected option. The
    // unchecked box, the unchecked radio and the list without a selection send nothing. An
    // option's value wins over its text, so B goes out as "bv".
    Parse(
        "<form action=danke.htm method=POSTED target=t enctype=e>"
        "<input name=who value=Ann><input type=password name=pw>"
        "<input type=hidden value=h><input type=checkbox name=cb checked>"
        "<input type=checkbox name=off><input type=radio name=c value=r>"
        "<input type=radio name=C value=g checked>"
        "<select name=one><option>A<option value=bv selected>B</select>"
        "<select name=many multiple><option selected>x<option>y<option selected>z</select>"
        "<select name=none multiple><option>n</select>"
        "<textarea name=t>l1\nl2</textarea>"
        "<input type=submit name=go value=Find><input type=submit></form>");
    // The password input has no value attribute, so "pw=secret" can only come from the widget's
    // current text.
    Type(C(1), "secret");
    auto* go = As<TButtonFormControlObj>(11);
    go->ButtonClick(nullptr);
    ASSERT_EQ(submissions.size(), 1u);
    const Submission& s = submissions[0];
    EXPECT_EQ(s.action, "danke.htm");
    // The method is cut to four characters and keeps its case: "POSTED" becomes "POST", just as
    // "Posting" becomes "Post" in a later test.
    EXPECT_EQ(s.method, "POST");
    EXPECT_EQ(s.target, "t");
    EXPECT_EQ(s.encType, "e");
    const std::vector<std::string> expected = {"who=Ann",    "pw=secret", "=h",     "cb=on",
                                               "C=g",        "one=bv",    "many=x", "many=z",
                                               "t=l1\r\nl2", "go=Find"};
    EXPECT_EQ(s.lines, expected);
    // An unnamed submit button adds no line of its own, and shows "Submit".
    auto* plain = As<TButtonFormControlObj>(12);
    EXPECT_EQ(plain->Value, "Submit");
    plain->ButtonClick(nullptr);
    ASSERT_EQ(submissions.size(), 2u);
    EXPECT_EQ(submissions[1].lines.back(), "t=l1\r\nl2");
}

TEST_F(FormsTest, ImageInputSubmitsTheHitPointOnce) {
    Parse("<form><input type=image name=pos src=x.gif><input type=image src=y.gif></form>");
    auto* named = As<TImageFormControlObj>(0);
    auto* unnamed = As<TImageFormControlObj>(1);
    // The point is set by hand here, standing in for the hit test that normally writes it before
    // the click.
    named->HitX = 10;
    named->HitY = 5;
    named->ImageClicked();
    ASSERT_EQ(submissions.size(), 1u);
    // Only the clicked image sends its point; the other one adds no line. With a name the keys are
    // "pos.x" and "pos.y", without one just "x" and "y".
    EXPECT_EQ(submissions[0].lines, (std::vector<std::string>{"pos.x=10", "pos.y=5"}));
    unnamed->HitX = 3;
    unnamed->HitY = 4;
    unnamed->ImageClicked();
    EXPECT_EQ(submissions[1].lines, (std::vector<std::string>{"x=3", "y=4"}));
}

TEST_F(FormsTest, TheHitTestWritesTheImagePoint) {
    // Has to come before the page is parsed and laid out, or the input would have no picture to
    // hit. At 40 x 30 the picture also leaves room for the probe 10 to the right and 5 down.
    ServeBitmaps(40, 30);
    Parse("<form><input type=image name=pos src=x.gif></form>");
    TBitmap bmp(1, 1);
    LayOutAndPaint(doc, bmp);
    auto* image = As<TImageFormControlObj>(0);
    ASSERT_NE(image->MyImage, nullptr);
    std::unique_ptr<TUrlTarget> target;
    TFormControlObj* hit = nullptr;
    // Somewhere inside the image: find its left top by scanning the hit test.
    int left = -1, top = -1;
    // Scans row by row and stops at the first hit, which is therefore the leftmost pixel of the
    // image's top row. Both loops test left, so finding it ends the outer loop too.
    for (int y = 0; y < 60 && left < 0; ++y)
        for (int x = 0; x < 60 && left < 0; ++x)
            if (doc.FindLinkAt(&measure.Canvas(), x, y, target, hit) && hit == image) {
                left = x;
                top = y;
            }
    ASSERT_GE(left, 0);
    // The scan has already written a hit point into the image; this call overwrites it with the
    // offset from the corner, 10 and 5.
    ASSERT_TRUE(doc.FindLinkAt(&measure.Canvas(), left + 10, top + 5, target, hit));
    EXPECT_EQ(hit, image);
    EXPECT_EQ(image->HitX, 10);
    EXPECT_EQ(image->HitY, 5);
}

TEST_F(FormsTest, MethodDefaultsAndCutAndControlsOutsideFormsShareOne) {
    // The two inputs before the form tag share one implicit form at index 0, with an empty action
    // and the default method "Get". The written form follows at index 1.
    Parse("<input name=a><input name=b><form method=Posting><input name=c></form>");
    ASSERT_EQ(doc.Forms.Count(), 2);
    EXPECT_EQ(Form(0)->Method, "Get");
    EXPECT_EQ(Form(0)->Action, "");
    EXPECT_EQ(Form(0)->Controls.Count(), 2);
    EXPECT_EQ(Form(1)->Method, "Post");
}

TEST_F(FormsTest, WithoutAHandlerNothingIsSubmitted) {
    // This removes the recorder, so submissions cannot grow. The test rests on both paths, the
    // button and Enter, returning normally when no handler is set.
    doc.OnFormSubmit = nullptr;
    Parse("<form><input name=a><input type=submit></form>");
    As<TButtonFormControlObj>(1)->ButtonClick(nullptr);
    uint16_t key = VK_RETURN;
    Form(0)->ControlKeyDown(C(0)->Control.get(), key, TShiftState());
    EXPECT_TRUE(submissions.empty());
}

TEST_F(FormsTest, EnterSubmitsFromAnEditButNotFromATextArea) {
    Parse(
        "<form><input name=a value=1><textarea name=t>x</textarea>"
        "<input type=submit name=s></form>");
    uint16_t key = VK_RETURN;
    // Through the edit's own key handler, as the platform raises it.
    TWinControl* edit = C(0)->Control.get();
    edit->OnKeyDown(edit, key, TShiftState());
    ASSERT_EQ(submissions.size(), 1u);
    // Enter sends the form without a submitter: the button named s is in the form, yet no line for
    // it appears.
    EXPECT_EQ(submissions[0].lines, (std::vector<std::string>{"a=1", "t=x"}));
    TWinControl* memo = C(1)->Control.get();
    memo->OnKeyDown(memo, key, TShiftState());
    uint16_t other = 'A';
    edit->OnKeyDown(edit, other, TShiftState());
    EXPECT_EQ(submissions.size(), 1u);
}

TEST_F(FormsTest, KeysTypedIntoTheEditWidgetAndEnterSubmit) {
    Parse("<form><input name=q><textarea name=t></textarea></form>");
    TWinControl* edit = C(0)->Control.get();
    // These are key codes pressed without Shift, so the edit receives small letters and the form
    // sends "q=ab".
    for (uint16_t k : {'A', 'B'}) test_input::Key(edit, k);
    // Enter in the text area breaks its line and submits nothing.
    TWinControl* memo = C(1)->Control.get();
    test_input::Key(memo, 'X');
    test_input::Key(memo, VK_RETURN);
    test_input::Key(memo, 'Y');
    EXPECT_TRUE(submissions.empty());
    // The form has no submit button at all; Enter in the edit is enough to send it.
    test_input::Key(edit, VK_RETURN);
    ASSERT_EQ(submissions.size(), 1u);
    EXPECT_EQ(submissions[0].lines, (std::vector<std::string>{"q=ab", "t=x\r\ny"}));
}

TEST_F(FormsTest, TypedLineBreaksSurviveUnlessWrapHardRewraps) {
    Parse(
        "<form><textarea name=a>x</textarea><textarea name=b wrap=soft>x</textarea>"
        "<textarea name=c wrap=HARD>x</textarea></form>");
    TStringList typed;
    typed.Add("first");
    typed.Add("second");
    // Two short lines that fit the default 30 columns, so even the wrap=HARD area has nothing to
    // rewrap and sends the same "first\r\nsecond" as the others.
    for (int i = 0; i < 3; ++i) static_cast<TMemo*>(C(i)->Control.get())->SetLines(typed);
    Form(0)->SubmitForm();
    ASSERT_EQ(submissions.size(), 1u);
    EXPECT_EQ(
        submissions[0].lines,
        (std::vector<std::string>{"a=first\r\nsecond", "b=first\r\nsecond", "c=first\r\nsecond"}));
    // Only wrapping in the widget differs here: wrap=soft turns it on, and an area without the
    // attribute leaves it off.
    EXPECT_TRUE(static_cast<TMemo*>(C(1)->Control.get())->WordWrap());
    EXPECT_FALSE(static_cast<TMemo*>(C(0)->Control.get())->WordWrap());
}

// ---- Reset and radio groups ------------------------------------------------

TEST_F(FormsTest, ResetRestoresEveryControl) {
    Parse(
        "<form><input name=e value=start><input type=checkbox name=c checked>"
        "<input type=radio name=r value=1 checked><input type=radio name=r value=2>"
        "<select name=s><option>a<option selected>b</select>"
        "<textarea name=t>one\ntwo</textarea><input type=reset></form>");
    Type(C(0), "typed");
    static_cast<TCheckBox*>(C(1)->Control.get())->SetChecked(false);
    As<TRadioButtonFormControlObj>(3)->SetChecked(true);
    As<TRadioButtonFormControlObj>(3)->RadioClick(nullptr);
    static_cast<TComboBox*>(C(4)->Control.get())->SetItemIndex(0);
    TStringList typed;
    typed.Add("changed");
    static_cast<TMemo*>(C(5)->Control.get())->SetLines(typed);
    As<TButtonFormControlObj>(6)->ButtonClick(nullptr);
    EXPECT_TRUE(submissions.empty());
    Form(0)->SubmitForm();
    ASSERT_EQ(submissions.size(), 1u);
    EXPECT_EQ(submissions[0].lines,
              (std::vector<std::string>{"e=start", "c=on", "r=1", "s=b", "t=one\r\ntwo"}));
}

TEST_F(FormsTest, RadioGroupsArePerFormIgnoringCase) {
    // "Color" and "color" form one group within the first form. The button in the second form has
    // the same name but its own group, so it stays checked.
    Parse(
        "<form><input type=radio name=Color value=a checked>"
        "<input type=radio name=color value=b></form>"
        "<form><input type=radio name=color value=c checked></form>");
    std::vector<std::string> seen;
    doc.OnObjectClick = [&](TObject*, TObject* obj, const std::string&) {
        seen.push_back(static_cast<TRadioButtonFormControlObj*>(obj)->Checked() ? "on" : "off");
    };
    auto* b = As<TRadioButtonFormControlObj>(1);
    b->SetChecked(true);
    b->RadioClick(nullptr);
    EXPECT_FALSE(As<TRadioButtonFormControlObj>(0)->Checked());
    EXPECT_TRUE(As<TRadioButtonFormControlObj>(2)->Checked());
    // One entry means one event: the clicked button reports itself, already checked, and switching
    // the other one off reports nothing.
    EXPECT_EQ(seen, std::vector<std::string>{"on"});
}

TEST_F(FormsTest, AClickHandlerThatLoadsAPageLeavesTheFreedFormAlone) {
    Parse("<form><input type=submit name=go><input type=reset></form>");
    int calls = 0;
    // Runs inside ButtonClick, so Clear frees the very button and form whose method is still on
    // the stack. When the handler returns, ButtonClick may touch neither, and so the submit that
    // would normally follow must not happen.
    doc.OnObjectClick = [&](TObject*, TObject*, const std::string&) {
        ++calls;
        // The host loads another page: this one's forms and controls go.
        doc.Clear();
        Parse("<p>next page<form><input name=n></form>");
    };
    auto* go = As<TButtonFormControlObj>(0);
    go->ButtonClick(nullptr);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(submissions.empty());
    // Only the new page's input is left. The pointer go is dangling by now and is not used again.
    EXPECT_EQ(doc.FormControls->Count(), 1);
}

// ---- Sizes -------------------------------------------------------------------

TEST_F(FormsTest, EditSizesFromSize) {
    struct Case {
        const char* size;
        int chars;
    };
    // The leading number counts, so "40,1" and "40 1" both mean 40. Zero, a negative number or
    // text falls back to 20, and anything above 500 becomes 500.
    const Case cases[] = {{"30", 30},      {"\"40,1\"", 40}, {"\"40 1\"", 40},     {"0", 20},
                          {"\"x,1\"", 20}, {"100000", 500},  {"\"99999,1\"", 500}, {"-5", 20}};
    for (const Case& c : cases) {
        doc.Clear();
        Parse(std::string("<input size=") + c.size + ">");
        auto* edit = As<TEditFormControlObj>(0);
        EXPECT_EQ(edit->EditSize, c.chars) << c.size;
        // The expected width below is measured on this same canvas, so it needs the edit's own
        // font: a size of 30 gives 30 widths of "A" plus 5 pixels.
        measure.Canvas().Font().Assign(edit->Control->Font());
        edit->SetSizeFromFont(measure.Canvas());
        EXPECT_EQ(edit->ControlWidth, measure.Canvas().TextWidth("A") * c.chars + 5) << c.size;
        EXPECT_EQ(edit->ControlHeight, 20);
    }
}

TEST_F(FormsTest, ListRowsAndTextAreaSizesAreClamped) {
    auto options = [](int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += "<option>o" + std::to_string(i);
        return s;
    };
    struct Case {
        std::string html;
        int rows;
    };
    // Without a size the list shows as many rows as it has options, up to 8: 12 options give 8 and
    // one gives 1. A written size is not limited by the options, only by 100, so two options with
    // size=100000 still get 100 rows.
    const std::vector<Case> lists = {
        {"<select size=3>" + options(5) + "</select>", 3},
        {"<select multiple>" + options(12) + "</select>", 8},
        {"<select multiple>" + options(1) + "</select>", 1},
        {"<select multiple size=100000>" + options(2) + "</select>", 100},
    };
    for (const Case& c : lists) {
        doc.Clear();
        Parse(c.html);
        auto* list = As<TListBoxFormControlObj>(0);
        list->SetSizeFromFont(measure.Canvas());
        EXPECT_EQ(list->VisibleRows, c.rows) << c.html;
    }
    struct AreaCase {
        const char* html;
        int rows, cols;
    };
    // Missing attributes give 5 rows and 30 columns, but written ones are clamped instead of
    // replaced: 0 and -3 become 1, not the default. The upper limits are 100 rows and 500 columns.
    const AreaCase areas[] = {{"<textarea></textarea>", 5, 30},
                              {"<textarea rows=2 cols=10></textarea>", 2, 10},
                              {"<textarea rows=0 cols=-3></textarea>", 1, 1},
                              {"<textarea rows=99999 cols=99999></textarea>", 100, 500}};
    for (const AreaCase& c : areas) {
        doc.Clear();
        Parse(c.html);
        auto* area = As<TTextAreaFormControlObj>(0);
        EXPECT_EQ(area->Rows, c.rows) << c.html;
        EXPECT_EQ(area->Cols, c.cols) << c.html;
        area->SetSizeFromFont(measure.Canvas());
        // The clamped counts keep the pixel size bounded too, even for 99999 rows and columns.
        EXPECT_LT(area->ControlWidth, 10000) << c.html;
        EXPECT_LT(area->ControlHeight, 10000) << c.html;
    }
}

// The list and the memo keep their frame and the scroll bars they show
// around the client area that the sizes are made for.
constexpr int kFrame = 4;
constexpr int kBar = 20;

TEST_F(FormsTest, ListBoxClientAreaHoldsTheRowsAndTheWidestOption) {
    struct Case {
        const char* html;
        int rows, widest;
        bool scrollBar;
    };
    const Case cases[] = {
        {"<select size=3><option>a<option>bb<option>c</select>", 3, 3, false},
        {"<select size=2><option>a<option>abcdefghijkl<option>c</select>", 2, 12, true},
        {"<select multiple><option>abcd<option>e</select>", 2, 4, false},
        {"<select multiple size=1><option>a</select>", 1, 3, false},
    };
    for (const Case& c : cases) {
        doc.Clear();
        Parse(c.html);
        auto* list = As<TListBoxFormControlObj>(0);
        // The list's own font measures, whatever the canvas held before.
        measure.Canvas().Font().SetSize(30);
        list->SetSizeFromFont(measure.Canvas());
        TBitmap own(1, 1);
        own.Canvas().Font().Assign(list->Control->Font());
        const int a = own.Canvas().TextWidth("A"), h = own.Canvas().TextHeight("A");
        EXPECT_EQ(list->VisibleRows, c.rows) << c.html;
        EXPECT_EQ(list->ControlHeight, h * c.rows + kFrame) << c.html;
        EXPECT_EQ(list->ControlWidth, a * c.widest + 15 + kFrame + (c.scrollBar ? kBar : 0))
            << c.html;
        EXPECT_EQ(list->Control->Width(), list->ControlWidth) << c.html;
        EXPECT_EQ(list->Control->Height(), list->ControlHeight) << c.html;
    }
}

TEST_F(FormsTest, DropDownWidthCountsCharactersOfItsOwnFont) {
    Parse("<select><option>ab<option>abcdefghijklmnopqrst</select>");
    auto* combo = As<TComboFormControlObj>(0);
    const int height = combo->Control->Height();
    auto ownCharWidth = [&] {
        TBitmap own(1, 1);
        own.Canvas().Font().Assign(combo->Control->Font());
        return own.Canvas().TextWidth("A");
    };
    // Not the screen's default font, which is narrower and would cut the
    // widest option.
    HDC screen = GetDC(nullptr);
    EXPECT_NE(TextExtentWidth(screen, "A", 1), ownCharWidth());
    ReleaseDC(nullptr, screen);
    // Whatever font the canvas held before.
    measure.Canvas().Font().SetSize(30);
    combo->SetSizeFromFont(measure.Canvas());
    EXPECT_EQ(combo->ControlWidth, ownCharWidth() * 20 + 30);
    EXPECT_EQ(combo->Control->Height(), height);
    // A larger font of the list widens it with it.
    const int before = combo->ControlWidth;
    combo->Control->Font().SetSize(20);
    combo->SetSizeFromFont(measure.Canvas());
    EXPECT_EQ(combo->ControlWidth, ownCharWidth() * 20 + 30);
    EXPECT_GT(combo->ControlWidth, before);
}

TEST_F(FormsTest, TextAreaClientAreaHoldsRowsAndColumns) {
    struct Case {
        const char* html;
        int rows, cols;
        bool horizontalBar;
    };
    const Case cases[] = {
        {"<textarea></textarea>", 5, 30, true},
        {"<textarea rows=2 cols=10 wrap=soft></textarea>", 2, 10, false},
        {"<textarea rows=3 cols=7 wrap=HARD></textarea>", 3, 7, false},
        {"<textarea rows=4 cols=12 wrap=virtual></textarea>", 4, 12, true},
    };
    for (const Case& c : cases) {
        doc.Clear();
        Parse(c.html);
        auto* area = As<TTextAreaFormControlObj>(0);
        measure.Canvas().Font().SetSize(30);
        area->SetSizeFromFont(measure.Canvas());
        TBitmap own(1, 1);
        own.Canvas().Font().Assign(area->Control->Font());
        const int a = own.Canvas().TextWidth("A"), h = own.Canvas().TextHeight("A");
        // The vertical bar always shows, the horizontal one without wrapping.
        EXPECT_EQ(area->ControlWidth, a * c.cols + 5 + kFrame + kBar) << c.html;
        EXPECT_EQ(area->ControlHeight, h * c.rows + 5 + kFrame + (c.horizontalBar ? kBar : 0))
            << c.html;
    }
}

TEST_F(FormsTest, ALongerOptionWidensTheList) {
    Parse("<select><option>ab<option>abcdefghij</select><select><option>ab</select>");
    int maxWidth = 0, cursor = 0;
    // Layout alone works out the widest option and the control widths; no painting is needed.
    doc.Layout(&measure.Canvas(), 0, kW, maxWidth, cursor);
    EXPECT_EQ(As<TComboFormControlObj>(0)->WidestOption, 10);
    // A two-character option reports 3, while the ten-character one above reports its real length.
    EXPECT_EQ(As<TComboFormControlObj>(1)->WidestOption, 3);
    EXPECT_GT(C(0)->ControlWidth, C(1)->ControlWidth);
}

// ---- On screen and printed ---------------------------------------------------

TEST_F(FormsTest, PaintingPlacesControlsAndScrollingHidesThem) {
    Parse(
        "<p>top<form><input name=a><input type=checkbox name=b>"
        "<select name=c><option>x</select></form>");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(C(i)->Control->Parent(), &paintPanel);
        // Until the first paint gives them a place, the controls are parked above the panel's top
        // edge, where they cannot be seen.
        EXPECT_EQ(C(i)->Control->Top(), -400);
    }
    TBitmap bmp(1, 1);
    LayOutAndPaint(doc, bmp);
    const int top = C(0)->Control->Top();
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(C(i)->Control->Visible()) << i;
        EXPECT_GE(C(i)->Control->Top(), 0) << i;
        EXPECT_TRUE(C(i)->Shown);
    }
    EXPECT_LT(C(0)->Control->Left(), C(1)->Control->Left());
    // Scrolled by 10 pixels: the controls move with the text.
    doc.SetYOffset(10);
    // No new layout: Draw alone moves the widgets to match the offset.
    doc.Draw(&bmp.Canvas(), Rect(0, 0, kW, kH), kW, 0, 0);
    EXPECT_EQ(C(0)->Control->Top(), top - 10);
    // Scrolled far away: the paint reaches none, and all are hidden.
    doc.SetYOffset(5000);
    doc.Draw(&bmp.Canvas(), Rect(0, 0, kW, kH), kW, 0, 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(C(i)->Control->Visible()) << i;
        EXPECT_FALSE(C(i)->Shown);
    }
}

TEST_F(FormsTest, EnteringAControlParksTheUndrawnOnesOutOfSightButVisible) {
    Parse("<form><input name=a><input name=b></form>");
    std::vector<TFormControlObj*> entered;
    doc.OnControlEnter = [&](TFormControlObj* c) { entered.push_back(c); };
    // Stands in for a paint that reached only the first control; the second stays marked as not
    // shown.
    C(0)->Shown = true;
    C(0)->ControlEnter(nullptr);
    EXPECT_EQ(entered, std::vector<TFormControlObj*>{C(0)});
    // Moved far left instead of hidden. A hidden window cannot take the keyboard focus, whereas
    // one outside the panel's visible part still can.
    EXPECT_EQ(C(1)->Control->Left(), -4000);
    EXPECT_TRUE(C(1)->Control->Visible());
    // A print copy's controls report nothing.
    doc.Printing = true;
    C(1)->ControlEnter(nullptr);
    EXPECT_EQ(entered.size(), 1u);
    doc.Printing = false;
}

TEST_F(FormsTest, PrintingDrawsPicturesOfTheControlsState) {
    Parse(
        "<form><input type=password name=p value=abc><input type=checkbox checked>"
        "<input type=submit value=Go></form>");
    TBitmap screen(1, 1);
    // The screen document is painted first so that its controls have positions. The copy is laid
    // out at the same width and offset, so its pictures land at the same coordinates.
    LayOutAndPaint(doc, screen);
    auto copy = TSectionList::CreateClone(doc);
    // Must be set before painting, as it makes the copy draw pictures of the controls.
    copy->Printing = true;
    TBitmap printed(1, 1);
    LayOutAndPaint(*copy, printed);
    // Each control's frame is drawn where the control stands, in white inside.
    for (int i = 0; i < 3; ++i) {
        const TFormControlObj* c = C(i);
        const int x = c->Control->Left(), y = c->Control->Top();
        // Samples the middle of the control two pixels below its top, inside the frame and near
        // its upper edge. The mask keeps the three colour bytes and ignores the top one.
        EXPECT_EQ(printed.Canvas().Pixels(x + c->ControlWidth / 2, y + 2) & 0xFFFFFF,
                  clWhite & 0xFFFFFF)
            << i;
    }
    // The check box shows its tick in black.
    const TFormControlObj* box = C(1);
    const int bx = box->Control->Left(), by = box->Control->Top();
    // One pure black pixel anywhere in the box is enough, which leaves the tick's exact shape
    // open.
    bool black = false;
    for (int y = by; y < by + box->ControlHeight; ++y)
        for (int x = bx; x < bx + box->ControlWidth; ++x)
            black = black || (printed.Canvas().Pixels(x, y) & 0xFFFFFF) == 0;
    EXPECT_TRUE(black);
    // The screen document's controls stay where they were.
    EXPECT_TRUE(C(0)->Control->Visible());
}

TEST_F(FormsTest, PrintedRadioButtonIsAWhiteDiscWithATwoToneOutlineInsideItsBox) {
    Parse("<form><input type=radio name=r><input type=radio name=r checked></form>");
    const TColor shadow = ColorToRGB(clBtnShadow);
    struct Case {
        const char* name;
        int depth;
        bool recorded;
        int radio;
        // The two outermost pixels of the outline at the left, top, right
        // and bottom middle; the centre.
        TColor upperLeft[2], lowerRight[2], centre;
    };
    const Case cases[] = {
        {"colour, unchecked", 24, false, 0, {shadow, shadow}, {clSilver, clSilver}, clWhite},
        {"colour, checked", 24, false, 1, {shadow, shadow}, {clSilver, clSilver}, clBlack},
        {"recorded page", 24, true, 1, {shadow, shadow}, {clSilver, clSilver}, clBlack},
        {"monochrome", 1, false, 0, {clBlack, clWhite}, {clBlack, clWhite}, clWhite},
    };
    constexpr int x = 10, y = 10;
    for (const Case& c : cases) {
        auto* radio = As<TRadioButtonFormControlObj>(c.radio);
        TBitmap b;
        b.SetDeviceDepth(c.depth);
        b.SetSize(40, 40);
        TCanvas& canvas = b.Canvas();
        canvas.Brush().SetColor(clAqua);
        canvas.FillRect(Rect(0, 0, 40, 40));
        const TColor bg = b.Pixel(0, 0);
        // Tools the picture must give back.
        canvas.Pen().SetColor(clRed);
        canvas.Pen().SetWidth(3);
        canvas.Pen().SetStyle(psDot);
        canvas.Brush().SetColor(clLime);
        canvas.Brush().SetStyle(bsClear);
        if (c.recorded) {
            TMetafile page;
            {
                TMetafileCanvas recording(page, canvas.Handle());
                radio->Draw(recording, x, y);
            }
            PlayMetafile(canvas.Handle(), page);
        } else {
            radio->Draw(canvas, x, y);
        }
        // The outline lies inside the 14 x 14 box: nothing beyond it.
        for (int i = 0; i < 14; ++i) {
            EXPECT_EQ(b.Pixel(x - 1, y + i), bg) << c.name << " left " << i;
            EXPECT_EQ(b.Pixel(x + i, y - 1), bg) << c.name << " top " << i;
            EXPECT_EQ(b.Pixel(x + 14, y + i), bg) << c.name << " right " << i;
            EXPECT_EQ(b.Pixel(x + i, y + 14), bg) << c.name << " bottom " << i;
        }
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(b.Pixel(x + i, y + 7), c.upperLeft[i]) << c.name << " left " << i;
            EXPECT_EQ(b.Pixel(x + 7, y + i), c.upperLeft[i]) << c.name << " top " << i;
            EXPECT_EQ(b.Pixel(x + 13 - i, y + 7), c.lowerRight[i]) << c.name << " right " << i;
            EXPECT_EQ(b.Pixel(x + 7, y + 13 - i), c.lowerRight[i]) << c.name << " bottom " << i;
        }
        // Towards the ends of the diagonal the halves meet: shadow before it,
        // silver after it.
        if (c.depth == 24) {
            EXPECT_EQ(b.Pixel(x + 2, y + 10), shadow) << c.name;
            EXPECT_EQ(b.Pixel(x + 4, y + 12), clSilver) << c.name;
            EXPECT_EQ(b.Pixel(x + 10, y + 2), shadow) << c.name;
            EXPECT_EQ(b.Pixel(x + 12, y + 4), clSilver) << c.name;
        }
        // White inside the outline; the dot of a checked one is 4 pixels wide.
        EXPECT_EQ(b.Pixel(x + 3, y + 7), clWhite) << c.name;
        EXPECT_EQ(b.Pixel(x + 7, y + 7), c.centre) << c.name;
        EXPECT_EQ(b.Pixel(x + 4, y + 7), clWhite) << c.name;
        EXPECT_EQ(b.Pixel(x + 9, y + 7), clWhite) << c.name;
        EXPECT_EQ(canvas.Pen().Color(), clRed) << c.name;
        EXPECT_EQ(canvas.Pen().Width(), 3) << c.name;
        EXPECT_EQ(canvas.Pen().Style(), psDot) << c.name;
        EXPECT_EQ(canvas.Brush().Color(), clLime) << c.name;
        EXPECT_EQ(canvas.Brush().Style(), bsClear) << c.name;
    }
}

}  // namespace
