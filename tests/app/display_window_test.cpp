// The main window on a real X server, worked as a person works it: keys and
// clicks come from xdotool through the X server (XTEST), the way a keyboard
// and a mouse send them, and the screen is read with ImageMagick's import.
// These tests run where the X platform is in use (scripts/test runs them
// under xvfb-run); offscreen they skip.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app_test_util.h"
#include "fetch/http_test_util.h"
#include "image_server.h"
#include "platform/system/clipboard.h"
#include "platform/windowing/dialogs.h"
#include "platform/windowing/messages.h"
#include "viewer/display_util.h"
#include "x_input.h"

namespace {

using x_input::Pump;
using x_input::PumpUntil;
// A shell script of X input run while this program keeps handling its
// messages: a menu opened by the input runs its own loop until the script
// closes it.
const auto RunX = x_input::Script;

// The script line that moves the pointer to (x, y) of the control.
std::string At(TControl* control, int x, int y) {
    return x_input::MoveCommand(control, x, y);
}

std::string GifReply() {
    const std::string gif = TinyGif();
    return "HTTP/1.0 200 OK\r\nContent-Type: image/gif\r\nContent-Length: " +
           std::to_string(gif.size()) + "\r\n\r\n" + gif;
}

class DisplayWindowApp : public AppTest {
  protected:
    void SetUp() override {
        if (!display_test::OnADisplay()) GTEST_SKIP() << "runs on an X display only";
        if (!display_test::OnPath("xdotool") || !display_test::OnPath("import"))
            GTEST_SKIP() << "needs xdotool and import";
        AppTest::SetUp();
        setUp = true;
    }
    void TearDown() override {
        if (!setUp) return;
        SetFileDialogHook(nullptr);
        if (form && form->FindDialog) form->FindDialog->CloseDialog();
        AppTest::TearDown();
    }
    // The window on the screen, active, as a desktop shows it.
    void Show(std::vector<std::string> arguments) {
        Start(std::move(arguments));
        form->SetBounds(0, 0, 850, 600);
        test_input::ActivateWindow(form.get());
        Pump(300);
    }
    TQuellon* Page() const { return form->Corvessa->GetActiveViewer(); }
    bool setUp = false;
    // A picture of the whole screen, kept where LEX_SCREENSHOT_DIR says.
    std::string Screenshot(const std::string& name) const {
        return display_test::ScreenshotPath(folder, name);
    }
    // The point of the menu bar's item at x (the bar is the window's first line).
    std::string OnMenuBar(int x) const {
        return x_input::MoveCommand(Point(form->Left() + x, form->Top() + 10));
    }
};

// The Edit menu is hidden, but its keys work: a word double-clicked in the
// page is copied by Ctrl+C and by Ctrl+Insert.
TEST_F(DisplayWindowApp, CtrlCAndCtrlInsertCopyTheWordDoubleClicked) {
    WriteFile("biber.htm",
              "<html><body leftmargin=0 topmargin=0><font size=7>Biber</font> "
              "bauen Burgen</body></html>");
    WriteFile("index.idx", "Biber,biber.htm\r\n");
    Show({folder, "Biber"});
    ASSERT_NE(Page(), nullptr);
    Clipboard().SetAsText("vorher");
    ASSERT_TRUE(RunX(At(Page()->DrawPanel, 30, 20) + "xdotool click --repeat 2 1"));
    ASSERT_GT(form->Corvessa->SelLength(), 0);
    ASSERT_TRUE(RunX("xdotool key ctrl+c"));
    EXPECT_EQ(Clipboard().AsText(), "Biber");

    Clipboard().SetAsText("vorher");
    ASSERT_TRUE(RunX("xdotool key ctrl+Insert"));
    EXPECT_EQ(Clipboard().AsText(), "Biber");
}

// Ctrl+F opens the find dialog; Enter in it finds the first place, F3 the
// next, and past the last one the program says so.
TEST_F(DisplayWindowApp, CtrlFOpensTheFindDialogAndItFindsPlaceAfterPlace) {
    WriteFile("biber.htm", "<html><body><p>Der Biber baut.<p>Ein Biber schwimmt.</body></html>");
    WriteFile("index.idx", "Biber,biber.htm\r\n");
    Show({folder, "Biber"});
    ASSERT_NE(Page(), nullptr);
    ASSERT_TRUE(RunX("xdotool key ctrl+f"));
    ASSERT_TRUE(form->FindDialog->Showing());
    ASSERT_TRUE(RunX("xdotool type --delay 30 Biber; xdotool key Return"));
    EXPECT_EQ(form->FindDialog->FindText, "Biber");
    EXPECT_EQ(std::abs(Page()->GetSelLength()), 5);
    const int first = Page()->GetSelStart();
    ASSERT_TRUE(RunX("xdotool key F3"));
    EXPECT_EQ(std::abs(Page()->GetSelLength()), 5);
    EXPECT_GT(Page()->GetSelStart(), first);
    EXPECT_TRUE(messages.empty());
    ASSERT_TRUE(RunX("xdotool key F3"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "No further occurances of \"Biber\"");
}

// F3 on the window opens the Open dialog, offering pages, pictures, texts
// and all files.
TEST_F(DisplayWindowApp, F3OpensTheOpenDialogWithItsFilters) {
    WriteLexicon({"Aal,aal.htm"});
    Show({folder});
    std::vector<TFileDialogRequest> asked;
    SetFileDialogHook([&](TFileDialogRequest& r) {
        asked.push_back(r);
        return false;
    });
    ASSERT_TRUE(RunX("xdotool key F3"));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].Kind, fdOpen);
    EXPECT_EQ(asked[0].Filter,
              "html files|*.htm;*.html|image files|*.bmp;*.gif;*.jpg;*.jpeg;*.png|"
              "text files|*.txt|all files|*.*");
}

