#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app_test_util.h"
#include "engine/document/section_list.h"
#include "engine/objects/form_controls.h"
#include "platform/runtime/files.h"
#include "platform/windowing/timer.h"

namespace {

class EntryList : public AppTest {
  protected:
    // The tests rely on the positions of these names: Aal 0, Abend 1, Abt 2, Biber 3, abbe 4.
    // Abend has no file, and a search for "ab" must ignore case to stop there and not at abbe.
    void SetUp() override {
        AppTest::SetUp();
        WriteLexicon({"Aal,aal.htm", "Abend", "Abt,abt.htm", "Biber,biber.htm", "abbe,abbe.htm"});
    }
    // The tick source is a lambda that captures this fixture. It is removed before the fixture
    // ends, or later tests would read the clock of a destroyed object.
    void TearDown() override {
        SetTickCountSource(nullptr);
        AppTest::TearDown();
    }
    // Types a character into the focused entry list at the given clock time.
    void Type(char ch, uint32_t at) {
        clock = at;
        // The key code is that of the capital letter, so 'b' (98) gives 66, while the character
        // itself keeps its case.
        test_input::Key(form->ListBox1, static_cast<uint16_t>(ch >= 'a' ? ch - 32 : ch), {}, ch);
        Application->ProcessMessages();
    }
    void FocusList() {
        test_input::ActivateWindow(form.get());
        form->ListBox1->SetFocus();
        Application->ProcessMessages();
        ASSERT_TRUE(form->ListBox1->Focused());
        // From here on time stands still unless Type moves it, so the 2500 ms limit can be tested
        // to the millisecond.
        SetTickCountSource([this] { return clock; });
    }
    uint32_t clock = 100000;
};

TEST_F(EntryList, ShowsTheNamesAndOpensTheFileOfTheClickedLine) {
    Start({folder});
    ASSERT_EQ(form->ListBox1->Count(), 5);
    EXPECT_EQ(form->ListBox1->Items()[1], "Abend");
    const TRect abt = form->ListBox1->ItemRect(2);
    test_input::Click(form->ListBox1, mbLeft, abt.Left + 5, abt.Top + 5);
    EXPECT_EQ(form->ListBox1->ItemIndex(), 2);
    EXPECT_EQ(form->LastListURL, "file://" + folder + "/abt.htm");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0], "file://" + folder + "/abt.htm");
    EXPECT_EQ(form->Status2->Caption(), "DONE");
    EXPECT_EQ(form->Status1->Caption(),
              "Received " + std::to_string(FileSize("abt.htm")) + " bytes");
}

TEST_F(EntryList, AnEntryWithoutFileAsksForTheFolder) {
    Start({folder});
    const TRect abend = form->ListBox1->ItemRect(1);
    test_input::Click(form->ListBox1, mbLeft, abend.Left + 5, abend.Top + 5);
    ASSERT_EQ(requests.size(), 1u);
    // The index line "Abend" has no comma and so no file name; what remains is the folder with its
    // slash.
    EXPECT_EQ(requests[0], "file://" + folder + "/");
    // The folder is no document: the user is told so, and the window goes on.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(folder), std::string::npos);
    EXPECT_EQ(form->Status2->Caption(), "DONE");
}

TEST_F(EntryList, TheCommandLineEntryIgnoresCase) {
    Start({folder, "aBT"});
    EXPECT_EQ(form->ListBox1->ItemIndex(), 2);
    EXPECT_EQ(form->LastListURL, "file://" + folder + "/abt.htm");
}

TEST_F(EntryList, ACommandLineEntryThatFailsGivesAMessageAndAWorkingWindow) {
    Start({folder, "abend"});
    EXPECT_EQ(form->ListBox1->ItemIndex(), 1);
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_TRUE(form->Showing());
    EXPECT_EQ(form->Status2->Caption(), "DONE");
}

