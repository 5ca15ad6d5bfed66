#include "viewer/go_page.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/windowing/application.h"
#include "platform/windowing/test_input.h"
#include "platform/windowing/timer.h"

namespace {

// Types into the dialog once its loop runs, as the user would: the window
// comes up and the keys go to whatever has the focus.
class GoPageDialog : public ::testing::Test {
  protected:
    void SetUp() override {
        TApplication::Initialize();
        dialog = std::make_unique<TGoPageForm>(nullptr);
    }
    // The dialog is destroyed before the last messages are pumped, so none of them finds it half
    // alive in the next test.
    void TearDown() override {
        dialog.reset();
        Application->ProcessMessages();
    }
    int ShowAndType(const std::string& typed, uint16_t last) {
        TTimer timer(nullptr);
        timer.SetInterval(10);
        timer.OnTimer = [&](TObject*) {
            // One shot: the loop may outlast the 10 ms interval, and the keys must go in once.
            timer.SetEnabled(false);
            test_input::ActivateWindow(dialog.get());
            // Read before typing, since the first digit replaces the selection.
            focusedAtShow = dialog->PageNum->Focused();
            selectedAtShow = dialog->PageNum->SelText();
            for (char c : typed) test_input::Key(dialog->PageNum, static_cast<uint16_t>(c));
            test_input::Key(dialog->PageNum, last);
            // A dialog that does not answer is closed, so that the test ends.
            if (dialog->ModalResult() == 0) dialog->SetModalResult(-1);
        };
        timer.SetEnabled(true);
        return dialog->ShowModal();
    }

    std::unique_ptr<TGoPageForm> dialog;
    bool focusedAtShow = false;
    std::string selectedAtShow;
};

TEST_F(GoPageDialog, StartsAtPageOneWithTheCaptionAndButtons) {
    EXPECT_EQ(dialog->Caption(), "Go to Page Number");
    EXPECT_EQ(dialog->PageNum->MinValue(), 1);
    EXPECT_EQ(dialog->PageNum->Value(), 1);
    EXPECT_EQ(dialog->OKBtn->Caption(), "OK");
    EXPECT_EQ(dialog->CancelBtn->Caption(), "Cancel");
    EXPECT_EQ(dialog->Font().Name(), "Tahoma");
}

TEST_F(GoPageDialog, TypedDigitsAndEnterAnswerTheNumberKeptToThePages) {
    struct Case {
        // With a maximum of 20, 99 comes back as 20, and 0 is raised to the minimum of 1.
        const char* typed;
        int value;
    } cases[] = {{"7", 7}, {"12", 12}, {"99", 20}, {"0", 1}};
    for (const Case& c : cases) {
        dialog = std::make_unique<TGoPageForm>(nullptr);
        dialog->PageNum->SetMaxValue(20);
        dialog->PageNum->SetValue(3);
        EXPECT_EQ(ShowAndType(c.typed, VK_RETURN), mrOk) << c.typed;
        // The box had the focus and all of its text, so the digits replaced it.
        EXPECT_TRUE(focusedAtShow);
        EXPECT_EQ(selectedAtShow, "3");
        EXPECT_EQ(dialog->PageNum->Value(), c.value) << c.typed;
    }
}

TEST_F(GoPageDialog, EscapeCancels) {
    dialog->PageNum->SetMaxValue(20);
    EXPECT_EQ(ShowAndType("5", VK_ESCAPE), mrCancel);
}

TEST_F(GoPageDialog, TheButtonsAnswerOKAndCancel) {
    TTimer timer(nullptr);
    timer.SetInterval(10);
    // The handler captures this pointer by reference, so pointing it at Cancel and arming the
    // timer again reuses the same handler for the second run.
    TBitBtn* press = dialog->OKBtn;
    timer.OnTimer = [&](TObject*) {
        timer.SetEnabled(false);
        test_input::Click(press, mbLeft, 5, 5);
    };
    timer.SetEnabled(true);
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    press = dialog->CancelBtn;
    timer.SetEnabled(true);
    EXPECT_EQ(dialog->ShowModal(), mrCancel);
}

}  // namespace
