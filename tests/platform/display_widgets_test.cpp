// The toolkit's own widgets under the class library's controls, in real
// windows on an X server, driven by input the X server delivers as it does
// a person's (xdotool): buttons and dialog keys, combo boxes, modal forms
// and the mouse capture with two windows one over the other. The suite runs
// headless, so a launcher starts this program again on a display (an Xvfb
// of its own when none is set).
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/windowing/controls_p.h"
#include "platform/windowing/form_widgets.h"
#include "platform/windowing/forms.h"
#include "platform/windowing/modal_forms.h"
#include "platform/windowing/text_controls.h"
#include "viewer/display_util.h"
#include "windowing_test_util.h"
#include "x_input.h"

namespace {

constexpr const char* ChildFlag = "LEX_WIDGETS_DISPLAY_CHILD";

class DisplayWindowWidgets : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!display_test::OnADisplay(ChildFlag)) GTEST_SKIP() << "runs on a display only";
        if (!display_test::OnPath("xdotool")) GTEST_SKIP() << "xdotool gives the X server input";
        TApplication::Initialize();
    }
    void TearDown() override {
        for (auto it = forms.rbegin(); it != forms.rend(); ++it) delete *it;
        x_input::Pump(50);
    }
    TForm* NewForm(int x, int y, int w, int h) {
        auto* form = new TForm(nullptr);
        form->SetBounds(x, y, w, h);
        forms.push_back(form);
        return form;
    }
    template <typename C>
    C* Place(TWinControl* parent, int x, int y, int w, int h) {
        auto* c = new C(parent);
        c->SetParent(parent);
        c->SetBounds(x, y, w, h);
        return c;
    }
    void ShowActive(TForm* form) {
        test_input::ActivateWindow(form);
        x_input::Pump(150);
    }
    std::vector<TForm*> forms;
    std::vector<std::string> log;
};

TEST_F(DisplayWindowWidgets, ButtonsAnswerSpaceAndEnterAndTheDialogKeysPressDefaultAndCancel) {
    TForm* form = NewForm(40, 40, 320, 200);
    auto* edit = Place<TEdit>(form, 10, 10, 150, 22);
    auto* memo = Place<TMemo>(form, 10, 40, 150, 60);
    auto* ok = Place<TBitBtn>(form, 10, 150, 80, 26);
    ok->SetCaption("OK");
    ok->SetKind(bkOK);
    ok->OnClick = [&](TObject*) { log.push_back("ok"); };
    auto* cancel = Place<TBitBtn>(form, 100, 150, 80, 26);
    cancel->SetCaption("Cancel");
    cancel->SetKind(bkCancel);
    cancel->OnClick = [&](TObject*) { log.push_back("cancel"); };
    auto* other = Place<TButton>(form, 190, 150, 80, 26);
    other->SetCaption("&Other");
    other->OnClick = [&](TObject*) { log.push_back("other"); };
    ShowActive(form);

    ASSERT_TRUE(x_input::ClickCentre(other));
    EXPECT_TRUE(other->Focused());
    ASSERT_TRUE(x_input::Key("space"));
    // A focused button takes Enter itself, the Default one does not.
    ASSERT_TRUE(x_input::Key("Return"));
    EXPECT_EQ(log, (std::vector<std::string>{"other", "other", "other"}));
    log.clear();

    edit->SetFocus();
    x_input::Pump(50);
    ASSERT_TRUE(x_input::Key("Return"));
    ASSERT_TRUE(x_input::Key("Escape"));
    // Enter in a memo starts a line, and presses nothing.
    memo->SetFocus();
    x_input::Pump(50);
    ASSERT_TRUE(x_input::Key("Return"));
    // The key letter with Alt.
    ASSERT_TRUE(x_input::Key("alt+o"));
    EXPECT_EQ(log, (std::vector<std::string>{"ok", "cancel", "other"}));
    TStringList lines;
    memo->GetLines(lines);
    EXPECT_EQ(lines.Count(), 2);

    // A disabled Default button answers nothing.
    log.clear();
    ok->SetEnabled(false);
    edit->SetFocus();
    x_input::Pump(50);
    ASSERT_TRUE(x_input::Key("Return"));
    EXPECT_TRUE(log.empty());
}

TEST_F(DisplayWindowWidgets, AComboBoxListOpensWithAClickOrAltDownAndItsItemsArePicked) {
    TForm* form = NewForm(40, 40, 320, 240);
    auto* list = Place<TComboBox>(form, 10, 10, 140, 24);
    list->SetStyle(csDropDownList);
    for (const char* item : {"Inches", "Centimeters", "Points"}) list->Items().Add(item);
    list->SetItemIndex(0);
    int clicks = 0;
    list->OnClick = [&](TObject*) { ++clicks; };
    auto* edit = Place<TComboBox>(form, 10, 60, 200, 24);
    edit->Items().Add("http://b/");
    edit->SetText("http://a/");
    std::string typed;
    int changes = 0;
    edit->OnChange = [&](TObject*) { ++changes; };
    edit->OnKeyPress = [&](TObject*, char& key) {
        if (key == 13) typed = edit->Text();
    };
    ShowActive(form);

    ASSERT_TRUE(x_input::ClickCentre(list));
    EXPECT_TRUE(list->DroppedDown());
    ASSERT_TRUE(x_input::Key("Down"));
    ASSERT_TRUE(x_input::Key("Return"));
    EXPECT_FALSE(list->DroppedDown());
    EXPECT_EQ(list->ItemIndex(), 1);
    EXPECT_EQ(list->Text(), "Centimeters");
    EXPECT_EQ(clicks, 1);

    ASSERT_TRUE(x_input::Key("alt+Down"));
    EXPECT_TRUE(list->DroppedDown());
    ASSERT_TRUE(x_input::Key("Escape"));
    EXPECT_FALSE(list->DroppedDown());
    EXPECT_EQ(list->ItemIndex(), 1);
    // Down on the closed box steps to the next item.
    ASSERT_TRUE(x_input::Key("Down"));
    EXPECT_EQ(list->ItemIndex(), 2);
    EXPECT_EQ(clicks, 2);

    // The edit line takes what is typed; the list stays as it was.
    ASSERT_TRUE(x_input::ClickAt(edit, 20, edit->Height() / 2));
    ASSERT_TRUE(x_input::Key("End"));
    ASSERT_TRUE(x_input::Type("abc"));
    ASSERT_TRUE(x_input::Key("Return"));
    EXPECT_EQ(edit->Text(), "http://a/abc");
    EXPECT_EQ(typed, "http://a/abc");
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(edit->Items().Count(), 1);
}

