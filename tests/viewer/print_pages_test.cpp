#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/runtime/sysutils.h"
#include "print_test_util.h"
#include "test_printer.h"
#include "viewer/print_recorder.h"
#include "viewer_test_util.h"

namespace {

// Rows of ink on a printed page between top and bottom, as runs [first, last].
std::vector<std::pair<int, int>> InkRows(const TPrintedPage& page, int top, int bottom,
                                         int left = 0, int right = -1) {
    if (right < 0) right = page.Width();
    std::vector<std::pair<int, int>> runs;
    bool inRun = false;
    for (int y = std::max(0, top); y < std::min(bottom, page.Height()); ++y) {
        bool ink = false;
        for (int x = left; x < right && !ink; ++x) ink = (page.Pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
        if (ink && !inRun) runs.push_back({y, y});
        if (ink) runs.back().second = y;
        inRun = ink;
    }
    return runs;
}

int LeftmostInk(const TPrintedPage& page, int top, int bottom) {
    for (int x = 0; x < page.Width(); ++x)
        for (int y = top; y < bottom; ++y)
            if ((page.Pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) return x;
    return -1;
}

class PrintPagesTest : public ViewerTest {
  protected:
    // 2 cm at 96 dpi less the 10-pixel band.
    static constexpr int Margin = 75 - 10;

    // The small test printer at 96 dpi: one screen unit is one printer pixel,
    // so the expectations read straight off the page.
    void SetUp() override {
        ViewerTest::SetUp();
        UseTestPrinters({SmallTestPrinter()});
        PrintedJobs().clear();
    }
    void TearDown() override {
        RestoreSystemPrinters();
        PrintedJobs().clear();
        ViewerTest::TearDown();
    }
    const TPrintedJob& OnlyJob() {
        EXPECT_EQ(PrintedJobs().size(), 1u);
        return PrintedJobs().back();
    }
    int PageCountOf(const std::string& html) {
        LoadHtml(html);
        PrintedJobs().clear();
        viewer->Print(1, 9999);
        return static_cast<int>(OnlyJob().Pages.size());
    }
};

TEST_F(PrintPagesTest, MarginsFromThePapersEdge) {
    // 600 dpi with a left band of 100 pixels: 2 cm is 472 pixels from the
    // paper's edge, 372 from the printable area's.
    TTestPrinterSpec s;
    s.DpiX = s.DpiY = 600;
    s.PaperWidth = 2400;
    s.PaperHeight = 3000;
    s.OffsetX = s.OffsetY = 100;
    s.PageWidth = 2200;
    s.PageHeight = 2800;
    UseTestPrinters({s});
    LoadHtml("<BODY><P>Left</P></BODY>");
    int headerW = 0, headerH = 0;
    viewer->OnPrintHeader = [&](TObject*, TCanvas*, int, int w, int h, bool&) {
        headerW = w;
        headerH = h;
    };
    viewer->Print(1, 9999);
    const TPrintedPage& page = OnlyJob().Pages.at(0);
    const int left = LeftmostInk(page, 372, 2800 - 372);
    EXPECT_GE(left, 372);
    EXPECT_LT(left, 372 + 100);
    // The header's band: the whole page width and the top margin, in screen units.
    EXPECT_EQ(headerW, MulDiv(2200, 96, 600));
    EXPECT_EQ(headerH, MulDiv(372, 96, 600));
}

TEST_F(PrintPagesTest, DifferentResolutionsKeepTheHeaderWidthInScreenPixels) {
    TTestPrinterSpec s = SmallTestPrinter();
    s.DpiX = 192;
    s.DpiY = 96;
    s.PaperWidth = 1240;
    s.PageWidth = 1200;
    s.OffsetX = 20;
    UseTestPrinters({s});
    LoadHtml("<BODY><P>Wide</P></BODY>");
    int headerW = 0;
    viewer->OnPrintHeader = [&](TObject*, TCanvas*, int, int w, int, bool&) { headerW = w; };
    viewer->Print(1, 9999);
    EXPECT_EQ(headerW, 600);
}

TEST_F(PrintPagesTest, PagesBreakAfterWholeLines) {
    LoadHtml(Paragraphs(60));
    viewer->Print(1, 9999);
    const TPrintedJob& job = OnlyJob();
    ASSERT_GE(job.Pages.size(), 3u);
    EXPECT_EQ(viewer->PrintPageNumber, static_cast<int>(job.Pages.size()));
    // Every line of text is printed whole: its ink is as high as every other's.
    std::vector<int> heights;
    for (const TPrintedPage& page : job.Pages)
        for (auto [first, last] : InkRows(page, Margin, 480 - Margin))
            heights.push_back(last - first);
    ASSERT_FALSE(heights.empty());
    const int typical = heights[heights.size() / 2];
    for (int h : heights) EXPECT_NEAR(h, typical, 1);
    // Nothing is printed into the margins without a header and footer.
    for (const TPrintedPage& page : job.Pages) {
        EXPECT_TRUE(InkRows(page, 0, Margin - 1).empty());
        EXPECT_TRUE(InkRows(page, 480 - Margin + 2, 480).empty());
    }
}

TEST_F(PrintPagesTest, RangeOfPages) {
    LoadHtml("<BODY><P>One page</P></BODY>");
    viewer->Print(2, 3);
    // No page of the range exists: the job is abandoned, no sheet comes out.
    EXPECT_EQ(OnlyJob().Calls, Calls({"StartDoc", "StartPage", "AbortDoc"}));
    EXPECT_TRUE(OnlyJob().Pages.empty());

    int pages = 0, lines = 24;
    while ((pages = PageCountOf(Paragraphs(lines))) < 5) lines += 12;
    ASSERT_EQ(pages, 5);
    const std::vector<TPrintedPage> all = OnlyJob().Pages;
    PrintedJobs().clear();
    std::vector<int> headerPages;
    viewer->OnPrintHeader = [&](TObject*, TCanvas*, int n, int, int, bool&) {
        headerPages.push_back(n);
    };
    viewer->Print(2, 3);
    ASSERT_EQ(OnlyJob().Pages.size(), 2u);
    EXPECT_EQ(headerPages, (std::vector<int>{2, 3}));
    // Exactly pages 2 and 3 of the whole document.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(InkRows(OnlyJob().Pages[i], 0, 480), InkRows(all[i + 1], 0, 480));
    EXPECT_EQ(viewer->PrintPageNumber, 3);
}

TEST_F(PrintPagesTest, HeadersAndFootersInTheMargins) {
    LoadHtml(Paragraphs(40));
    std::vector<std::pair<int, int>> bands;
    viewer->OnPrintHeader = [&](TObject*, TCanvas* canvasPtr, int, int w, int h, bool&) {
        TCanvas& canvas = *canvasPtr;
        bands.push_back({w, h});
        canvas.Brush().SetColor(clBlack);
        canvas.FillRect(Rect(0, 0, 20, 20));
    };
    viewer->OnPrintFooter = [&](TObject*, TCanvas* canvasPtr, int, int w, int h, bool&) {
        TCanvas& canvas = *canvasPtr;
        bands.push_back({w, h});
        canvas.Brush().SetColor(clBlack);
        canvas.FillRect(Rect(w - 20, 0, w, 20));
    };
    viewer->Print(1, 9999);
    ASSERT_GE(OnlyJob().Pages.size(), 2u);
    for (const TPrintedPage& page : OnlyJob().Pages) {
        // The header's (0, 0) is the printable area's corner ...
        EXPECT_EQ(page.Pixel(0, 0), clBlack);
        EXPECT_EQ(page.Pixel(19, 19), clBlack);
        EXPECT_NE(page.Pixel(20, 20), clBlack);
        // ... the footer's the top of the bottom margin.
        const int footerTop = 480 - Margin;
        EXPECT_EQ(page.Pixel(599, footerTop), clBlack);
        EXPECT_NE(page.Pixel(599, footerTop - 1), clBlack);
    }
    EXPECT_EQ(bands[0], std::make_pair(600, Margin));
    EXPECT_EQ(bands[1], std::make_pair(600, Margin));
}

TEST_F(PrintPagesTest, StopPrintingFromAHeaderEndsAfterThatPage) {
    LoadHtml(Paragraphs(60));
    viewer->OnPrintHeader = [](TObject*, TCanvas*, int, int, int, bool& stop) { stop = true; };
    viewer->Print(1, 9999);
    EXPECT_EQ(OnlyJob().Pages.size(), 1u);
    EXPECT_EQ(OnlyJob().Calls.back(), "EndDoc");
}

TEST_F(PrintPagesTest, StopPrintingFromTheProgressEvent) {
    LoadHtml(Paragraphs(60));
    std::vector<int> seen;
    viewer->OnPageProgress = [&](TObject*, int n, bool& stop) {
        seen.push_back(n);
        if (n == 2) stop = true;
    };
    viewer->Print(1, 9999);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 1, 2}));
    EXPECT_EQ(OnlyJob().Pages.size(), 2u);
    // The event belonged to that run only.
    EXPECT_FALSE(viewer->OnPageProgress);
}

