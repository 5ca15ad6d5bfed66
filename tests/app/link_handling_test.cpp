#include "app/link_handling.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app_test_util.h"
#include "frames/url_helpers.h"
#include "platform/runtime/files.h"
#include "platform/windowing/controls_p.h"
#include "platform/windowing/dialogs.h"
#include "platform/windowing/popup_menu.h"
#include "program_process.h"

namespace {

// ---- The rules for a clicked link, as a table -------------------------------------------

struct LinkCase {
    const char* name;
    std::string url;
    // The URLs of the page holding the link and of the documents around it. The order is not what
    // decides: a local frame listed before a web page is still refused, and so is an empty list
    // when the link is a local file.
    std::vector<std::string> documents;
    TLinkAction action;
    // Left empty, the returned File is not compared at all, so a row for a page, a mail or a
    // refusal can stop after its action.
    std::string file{};  // relative to the lexicon folder when it starts without "/"
    // Unlike file and target this is compared in each row: a row that leaves it out demands that
    // no arguments come back.
    std::vector<std::string> arguments{};
    std::string target{};
};

class LinkRules : public ::testing::Test {
  protected:
    // Builds the two folders the table refers to. The row that climbs out goes up two levels from
    // bin and down again by the last path component of outside, so it reaches the real evil.exe
    // only while both folders have the same parent.
    void SetUp() override {
        lexicon = UniqueTempPath("link-rules-lexicon");
        outside = UniqueTempPath("link-rules-outside");
        std::filesystem::create_directories(lexicon + "/bin");
        std::filesystem::create_directories(outside);
        // The files have to exist, because a program that is not there is refused and the
        // accepting rows would then fail. Their content does not matter, since the rules only
        // decide and start nothing.
        for (const std::string& f : {lexicon + "/bin/prog.exe", lexicon + "/a.wav",
                                     lexicon + "/m.mid", lexicon + "/V.AVI", outside + "/evil.exe"})
            std::ofstream(f) << "x";
        // A link inside the folder that leads out of it.
        std::filesystem::create_symlink(outside + "/evil.exe", lexicon + "/bin/link.exe");
    }
    // remove_all deletes the symbolic link itself and does not follow it, so the order of the two
    // calls is free.
    void TearDown() override {
        std::filesystem::remove_all(lexicon);
        std::filesystem::remove_all(outside);
    }
    std::string lexicon, outside;
};

TEST_F(LinkRules, EachKindOfLinkGoesWhereItBelongs) {
    const std::vector<std::string> local{"file:///" + lexicon.substr(1) + "/page.htm"};
    const std::string L = "file://" + lexicon;
    const std::vector<LinkCase> cases = {
        {"mail",
         "mailto:a@b.de",
         {"http://h/p.htm"},
         TLinkAction::OpenMail,
         "",
         {},
         "mailto:a@b.de"},
        {"mail keeps subject, drops attachments",
         "MAILTO:a@b.de?subject=Hi&attach=/etc/passwd&body=x&Attachment=%2Fhome",
         {"http://h/"},
         TLinkAction::OpenMail,
         "",
         {},
         "MAILTO:a@b.de?subject=Hi&body=x"},
        {"web program",
         "http://h/setup.exe",
         {"http://h/"},
         TLinkAction::Download,
         "",
         {},
         "http://h/setup.exe"},
        {"web archive",
         "HTTP://h/data.ZIP",
         local,
         TLinkAction::Download,
         "",
         {},
         "HTTP://h/data.ZIP"},
        {"web page", "http://h/page.htm", local, TLinkAction::LeaveToBrowser},
        {"local page", L + "/page.htm", local, TLinkAction::LeaveToBrowser},
        {"other scheme", "ftp://h/x.exe", local, TLinkAction::LeaveToBrowser},
        {"sound", L + "/a.wav", local, TLinkAction::PlaySound, "a.wav"},
        {"midi", L + "/m.mid", local, TLinkAction::PlayMedia, "m.mid"},
        {"video", L + "/V.AVI", local, TLinkAction::PlayMedia, "V.AVI"},
        {"program with parameters after ?",
         L + "/bin/prog.exe?-x",
         local,
         TLinkAction::RunProgram,
         "bin/prog.exe",
         {"-x"}},
        {"the parameter text is one argument, never a shell line",
         L + "/bin/prog.exe?-a;rm&&`id`|$HOME>x",
         local,
         TLinkAction::RunProgram,
         "bin/prog.exe",
         {"-a;rm&&`id`|$HOME>x"}},
        {"a blank ends the file part before a ?", L + "/bin/prog.exe?-a -b", local,
         TLinkAction::Refused},
        {"a blank hides the extension", L + "/bin/prog.exe -x", local, TLinkAction::LeaveToBrowser},
        {"a program from a zip page",
         L + "/bin/prog.exe",
         {"zip:///l.zip/p.htm"},
         TLinkAction::RunProgram,
         "bin/prog.exe"},
        {"from the program's resources",
         L + "/a.wav",
         {"res:///about.htm"},
         TLinkAction::PlaySound,
         "a.wav"},
        {"program from a web page", L + "/bin/prog.exe", {"http://h/p.htm"}, TLinkAction::Refused},
        {"sound from a web page", L + "/a.wav", {"http://h/p.htm"}, TLinkAction::Refused},
        {"a local frame of a web page",
         L + "/a.wav",
         {local[0], "http://h/set.htm"},
         TLinkAction::Refused},
        {"unknown page", L + "/a.wav", {}, TLinkAction::Refused},
        {"program outside the folder", "file://" + outside + "/evil.exe", local,
         TLinkAction::Refused},
        {"climbing out",
         L + "/bin/../../" + std::filesystem::path(outside).filename().string() + "/evil.exe",
         local, TLinkAction::Refused},
        {"a symbolic link out of the folder", L + "/bin/link.exe", local, TLinkAction::Refused},
        {"a program that is not there", L + "/bin/none.exe", local, TLinkAction::Refused},
        {"too long a name", L + "/" + std::string(300, 'a') + ".exe", local, TLinkAction::Refused},
        // Names are found in any case, still only inside the folder.
        {"a program named in another case",
         L + "/BIN/Prog.EXE?-x",
         local,
         TLinkAction::RunProgram,
         "bin/prog.exe",
         {"-x"}},
        {"a sound named in another case", L + "/A.Wav", local, TLinkAction::PlaySound, "a.wav"},
        {"a program outside in another case", "file://" + outside + "/EVIL.exe", local,
         TLinkAction::Refused},
        {"a link out of the folder in another case", L + "/bin/LINK.exe", local,
         TLinkAction::Refused},
        // A page from the web opens no local document.
        {"a local page from a web page", L + "/page.htm", {"http://h/p.htm"}, TLinkAction::Refused},
        {"a zip page from a web page",
         "zip:///l.zip/p.htm",
         {"http://h/p.htm"},
         TLinkAction::Refused},
        {"a local page from a web frame of a local page",
         "file:///bin/sh",
         {"http://h/f.htm", local[0]},
         TLinkAction::Refused},
        {"a zip page from a local page", "zip:///l.zip/p.htm", local, TLinkAction::LeaveToBrowser},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TLinkDecision d = DecideLinkClick(c.url, c.documents, lexicon);
        EXPECT_EQ(static_cast<int>(d.Action), static_cast<int>(c.action));
        EXPECT_EQ(d.Handled(), c.action != TLinkAction::LeaveToBrowser);
        if (!c.file.empty()) {
            EXPECT_EQ(d.File, lexicon + "/" + c.file);
        }
        EXPECT_EQ(d.Arguments, c.arguments);
        if (!c.target.empty()) {
            EXPECT_EQ(d.Target, c.target);
        }
        if (c.action == TLinkAction::Refused) {
            EXPECT_FALSE(d.Refusal.empty());
        }
    }
}

// Pins the upper limit of the parameter text: 400 characters go in and one argument of 255 comes
// out. The first call, for a path that nothing here creates, shows that a long parameter does not
// change a refusal.
TEST(LinkRulesText, ParameterTextIsCutAt255) {
    const TLinkDecision d =
        DecideLinkClick("file:///x/p.exe?" + std::string(400, 'p'), {"file:///x/a.htm"}, "/");
    ASSERT_EQ(static_cast<int>(d.Action), static_cast<int>(TLinkAction::Refused));
    // Inside a real folder the parameter text is cut.
    const std::string dir = UniqueTempPath("link-cut");
    std::filesystem::create_directories(dir);
    // Without this file the second call would be refused like the first and there would be no
    // argument to measure.
    std::ofstream(dir + "/p.exe") << "x";
    const TLinkDecision ok = DecideLinkClick("file://" + dir + "/p.exe?" + std::string(400, 'p'),
                                             {"file:///x/a.htm"}, dir);
    // Stops the test before the next line indexes the list, which would be out of range if it were
    // empty.
    ASSERT_EQ(ok.Arguments.size(), 1u);
    EXPECT_EQ(ok.Arguments[0].size(), 255u);
    std::filesystem::remove_all(dir);
}

TEST(LinkRulesText, TheSuggestedNameStaysInTheFolder) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"http://h/dl/setup.exe", "setup.exe"},
        {"http://h/data.zip?session=1&x=/etc", "data.zip"},
        {"http://h/a.zip#frag", "a.zip"},
        {"http://h/..%2F..%2Fevil.exe", "evil.exe"},
        {"http://h/x/%2e%2e", "download"},
        {"http://h/", "download"},
        {"http://h/a%0Ab.zip", "ab.zip"},
        // A path's "+" is a plus sign, not a blank.
        {"http://h/c++%20kit.zip", "c++ kit.zip"},
    };
    for (const auto& [url, name] : cases) EXPECT_EQ(SuggestedDownloadName(url), name) << url;
}

