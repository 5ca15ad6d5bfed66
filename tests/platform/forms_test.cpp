#include "platform/windowing/forms.h"

#include <gtest/gtest.h>

#include <QWidget>

#include "platform/windowing/controls_p.h"
#include "platform/windowing/list_box.h"
#include "platform/windowing/menus.h"
#include "platform/windowing/messages.h"
#include "platform/windowing/text_controls.h"
#include "windowing_test_util.h"

namespace {

// A form that is not the program's main form: closing it only hides it.
class FormTest : public ::testing::Test {
  protected:
    void SetUp() override {
        TApplication::Initialize();
        form = new TForm(nullptr);
        // Cleared after the form is created, so no main form is left whatever the constructor did.
        TForm::SetMainForm(nullptr);
        form->SetBounds(0, 0, 300, 200);
        list = new TListBox(form);
        list->SetParent(form);
        list->SetAlign(alClient);
        // With rows of 20 pixels the three items cover y 0 to 59: a click at y 25 hits item 1, one
        // at y 150 hits none.
        list->SetItemHeight(20);
        for (const char* s : {"Aal", "Biber", "Dachs"}) list->Items().Add(s);
        list->OnClick = [this](TObject*) { clicks.push_back(list->ItemIndex()); };
    }
    void TearDown() override { delete form; }
    TForm* form;
    TListBox* list;
    std::vector<int> clicks;
};

TEST_F(FormTest, KeyPreviewSeesCharactersFirstAndMayConsumeThem) {
    std::string seenByForm, seenByList;
    form->SetKeyPreview(true);
    // The key comes by reference, so the handler decides what the list receives: 0 swallows the
    // "x", and "u" travels on as "U".
    form->OnKeyPress = [&](TObject*, char& key) {
        seenByForm += key;
        if (key == 'x') key = 0;
        if (key == 'u') key = 'U';
    };
    list->OnKeyPress = [&](TObject*, char& key) { seenByList += key; };
    form->Show();
    test_input::ActivateWindow(form);
    list->SetFocus();
    test_input::Key(list, 'X', {}, 'x');
    test_input::Key(list, 'Y', {}, 'y');
    test_input::Key(list, 'U', {}, 'u');
    Application->ProcessMessages();
    EXPECT_EQ(seenByForm, "xyu");
    EXPECT_EQ(seenByList, "yU");
    // Without the preview the form sees nothing.
    form->SetKeyPreview(false);
    test_input::Key(list, 'Z', {}, 'z');
    EXPECT_EQ(seenByForm, "xyu");
    EXPECT_EQ(seenByList, "yUz");
}

TEST_F(FormTest, EscapePressesTheShownEnabledCancelButtonBeforeAnyoneElseHearsIt) {
    // The button gets a panel of its own so that it can later be hidden through its parent while
    // its own visible setting stays untouched.
    auto* panel = new TPanel(form);
    panel->SetParent(form);
    panel->SetAlign(alBottom);
    auto* cancel = new TButton(form);
    cancel->SetParent(panel);
    int cancels = 0;
    cancel->OnClick = [&](TObject*) { ++cancels; };
    std::string seenByForm, seenByList;
    form->SetKeyPreview(true);
    form->OnKeyPress = [&](TObject*, char& key) { seenByForm += key; };
    list->OnKeyPress = [&](TObject*, char& key) { seenByList += key; };
    form->Show();
    test_input::ActivateWindow(form);
    list->SetFocus();
    // Not marked Cancel: Escape is an ordinary key.
    test_input::Key(list, VK_ESCAPE);
    EXPECT_EQ(cancels, 0);
    EXPECT_EQ(seenByForm, "\x1b");
    cancel->SetCancel(true);
    // The cancel button is tried even before the key preview, so the count rises and neither
    // string grows.
    test_input::Key(list, VK_ESCAPE);
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(seenByForm, "\x1b");  // the button took it
    EXPECT_EQ(seenByList, "\x1b");
    // A disabled button, or one on a hidden panel, cannot be pressed.
    cancel->SetEnabled(false);
    test_input::Key(list, VK_ESCAPE);
    // Enabled again before the panel is hidden, so each of the two Escapes meets just one
    // obstacle. Both reach the form and the list, which makes three with the first.
    cancel->SetEnabled(true);
    panel->Hide();
    test_input::Key(list, VK_ESCAPE);
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(seenByForm, "\x1b\x1b\x1b");
    // Other keys go on as before.
    panel->Show();
    test_input::Key(list, 'Y', {}, 'y');
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(seenByList, "\x1b\x1b\x1by");
}

TEST_F(FormTest, CloseAsksAndACloseMessageCloses) {
    bool allow = false;
    int closes = 0;
    // The handler reads allow by reference, so changing the variable later changes its answer.
    form->OnCloseQuery = [&](TObject*, bool& can) { can = allow; };
    form->OnClose = [&](TObject*, TCloseAction&) { ++closes; };
    form->Show();
    // A refused query ends the closing there: the form stays visible and OnClose is not raised.
    form->Close();
    EXPECT_TRUE(form->Showing());
    EXPECT_EQ(closes, 0);
    allow = true;
    // Posting only queues the message. The form closes during ProcessMessages, by way of the same
    // query and OnClose.
    PostMessage(form->Handle(), WM_CLOSE, 0, 0);
    Application->ProcessMessages();
    EXPECT_FALSE(form->Showing());
    EXPECT_EQ(closes, 1);
}

TEST_F(FormTest, ShowRaisesOnShowOnceWhileShown) {
    int shows = 0;
    form->OnShow = [&](TObject*) { ++shows; };
    form->Show();
    form->Show();
    EXPECT_EQ(shows, 1);
    form->Hide();
    form->Show();
    EXPECT_EQ(shows, 2);
}

TEST_F(FormTest, TheMenuBarTakesTheTopOfTheClientArea) {
    auto* menu = new TMainMenu(form);
    auto* file = new TMenuItem(form);
    file->SetCaption("&Datei");
    menu->Items()->Add(file);
    int exits = 0;
    auto* exit = new TMenuItem(form);
    exit->SetCaption("E&xit");
    exit->OnClick = [&](TObject*) { ++exits; };
    file->Add(exit);
    form->SetMenu(menu);
    form->Show();
    EXPECT_GT(form->ClientRect().Top, 0);
    // The list is aligned to the client area, so it starts right below the bar, while its bottom
    // edge stays at 200: the bar's height comes off the list and is not added to the form.
    EXPECT_EQ(list->Top(), form->ClientRect().Top);
    EXPECT_EQ(list->Top() + list->Height(), 200);
    exit->Click();
    EXPECT_EQ(exits, 1);
    // A bar without visible items takes no room.
    file->SetVisible(false);
    EXPECT_EQ(list->Top(), 0);
}

// The bar is measured again only when its own items change: items inside a
// menu come and go without moving the client area, while a bar item added,
// hidden or shown again after the form showed still moves it.
TEST_F(FormTest, TheBarFollowsItsOwnItemsWhateverChangesInsideItsMenus) {
    auto* menu = new TMainMenu(form);
    auto* file = new TMenuItem(form);
    file->SetCaption("&Datei");
    file->SetVisible(false);
    menu->Items()->Add(file);
    form->SetMenu(menu);
    form->Show();
    EXPECT_EQ(list->Top(), 0);
    std::vector<TMenuItem*> history;
    for (int i = 0; i < 5; ++i) {
        auto* item = new TMenuItem(form);
        item->SetCaption("entry " + std::to_string(i));
        item->SetVisible(false);
        file->Add(item);
        history.push_back(item);
    }
    EXPECT_EQ(list->Top(), 0);
    file->SetVisible(true);
    const int barHeight = form->ClientRect().Top;
    EXPECT_GT(barHeight, 0);
    EXPECT_EQ(list->Top(), barHeight);
    for (TMenuItem* item : history) {
        item->SetVisible(true);
        item->SetCaption(item->Caption() + " (seen)");
    }
    EXPECT_EQ(list->Top(), barHeight);
    EXPECT_EQ(history[2]->Caption(), "entry 2 (seen)");
    // A second bar item after the show, hidden and shown again.
    auto* help = new TMenuItem(form);
    help->SetCaption("&Hilfe");
    menu->Items()->Add(help);
    EXPECT_EQ(list->Top(), barHeight);
    file->SetVisible(false);
    help->SetVisible(false);
    EXPECT_EQ(list->Top(), 0);
    help->SetVisible(true);
    EXPECT_EQ(list->Top(), barHeight);
    EXPECT_EQ(list->Top() + list->Height(), 200);
}

TEST_F(FormTest, AListClickOnAnItemSelectsItAndClicksOnce) {
    form->Show();
    test_input::Click(list, mbLeft, 10, 25);
    EXPECT_EQ(list->ItemIndex(), 1);
    EXPECT_EQ(clicks, (std::vector<int>{1}));
    // Below the last item: no item, no click.
    test_input::Click(list, mbLeft, 10, 150);
    EXPECT_EQ(clicks.size(), 1u);
    // The program's own selection raises nothing.
    list->SetItemIndex(2);
    EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(FormTest, ListKeysMoveTheSelectionAndClickOncePerMove) {
    form->Show();
    test_input::ActivateWindow(form);
    list->SetFocus();
    // With nothing selected, the first Down goes to item 0. The next two reach 1 and 2, the fourth
    // stays at 2, and Home returns to 0.
    test_input::Key(list, VK_DOWN);
    test_input::Key(list, VK_DOWN);
    test_input::Key(list, VK_DOWN);
    test_input::Key(list, VK_DOWN);  // at the end already: no move, no click
    test_input::Key(list, VK_HOME);
    EXPECT_EQ(clicks, (std::vector<int>{0, 1, 2, 0}));
    // Clearing drops the selection without a click, and Down has nowhere to go in an empty list,
    // so the count stays at four.
    list->Items().Clear();
    EXPECT_EQ(list->ItemIndex(), -1);
    test_input::Key(list, VK_DOWN);
    EXPECT_EQ(clicks.size(), 4u);
}

// The frame the window system is asked for: the window's kind, its title
// bar's buttons, and whether the user can resize it.
struct BorderCase {
    const char* name;
    TFormBorderStyle style;
    TBorderIcons icons;
    Qt::WindowType kind;
    Qt::WindowFlags present;
    Qt::WindowFlags absent;
    bool resizable;
};

TEST(FormBorder, StyleAndIconsBecomeTheWindowsFlagsAndItsSizeLimits) {
    TApplication::Initialize();
    const Qt::WindowFlags minMax = Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint;
    const Qt::WindowFlags menu = Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    const BorderCase cases[] = {
        {"sizeable with every icon",
         bsSizeable,
         {biSystemMenu, biMinimize, biMaximize},
         Qt::Window,
         menu | minMax | Qt::WindowTitleHint,
         Qt::FramelessWindowHint,
         true},
        {"single without maximise",
         bsSingle,
         {biSystemMenu, biMinimize},
         Qt::Window,
         menu | Qt::WindowMinimizeButtonHint,
         Qt::WindowMaximizeButtonHint,
         false},
        {"dialog with only the system menu",
         bsDialog,
         {biSystemMenu},
         Qt::Dialog,
         menu | Qt::WindowTitleHint,
         minMax | Qt::WindowContextHelpButtonHint,
         false},
        {"dialog ignores minimise and maximise",
         bsDialog,
         {biSystemMenu, biMinimize, biMaximize},
         Qt::Dialog,
         menu,
         minMax,
         false},
        {"dialog without border icons",
         bsDialog,
         {},
         Qt::Dialog,
         Qt::WindowTitleHint,
         menu | minMax,
         false},
        {"dialog with help",
         bsDialog,
         {biSystemMenu, biHelp},
         Qt::Dialog,
         menu | Qt::WindowContextHelpButtonHint,
         minMax,
         false},
        {"no frame", bsNone, {biSystemMenu}, Qt::Window, Qt::FramelessWindowHint, {}, false},
        {"tool window", bsSizeToolWin, {biSystemMenu, biMinimize}, Qt::Tool, menu, minMax, true},
    };
    for (const BorderCase& c : cases) {
        SCOPED_TRACE(c.name);
        TForm form(nullptr);
        TForm::SetMainForm(nullptr);
        form.SetBorderStyle(c.style);
        form.SetBorderIcons(c.icons);
        form.SetBounds(10, 20, 306, 184);
        const QWidget* w = form.Window()->widget;
        EXPECT_EQ(w->windowType(), c.kind);
        EXPECT_EQ(w->windowFlags() & c.present, c.present);
        EXPECT_EQ(w->windowFlags() & c.absent, Qt::WindowFlags{});
        if (c.resizable) {
            EXPECT_EQ(w->minimumSize(), QSize(0, 0));
            EXPECT_GT(w->maximumWidth(), 10000);
        } else {
            // The size set is the only one, also after it changes.
            EXPECT_EQ(w->minimumSize(), QSize(306, 184));
            EXPECT_EQ(w->maximumSize(), QSize(306, 184));
            form.SetBounds(10, 20, 200, 100);
            EXPECT_EQ(w->maximumSize(), QSize(200, 100));
            EXPECT_EQ(w->size(), QSize(200, 100));
        }
        // Shown, the window keeps its kind and its size.
        form.Show();
        EXPECT_EQ(w->windowType(), c.kind);
        EXPECT_EQ(form.Width(), c.resizable ? 306 : 200);
    }
}

// A form keeps the frame a new window has unless told otherwise, and a frame
// changed while the window shows leaves it on the screen.
TEST(FormBorder, TheDefaultIsSizeableWithEveryIconAndAChangeKeepsTheWindowShown) {
    TApplication::Initialize();
    TForm form(nullptr);
    TForm::SetMainForm(nullptr);
    EXPECT_EQ(form.BorderStyle(), bsSizeable);
    EXPECT_EQ(form.BorderIcons(), (TBorderIcons{biSystemMenu, biMinimize, biMaximize}));
    form.Show();
    form.SetBorderStyle(bsDialog);
    EXPECT_TRUE(form.Showing());
    EXPECT_TRUE(form.Window()->widget->isVisible());
    EXPECT_EQ(form.Window()->widget->windowType(), Qt::Dialog);
}

}  // namespace
