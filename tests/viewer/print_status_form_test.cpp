#include "viewer/print_status_form.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "print_test_util.h"
#include "test_printer.h"
#include "viewer/print_recorder.h"
#include "viewer_test_util.h"

namespace {

class PrintStatusFormTest : public ViewerTest {
  protected:
    void SetUp() override {
        ViewerTest::SetUp();
        spec = SmallTestPrinter();
        UseTestPrinters({spec});
        PrintedJobs().clear();
        LoadHtml(Paragraphs(60));
        dialog = std::make_unique<TPrnStatusForm>(nullptr);
    }
    void TearDown() override {
        dialog.reset();
        RestoreSystemPrinters();
        ViewerTest::TearDown();
    }
    TTestPrinterSpec spec;
    std::unique_ptr<TPrnStatusForm> dialog;
};

TEST_F(PrintStatusFormTest, ACompletedPrint) {
    std::vector<std::string> labels;
    viewer->OnPrintHeader = [&](TObject*, TCanvas*, int, int, int, bool&) {
        // Read while the page's header is being printed, which gives one sample of the label per
        // page.
        labels.push_back(dialog->StatusLabel->Caption());
        EXPECT_TRUE(dialog->Visible());
    };
    // Starts as the opposite of the expected result, so the check below fails if DoPrint leaves it
    // untouched.
    bool aborted = true;
    dialog->DoPrint(viewer, 1, 9999, aborted);
    EXPECT_FALSE(aborted);
    ASSERT_EQ(PrintedJobs().size(), 1u);
    const int pages = static_cast<int>(PrintedJobs()[0].Pages.size());
    // Also guards the reads of labels[0] to labels[2] below.
    ASSERT_GE(pages, 3);
    // Before page n is printed the label shows the page before it.
    EXPECT_EQ(labels[0], "Page Number 1");
    EXPECT_EQ(labels[1], "Page Number 1");
    EXPECT_EQ(labels[2], "Page Number 2");
    EXPECT_EQ(dialog->StatusLabel->Caption(), "Page Number " + std::to_string(pages));
    EXPECT_FALSE(dialog->Visible());
    EXPECT_FALSE(viewer->OnPageProgress);
}

TEST_F(PrintStatusFormTest, CancelStopsTheRunAtItsNextPage) {
    viewer->OnPrintHeader = [&](TObject*, TCanvas*, int n, int, int, bool&) {
        // Pressed while page 2 is under way: that page is still finished, page 3 is not begun, and
        // the label stays at page 1.
        if (n == 2) dialog->CancelButton->OnClick(dialog->CancelButton);
    };
    bool aborted = false;
    dialog->DoPrint(viewer, 1, 9999, aborted);
    EXPECT_TRUE(aborted);
    EXPECT_EQ(PrintedJobs()[0].Pages.size(), 2u);
    EXPECT_EQ(dialog->StatusLabel->Caption(), "Page Number 1");
    // A later print without the dialog calls nothing of it.
    PrintedJobs().clear();
    viewer->OnPrintHeader = nullptr;
    viewer->Print(1, 1);
    EXPECT_EQ(PrintedJobs()[0].Pages.size(), 1u);
}

TEST_F(PrintStatusFormTest, ClosingTheWindowStopsTheJob) {
    viewer->OnPrintHeader = [&](TObject*, TCanvas*, int n, int, int, bool&) {
        // Closing acts like Cancel: page 1, already begun, still comes out and the run ends there.
        if (n == 1) dialog->Close();
    };
    bool aborted = false;
    dialog->DoPrint(viewer, 1, 9999, aborted);
    EXPECT_TRUE(aborted);
    EXPECT_EQ(PrintedJobs()[0].Pages.size(), 1u);
    EXPECT_FALSE(dialog->Visible());
}

TEST_F(PrintStatusFormTest, APreviewRun) {
    TMetaFilePrinter recorder(nullptr);
    bool aborted = true;
    dialog->DoPreview(viewer, &recorder, aborted);
    EXPECT_FALSE(aborted);
    EXPECT_GE(recorder.GetPageCount(), 3);
    EXPECT_EQ(dialog->StatusLabel->Caption(),
              "Page Number " + std::to_string(recorder.GetPageCount()));
    // The pages went to the recorder, so no job may have reached the printer.
    EXPECT_TRUE(PrintedJobs().empty());
    EXPECT_FALSE(viewer->OnPageProgress);
}

TEST_F(PrintStatusFormTest, AFailedJobLeavesTheDialogOpenUntilItIsClosed) {
    // Makes the start of the job fail. The error is expected at Application->OnException and not
    // as an exception out of DoPrint, which is why the call below has no try block.
    spec.FailStart = true;
    UseTestPrinters({spec});
    std::vector<std::string> errors;
    Application->OnException = [&](TObject*, Exception& e) {
        errors.push_back(e.Message);
        EXPECT_TRUE(dialog->Visible());
        // The user closes the dialog after reading the error.
        dialog->Close();
    };
    bool aborted = false;
    dialog->DoPrint(viewer, 1, 9999, aborted);
    EXPECT_TRUE(aborted);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Ausgew\xE4hlter Drucker ist ung\xFCltig");
    EXPECT_FALSE(viewer->OnPageProgress);
}

}  // namespace
