/*
 * Covers the ways to move between pages and how the window reflects them: URL box, history menu,
 * reload, back and forward, and stopping a load. Most tests call the form's handlers directly and
 * then read captions, enabled states and the list of requests kept by the base fixture. The
 * history tests fill the browser's lists themselves, so no page has to be loaded for them. The
 * last test fetches from a local server that never answers, to show that Escape ends the wait.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_exceptions.h"
#include "app_test_util.h"
#include "fetch/http_test_util.h"

namespace {

class Navigation : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        WriteLexicon({"Aal,aal.htm"});
        WriteFile("titled.htm",
                  "<html><head><title>Salt &amp; Pepper</title></head><body>x</body></html>");
        Start({folder});
    }
    // Goes the way of a typed address: the handler is called with the URL box as its sender and
    // takes the text from there.
    void Open(const std::string& url) {
        form->URLComboBox->SetText(url);
        form->GetButtonClick(form->URLComboBox);
    }
    // The browser's history as given, then the menu made from it.
    void ShowHistory(const std::vector<std::pair<std::string, std::string>>& entries, int index) {
        // URLs and titles are parallel lists, so both are cleared and filled together, and an
        // entry without a title still adds an empty string. The index is set before HistoryChange,
        // which builds the menu from all three.
        form->Corvessa->PageHistory.Clear();
        form->Corvessa->PageTitles.Clear();
        for (const auto& [url, title] : entries) {
            form->Corvessa->PageHistory.Add(url);
            form->Corvessa->PageTitles.Add(title);
        }
        form->Corvessa->PageHistoryIndex = index;
        form->HistoryChange(form->Corvessa);
    }
    TMenuItem* Item(int i) { return form->HistoryMenuItem->Items(i); }
};

// One row of the caption test; name becomes part of the test's name and may therefore hold only
// letters, digits and underscores.
struct CaptionCase {
    const char* name;
    std::string url, title, caption;
};

class HistoryCaptions : public Navigation, public ::testing::WithParamInterface<CaptionCase> {};

TEST_P(HistoryCaptions, ShowTheURLAndTheTitleCutTo80Characters) {
    const CaptionCase& c = GetParam();
    ShowHistory({{c.url, c.title}}, 0);
    EXPECT_EQ(Item(0)->Caption(), c.caption);
    EXPECT_TRUE(Item(0)->Visible());
    EXPECT_TRUE(Item(0)->Checked());
}

const std::string url30 = "http://h/" + std::string(21, 'a');
const std::string url100 = "http://h/" + std::string(91, 'b');

// In the long title case 30 + 2 + 70 characters make 102, so 48 of the title remain after the cut
// at 80.
INSTANTIATE_TEST_SUITE_P(
    Cases, HistoryCaptions,
    ::testing::Values(CaptionCase{"UrlOnly", url30, "", url30},
                      CaptionCase{"UrlAndTitle", url30, "T", url30 + "--T"},
                      CaptionCase{"LongTitleIsCut", url30, std::string(70, 't'),
                                  (url30 + "--" + std::string(70, 't')).substr(0, 80)},
                      // The URL fills the 80 characters: "--" and the title are cut off.
                      CaptionCase{"LongUrlHidesTheTitle", url100, "T", url100.substr(0, 80)},
                      // "&" would mark an access key: it is doubled to show as written.
                      CaptionCase{"AmpersandsShowAsWritten", "http://h/a?x=1&y=2", "Salt & Pepper",
                                  "http://h/a?x=1&&y=2--Salt && Pepper"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Navigation, TheMenuShowsAtMost15EntriesAndChecksTheCurrentOne) {
    std::vector<std::pair<std::string, std::string>> entries;
    // Five more entries than the menu has items: those from number 15 on get no place.
    for (int i = 0; i < 20; ++i) entries.push_back({"http://h/" + std::to_string(i), ""});
    ShowHistory(entries, 3);
    ASSERT_EQ(form->HistoryMenuItem->Count(), 15);
    for (int i = 0; i < 15; ++i) {
        EXPECT_TRUE(Item(i)->Visible()) << i;
        EXPECT_EQ(Item(i)->Checked(), i == 3) << i;
        EXPECT_EQ(Item(i)->Caption(), "http://h/" + std::to_string(i));
    }
    // A shorter history has to hide the items left over from the longer one before it, and an
    // empty one hides them all.
    ShowHistory({{"http://h/a", ""}, {"http://h/b", ""}}, 0);
    EXPECT_TRUE(Item(1)->Visible());
    EXPECT_FALSE(Item(2)->Visible());
    ShowHistory({}, 0);
    for (int i = 0; i < 15; ++i) EXPECT_FALSE(Item(i)->Visible()) << i;
}

TEST_F(Navigation, AHistoryChangeNamesTheWindowAfterThePage) {
    Open("file://" + folder + "/titled.htm");
    form->HistoryChange(form->Corvessa);
    EXPECT_EQ(form->Caption(), "Salt & Pepper");
}

TEST_F(Navigation, AHistoryItemSetsTheBaseOfItsEntry) {
    ShowHistory({{"http://h/x/a.htm", ""}, {"http://g/y/b.htm", ""}}, 0);
    Item(1)->Click();
    // The base is the entry's URL up to and including its last slash.
    EXPECT_EQ(form->DocBaseURL, "http://g/y/");
}

TEST_F(Navigation, AFinishedLoadEndsInDone) {
    Open("file://" + folder + "/titled.htm");
    EXPECT_EQ(form->Status2->Caption(), "DONE");
    EXPECT_FALSE(form->Gauge->Visible());
    EXPECT_FALSE(form->CancelButton->Enabled());
    EXPECT_TRUE(form->URLComboBox->Enabled());
    EXPECT_TRUE(form->ReloadButton->Enabled());
    // Back and forward end in the idle state as well.
    form->Status2->SetCaption("");
    // The caption was emptied first, so DONE can only come from this handler, even when there is
    // no page to go back to.
    form->BackButtonClick(form->BackButton);
    EXPECT_EQ(form->Status2->Caption(), "DONE");
    form->Status2->SetCaption("");
    form->FwdButtonClick(form->FwdButton);
    EXPECT_EQ(form->Status2->Caption(), "DONE");
}

TEST_F(Navigation, ReloadRequestsThePageAgain) {
    const std::string url = "file://" + folder + "/titled.htm";
    Open(url);
    // Loading the page has already added requests, so only the difference counts.
    const size_t before = requests.size();
    form->ReloadClick(form->ReloadButton);
    EXPECT_EQ(requests.size(), before + 1);
    EXPECT_TRUE(form->ReloadButton->Enabled());
    EXPECT_FALSE(form->Reloading);  // the load ended: the idle state clears it
}

TEST_F(Navigation, EnterInTheURLBoxLoadsItOnlyWhenThereIsText) {
    // The handler takes the key by reference: it sets it to 0 when it has used it and leaves 13 in
    // place when the box is empty.
    char key = 13;
    form->URLComboBox->SetText("");
    form->URLComboBoxKeyPress(form->URLComboBox, key);
    EXPECT_EQ(key, 13);
    const size_t before = requests.size();
    form->URLComboBox->SetText("file://" + folder + "/titled.htm");
    form->URLComboBoxKeyPress(form->URLComboBox, key);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(requests.size(), before + 1);
}

TEST_F(Navigation, SaveURLKeepsEachTextOnceInAnyLetterCase) {
    form->URLComboBox->SetText("http://h/A.htm");
    form->SaveURLClick(form->SaveURL);
    // Differs from the first text only in letter case, in the scheme, the host and the path, and
    // so adds no second item.
    form->URLComboBox->SetText("HTTP://H/a.htm");
    form->SaveURLClick(form->SaveURL);
    EXPECT_EQ(form->URLComboBox->Items().Count(), 1);
}

TEST_F(Navigation, TheImageSwitchTogglesTheBrowsersImages) {
    const bool was = form->Corvessa->ViewImages();
    TMenuItem item(nullptr);
    form->ShowImagesClick(&item);
    EXPECT_EQ(form->Corvessa->ViewImages(), !was);
    // The menu item's check mark follows the new state, not the one before the click.
    EXPECT_EQ(item.Checked(), !was);
}

TEST_F(Navigation, EscapeStopsOnlyWhileBusy) {
    char key = 27;
    // While idle, Escape is not consumed and stays available to others. Once busy, the same key is
    // set to 0, the abort is requested and the window returns to DONE.
    EXPECT_FALSE(form->StopKey(key));
    EXPECT_EQ(key, 27);
    form->EnterBusyState();
    EXPECT_TRUE(form->StopKey(key));
    EXPECT_EQ(key, 0);
    EXPECT_TRUE(form->AbortRequested);
    EXPECT_EQ(form->Status2->Caption(), "DONE");
}

// A server that accepts and never answers: Escape, typed while the fetch
// waits, ends it at once instead of after the client's time-out.
TEST_F(Navigation, AHungDocumentFetchIsStoppedByEscape) {
    ScriptedReply hang;
    hang.HoldOpen = true;
    ScriptedServer server({hang});
    ASSERT_TRUE(server.Ok());
    TTimer press(nullptr);
    // The timer fires while HandleGetPostRequest is still waiting, which works only if that wait
    // keeps processing messages. It switches itself off on its first tick, so Escape is typed
    // once.
    press.SetInterval(100);
    press.OnTimer = [&](TObject*) {
        press.SetEnabled(false);
        char key = 27;
        form->OnKeyPress(form.get(), key);
    };
    press.SetEnabled(true);
    const auto start = std::chrono::steady_clock::now();
    std::string newURL;
    ThtmlFileType docType = HTMLtype;
    TMemoryStream* stream = nullptr;
    try {
        form->HandleGetPostRequest(form->Corvessa, true,
                                   "http://127.0.0.1:" + server.PortText() + "/hang.htm", "", false,
                                   newURL, docType, stream);
        // Reached only if the request returns normally, which would mean that Escape did not end
        // it.
        ADD_FAILURE() << "no exception";
    } catch (const ESpecialException& e) {
        EXPECT_EQ(e.Message, "Abort on user request");
    }
    // Escape comes after about 100 ms; the wide margin up to 5 seconds allows for a slow machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

}  // namespace