TEST_F(EntryList, ACommandLineEntryInUtf8FindsItsNameInTheIndexCodePage) {
    // The index holds the umlaut as the single byte E4, the command line as the UTF-8 pair C3 A4,
    // so the two must be brought to one encoding before they can match. The literals are split
    // because the letters f and e are hex digits and would be read as part of the escape.
    WriteLexicon({"Aal,aal.htm",
                  "Marienk\xE4"
                  "fer,kaefer.htm"});
    Start({folder,
           "MARIENK\xC3\xA4"
           "FER"});
    EXPECT_EQ(form->ListBox1->ItemIndex(), 1);
    EXPECT_EQ(form->LastListURL, "file://" + folder + "/kaefer.htm");
}

TEST_F(EntryList, AnUnknownCommandLineEntryDoesNothing) {
    Start({folder, "Zebra"});
    EXPECT_EQ(form->ListBox1->ItemIndex(), -1);
    EXPECT_TRUE(requests.empty());
}

TEST_F(EntryList, ARelativeFolderIsMadeAbsolute) {
    const std::string here = GetCurrentDir();
    ASSERT_TRUE(SetCurrentDir(ExtractFilePath(folder)));
    Start({ExtractFileName(folder), "Biber"});
    // The working folder belongs to the whole process, so it is put back at once; the path kept by
    // the form must be right without it.
    SetCurrentDir(here);
    EXPECT_EQ(form->IndexFolder, folder);
    EXPECT_EQ(form->LastListURL, "file://" + folder + "/biber.htm");
}

TEST_F(EntryList, TypeAheadExtendsThePrefixWithin2500Ms) {
    Start({folder});
    FocusList();
    Type('a', 100000);
    EXPECT_EQ(form->ListBox1->ItemIndex(), 0);  // Aal
    Type('b', 102499);
    EXPECT_EQ(form->ListBox1->ItemIndex(), 1);  // "AB": Abend
    // This key comes 501 ms after the last one but 3000 ms after the first: the limit counts from
    // the latest key, so the prefix goes on growing.
    Type('b', 103000);
    EXPECT_EQ(form->ListBox1->ItemIndex(), 4);  // "ABB": abbe, in other case
    EXPECT_EQ(requests.size(), 3u);             // one each
    EXPECT_EQ(form->LastListURL, "file://" + folder + "/abbe.htm");
}

TEST_F(EntryList, TypeAheadStartsANewPrefixAfter2500Ms) {
    Start({folder});
    FocusList();
    Type('a', 100000);
    // Exactly 2500 ms is already too late. Had the old letter been kept, the prefix would be "ab"
    // and Abend would be selected.
    Type('b', 102500);
    EXPECT_EQ(form->ListBox1->ItemIndex(), 3);  // "B": Biber
    EXPECT_EQ(form->TypeAheadPrefix, "b");
}

TEST_F(EntryList, AnUnmatchedPrefixKeepsTheSelectionAndGrows) {
    Start({folder});
    FocusList();
    Type('b', 100000);
    // No name starts with "bx", yet the letter stays in the prefix, and there is no fresh search
    // for "x" alone.
    Type('x', 100100);
    Type('y', 100200);
    EXPECT_EQ(form->ListBox1->ItemIndex(), 3);
    EXPECT_EQ(form->TypeAheadPrefix, "bxy");
}

TEST_F(EntryList, AKeyboardSelectionOpensTheEntryOnce) {
    Start({folder});
    FocusList();
    Type('b', 100000);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0], "file://" + folder + "/biber.htm");
    // The arrow keys move the selection and open each entry once.
    test_input::Key(form->ListBox1, VK_DOWN);
    Application->ProcessMessages();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1], "file://" + folder + "/abbe.htm");
    // The focus stays with the list, so that typing goes on there.
    EXPECT_TRUE(form->ListBox1->Focused());
}