// ---- The window's handlers ------------------------------------------------------------

class WindowLinks : public AppTest {
  protected:
    // The lexicon and its bin folder are written before Start gets the folder, and the launcher's
    // functions are replaced after it, when there is a form to set them on. Each replacement
    // returns true, which the window takes as a successful start.
    void SetUp() override {
        AppTest::SetUp();
        WriteLexicon({"Aal,aal.htm"});
        std::filesystem::create_directories(folder + "/bin");
        Start({folder});
        form->Launcher.OpenURL = [this](const std::string& u) {
            started.push_back("open " + u);
            return true;
        };
        // Each argument gets its own brackets, so the record shows where one ends and the next
        // begins: a single argument "-a -b" reads [-a -b], two read [-a] [-b].
        form->Launcher.StartProgram = [this](const std::string& p,
                                             const std::vector<std::string>& a) {
            std::string line = "run " + p;
            for (const std::string& s : a) line += " [" + s + "]";
            started.push_back(line);
            return true;
        };
        form->Launcher.PlaySound = [this](const std::string& f) {
            started.push_back("sound " + f);
            return true;
        };
        form->Launcher.OpenMedia = [this](const std::string& f) {
            started.push_back("media " + f);
            return true;
        };
        // The request is copied into dialogs before the answer overwrites its file name, so a test
        // can still see the name that was suggested. An empty answer returns false and stands for
        // a cancelled dialog.
        SetFileDialogHook([this](TFileDialogRequest& r) {
            dialogs.push_back(r);
            if (answer.empty()) return false;
            r.FileName = answer;
            return true;
        });
    }
    // The hooks outlive a single test and their lambdas refer to this fixture or to locals of the
    // test body, so they are cleared before the base class takes the window down.
    void TearDown() override {
        SetFileDialogHook(nullptr);
        SetPopupMenuHook(nullptr);
        AppTest::TearDown();
    }
    // Opens a file of the lexicon folder by name and then works off the queued messages, so the
    // caller sees the state after them.
    void Load(const std::string& name) {
        form->OpenEntryURL("file://" + folder + "/" + name);
        Application->ProcessMessages();
    }
    // Calls the window's handler directly and returns the flag it sets: true means the window
    // dealt with the link, false leaves it to the browser. As the browser is not asked, a false
    // result loads no page here.
    bool Click(const std::string& url) {
        bool handled = false;
        form->HotSpotTargetClick(form->Corvessa, "", url, handled);
        Application->ProcessMessages();
        return handled;
    }
    // One line for each call of the launcher, in order: a verb, then the URL or file.
    std::vector<std::string> started;
    std::vector<TFileDialogRequest> dialogs;
    // The file name the dialog hook gives back; it starts out empty, so dialogs are cancelled
    // until a test sets it.
    std::string answer;
};

