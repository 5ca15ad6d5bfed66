#include <gtest/gtest.h>

#include "app/about_box.h"
#include "app/proxy_dialog.h"
#include "app_test_util.h"
#include "platform/graphics/screen.h"
#include "platform/windowing/modal_forms.h"

namespace {

class MainWindow : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        WriteLexicon({"Aal,aal.htm", "Biber,biber.htm"});
        Start({folder, "Aal"});
    }
    // Looks only at the direct children and compares the whole caption, including the & of the
    // access key. It returns nullptr when none matches, so callers check that first.
    TMenuItem* Item(TMenuItem* parent, const std::string& caption) {
        for (int i = 0; i < parent->Count(); ++i)
            if (parent->Items(i)->Caption() == caption) return parent->Items(i);
        return nullptr;
    }
};

TEST_F(MainWindow, ShowsTheListTheSplitterTheBrowserAndTheStatusBar) {
    // The caption follows the page title.
    EXPECT_EQ(form->Caption(), form->Corvessa->GetTitle());
    // 850 by 600 on a screen wider than 800 pixels; else 9/10 by 7/8 of it
    // (the headless screen is 800 wide).
    if (ScreenWidth() > 800) {
        EXPECT_EQ(form->Width(), 850);
        EXPECT_EQ(form->Height(), 600);
    } else {
        // On the 800 pixel wide headless screen this is 800 * 9 / 10 = 720.
        EXPECT_EQ(form->Width(), ScreenWidth() * 9 / 10);
        EXPECT_EQ(form->Height(), ScreenHeight() * 7 / 8);
    }
    EXPECT_FALSE(form->Panel1->Visible());
    EXPECT_EQ(form->Panel3->Width(), 327);
    EXPECT_EQ(form->Splitter2->Left(), 327);
    EXPECT_EQ(form->Splitter2->Width(), 20);
    // The list, the splitter and the browser panel adjoin without a gap: 327 + 20 = 347.
    EXPECT_EQ(form->Panel4->Left(), 347);
    EXPECT_EQ(form->Panel4->Left() + form->Panel4->Width(), form->ClientWidth());
    EXPECT_EQ(form->Panel2->Height(), 29);
    EXPECT_EQ(form->Panel2->Top() + 29, form->Height());
    EXPECT_EQ(form->Status1->Width(), 216);
    EXPECT_EQ(form->Status2->Width(), 143);
    EXPECT_EQ(form->ListBox1->ItemHeight(), 19);
    EXPECT_EQ(form->ListBox1->Font().Name(), "Arial");
    EXPECT_TRUE(form->ListBox1->Font().Style().Contains(fsBold));
    EXPECT_FALSE(form->Gauge->Visible());
    EXPECT_EQ(form->Corvessa->HistoryMaxCount(), 15);
    EXPECT_EQ(form->ProxyPort, "80");
    // Compares the last eight characters, the length of "33Cache/"; the folder before it depends
    // on the machine.
    EXPECT_EQ(form->CacheDir.substr(form->CacheDir.size() - 8), "33Cache/");
}

TEST_F(MainWindow, TheMenuShowsPrintAndExitUnderDatei) {
    TMenuItem* bar = form->MainMenu1->Items();
    TMenuItem* file = Item(bar, "&Datei");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->Visible());
    ASSERT_NE(Item(file, "&Drucken"), nullptr);
    EXPECT_TRUE(Item(file, "&Drucken")->Visible());
    EXPECT_FALSE(Item(file, "&Open local file")->Visible());
    for (const char* hidden : {"&Edit", "&History", "&Options", "&Help"}) {
        ASSERT_NE(Item(bar, hidden), nullptr) << hidden;
        EXPECT_FALSE(Item(bar, hidden)->Visible()) << hidden;
    }
    // The 15 history items exist from the start and are shown or hidden later, rather than being
    // created for each page.
    EXPECT_EQ(form->HistoryMenuItem->Count(), 15);
    // Exit closes the window.
    Item(file, "E&xit")->Click();
    EXPECT_FALSE(form->Showing());
}

TEST_F(MainWindow, ACloseMessageClosesTheWindow) {
    // PostMessage only queues the message, so the window is still open until ProcessMessages
    // delivers it.
    PostMessage(form->Handle(), WM_CLOSE, 0, 0);
    Application->ProcessMessages();
    EXPECT_FALSE(form->Showing());
}

TEST_F(MainWindow, TheBusyAnimationComesFromTheProgramsResources) {
    EXPECT_EQ(form->loop->GetCurrentFile(), "res:///circle3.gif");
    EXPECT_FALSE(form->loop->Visible());
}

TEST_F(MainWindow, TheSplitterSizesTheEntryList) {
    // The drag goes from x = 10 to x = 60 within the splitter, so the list grows by 50: 327 + 50 =
    // 377. The move has to report the left button as held to count as a drag.
    test_input::MouseDown(form->Splitter2, mbLeft, 10, 100);
    test_input::MouseMove(form->Splitter2, 60, 100, TShiftState{ssLeft});
    test_input::MouseUp(form->Splitter2, mbLeft, 60, 100);
    EXPECT_EQ(form->Panel3->Width(), 377);
    EXPECT_EQ(form->Splitter2->Left(), 377);
}

// The Help and Options commands open their dialogs modally; the hook stands
// for the user.
TEST_F(MainWindow, AboutAndProxyCommandsOpenTheirDialogs) {
    ASSERT_NE(form->AboutBox, nullptr);
    EXPECT_EQ(form->AboutBox->Owner(), form.get());
    std::vector<std::string> shown;
    ShowModalFormHook() = [&](TForm* f) {
        if (auto* box = dynamic_cast<TAboutBox*>(f)) {
            shown.push_back("about");
            // The command shows a box of its own, not the one the form keeps in AboutBox.
            EXPECT_NE(box, form->AboutBox);
        } else if (auto* proxy = dynamic_cast<TProxyForm*>(f)) {
            // Records what the dialog offers before typing over it, so the next entry shows
            // whether the earlier input was kept.
            shown.push_back("proxy:" + proxy->ProxyEdit->Text() + ":" + proxy->PortEdit->Text());
            proxy->ProxyEdit->SetText("proxy.example");
            proxy->PortEdit->SetText("3128");
            // The about box is entry 1, so the first proxy dialog makes the size 2 and is
            // confirmed; the second makes it 3 and is cancelled.
            proxy->ModalResult = shown.size() == 2 ? mrOk : mrCancel;
        }
    };
    TMenuItem* help = Item(form->MainMenu1->Items(), "&Help");
    TMenuItem* options = Item(form->MainMenu1->Items(), "&Options");
    ASSERT_NE(help, nullptr);
    ASSERT_NE(options, nullptr);
    Item(help, "About")->Click();
    Item(options, "&Proxy...")->Click();
    EXPECT_EQ(form->ProxyHost, "proxy.example");
    EXPECT_EQ(form->ProxyPort, "3128");
    // A cancelled dialog keeps the values.
    Item(options, "&Proxy...")->Click();
    // The lambda refers to locals of this test, so the global hook must not keep it past the end.
    ShowModalFormHook() = nullptr;
    EXPECT_EQ(form->ProxyPort, "3128");
    EXPECT_EQ(shown, (std::vector<std::string>{"about", "proxy::80", "proxy:proxy.example:3128"}));
}

}  // namespace