// The File menu greys out "&Drucken" while no document is shown and offers
// it once one is; its separator is a line. The screen is kept for a look.
TEST_F(DisplayWindowApp, TheFileMenuOffersDruckenOnlyWithADocument) {
    WriteLexicon({"Aal,aal.htm"});
    Show({folder});
    ASSERT_EQ(Page(), nullptr);
    form->Print1->SetEnabled(true);
    const std::string empty = Screenshot("file-menu-without-document");
    ASSERT_TRUE(RunX(OnMenuBar(20) + "xdotool click 1; sleep 0.4; import -window root '" + empty +
                     "'; xdotool key Escape"));
    EXPECT_FALSE(form->Print1->Enabled());
    EXPECT_GT(std::filesystem::file_size(empty), 1000u);

    ASSERT_TRUE(RunX(At(form->ListBox1, 20, 9) + "xdotool click 1"));
    ASSERT_TRUE(PumpUntil([&] { return Page() != nullptr; }));
    const std::string shown = Screenshot("file-menu-with-document");
    ASSERT_TRUE(RunX(OnMenuBar(20) + "xdotool click 1; sleep 0.4; import -window root '" + shown +
                     "'; xdotool key Escape"));
    EXPECT_TRUE(form->Print1->Enabled());
}

// The right-click menu of the page, with the line between its two items.
TEST_F(DisplayWindowApp, TheRightClickMenuShowsItsSeparator) {
    WriteLexicon({"Aal,aal.htm"});
    Show({folder, "Aal"});
    ASSERT_NE(Page(), nullptr);
    const std::string shot = Screenshot("popup-menu");
    ASSERT_TRUE(RunX(At(Page()->DrawPanel, 200, 200) + "xdotool click 3; sleep 0.4; " +
                     "import -window root '" + shot + "'; xdotool key Escape"));
    EXPECT_GT(std::filesystem::file_size(shot), 1000u);
    ASSERT_EQ(form->PopupMenu->Items()->Count(), 3);
    EXPECT_EQ(form->PopupMenu->Items()->Items(1)->Name(), "N3");
    EXPECT_EQ(form->PopupMenu->Items()->Items(1)->Caption(), "-");
}

// Letters typed after a click in the page choose the entry, as they do in the list.
TEST_F(DisplayWindowApp, LettersTypedInThePageChooseTheEntry) {
    WriteLexicon({"Aal,aal.htm", "Biber,biber.htm", "Dachs,dachs.htm"});
    Show({folder, "Aal"});
    ASSERT_NE(Page(), nullptr);
    ASSERT_TRUE(RunX(At(Page()->DrawPanel, 300, 300) + "xdotool click 1"));
    ASSERT_FALSE(form->ListBox1->Focused());
    ASSERT_TRUE(RunX("xdotool type --delay 40 da"));
    EXPECT_EQ(form->ListBox1->ItemIndex(), 2);
    ASSERT_TRUE(PumpUntil([&] {
        return Page() != nullptr && Page()->GetCurrentFile().find("dachs.htm") != std::string::npos;
    }));
}

// A page of web pictures: the window stays busy, its gauge filling, until
// every picture is in; then the status says DONE and the gauge goes.
TEST_F(DisplayWindowApp, DoneOnlyOnceThePicturesAreInAndTheGaugeFillsMeanwhile) {
    ImageServer server;
    ASSERT_TRUE(server.Ok());
    server.SetDefaultReply(GifReply());
    std::string page = "<html><body>";
    for (int i = 0; i < 3; ++i)
        page += "<img src=\"" + server.URL("/img" + std::to_string(i) + ".gif") +
                "\" width=200 height=150>";
    WriteFile("bilder.htm", page + "</body></html>");
    WriteFile("index.idx", "Bilder,bilder.htm\r\n");
    Show({folder});
    int inserted = 0;
    form->OnImageInserted = [&](const ImageRec&) { ++inserted; };
    ASSERT_TRUE(RunX(At(form->ListBox1, 20, 9) + "xdotool click 1"));
    ASSERT_TRUE(PumpUntil([&] { return server.Accepted() == 3; }));
    Pump(300);
    EXPECT_NE(form->Status2->Caption(), "DONE");
    EXPECT_TRUE(form->Gauge->Visible());
    EXPECT_EQ(form->Gauge->Progress(), 0);

    server.Release("/img0.gif");
    ASSERT_TRUE(PumpUntil([&] { return inserted == 1; }));
    Pump(200);
    EXPECT_NE(form->Status2->Caption(), "DONE");
    EXPECT_TRUE(form->Gauge->Visible());
    EXPECT_EQ(form->Gauge->Progress(), 33);
    // The third of the gauge is drawn filled, the rest not.
    const TColor fill = test_input::ShownPixel(form->Gauge, 3, form->Gauge->Height() / 2);
    const TColor rest =
        test_input::ShownPixel(form->Gauge, form->Gauge->Width() - 4, form->Gauge->Height() / 2);
    EXPECT_NE(fill, rest);

    server.Release("/img1.gif");
    server.Release("/img2.gif");
    ASSERT_TRUE(PumpUntil([&] { return form->Status2->Caption() == "DONE"; }));
    EXPECT_EQ(inserted, 3);
    EXPECT_FALSE(form->Gauge->Visible());
}

}  // namespace