TEST_F(WindowLinks, TheStatusBarShowsTheLinkUnderTheMouse) {
    form->HotSpotTargetCovered(form->Corvessa, "main", "b.htm");
    EXPECT_EQ(form->Status3->Caption(), "Target: main  URL: b.htm");
    form->HotSpotTargetCovered(form->Corvessa, "", "b.htm");
    EXPECT_EQ(form->Status3->Caption(), "URL: b.htm");
    // Without a URL the whole text is cleared, even though a target is given.
    form->HotSpotTargetCovered(form->Corvessa, "main", "");
    EXPECT_EQ(form->Status3->Caption(), "");
}

TEST_F(WindowLinks, LocalPagesStartProgramsOfTheLexiconAndSounds) {
    WriteFile("bin/prog.exe", "x");
    WriteFile("snd.wav", "RIFF");
    Load("aal.htm");
    // rfind with position 0 tests for a prefix. The clicks below depend on it, since programs and
    // sounds start only from a local page.
    ASSERT_EQ(form->Corvessa->GetCurrentFile().rfind("file:", 0), 0u);
    EXPECT_TRUE(Click("file://" + folder + "/bin/prog.exe?-x"));
    EXPECT_TRUE(Click("file://" + folder + "/snd.wav"));
    EXPECT_TRUE(Click("mailto:x@y.de?attach=/etc/passwd"));
    // A link to a page is left to the browser and adds nothing to started, which is why four
    // clicks give three entries.
    EXPECT_FALSE(Click("file://" + folder + "/aal.htm"));
    // The mail address arrives without its attach parameter, and without the question mark that
    // would otherwise be left over.
    const std::vector<std::string> want = {"run " + folder + "/bin/prog.exe [-x]",
                                           "sound " + folder + "/snd.wav", "open mailto:x@y.de"};
    EXPECT_EQ(started, want);
}