TEST_F(EntryList, TypeAheadActsForTheListAndThePageButNotForAFormField) {
    WriteFile("aal.htm", "<html><body><form><input name=q></form></body></html>");
    Start({folder, "Aal"});
    FocusList();
    TQuellon* page = form->Corvessa->GetActiveViewer();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->Document->FormControls->Count(), 1);
    // Typed into a field of the page's form: the field's, not the list's.
    auto* field = static_cast<TFormControlObj*>(page->Document->FormControls->Items(0));
    field->Control->SetFocus();
    Application->ProcessMessages();
    ASSERT_TRUE(field->Control->Focused());
    const size_t before = requests.size();
    char key = 'b';
    form->FormKeyPress(form.get(), key);
    EXPECT_EQ(key, 'b');
    EXPECT_EQ(form->ListBox1->ItemIndex(), 0);
    EXPECT_EQ(requests.size(), before);
    // Typed while the page has the focus: the entry is chosen, the key goes on.
    page->SetFocus();
    Application->ProcessMessages();
    form->FormKeyPress(form.get(), key);
    EXPECT_EQ(key, 'b');
    EXPECT_EQ(form->ListBox1->ItemIndex(), 3);
    EXPECT_EQ(requests.size(), before + 1);
    // In the list the key is used up (the list would search on its own).
    form->ListBox1->SetFocus();
    Application->ProcessMessages();
    key = 'a';
    clock += 5000;
    form->FormKeyPress(form.get(), key);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(form->ListBox1->ItemIndex(), 0);
}

TEST_F(EntryList, AMissingFolderGivesAMessageAndAWorkingWindow) {
    Start({folder + "/nothing-here", "Aal"});
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(folder + "/nothing-here"), std::string::npos);
    EXPECT_EQ(form->ListBox1->Count(), 0);
    EXPECT_TRUE(requests.empty());
    EXPECT_TRUE(form->Showing());
    EXPECT_EQ(form->Status3->Caption(), messages[0]);
}

TEST_F(EntryList, AMissingIndexGivesAMessageAtOnce) {
    std::filesystem::remove(folder + "/index.idx");
    // FocusList is not called here, so this is not the test's own clock. The unsigned difference
    // holds even if the counter wraps in between.
    const uint32_t before = GetTickCount();
    Start({folder});
    EXPECT_LT(GetTickCount() - before, 2000u);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("index.idx is missing"), std::string::npos);
    EXPECT_EQ(form->ListBox1->Count(), 0);
}

TEST_F(EntryList, AFileAsFolderGivesAMessage) {
    Start({folder + "/aal.htm"});
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(form->ListBox1->Count(), 0);
}

// A FIFO named index.idx (or a device) is refused at once: no attempt waits
// on it, and the window comes up with a message.
TEST_F(EntryList, AnIndexThatIsNoRegularFileGivesAMessageAtOnce) {
    std::filesystem::remove(folder + "/index.idx");
    ASSERT_EQ(mkfifo((folder + "/index.idx").c_str(), 0600), 0);
    int waits = 0;
    Start({folder}, [&](TBrovaneHTTPFormAugust1999& f) {
        f.IndexRetryWait = [&](uint32_t, uint32_t) { ++waits; };
    });
    EXPECT_EQ(waits, 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("not a regular file"), std::string::npos) << messages[0];
    EXPECT_EQ(form->ListBox1->Count(), 0);
    EXPECT_TRUE(form->Showing());
}

// A file name of megabytes in the index is cut in the message that names it.
TEST_F(EntryList, AHugeFileNameIsCutInItsMessage) {
    const std::string name(10 * 1024 * 1024, 'n');
    WriteFile("index.idx", "Lang," + name + "\r\nAal,aal.htm\r\n");
    WriteFile("aal.htm", "<h1>Aal</h1>");
    Start({folder, "Lang"});
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_LE(messages[0].size(), MaxMessageBoxText + 3);
    EXPECT_TRUE(messages[0].ends_with("...")) << messages[0].substr(0, 80);
    EXPECT_EQ(messages[0].find("Cannot open file"), 0u) << messages[0].substr(0, 80);
    EXPECT_TRUE(form->Showing());
    EXPECT_EQ(form->ListBox1->ItemIndex(), 0);
}

TEST_F(EntryList, AnIndexWithThreeFieldsLoadsAsWithTwo) {
    WriteLexicon({"Aal,aal.htm,Fisch", "Biber,biber.htm,Nager"});
    Start({folder, "biber"});
    EXPECT_EQ(form->ListBox1->Count(), 2);
    EXPECT_EQ(form->LastListURL, "file://" + folder + "/biber.htm");
}

}  // namespace

