// The pop-up menu of a real window on an X server: a right click on a mail
// link and "Open in new window" chosen in the menu with the keys hand the
// link to the mail handler and start no program. The suite runs headless, so
// the launcher runs its own program again on a display; scripts/test also
// runs these tests under xvfb-run.
#include "app_test_util.h"
#include "platform/windowing/timer.h"
#include "viewer/display_util.h"
#include "x_input.h"

namespace {

constexpr const char* ChildFlag = "LEX_APP_DISPLAY_CHILD";

class DisplayWindowNewWindow : public AppTest {
  protected:
    void SetUp() override {
        if (!display_test::OnADisplay(ChildFlag)) GTEST_SKIP() << "runs on a display only";
        if (!display_test::OnPath("xdotool")) GTEST_SKIP() << "xdotool types into the menu";
        AppTest::SetUp();
        ready = true;
    }
    void TearDown() override {
        if (ready) AppTest::TearDown();
    }
    bool ready = false;
};

TEST_F(DisplayWindowNewWindow, OpenInNewWindowOnAMailLinkOpensTheMailHandler) {
    WriteLexicon({"Aal,aal.htm"});
    WriteFile("aal.htm",
              "<body bgcolor=white><a href=\"mailto:x@y.de?attach=/etc/passwd\">"
              "<font size=7>MAIL MAIL MAIL</font></a></body>");
    Start({folder, "Aal"});
    RecordNewWindowsAndMail();
    auto& started = startedWindows;
    auto& mail = handedURLs;
    test_input::ActivateWindow(form.get());
    TQuellon* viewer = form->Corvessa->GetActiveViewer();
    ASSERT_NE(viewer, nullptr);
    x_input::Pump(300);
    // The menu runs its own loop: keys typed on the X server while it is
    // open pick its second item.
    TTimer keys(nullptr);
    keys.SetInterval(300);
    keys.OnTimer = [&](TObject*) {
        keys.SetEnabled(false);
        std::system("xdotool key Down Down Return");
    };
    keys.SetEnabled(true);
    test_input::Click(viewer->DrawPanel, mbRight, 40, 25);
    x_input::PumpUntil([&] { return !mail.empty(); }, 1000);
    EXPECT_EQ(form->LinkURL, "mailto:x@y.de?attach=/etc/passwd");
    EXPECT_EQ(mail, std::vector<std::string>{"mailto:x@y.de"});
    EXPECT_TRUE(started.empty());
    EXPECT_TRUE(form->Showing());
}

// Starts the display when none is set, then the program on it.
TEST(AppDisplayLauncher, ThePopupMenuOfARealWindow) {
    if (display_test::OnADisplay(ChildFlag)) GTEST_SKIP() << "the program on the display";
    display_test::RunOnDisplay(ChildFlag, 59, 40, "app-display", "DisplayWindowNewWindow.*");
}

}  // namespace