TEST_F(WindowLinks, ARefusalIsShownInTheStatusBarAndStartsNothing) {
    WriteFile("elsewhere.exe", "x");
    Load("aal.htm");
    const std::string outside = UniqueTempPath("window-links-outside.exe");
    // The file really exists, so the refusal comes from where it lies and not from its absence.
    std::ofstream(outside) << "x";
    // True although nothing starts: the window keeps the click and reports the reason instead of
    // passing the link on.
    EXPECT_TRUE(Click("file://" + outside));
    EXPECT_EQ(form->Status3->Caption(),
              "Not started: " + outside + " is not a program of the lexicon folder");
    std::filesystem::remove(outside);
    EXPECT_TRUE(started.empty());
}

TEST_F(WindowLinks, AWebLinkToAProgramOpensTheSaveDialogAndCancelDoesNothing) {
    int downloads = 0;
    form->RunDownload = [&](const std::string&, const std::string&) { ++downloads; };
    // No answer is set yet, so the save dialog is cancelled and the counter has to stay at 0. The
    // suggested name below no longer has the ?x=1.
    EXPECT_TRUE(Click("http://h/dl/setup.exe?x=1"));
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].Kind, fdSave);
    EXPECT_EQ(dialogs[0].FileName, "setup.exe");
    EXPECT_EQ(dialogs[0].InitialDir, form->CacheDir);
    EXPECT_EQ(downloads, 0);

    // From here on the dialog is accepted, and the download gets the chosen file first and the URL
    // second.
    answer = folder + "/mine.exe";
    std::string file, url;
    form->RunDownload = [&](const std::string& f, const std::string& u) {
        file = f;
        url = u;
    };
    EXPECT_TRUE(Click("http://h/data.zip"));
    EXPECT_EQ(dialogs.back().FileName, "data.zip");
    EXPECT_EQ(file, folder + "/mine.exe");
    EXPECT_EQ(url, "http://h/data.zip");
    // A web page is the browser's.
    EXPECT_FALSE(Click("http://h/page.htm"));
    // Still the two dialogs of the program and the archive: the page link opened none.
    EXPECT_EQ(dialogs.size(), 2u);
}

