/*
 * Drives TqvPrinter through its job cycle on test printers and reads the outcome back from
 * PrintedJobs(), the log where a job leaves its title, its call sequence and its page pictures.
 * State goes from 0 to 1 when page metrics are first asked for and to 2 at BeginDoc, where it
 * remains after EndDoc. Drawing, NewPage, EndDoc and Abort need an open job; BeginDoc and
 * SetState(0) are refused during one. The printer list and the log are shared by the tests, so the
 * fixture resets both around each one.
 */
#include "viewer/print_printer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "print_test_util.h"
#include "viewer_test_util.h"

namespace {

class PrinterObjectTest : public ViewerTest {
  protected:
    // Being a member, it is built before SetUp runs and destroyed after TearDown, so the test
    // printer is in place for the whole test.
    TestPrinterScope printers;
};

// An empty result means the step did not throw. An exception that is not an EPrinter passes
// through and fails the test.
std::string MessageOf(const std::function<void()>& step) {
    try {
        step();
    } catch (const EPrinter& e) {
        return e.Message;
    }
    return "";
}

// Each call in a state where it is refused, with the platform's text.
TEST_F(PrinterObjectTest, StateAndErrorTable) {
    const std::string notPrinting = "Der Drucker ist nicht am Drucken";
    const std::string inProgress = "Das Drucken ist im Gang";
    struct Case {
        const char* what;
        bool openJob;
        std::function<void(TqvPrinter&)> step;
        std::string message;
    } cases[] = {
        {"BeginDoc while a job is open", true, [](TqvPrinter& p) { p.BeginDoc(); }, inProgress},
        {"NewPage without a job", false, [](TqvPrinter& p) { p.NewPage(); }, notPrinting},
        {"EndDoc without a job", false, [](TqvPrinter& p) { p.EndDoc(); }, notPrinting},
        {"Abort without a job", false, [](TqvPrinter& p) { p.Abort(); }, notPrinting},
        {"drawing without a job", false, [](TqvPrinter& p) { p.GetCanvas()->TextOut(0, 0, "x"); },
         notPrinting},
        {"SetState(0) while a job is open", true, [](TqvPrinter& p) { p.SetState(0); }, inProgress},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new printer for each case: a job left open by one cannot decide the next, because the
        // destructor runs at the end of the round.
        TqvPrinter printer;
        if (c.openJob) printer.BeginDoc();
        EXPECT_EQ(MessageOf([&] { c.step(printer); }), c.message);
        if (c.openJob) {
            EXPECT_TRUE(printer.Printing);
            EXPECT_NE(printer.DC, nullptr);  // the context stays
        }
    }
}

TEST_F(PrinterObjectTest, NoValidPrinter) {
    // Replaces the fixture's list with an empty one; the fixture's destructor still restores the
    // system printers.
    UseTestPrinters({});
    TqvPrinter printer;
    EXPECT_EQ(MessageOf([&] { printer.BeginDoc(); }), "Ausgew\xE4hlter Drucker ist ung\xFCltig");
    EXPECT_EQ(MessageOf([&] { printer.GetPageWidth(); }),
              "Ausgew\xE4hlter Drucker ist ung\xFCltig");
    EXPECT_FALSE(printer.Printing);
}

TEST_F(PrinterObjectTest, TitleGoesToTheSpoolerCutAt31Characters) {
    for (const std::string& title : {std::string(40, 'T'), std::string()}) {
        TqvPrinter printer;
        printer.Title = title;
        printer.BeginDoc();
        printer.EndDoc();
        // Must hold before back() is called, which is undefined on an empty list.
        ASSERT_FALSE(PrintedJobs().empty());
        EXPECT_EQ(PrintedJobs().back().DocName, title.substr(0, 31));
    }
}

TEST_F(PrinterObjectTest, JobCallsAndPageNumbers) {
    TqvPrinter printer;
    printer.BeginDoc();
    EXPECT_EQ(printer.PageNumber, 1);
    printer.GetCanvas()->TextOut(10, 10, "One");
    printer.NewPage();
    EXPECT_EQ(printer.PageNumber, 2);
    printer.GetCanvas()->TextOut(10, 10, "Two");
    printer.EndDoc();
    EXPECT_FALSE(printer.Printing);
    EXPECT_EQ(printer.PageNumber, 0);
    EXPECT_EQ(printer.DevMode, nullptr);
    ASSERT_EQ(PrintedJobs().size(), 1u);
    // NewPage shows up as an EndPage and StartPage pair, so two pages give two pairs within one
    // document.
    EXPECT_EQ(PrintedJobs()[0].Calls,
              Calls({"StartDoc", "StartPage", "EndPage", "StartPage", "EndPage", "EndDoc"}));
    ASSERT_EQ(PrintedJobs()[0].Pages.size(), 2u);
    EXPECT_GT(PrintedJobs()[0].Pages[1].InkCount(), 0);
    // After the job the context stays open for another one.
    EXPECT_EQ(printer.State, 2);
}

TEST_F(PrinterObjectTest, AbortEndsThePageButNotTheDocument) {
    TqvPrinter printer;
    printer.BeginDoc();
    printer.Abort();
    EXPECT_FALSE(printer.Printing);
    EXPECT_EQ(printer.PageNumber, 0);
    ASSERT_EQ(PrintedJobs().size(), 1u);
    // No EndPage is logged before AbortDoc, and the page that was begun is not kept.
    EXPECT_EQ(PrintedJobs()[0].Calls, Calls({"StartDoc", "StartPage", "AbortDoc"}));
    EXPECT_TRUE(PrintedJobs()[0].Pages.empty());
}

TEST_F(PrinterObjectTest, InformationContextFirstThenDeviceContext) {
    TqvPrinter printer;
    EXPECT_EQ(printer.State, 0);
    EXPECT_EQ(printer.GetPageWidth(), TTestPrinterSpec{}.PageWidth);
    EXPECT_EQ(printer.GetPageHeight(), TTestPrinterSpec{}.PageHeight);
    EXPECT_EQ(printer.State, 1);
    printer.BeginDoc();
    EXPECT_EQ(printer.State, 2);
    // The device context answers as information context too.
    printer.SetState(1);
    EXPECT_EQ(printer.State, 2);
    printer.EndDoc();
}

TEST_F(PrinterObjectTest, FreedWhileAJobIsOpenEndsItNormally) {
    {
        TqvPrinter printer;
        printer.BeginDoc();
    }
    ASSERT_EQ(PrintedJobs().size(), 1u);
    EXPECT_EQ(PrintedJobs()[0].Calls.back(), "EndDoc");
}

TEST_F(PrinterObjectTest, CurrentPrinterObject) {
    TqvPrinter* first = qvPrinter();
    EXPECT_EQ(qvPrinter(), first);
    TqvPrinter own;
    EXPECT_EQ(SetqvPrinter(&own), first);
    EXPECT_EQ(qvPrinter(), &own);
    // The setter hands back the object it replaces. Putting the first one back matters here, since
    // own lives on the stack and goes away with the test.
    EXPECT_EQ(SetqvPrinter(first), &own);
}

}  // namespace
