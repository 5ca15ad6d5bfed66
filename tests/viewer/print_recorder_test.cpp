#include "viewer/print_recorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/metafile.h"
#include "print_test_util.h"
#include "test_printer.h"
#include "viewer_test_util.h"

namespace {

class PageRecorderTest : public ViewerTest {
  protected:
    void SetUp() override {
        ViewerTest::SetUp();
        UseTestPrinters({SmallTestPrinter()});
        PrintedJobs().clear();
    }
    void TearDown() override {
        RestoreSystemPrinters();
        ViewerTest::TearDown();
    }
    // A recorded page played at 1:1 onto a black picture of the printable area.
    static std::unique_ptr<TBitmap> Played(const TMetafile& page) {
        auto bitmap = std::make_unique<TBitmap>(600, 480);
        bitmap->Canvas().Brush().SetColor(clBlack);
        bitmap->Canvas().FillRect(Rect(0, 0, 600, 480));
        PlayMetafile(bitmap->Canvas().Handle(), page);
        return bitmap;
    }
    static std::vector<int> InkRows(TBitmap& b) {
        std::vector<int> rows;
        for (int y = 0; y < b.Height(); ++y)
            for (int x = 0; x < b.Width(); ++x)
                if ((b.Canvas().Pixels(x, y) & 0xFFFFFF) != 0xFFFFFF) {
                    rows.push_back(y);
                    break;
                }
        return rows;
    }
    static std::vector<int> InkRows(const TPrintedPage& p) {
        std::vector<int> rows;
        for (int y = 0; y < p.Height(); ++y)
            for (int x = 0; x < p.Width(); ++x)
                if ((p.Pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) {
                    rows.push_back(y);
                    break;
                }
        return rows;
    }
    TMetaFilePrinter recorder{nullptr};
};

TEST_F(PageRecorderTest, PagesKeptOnlyWhenTheirCanvasWasAskedFor) {
    struct Case {
        const char* what;
        bool canvasAfterNewPage;
        int pages;
    } cases[] = {{"canvas of the first page only", false, 1}, {"canvas of both", true, 2}};
    // Both cases share the recorder. The second ends with 2 pages and not 3, which shows that
    // BeginDoc starts from nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        recorder.BeginDoc();
        EXPECT_TRUE(recorder.Printing);
        recorder.GetCanvas()->TextOut(10, 10, "One");
        recorder.NewPage();
        if (c.canvasAfterNewPage) recorder.GetCanvas()->TextOut(10, 10, "Two");
        // The open page counts during the run, so this is 2 in both cases. In the first case
        // EndDoc then drops page 2, whose canvas was never asked for, leaving 1.
        EXPECT_EQ(recorder.GetPageCount(), 2);
        recorder.EndDoc();
        EXPECT_FALSE(recorder.Printing);
        EXPECT_EQ(recorder.PrinterHandle, nullptr);
        EXPECT_EQ(recorder.GetPageCount(), c.pages);
        EXPECT_EQ(recorder.GetPageNumber(), recorder.GetPageCount());
    }
    // A recording that nobody drew on keeps nothing.
    recorder.BeginDoc();
    recorder.EndDoc();
    EXPECT_EQ(recorder.GetPageCount(), 0);
}

TEST_F(PageRecorderTest, MetricsOfThePrinter) {
    recorder.BeginDoc();
    EXPECT_EQ(recorder.PixelsPerInchX, 96);
    EXPECT_EQ(recorder.PaperWidth, 620);
    EXPECT_EQ(recorder.PaperHeight, 500);
    EXPECT_EQ(recorder.OffsetX, 10);
    EXPECT_EQ(recorder.OffsetY, 10);
    EXPECT_EQ(recorder.PageWidth, 600);
    EXPECT_EQ(recorder.PageHeight, 480);
    recorder.EndDoc();
    // They stay for the pages recorded.
    EXPECT_EQ(recorder.PaperWidth, 620);
}

TEST_F(PageRecorderTest, EveryPageStartsWhite) {
    recorder.BeginDoc();
    // Nothing is drawn, but without this call the page would not be kept and there would be
    // nothing to play.
    recorder.GetCanvas();
    recorder.NewPage();
    recorder.GetCanvas();
    recorder.EndDoc();
    ASSERT_EQ(recorder.GetPageCount(), 2);
    for (int i = 0; i < 2; ++i) {
        auto played = Played(*recorder.GetPage(i));
        EXPECT_TRUE(InkRows(*played).empty());
    }
}

TEST_F(PageRecorderTest, PageEventForEachPageAsItBegins) {
    std::vector<int> seen;
    // BeginDoc reports page 1 and the two NewPage calls pages 2 and 3; no canvas is needed for the
    // event.
    recorder.OnPageEvent = [&](TObject*, int n, bool&) { seen.push_back(n); };
    recorder.BeginDoc();
    recorder.NewPage();
    recorder.NewPage();
    recorder.EndDoc();
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
}

TEST_F(PageRecorderTest, UnitsOnlySetTheFactor) {
    recorder.SetUnits(unCentimeters);
    EXPECT_DOUBLE_EQ(recorder.UnitFactor, 2.54);
    recorder.SetUnits(unInches);
    EXPECT_DOUBLE_EQ(recorder.UnitFactor, 1.0);
}

TEST_F(PageRecorderTest, NoPrinterInstalled) {
    recorder.BeginDoc();
    recorder.GetCanvas();
    recorder.EndDoc();
    UseTestPrinters({});
    try {
        recorder.BeginDoc();
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message, "Printer not available");
    }
    EXPECT_FALSE(recorder.Printing);
    // The page of the earlier recording survives, so a BeginDoc that fails must do so before it
    // clears anything.
    EXPECT_EQ(recorder.GetPageCount(), 1);
}