TEST_F(WindowLinks, TheRightClickMenuReadsTheLinkAgainstTheFramesBase) {
    Load("aal.htm");
    std::vector<std::string> popups;
    SetPopupMenuHook([&](TPopupMenu* menu, int, int) {
        // The image's item, the separator, the link's item.
        ASSERT_EQ(menu->Items()->Count(), 3);
        EXPECT_EQ(menu->Items()->Items(1)->Caption(), "-");
        popups.push_back(menu->Items()->Items(0)->Caption() + "|" +
                         (form->SaveImageAs->Enabled() ? "1" : "0") + "|" +
                         menu->Items()->Items(2)->Caption() + "|" +
                         (form->OpenInNewWindow->Enabled() ? "1" : "0"));
    });
    TQuellon* viewer = form->Corvessa->GetActiveViewer();
    ASSERT_NE(viewer, nullptr);
    TRightClickParameters p;
    p.LinkURL = "b.htm#x";
    form->RightClick(viewer, &p);
    EXPECT_EQ(form->LinkURL, "file://" + folder + "/b.htm#x");
    p.LinkURL = "http://h/full.htm";
    form->RightClick(viewer, &p);
    EXPECT_EQ(form->LinkURL, "http://h/full.htm");
    p.LinkURL = "";
    form->RightClick(viewer, &p);
    const std::vector<std::string> want = {"&Save image as...|0|&Open in new window|1",
                                           "&Save image as...|0|&Open in new window|1",
                                           "&Save image as...|0|&Open in new window|0"};
    EXPECT_EQ(popups, want);

    // Opening the link in a new window hands it on whole.
    std::vector<std::vector<std::string>> windows;
    form->StartNewWindow = [&](const std::vector<std::string>& a) {
        windows.push_back(a);
        return true;
    };
    p.LinkURL = "b.htm";
    SetPopupMenuHook([&](TPopupMenu*, int, int) { form->OpenInNewWindow->Click(); });
    form->RightClick(viewer, &p);
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0], std::vector<std::string>{"file://" + folder + "/b.htm"});
}

// A right click on a link inside a frame goes from that frame's viewer
// through the browser to the window's pop-up menu.
TEST_F(WindowLinks, ARightClickOnALinkInAFrameReachesTheWindowsMenu) {
    WriteFile("set.htm",
              "<frameset cols=\"50%,50%\"><frame src=\"left.htm\" name=\"l\">"
              "<frame src=\"right.htm\" name=\"r\"></frameset>");
    WriteFile("left.htm", "<body>left</body>");
    // Zero margins and the largest font put the link text under the point 15,15 that is clicked
    // below.
    WriteFile("right.htm",
              "<body leftmargin=0 topmargin=0><a href=\"sub/b.htm\"><font size=7>"
              "Linklink</font></a></body>");
    Load("set.htm");
    ASSERT_EQ(form->Corvessa->GetViewerCount(), 2);
    // The viewer is looked up by its file name, so the test does not depend on the order in which
    // the frames are created.
    TQuellon* right = nullptr;
    for (int i = 0; i < 2; ++i)
        if (form->Corvessa->GetViewers(i)->GetCurrentFile().find("right.htm") != std::string::npos)
            right = form->Corvessa->GetViewers(i);
    ASSERT_NE(right, nullptr);
    std::vector<std::string> links;
    SetPopupMenuHook([&](TPopupMenu*, int, int) {
        links.push_back(form->LinkURL + "|" + (form->OpenInNewWindow->Enabled() ? "1" : "0"));
    });
    // The panel has to be wider than the click position, or the click would miss it.
    ASSERT_GT(right->DrawPanel->Width(), 20);
    ASSERT_TRUE(static_cast<bool>(right->OnRightClick));
    test_input::Click(right->DrawPanel, mbRight, 15, 15);
    Application->ProcessMessages();
    ASSERT_EQ(links.size(), 1u);
    // The link is resolved against the frame's own document, right.htm, and therefore ends in
    // /sub/b.htm.
    EXPECT_EQ(links[0], "file://" + folder + "/sub/b.htm|1");
}

