// Form controls whose platform control was never made: a page's fields get
// one when they are first painted or asked for. Until then the fields answer
// submit, reset and printing from their own state, exactly as made controls
// would, and a page cleared with both kinds frees them all.

#include <memory>
#include <string>
#include <vector>

#include "engine/builder/parse_entry.h"
#include "engine/objects/form_controls.h"
#include "image_fixture.h"
#include "platform/windowing/form_widgets.h"
#include "platform/windowing/text_controls.h"

using namespace docimg;

namespace {

constexpr int kW = 600;
constexpr int kH = 400;

// Every kind of field with the states a page can give it: values cut by
// MAXLENGTH, a password, boxes ticked and not, a radio group, choices made
// and left to the first option, and text areas holding a no-break space
// (which the memo keeps as a plain one).
const char* const kEveryKind =
    "<form action=go.htm>"
    "<input name=e value=\"one two\"><input type=password name=p value=secret>"
    "<input name=m maxlength=3 value=abcdef><input type=hidden name=h value=hid>"
    "<input type=checkbox name=c1 checked><input type=checkbox name=c2 value=x>"
    "<input type=radio name=r value=a checked><input type=radio name=R value=b>"
    "<select name=s1><option>x<option selected>y<option>z</select>"
    "<select name=s2><option value=v1>x<option>y</select>"
    "<select name=l1 multiple><option>a<option selected>b<option>c<option selected>d</select>"
    "<select name=l2 size=3><option>a<option>b<option>c<option>d</select>"
    "<textarea name=t1 rows=2 cols=10>line one\r\nnon&nbsp;break</textarea>"
    "<textarea name=t2 wrap=soft>soft</textarea>"
    "<input type=submit name=go value=Send></form>";

class UnshownFormsTest : public ImageFixture {
  protected:
    void SetUp() override {
        ImageFixture::SetUp();
        doc.PaintPanel = &paintPanel;
        paintPanel.SetBounds(0, 0, kW, kH);
        doc.OnFormSubmit = [this](TObject*, const std::string&, const std::string&,
                                  const std::string&, const std::string&,
                                  std::unique_ptr<TStringList> results) {
            submitted.clear();
            for (int i = 0; i < results->Count(); ++i) submitted.push_back(results->Strings(i));
        };
    }
    void Parse(const std::string& html) {
        ParseDocumentFromBuffer(&doc, &anchors, html.data(), static_cast<int>(html.size()), nullptr,
                                nullptr, nullptr);
    }
    // The height of the laid out page.
    int LayOut(TSectionList& d) {
        int maxWidth = 0, cursor = 0;
        return d.Layout(&measure.Canvas(), 0, kW, maxWidth, cursor);
    }
    void Paint(TSectionList& d, TBitmap& bmp, int yOffset = 0) {
        bmp.SetSize(kW, kH);
        bmp.Canvas().Brush().SetColor(clSilver);
        bmp.Canvas().FillRect(Rect(0, 0, kW, kH));
        d.SetYOffset(yOffset);
        d.Draw(&bmp.Canvas(), Rect(0, 0, kW, kH), kW, 0, 0);
    }
    TFormControlObj* C(int index) const {
        return static_cast<TFormControlObj*>(doc.FormControls->Items(index));
    }
    int Count() const { return doc.FormControls->Count(); }
    int MadeCount() const {
        int made = 0;
        for (int i = 0; i < Count(); ++i) made += C(i)->Control.Made() ? 1 : 0;
        return made;
    }
    void MakeAll() {
        for (int i = 0; i < Count(); ++i) C(i)->Control.get();
    }
    std::vector<std::string> Submit() {
        submitted.clear();
        static_cast<ThtmlForm*>(doc.Forms.Items(0))->SubmitForm();
        return submitted;
    }
    // The page printed: a print copy laid out and drawn.
    void Print(TBitmap& bmp) {
        auto copy = TSectionList::CreateClone(doc);
        copy->Printing = true;
        LayOut(*copy);
        Paint(*copy, bmp);
    }
    static bool SamePixels(TBitmap& a, TBitmap& b) {
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (a.Canvas().Pixels(x, y) != b.Canvas().Pixels(x, y)) return false;
        return true;
    }