TEST_F(DisplayWindowWidgets, AModalFormBelongsToItsOwnerAndTheOtherWindowsTakeNoInput) {
    TForm* main = NewForm(40, 40, 400, 300);
    TForm::SetMainForm(main);
    int mainClicks = 0;
    auto* mainButton = Place<TButton>(main, 10, 10, 100, 30);
    mainButton->OnClick = [&](TObject*) { ++mainClicks; };
    ShowActive(main);

    // The dialog belongs to the main form, which frees it.
    auto* dialog = new TForm(main);
    dialog->SetBounds(300, 220, 220, 120);
    auto* ok = Place<TBitBtn>(dialog, 20, 60, 80, 26);
    ok->SetKind(bkOK);
    ok->OnClick = [&](TObject*) { dialog->Close(); };
    bool checked = false;
    dialog->OnShow = [&](TObject*) {
        x_input::Pump(200);
        QWindow* own = dialog->Window()->widget->windowHandle();
        ASSERT_NE(own, nullptr);
        EXPECT_EQ(own->transientParent(), main->Window()->widget->windowHandle());
        EXPECT_EQ(own->modality(), Qt::ApplicationModal);
        // A click on the main window's button goes nowhere.
        ASSERT_TRUE(x_input::ClickCentre(mainButton));
        EXPECT_EQ(mainClicks, 0);
        // Enter presses the dialog's OK, which closes it.
        dialog->SetFocus();
        x_input::Pump(100);
        ASSERT_TRUE(x_input::Key("Return"));
        checked = true;
    };
    ShowModalForm(dialog);
    EXPECT_TRUE(checked);
    EXPECT_FALSE(dialog->Visible());
    EXPECT_EQ(dialog->Window()->widget->windowModality(), Qt::NonModal);
    // Closed, the dialog blocks no more.
    test_input::ActivateWindow(main);
    ASSERT_TRUE(x_input::ClickCentre(mainButton));
    EXPECT_EQ(mainClicks, 1);
    TForm::SetMainForm(nullptr);
}

TEST_F(DisplayWindowWidgets, WithTwoWindowsOneOverTheOtherAClickReachesOnlyTheTopOne) {
    TForm* bottom = NewForm(40, 40, 400, 300);
    auto* page = Place<TPanel>(bottom, 0, 0, 400, 300);
    int pagePresses = 0;
    // As the viewer over a link: the capture taken with no button down.
    page->OnMouseMove = [&](TObject*, TShiftState, int, int) { page->SetMouseCapture(true); };
    page->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++pagePresses; };
    ShowActive(bottom);
    ASSERT_TRUE(x_input::MoveTo(page, 30, 30));
    ASSERT_TRUE(page->MouseCapture());

    TForm* top = NewForm(140, 120, 220, 140);
    int topClicks = 0;
    auto* topButton = Place<TButton>(top, 10, 10, 140, 40);
    topButton->OnClick = [&](TObject*) { ++topClicks; };
    ShowActive(top);
    ASSERT_TRUE(x_input::ClickCentre(topButton));
    EXPECT_EQ(topClicks, 1);
    EXPECT_EQ(pagePresses, 0);
    EXPECT_TRUE(top->Window()->widget->isActiveWindow());

    // A press on the page's own window is its, and so are the moves of the
    // press beyond it.
    std::vector<int> dragged;
    page->OnMouseMove = [&](TObject*, TShiftState shift, int x, int) {
        if (shift.Contains(ssLeft)) dragged.push_back(x);
    };
    ASSERT_TRUE(x_input::MoveTo(page, 20, 20));
    ASSERT_TRUE(x_input::Xdotool({"mousedown", "1"}));
    EXPECT_EQ(pagePresses, 1);
    const TPoint beyond = page->ClientToScreen(Point(-15, 20));
    ASSERT_TRUE(
        x_input::Xdotool({"mousemove", std::to_string(beyond.X), std::to_string(beyond.Y)}));
    ASSERT_TRUE(x_input::Xdotool({"mouseup", "1"}));
    ASSERT_FALSE(dragged.empty());
    EXPECT_EQ(dragged.back(), -15);
}

TEST(DisplayLauncher, TheWidgetsOfRealWindows) {
    if (display_test::OnADisplay(ChildFlag)) GTEST_SKIP() << "the program on the display";
    if (!display_test::OnPath("xdotool")) GTEST_SKIP() << "xdotool gives the X server input";
    display_test::RunOnDisplay(ChildFlag, 59, 40, "widgets", "DisplayWindowWidgets.*");
}

}  // namespace