TEST_F(WindowLinks, TheClickedWordShowsAsAHintWhileTheMenuIsOpen) {
    Load("aal.htm");
    bool shown = false;
    // The hint can only be seen from inside the hook: once RightClick returns, the menu is closed
    // and the hint is hidden again, as the loop at the end checks.
    SetPopupMenuHook([&](TPopupMenu*, int, int) {
        // The hint is a tool window of the toolkit: find it by its text.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowFlags().testFlag(Qt::ToolTip)) shown = true;
    });
    TRightClickParameters p;
    p.ClickedWord = "Aal";
    form->RightClick(form->Corvessa->GetActiveViewer(), &p);
    EXPECT_TRUE(shown);
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->windowFlags().testFlag(Qt::ToolTip)) {
            EXPECT_FALSE(w->isVisible());
        }
    }
}

TEST_F(WindowLinks, SaveImageAsFetchesTheImageIntoTheChosenFile) {
    WriteFile("pic.gif", "GIF89a-bytes");
    form->ImageURL = "file://" + folder + "/pic.gif";
    answer = folder + "/saved.gif";
    // The image URL was set by hand, so this goes through the command without a right click before
    // it.
    form->SaveImageAsClick(nullptr);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].FileName, "pic.gif");
    std::ifstream in(answer, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "GIF89a-bytes");
    // An unknown scheme saves nothing and says nothing.
    form->ImageURL = "gopher://h/x.gif";
    // A fresh name is accepted in the dialog, so a file appearing there could only come from this
    // second save.
    answer = folder + "/none.gif";
    form->SaveImageAsClick(nullptr);
    EXPECT_FALSE(std::filesystem::exists(answer));
}

TEST_F(WindowLinks, ADropOfThreeFilesLoadsTheFirst) {
    WriteFile("one.htm", "<h1>One</h1>");
    WriteFile("two.htm", "<h1>Two</h1>");
    WriteFile("three.htm", "<h1>Three</h1>");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(folder + "/one.htm")),
                  QUrl::fromLocalFile(QString::fromStdString(folder + "/two.htm")),
                  QUrl::fromLocalFile(QString::fromStdString(folder + "/three.htm"))});
    QWidget* widget = form->Window()->widget;
    ASSERT_TRUE(widget->acceptDrops());
    // Qt announces a drag with an enter event before the drop, and the test sends both in that
    // order. Both refer to data without owning it, so it has to live until they are done.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &drop);
    EXPECT_TRUE(drop.isAccepted());
    Application->ProcessMessages();
    EXPECT_EQ(form->Corvessa->GetCurrentFile(),
              "file:///" + FileNameToURLPath(folder + "/one.htm"));
    EXPECT_EQ(form->LocalFileURL, form->Corvessa->GetCurrentFile());
    // The last request is the first file, so neither of the other two was loaded after it.
    EXPECT_EQ(requests.back(), form->Corvessa->GetCurrentFile());
}