    TPanel paintPanel{nullptr};
    TStringList anchors;
    std::vector<std::string> submitted;
};

TEST_F(UnshownFormsTest, FieldsNeverShownSubmitWhatMadeControlsWould) {
    Parse(kEveryKind);
    LayOut(doc);
    const std::vector<std::string> unshown = Submit();
    // Neither the layout nor the submission made a control.
    EXPECT_EQ(MadeCount(), 0);
    const std::vector<std::string> expected = {
        "e=one two", "p=secret", "m=abc", "h=hid", "c1=on", "r=a",
        "s1=y",      "s2=v1",    "l1=b",  "l1=d",  "l2=a",  "t1=line one\r\nnon break",
        "t2=soft"};
    EXPECT_EQ(unshown, expected);
    // The same page with every control made submits the same lines.
    doc.Clear();
    Parse(kEveryKind);
    LayOut(doc);
    MakeAll();
    EXPECT_EQ(Submit(), expected);
}

TEST_F(UnshownFormsTest, ResetAndRadioGroupsWorkOnFieldsNeverShown) {
    // The page's first field is made with any other (it leads the tab order).
    Parse(
        "<form><input name=first value=f><input type=radio name=r value=a checked>"
        "<input type=radio name=r value=b><input type=radio name=r value=c>"
        "<input type=reset></form>");
    LayOut(doc);
    // The last one clicked: the first radio, never made, lets go of its check.
    auto* last = static_cast<TRadioButtonFormControlObj*>(C(3));
    last->Control.get();
    static_cast<TRadioButton*>(last->RadioButton)->SetChecked(true);
    last->RadioClick(nullptr);
    EXPECT_EQ(C(1)->Control.Made(), nullptr);
    EXPECT_EQ(Submit(), (std::vector<std::string>{"first=f", "r=c"}));
    // Reset brings the page's check back to the unmade one and takes it off
    // the made one.
    static_cast<TButtonFormControlObj*>(C(4))->ButtonClick(nullptr);
    EXPECT_EQ(Submit(), (std::vector<std::string>{"first=f", "r=a"}));
    EXPECT_EQ(C(1)->Control.Made(), nullptr);
    EXPECT_FALSE(last->Checked());
}

TEST_F(UnshownFormsTest, ATypedValueStaysWhenItsFieldIsScrolledAway) {
    std::string html = "<form><input name=a value=page>";
    for (int i = 0; i < 80; ++i) html += "<p>line " + std::to_string(i);
    Parse(html + "<input name=b value=below></form>");
    const int height = LayOut(doc);
    TBitmap bmp(1, 1);
    Paint(doc, bmp);
    // Painting made the field it showed, not the one below the window.
    ASSERT_NE(C(0)->Control.Made(), nullptr);
    EXPECT_EQ(C(1)->Control.Made(), nullptr);
    static_cast<TEdit*>(C(0)->Control.get())->SetText("typed");
    Paint(doc, bmp, height - kH / 2);
    EXPECT_FALSE(C(0)->Control->Visible());
    EXPECT_TRUE(C(1)->Shown);
    EXPECT_EQ(Submit(), (std::vector<std::string>{"a=typed", "b=below"}));
    static_cast<ThtmlForm*>(doc.Forms.Items(0))->ResetControls();
    EXPECT_EQ(Submit(), (std::vector<std::string>{"a=page", "b=below"}));
}

TEST_F(UnshownFormsTest, FieldsNeverShownPrintAsMadeControlsDo) {
    Parse(kEveryKind);
    LayOut(doc);
    TBitmap unshown(1, 1);
    Print(unshown);
    EXPECT_EQ(MadeCount(), 0);
    // The fields are on the paper: frames in white, their texts dark.
    int white = 0, dark = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const TColor c = unshown.Canvas().Pixels(x, y) & 0xFFFFFF;
            white += c == (clWhite & 0xFFFFFF) ? 1 : 0;
            dark += GetRValue(c) < 100 && GetGValue(c) < 100 && GetBValue(c) < 100 ? 1 : 0;
        }
    EXPECT_GT(white, 1000);
    EXPECT_GT(dark, 100);
    MakeAll();
    TBitmap made(1, 1);
    Print(made);
    EXPECT_TRUE(SamePixels(unshown, made));
}

TEST_F(UnshownFormsTest, TheLayoutMeasuresFieldsNeverShownAsMadeOnes) {
    Parse(kEveryKind);
    LayOut(doc);
    std::vector<std::pair<int, int>> unshown;
    for (int i = 0; i < Count(); ++i) unshown.emplace_back(C(i)->ControlWidth, C(i)->ControlHeight);
    doc.Clear();
    Parse(kEveryKind);
    MakeAll();
    LayOut(doc);
    for (int i = 0; i < Count(); ++i) {
        EXPECT_EQ(unshown[static_cast<size_t>(i)],
                  std::make_pair(C(i)->ControlWidth, C(i)->ControlHeight))
            << i;
        if (TWinControl* made = C(i)->Control.Made()) {
            EXPECT_EQ(made->Width(), C(i)->ControlWidth) << i;
            EXPECT_EQ(made->Height(), C(i)->ControlHeight) << i;
        }
    }
}

TEST_F(UnshownFormsTest, APageClearedWithMadeAndUnmadeFieldsFreesThemAll) {
    std::string html = "<form>";
    for (int i = 0; i < 300; ++i) html += "<input name=f" + std::to_string(i) + "><br>";
    Parse(html + "<textarea>t</textarea><select><option>o</select></form>");
    LayOut(doc);
    TBitmap bmp(1, 1);
    Paint(doc, bmp);
    const int made = MadeCount();
    EXPECT_GT(made, 0);
    EXPECT_LT(made, Count());
    // The focus handler runs while the page goes: nothing may reach freed fields.
    C(0)->ControlEnter(nullptr);
    doc.Clear();
    EXPECT_EQ(doc.FormControls->Count(), 0);
    EXPECT_EQ(paintPanel.ControlCount(), 0);
    Parse("<form><input name=x value=next></form>");
    LayOut(doc);
    Paint(doc, bmp);
    EXPECT_EQ(Submit(), std::vector<std::string>{"x=next"});
}

}  // namespace
