// The lexicon's observation form in a viewer in a real window on an X
// server: text typed into an edit, a box ticked, an option picked with the
// keyboard, and the submit button clicked give the form's results, and the
// screen shows the controls. The suite runs headless, so the test runs its
// own program again on a display (an Xvfb it starts when none is set).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

#include "display_util.h"
#include "engine/document/section_list.h"
#include "engine/objects/form_controls.h"
#include "platform/windowing/form_widgets.h"
#include "platform/windowing/text_controls.h"
#include "viewer_test_util.h"

namespace {

constexpr const char* ChildFlag = "LEX_FORM_WINDOW_CHILD";

void Settle() {
    for (int i = 0; i < 15; ++i) {
        Application->ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Runs in the program started on the display.
class FormWindow : public ViewerTest {
  protected:
    TFormControlObj* C(int index) const {
        return static_cast<TFormControlObj*>(viewer->Document->FormControls->Items(index));
    }
};

TEST_F(FormWindow, TypeTickPickAndSubmitTheObservationForm) {
    if (!display_test::OnADisplay(ChildFlag)) GTEST_SKIP() << "runs on a display only";
    host->SetBounds(0, 0, 720, 560);
    viewer->SetBounds(0, 0, 720, 560);
    std::vector<std::string> lines;
    std::string action, method;
    viewer->SetOnFormSubmit([&](TObject*, const std::string& a, const std::string&,
                                const std::string&, const std::string& m,
                                std::unique_ptr<TStringList> results) {
        action = a;
        method = m;
        for (int i = 0; i < results->Count(); ++i) lines.push_back(results->Strings(i));
    });
    viewer->LoadHTMLFile(std::string(LEX_TESTDATA_DIR) + "/../../Lexikon/beobachtung.htm");
    ShowHost();
    Settle();
    ASSERT_EQ(viewer->Document->FormControls->Count(), 12);

    // The name of the animal, typed.
    auto* edit = dynamic_cast<TEdit*>(C(0)->Control.get());
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(edit->Showing());
    edit->SetFocus();
    Settle();
    test_input::Key(edit, 'I', TShiftState{ssShift});
    for (uint16_t k : {'G', 'E', 'L'}) test_input::Key(edit, k);
    // A track found: its box ticked by a click.
    auto* track = dynamic_cast<TCheckBox*>(C(7)->Control.get());
    ASSERT_NE(track, nullptr);
    test_input::Click(track, mbLeft, track->Width() / 2, track->Height() / 2);
    // The place: one option down with the keyboard.
    auto* place = dynamic_cast<TComboBox*>(C(2)->Control.get());
    ASSERT_NE(place, nullptr);
    place->SetFocus();
    Settle();
    test_input::Key(place, VK_DOWN);
    Settle();
    EXPECT_EQ(edit->Text(), "Igel");
    EXPECT_TRUE(track->Checked());
    EXPECT_EQ(place->ItemIndex(), 1);

    // What the screen shows: the controls are drawn in the window.
    const std::string shot = (dir / "form.png").string();
    ASSERT_EQ(std::system(("import -window root " + shot).c_str()), 0);
    if (const char* keep = std::getenv("LEX_FORM_SCREENSHOT"))
        std::filesystem::copy_file(shot, keep, std::filesystem::copy_options::overwrite_existing);
    EXPECT_GT(std::filesystem::file_size(shot), 1000u);

    auto* submit = dynamic_cast<TButton*>(C(10)->Control.get());
    ASSERT_NE(submit, nullptr);
    test_input::Click(submit, mbLeft, 5, 5);
    Settle();
    EXPECT_EQ(action, "danke.htm");
    EXPECT_EQ(method, "GET");
    const std::vector<std::string> expected = {
        "tier=Igel",       "datum=TT.MM.JJJJ", "ort=Wiese oder Feld", "anzahl=1",
        "tier_gesehen=on", "spur=on",          "bemerkung="};
    EXPECT_EQ(lines, expected);
}

// In the window: shown inside the viewer's area. While the focus is in a
// field of the page (on a display the window's first field takes it when the
// window becomes active), fields out of sight stay visible far to the left so
// that Tab reaches them; they are out of the window all the same.
bool InView(TWinControl* control, TControl* area) {
    return control->Visible() && control->Left() + control->Width() > 0 &&
           control->Left() < area->Width() && control->Top() + control->Height() > 0 &&
           control->Top() < area->Height();
}

// The viewer's own scrolling moves the controls with the page and takes
// those it scrolls out of the window off it.
TEST_F(FormWindow, ControlsScrollWithTheDocument) {
    std::string html = "<BODY><FORM><INPUT NAME=top>";
    for (int i = 0; i < 60; ++i) html += "<P>line " + std::to_string(i);
    html += "<P><INPUT NAME=bottom></FORM>";
    LoadHtml(html);
    ShowHost();
    Settle();
    TWinControl* top = C(0)->Control.get();
    TWinControl* bottom = C(1)->Control.get();
    TControl* area = viewer->DrawPanel;
    ASSERT_TRUE(InView(top, area));
    EXPECT_FALSE(InView(bottom, area));
    const int y = top->Top();
    viewer->SetScrollPos(20);
    Settle();
    EXPECT_EQ(top->Top(), y - 20);
    viewer->SetScrollPos(100000);
    Settle();
    EXPECT_FALSE(InView(top, area));
    EXPECT_TRUE(InView(bottom, area));
    EXPECT_GE(bottom->Top(), 0);
    EXPECT_LT(bottom->Top(), viewer->Height());
}

// Offscreen: a long form keeps its fields below the window off the screen,
// Tab still goes from field to field through them, and the page can be left
// while one of them has the focus.
TEST_F(FormWindow, TabGoesThroughALongFormAndThePageIsLeftWithAFieldFocused) {
    std::string html = "<BODY><FORM>";
    for (int i = 0; i < 400; ++i) html += "<INPUT SIZE=5 NAME=f" + std::to_string(i) + ">\n";
    LoadHtml(html + "</FORM>");
    ShowHost();
    Settle();
    const int count = viewer->Document->FormControls->Count();
    ASSERT_EQ(count, 400);
    int showing = 0;
    for (int i = 0; i < count; ++i) showing += C(i)->Control->Showing() ? 1 : 0;
    EXPECT_GT(showing, 0);
    EXPECT_LT(showing, count);
    const int last = count - 1;
    ASSERT_FALSE(C(last)->Control->Showing());
    // From the first field backwards to the last one, then on to the first again.
    C(0)->Control->SetFocus();
    Settle();
    test_input::Key(C(0)->Control.get(), VK_TAB, TShiftState{ssShift});
    Settle();
    EXPECT_TRUE(C(last)->Control->Focused());
    EXPECT_TRUE(C(last)->Control->Showing());
    test_input::Key(C(last)->Control.get(), VK_TAB);
    Settle();
    EXPECT_TRUE(C(0)->Control->Focused());
    // Another page while the first field has the focus.
    LoadHtml("<BODY><P>Another page");
    Settle();
    EXPECT_EQ(viewer->Document->FormControls->Count(), 0);
    EXPECT_TRUE(exceptions.empty());
}

// Fields are made when first shown; Tab still walks every field of the page
// in its order, from the last one shown on to those never shown (each
// scrolled into view), even when fields further down were made first.
TEST_F(FormWindow, TabGoesOnFromTheLastFieldShownToTheNeverShownOnesInPageOrder) {
    std::string html = "<BODY><FORM>";
    for (int i = 0; i < 200; ++i) html += "<INPUT SIZE=30 NAME=f" + std::to_string(i) + "><BR>\n";
    LoadHtml(html + "</FORM>");
    ShowHost();
    Settle();
    viewer->SetScrollPos(100000);
    Settle();
    viewer->SetScrollPos(0);
    Settle();
    const int count = viewer->Document->FormControls->Count();
    ASSERT_EQ(count, 200);
    int lastShown = -1;
    for (int i = 0; i < count; ++i)
        if (C(i)->Shown) lastShown = i;
    ASSERT_GT(lastShown, 0);
    ASSERT_LT(lastShown + 30, 150);
    EXPECT_EQ(C(lastShown + 2)->Control.Made(), nullptr);
    EXPECT_NE(C(count - 1)->Control.Made(), nullptr);
    auto step = [](TWinControl* from, TShiftState shift) {
        test_input::Key(from, VK_TAB, shift);
        for (int k = 0; k < 3; ++k) Application->ProcessMessages();
    };
    C(0)->Control->SetFocus();
    Settle();
    const int last = lastShown + 30;
    for (int i = 0; i < last; ++i) {
        ASSERT_TRUE(C(i)->Control->Focused()) << i;
        step(C(i)->Control.get(), TShiftState());
    }
    Settle();
    ASSERT_TRUE(C(last)->Control->Focused());
    EXPECT_TRUE(InView(C(last)->Control.get(), viewer->DrawPanel));
    // And back with Shift+Tab.
    step(C(last)->Control.get(), TShiftState{ssShift});
    EXPECT_TRUE(C(last - 1)->Control->Focused());
    // Fields the focus has not reached are still without a control.
    EXPECT_EQ(C(150)->Control.Made(), nullptr);
    EXPECT_TRUE(exceptions.empty());
}

TEST(FormWindowOnDisplay, TheObservationFormWorksInARealWindow) {
    if (display_test::OnADisplay(ChildFlag)) GTEST_SKIP() << "the program on the display";
    if (!display_test::OnPath("import"))
        GTEST_SKIP() << "ImageMagick's import is needed to read the screen";
    display_test::RunOnDisplay(ChildFlag, 79, 60, "form",
                               "FormWindow.TypeTickPickAndSubmitTheObservationForm");
}

}  // namespace

namespace {

// A click on an image submit button submits its form with the point clicked
// within the image.
TEST_F(FormWindow, AnImageButtonSubmitsThePointClicked) {
    LoadHtml(
        "<BODY leftmargin=0 topmargin=0><FORM ACTION=\"map.htm\"><INPUT NAME=q VALUE=a>"
        "<BR><INPUT TYPE=image NAME=pt SRC=\"none.gif\" WIDTH=60 HEIGHT=40></FORM>");
    std::vector<std::string> lines;
    viewer->SetOnFormSubmit([&](TObject*, const std::string&, const std::string&,
                                const std::string&, const std::string&,
                                std::unique_ptr<TStringList> results) {
        for (int i = 0; i < results->Count(); ++i) lines.push_back(results->Strings(i));
    });
    ShowHost();
    Settle();
    TObject* obj = nullptr;
    int ix = 0, iy = 0;
    // Find the image: scan down the left edge.
    int y = 0;
    for (; y < 200; ++y)
        if (viewer->Document->FindObjectAt(20, y, obj, ix, iy)) break;
    ASSERT_LT(y, 200);
    test_input::Click(viewer->DrawPanel, mbLeft, 20, y + 10);
    Settle();
    ASSERT_FALSE(lines.empty());
    bool x = false, yy = false;
    for (const std::string& l : lines) {
        if (l.rfind("pt.x=", 0) == 0) x = true;
        if (l.rfind("pt.y=", 0) == 0) yy = true;
    }
    EXPECT_TRUE(x);
    EXPECT_TRUE(yy);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "q=a"), lines.end());
}

}  // namespace