TEST_F(WindowLinks, OpenLocalFileLoadsTheChosenFile) {
    WriteFile("local.htm", "<title>Local</title><h1>L</h1>");
    answer = folder + "/local.htm";
    form->Openfile1Click(nullptr);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].Kind, fdOpen);
    EXPECT_EQ(form->Caption(), "Local");
    EXPECT_EQ(form->LocalFileURL, form->Corvessa->GetCurrentFile());
    // The next open starts in that file's folder.
    answer.clear();
    // The answer is empty now, so this dialog is cancelled, but the hook has recorded the request
    // with its starting folder by then.
    form->Openfile1Click(nullptr);
    // Both sides get a closing delimiter, so it does not matter whether the program stores the
    // folder with one.
    EXPECT_EQ(IncludeTrailingPathDelimiter(dialogs.back().InitialDir),
              IncludeTrailingPathDelimiter(folder));
}

TEST_F(WindowLinks, FindSelectsTheNextOccurrenceOrSaysThereIsNone) {
    Load("aal.htm");
    form->Edit1Click(nullptr);
    // The page's heading is "aal.htm": found in the active viewer and selected.
    form->FindDialog->FindText = "AAL";
    form->FindDialog->MatchCase = false;
    form->FindDialogFind(nullptr);
    EXPECT_TRUE(messages.empty());
    // abs accepts a selection made in either direction; its length is that of the three letters
    // searched for.
    EXPECT_EQ(std::abs(form->Corvessa->SelLength()), 3);
    TQuellon* viewer = form->Corvessa->GetActiveViewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->GetSelLength(), form->Corvessa->SelLength());
    // Matching case, there is no further one.
    form->FindDialog->MatchCase = true;
    // The page has the word only in small letters, so with case matching AAL is not found and the
    // first message appears.
    form->FindDialogFind(nullptr);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "No further occurances of \"AAL\"");
    form->FindDialog->FindText = "Zebra";
    form->FindDialogFind(nullptr);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1], "No further occurances of \"Zebra\"");
}

// A window for a link is another process of the program, showing that URL.
TEST_F(WindowLinks, ANewWindowIsAnotherProgramShowingTheURL) {
    if (!std::filesystem::exists(LexikonProgram())) GTEST_SKIP() << "the program is not built";
    WriteFile("b.htm", "<h1>B</h1>");
    Load("aal.htm");
    setenv("LEXIKON_PAINT_LOG", "1", 1);
    // The process id makes this value differ between test runs that go on at the same time.
    setenv("LEXIKON_INSTANCE_SCOPE", ("links-" + std::to_string(getpid())).c_str(), 1);
    const std::string log = UniqueTempPath("new-window.log");
    // Stays -1 if the menu command never calls StartNewWindow, and the check after the right click
    // then fails before anything waits.
    pid_t child = -1;
    form->StartNewWindow = [&](const std::vector<std::string>& a) {
        child = StartProgram(a, log);
        return child > 0;
    };
    TRightClickParameters p;
    p.LinkURL = "b.htm";
    SetPopupMenuHook([&](TPopupMenu*, int, int) { form->OpenInNewWindow->Click(); });
    form->RightClick(form->Corvessa->GetActiveViewer(), &p);
    // The child got its copy of the environment when it started, so the variables can go now and
    // do not reach later tests.
    unsetenv("LEXIKON_PAINT_LOG");
    unsetenv("LEXIKON_INSTANCE_SCOPE");
    ASSERT_GT(child, 0);
    const std::string url = "file://" + folder + "/b.htm";
    std::string text;
    // The new program may take long to start on a loaded machine: the wait
    // ends as soon as it has painted.
    for (int i = 0; i < 600 && text.find("painted") == std::string::npos; ++i) {
        // At most 600 rounds of 50 ms, which is 30 seconds. Each round opens the log anew and
        // reads it whole, since the other process is still writing it.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::ifstream in(log);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Stopped before the checks, so that a failing one leaves no process behind.
    StopProgram(child);
    EXPECT_NE(text.find("painted"), std::string::npos) << text;
    EXPECT_NE(text.find("b.htm"), std::string::npos) << text;
    // The window that asked is still there.
    EXPECT_TRUE(form->Visible());
    std::filesystem::remove(log);
}

}  // namespace