// The preview records the same pages the printer gets.
TEST_F(PageRecorderTest, PreviewPagesAreThePrintedPages) {
    LoadHtml(Paragraphs(40));
    auto header = [](TObject*, TCanvas* canvasPtr, int, int, int, bool&) {
        TCanvas& canvas = *canvasPtr;
        // Drawn with whatever pen the run left: the one the page had.
        canvas.MoveTo(0, 5);
        canvas.LineTo(100, 5);
    };
    viewer->OnPrintHeader = header;
    viewer->Print(1, 9999);
    ASSERT_EQ(PrintedJobs().size(), 1u);
    // A copy, so the comparison does not depend on what happens to the job log during the preview.
    const std::vector<TPrintedPage> printed = PrintedJobs()[0].Pages;
    ASSERT_GE(printed.size(), 2u);
    EXPECT_EQ(printed[0].Pixel(50, 5), clBlack);

    EXPECT_EQ(viewer->PrintPreview(recorder), static_cast<int>(printed.size()));
    ASSERT_EQ(recorder.GetPageCount(), static_cast<int>(printed.size()));
    for (size_t i = 0; i < printed.size(); ++i) {
        SCOPED_TRACE("page " + std::to_string(i + 1));
        auto played = Played(*recorder.GetPage(static_cast<int>(i)));
        // Compares which rows carry ink, not where in the row or in what colour.
        EXPECT_EQ(InkRows(*played), InkRows(printed[i]));
        // The pen is the page's again for the header, not the white of the wipe.
        EXPECT_EQ(played->Canvas().Pixels(50, 5), clBlack);
    }
}

TEST_F(PageRecorderTest, TheSecondPageOfATwoPageDocumentIsRecorded) {
    int lines = 10;
    // Looks for a text that fills exactly two pages by adding two paragraphs a round. The log is
    // cleared each time so that index 0 is the current run. The assertion ends the test if a step
    // jumps from one page past two, where the loop would otherwise never finish.
    while (true) {
        LoadHtml(Paragraphs(lines));
        PrintedJobs().clear();
        viewer->Print(1, 9999);
        if (PrintedJobs()[0].Pages.size() == 2) break;
        ASSERT_LT(PrintedJobs()[0].Pages.size(), 2u);
        lines += 2;
    }
    EXPECT_EQ(viewer->PrintPreview(recorder), 2);
    ASSERT_EQ(recorder.GetPageCount(), 2);
    auto second = Played(*recorder.GetPage(1));
    EXPECT_FALSE(InkRows(*second).empty());
}

}  // namespace