TEST_F(PrintPagesTest, EveryEarlyExitClearsTheProgressEvent) {
    for (bool busy : {true, false}) {
        SCOPED_TRACE(busy ? "busy" : "empty document");
        if (!busy) viewer->Clear();
        if (busy) LoadHtml(Paragraphs(3));
        viewer->SetProcessing(busy);
        std::vector<int> seen;
        viewer->OnPageProgress = [&](TObject*, int n, bool&) { seen.push_back(n); };
        viewer->Print(1, 9999);
        EXPECT_EQ(seen, std::vector<int>{0});
        EXPECT_FALSE(viewer->OnPageProgress);
        viewer->OnPageProgress = [&](TObject*, int n, bool&) { seen.push_back(n); };
        TMetaFilePrinter recorder(nullptr);
        EXPECT_EQ(viewer->PrintPreview(recorder), 0);
        EXPECT_FALSE(viewer->OnPageProgress);
        viewer->SetProcessing(false);
    }
    EXPECT_TRUE(PrintedJobs().empty());
}

TEST_F(PrintPagesTest, ADocumentEndingExactlyAtThePageEndHasNoEmptyPageAfterIt) {
    LoadHtml(Paragraphs(12));
    // The printed height of the document, laid out as a print does.
    std::unique_ptr<TSectionList> copy = TSectionList::CreateClone(*viewer->Document);
    copy->Printing = true;
    TCanvas measure;
    int maxWidth = 0, cursor = 0;
    const int docH = copy->Layout(&measure, 0, 600 - 2 * Margin, maxWidth, cursor);
    // A sheet whose text area is exactly that high.
    UseTestPrinters({SmallTestPrinter(docH + 2 * Margin)});
    viewer->Print(1, 9999);
    EXPECT_EQ(OnlyJob().Pages.size(), 1u);
    EXPECT_EQ(viewer->PrintPageNumber, 1);
}

