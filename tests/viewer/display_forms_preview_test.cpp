// A page's form buttons and the print preview's lists in real windows on an
// X server, driven by keys and clicks the X server delivers (xdotool). The
// suite runs headless; a launcher starts this program again on a display.
// With LEX_SCREENSHOT_DIR set, the screen is saved there as it shows.
#include <cstdlib>
#include <string>
#include <vector>

#include "display_util.h"
#include "engine/document/section_list.h"
#include "engine/objects/form_controls.h"
#include "platform/graphics/printer.h"
#include "platform/windowing/text_controls.h"
#include "test_printer.h"
#include "viewer/preview_form.h"
#include "viewer_test_util.h"
#include "x_input.h"

namespace {

constexpr const char* ChildFlag = "LEX_FORMS_PREVIEW_DISPLAY_CHILD";

void Screenshot(const std::string& name) {
    const char* dir = std::getenv("LEX_SCREENSHOT_DIR");
    if (dir == nullptr || !display_test::OnPath("import")) return;
    const std::string command = "import -window root '" + std::string(dir) + "/" + name + ".png'";
    if (std::system(command.c_str()) != 0) ADD_FAILURE() << "no screenshot";
}

class DisplayWindowPages : public ViewerTest {
  protected:
    void SetUp() override {
        if (!display_test::OnADisplay(ChildFlag)) GTEST_SKIP() << "runs on a display only";
        if (!display_test::OnPath("xdotool")) GTEST_SKIP() << "xdotool gives the X server input";
        ViewerTest::SetUp();
    }
    TFormControlObj* C(int index) const {
        return static_cast<TFormControlObj*>(viewer->Document->FormControls->Items(index));
    }
};

TEST_F(DisplayWindowPages, SpaceOnAFocusedSubmitSendsTheFormAndOnResetRestoresIt) {
    host->SetBounds(0, 0, 400, 200);
    viewer->SetBounds(0, 0, 400, 200);
    std::vector<std::vector<std::string>> sent;
    viewer->SetOnFormSubmit([&](TObject*, const std::string&, const std::string&,
                                const std::string&, const std::string&,
                                std::unique_ptr<TStringList> results) {
        std::vector<std::string> lines;
        for (int i = 0; i < results->Count(); ++i) lines.push_back(results->Strings(i));
        sent.push_back(lines);
    });
    LoadHtml(
        "<BODY BGCOLOR=WHITE><FORM ACTION=\"find\"><INPUT NAME=q VALUE=owl>"
        "<INPUT TYPE=submit NAME=go VALUE=Find><INPUT TYPE=reset></FORM>");
    ShowHost();
    x_input::Pump(200);
    auto* edit = dynamic_cast<TEdit*>(C(0)->Control.get());
    auto* submit = dynamic_cast<TButton*>(C(1)->Control.get());
    auto* reset = dynamic_cast<TButton*>(C(2)->Control.get());
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(submit, nullptr);
    ASSERT_NE(reset, nullptr);
    submit->SetFocus();
    x_input::Pump(100);
    Screenshot("focused_submit");
    ASSERT_TRUE(x_input::Key("space"));
    x_input::Pump(100);  // the submission is posted
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], (std::vector<std::string>{"q=owl", "go=Find"}));

    ASSERT_TRUE(x_input::ClickAt(edit, edit->Width() - 4, edit->Height() / 2));
    ASSERT_TRUE(x_input::Type("s"));
    EXPECT_EQ(edit->Text(), "owls");
    reset->SetFocus();
    x_input::Pump(100);
    ASSERT_TRUE(x_input::Key("space"));
    EXPECT_EQ(edit->Text(), "owl");
}

class DisplayWindowPreview : public DisplayWindowPages {
  protected:
    void SetUp() override {
        DisplayWindowPages::SetUp();
        if (IsSkipped()) return;
        UseTestPrinters({SmallTestPrinter()});
    }
    void TearDown() override {
        form.reset();
        if (!IsSkipped()) RestoreSystemPrinters();
        DisplayWindowPages::TearDown();
    }
    // Opens the list with a click and takes the item `steps` below the chosen one.
    void Pick(TComboBox* box, int steps) {
        ASSERT_TRUE(x_input::ClickCentre(box));
        ASSERT_TRUE(box->DroppedDown());
        for (int i = 0; i < steps; ++i) ASSERT_TRUE(x_input::Key("Down"));
        ASSERT_TRUE(x_input::Key("Return"));
    }
    std::unique_ptr<TPreviewForm> form;
};

TEST_F(DisplayWindowPreview, ZoomAndUnitsArePickedFromTheirListsAndOneSetsFitToPageAgain) {
    LoadHtml("<BODY><P>A page to preview.</BODY>");
    bool aborted = true;
    form = std::make_unique<TPreviewForm>(nullptr, viewer, aborted);
    ASSERT_FALSE(aborted);
    // Within the display's 800 x 600, whole.
    form->SetWindowState(wsNormal);
    form->SetBounds(0, 0, 790, 560);
    form->Show();
    test_input::ActivateWindow(form.get());
    x_input::Pump(200);

    // "100%" is six items below "Fit To Page".
    ASSERT_TRUE(x_input::ClickCentre(form->ZoomBox));
    ASSERT_TRUE(form->ZoomBox->DroppedDown());
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(x_input::Key("Down"));
    Screenshot("preview_zoom_list");
    ASSERT_TRUE(x_input::Key("Return"));
    EXPECT_EQ(form->ZoomBox->Text(), "100%");
    EXPECT_EQ(form->ZoomLabel->Caption(), "100%");
    EXPECT_EQ(form->PagePanel->Width(), 620);
    EXPECT_FALSE(form->FitPageBut->Down());

    Pick(form->UnitsBox, 1);
    EXPECT_EQ(form->UnitsBox->Text(), "Centimeters");
    EXPECT_EQ(form->UnitsBox->ItemIndex(), 1);

    // A click on "&1" brings the zoom back to its first item.
    ASSERT_TRUE(x_input::ClickCentre(form->OnePageBut));
    EXPECT_EQ(form->ZoomBox->ItemIndex(), 0);
    EXPECT_TRUE(form->FitPageBut->Down());
    EXPECT_TRUE(form->OnePageBut->Down());
}

TEST(DisplayLauncher, PageFormsAndThePreviewInRealWindows) {
    if (display_test::OnADisplay(ChildFlag)) GTEST_SKIP() << "the program on the display";
    if (!display_test::OnPath("xdotool")) GTEST_SKIP() << "xdotool gives the X server input";
    display_test::RunOnDisplay(ChildFlag, 39, 20, "pages",
                               "DisplayWindowPages.*:DisplayWindowPreview.*");
}

}  // namespace
