// A long lexicon entry printed for real: to the PDF printer, with a header
// and a footer, then turned into pictures by pdftoppm and looked at.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/graphics/printer.h"
#include "viewer_test_util.h"

namespace {

constexpr int Dpi = 60;  // of the pictures pdftoppm makes

class PrintPdfTest : public ViewerTest {
  protected:
    void SetUp() override {
        ViewerTest::SetUp();
        RestoreSystemPrinters();
        const int pdf = Printer().Printers().IndexOf(PdfPrinterName);
        ASSERT_GE(pdf, 0);
        Printer().SetPrinterIndex(pdf);
        savedFile_ = Printer().PdfFileName;
        Printer().PdfFileName = (dir / "eintrag.pdf").string();
    }
    void TearDown() override {
        Printer().PdfFileName = savedFile_;
        Printer().Reload();
        ViewerTest::TearDown();
    }
    std::string savedFile_;
};

struct InkBox {
    int left = -1, top = -1, right = -1, bottom = -1;
};

InkBox InkIn(const QImage& image, int top, int bottom) {
    InkBox box;
    for (int y = top; y < bottom && y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            if (qRed(c) > 160 && qGreen(c) > 160 && qBlue(c) > 160) continue;
            if (box.top < 0) box.top = y;
            box.bottom = y;
            if (box.left < 0 || x < box.left) box.left = x;
            if (x > box.right) box.right = x;
        }
    return box;
}

TEST_F(PrintPdfTest, LongEntryWithHeaderAndFooter) {
    if (std::system("command -v pdftoppm >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    viewer->LoadHTMLFile(LEX_FIXTURES_DIR "/print/langer_eintrag.htm");
    ASSERT_EQ(viewer->GetTitle(), "Tiere des Waldes im Jahreslauf");
    int headerW = 0;
    viewer->OnPrintHeader = [&](TObject*, TCanvas* canvasPtr, int, int w, int, bool&) {
        TCanvas& canvas = *canvasPtr;
        headerW = w;
        canvas.Font().SetName("Arial");
        canvas.Font().SetSize(8);
        canvas.Brush().SetStyle(bsClear);
        canvas.TextOut(50, 40, viewer->GetTitle());
        SetTextAlign(canvas.Handle(), TA_RIGHT | TA_TOP);
        canvas.TextOut(w - 50, 40, "file:///lexikon/langer_eintrag.htm");
    };
    viewer->OnPrintFooter = [&](TObject*, TCanvas* canvasPtr, int n, int w, int, bool&) {
        TCanvas& canvas = *canvasPtr;
        canvas.Font().SetName("Arial");
        canvas.Font().SetSize(8);
        SetTextAlign(canvas.Handle(), TA_RIGHT | TA_BOTTOM);
        canvas.TextOut(w - 50, 20, "Page " + std::to_string(n));
    };
    viewer->Print(1, 9999);
    const int pages = viewer->PrintPageNumber;
    ASSERT_GE(pages, 3);
    const std::filesystem::path pdf = dir / "eintrag.pdf";
    ASSERT_TRUE(std::filesystem::exists(pdf));
    const std::string command = "pdftoppm -r " + std::to_string(Dpi) + " -png '" + pdf.string() +
                                "' '" + (dir / "page").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    int found = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().extension() == ".png") ++found;
    EXPECT_EQ(found, pages);
    if (const char* keep = std::getenv("LEX_KEEP_PRINT_PAGES"))
        std::filesystem::copy(dir, keep,
                              std::filesystem::copy_options::overwrite_existing |
                                  std::filesystem::copy_options::recursive);

    // The PDF printer's sheet: A4 at 600 dpi with bands of 1/6 inch.
    const double toPicture = Dpi / 600.0;
    const int band = 100;
    const int pageW = 4961 - 2 * band;
    EXPECT_NEAR(headerW, pageW * 96 / 600, 1);
    // Where the header's text must stand on the page, in picture pixels:
    // its left edge 50 screen pixels into the printable area, its top 40
    // pixels down (plus the font's leading), the address ending 50 pixels
    // before the right edge.
    const double unit = 600.0 / 96.0;
    const int headerLeft = int((band + 50 * unit) * toPicture);
    const int headerTop = int((band + 40 * unit) * toPicture);
    const int headerRight = int((band + (headerW - 50) * unit) * toPicture);
    // The top margin ends 2 cm below the paper's edge.
    const int marginTop = int(2.0 / 2.54 * Dpi);
    for (int n = 1; n <= pages; ++n) {
        SCOPED_TRACE("page " + std::to_string(n));
        char name[32];
        std::snprintf(name, sizeof name, "page-%d.png", n);
        QImage image((dir / name).string().c_str());
        ASSERT_FALSE(image.isNull());
        EXPECT_NEAR(image.width(), 496, 1);
        EXPECT_NEAR(image.height(), 702, 1);
        const InkBox header = InkIn(image, 0, marginTop);
        EXPECT_NEAR(header.left, headerLeft, 2);
        EXPECT_NEAR(header.top, headerTop, 3);
        EXPECT_NEAR(header.right, headerRight, 2);
        EXPECT_LT(header.bottom, marginTop);
        // The footer's page number ends 20 pixels below the bottom margin's top.
        const int footerTop = image.height() - marginTop;
        const InkBox footer = InkIn(image, footerTop, image.height());
        EXPECT_NEAR(footer.right, headerRight, 2);
        EXPECT_NEAR(footer.bottom, footerTop + int(20 * unit * toPicture), 3);
        // The text starts below the top margin.
        const InkBox text = InkIn(image, marginTop, footerTop);
        EXPECT_GE(text.top, marginTop);
        EXPECT_GE(text.left, int(2.0 / 2.54 * Dpi) - 1);
    }
}

}  // namespace