TEST_F(PrintPagesTest, PrintingKeepsTheViewerBusy) {
    LoadHtml(Paragraphs(60));
    std::vector<bool> busy;
    viewer->OnPageProgress = [&](TObject*, int n, bool&) {
        if (n == 0) return;
        busy.push_back(viewer->Processing());
        // A load from a handler inside the run is refused: the document
        // being printed stays.
        LoadHtml("<P>Other</P>");
    };
    viewer->Print(1, 9999);
    ASSERT_FALSE(busy.empty());
    for (bool b : busy) EXPECT_TRUE(b);
    EXPECT_FALSE(viewer->Processing());
    EXPECT_GE(OnlyJob().Pages.size(), 3u);
}

TEST_F(PrintPagesTest, APrinterErrorReachesTheCallerAfterTheCleanUp) {
    TTestPrinterSpec s = SmallTestPrinter();
    s.FailStart = true;
    UseTestPrinters({s});
    LoadHtml(Paragraphs(5));
    viewer->OnPageProgress = [](TObject*, int, bool&) {};
    EXPECT_THROW(viewer->Print(1, 9999), EPrinter);
    EXPECT_FALSE(viewer->OnPageProgress);
    EXPECT_FALSE(viewer->Processing());
    EXPECT_EQ(viewer->PrintPageNumber, 0);
}

}  // namespace