namespace {

class NewWindows : public AppTest {};

TEST_F(NewWindows, ALinkForAnUnknownWindowStartsAWindowWithItsFullURL) {
    WriteLexicon({"Aal,aal.htm"});
    Start({folder, "Aal"});
    RecordNewWindowsAndMail();
    auto& started = startedWindows;
    form->BlankWindowRequest(form->Corvessa, "elsewhere", "biber.htm");
    form->BlankWindowRequest(form->Corvessa, "_blank", "http://h/x.htm");
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[0], (std::vector<std::string>{"file://" + folder + "/biber.htm"}));
    EXPECT_EQ(started[1], (std::vector<std::string>{"http://h/x.htm"}));
    EXPECT_TRUE(form->Showing());
}

// A mail link asked for in a new window goes to the mail handler; a new
// program is started only with an argument it takes for a URL, since it
// would take any other for a lexicon folder and replace this window.
TEST_F(NewWindows, MailLinksGoToTheMailHandlerNeverToANewWindow) {
    WriteLexicon({"Aal,aal.htm"});
    Start({folder, "Aal"});
    RecordNewWindowsAndMail();
    auto& started = startedWindows;
    auto& mail = handedURLs;
    form->BlankWindowRequest(form->Corvessa, "_blank", "MailTo:x@y.de?attach=/etc/passwd");
    TQuellon* viewer = form->Corvessa->GetActiveViewer();
    ASSERT_NE(viewer, nullptr);
    SetPopupMenuHook([&](TPopupMenu*, int, int) { form->OpenInNewWindow->Click(); });
    TRightClickParameters p;
    p.LinkURL = "mailto:a@b.de";
    form->RightClick(viewer, &p);
    SetPopupMenuHook(nullptr);
    EXPECT_EQ(mail, (std::vector<std::string>{"MailTo:x@y.de", "mailto:a@b.de"}));
    EXPECT_TRUE(started.empty());
    EXPECT_TRUE(form->Showing());
}

TEST_F(NewWindows, AWindowForAURLShowsItWithoutALexicon) {
    WriteLexicon({"Biber,biber.htm"});
    Start({"file://" + folder + "/biber.htm"},
          [&](TBrovaneHTTPFormAugust1999& f) { f.DefaultLexicon = folder + "/no-lexicon-here"; });
    EXPECT_TRUE(messages.empty());
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0], "file://" + folder + "/biber.htm");
    EXPECT_EQ(form->Status2->Caption(), "DONE");
    EXPECT_EQ(form->ListBox1->Count(), 0);
    // Without a URL the missing lexicon is reported as before.
    Start({},
          [&](TBrovaneHTTPFormAugust1999& f) { f.DefaultLexicon = folder + "/no-lexicon-here"; });
    EXPECT_EQ(messages.size(), 1u);
}

TEST_F(NewWindows, AWindowStartedWithAURLShowsIt) {
    WriteLexicon({"Aal,aal.htm", "Biber,biber.htm"});
    Start({"file://" + folder + "/biber.htm"});
    EXPECT_EQ(form->LastListURL, "file://" + folder + "/biber.htm");
    EXPECT_EQ(form->Status2->Caption(), "DONE");
}

}  // namespace

namespace {

class OddFolders : public AppTest {};

TEST_F(OddFolders, AFolderWithBlanksAndUmlautsOpensItsEntries) {
    const std::string odd = folder + "/Mein Lexikon \xC3\xBC";
    std::filesystem::create_directories(odd);
    std::ofstream(odd + "/index.idx") << "Aal,aal.htm\r\n";
    std::ofstream(odd + "/aal.htm") << "<h1>Aal</h1>";
    Start({odd, "Aal"});
    // The text after the check is evaluated only when the check fails, and then there is a first
    // message to show.
    EXPECT_TRUE(messages.empty()) << messages[0];
    // The page has 4 + 3 + 5 = 12 bytes: opening tag, name and closing tag.
    EXPECT_EQ(form->Status1->Caption(), "Received 12 bytes");
    EXPECT_EQ(form->Status2->Caption(), "DONE");
}

}  // namespace
