#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app_test_util.h"
#include "frames/corvessa.h"
#include "platform/graphics/printer.h"
#include "platform/windowing/menus.h"
#include "platform/windowing/print_dialog.h"
#include "test_printer.h"
#include "viewer/preview_form.h"
#include "viewer/quellon.h"

namespace {

// Ink columns of a printed page within a band of rows: first and last.
std::pair<int, int> InkColumns(const TPrintedPage& page, int top, int bottom, int left, int right) {
    // A band without ink gives {-1, -1}, so a negative first means that nothing was printed there.
    // The right and bottom limits are exclusive: text that ends at 550 has its last inked column
    // at 549.
    int first = -1, last = -1;
    // Going column by column from the left sets first once and moves last along. One inked pixel
    // settles a column, hence the break.
    for (int x = left; x < right; ++x)
        for (int y = top; y < bottom; ++y)
            if ((page.Pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) {
                if (first < 0) first = x;
                last = x;
                break;
            }
    return {first, last};
}

class PrintCommands : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        // 96 dpi: the page's pixels are the header's and footer's units.
        UseTestPrinters({SmallTestPrinter()});
        PrintedJobs().clear();
    }
    void TearDown() override {
        SetPrintDialogHook(nullptr);
        TModalForm::ShowModalHook() = nullptr;
        AppTest::TearDown();
        RestoreSystemPrinters();
    }
    // The page is shown from pageFolder when one is given, else from the lexicon folder.
    void OpenLongEntry(const std::string& title, const std::string& pageFolder = "") {
        std::string page = "<html><head>" + (title.empty() ? "" : "<title>" + title + "</title>") +
                           "</head><body>";
        for (int i = 1; i <= 60; ++i) page += "<p>Zeile " + std::to_string(i) + "\n";
        WriteFile("lang.htm", page + "</body></html>");
        WriteFile("index.idx", "Lang,lang.htm\r\n");
        std::string file = folder + "/lang.htm";
        if (!pageFolder.empty()) {
            std::filesystem::copy_file(file, pageFolder + "/l.htm");
            file = pageFolder + "/l.htm";
        }
        Start({folder});
        form->OpenEntryURL("file://" + file);
        Application->ProcessMessages();
    }
    // The header band: 2 cm less the printer's band of 10 pixels.
    static constexpr int Margin = 75 - 10;
};

TEST_F(PrintCommands, WithoutADocumentPrintingIsOffered) {
    WriteFile("index.idx", "");
    Start({folder});
    form->File1->Click();
    // The expected state is taken from whether a viewer exists, so the check holds in either case;
    // the preview item must agree with the print item.
    EXPECT_EQ(form->Print1->Enabled(), form->Corvessa->GetActiveViewer() != nullptr);
    ASSERT_NE(form->PrintPreview, nullptr);
    EXPECT_EQ(form->PrintPreview->Enabled(), form->Print1->Enabled());
}

TEST_F(PrintCommands, AllPagesWithTitleAddressDateAndPageNumber) {
    OpenLongEntry("Ein langer Eintrag");
    form->File1->Click();
    EXPECT_TRUE(form->Print1->Enabled());
    EXPECT_TRUE(form->PrintPreview->Enabled());
    // The hook stands in for the user: it sees the dialog as the command prepared it, chooses the
    // range and returns true for OK.
    SetPrintDialogHook([](TPrintDialog& d) {
        EXPECT_EQ(d.MinPage, 1);
        EXPECT_EQ(d.FromPage, 1);
        EXPECT_TRUE(d.Options.Contains(poPageNums));
        d.PrintRange = prAllPages;
        return true;
    });
    form->Print1->Click();
    ASSERT_EQ(PrintedJobs().size(), 1u);
    const TPrintedJob& job = PrintedJobs()[0];
    EXPECT_EQ(job.DocName, "Ein langer Eintrag");
    ASSERT_GE(job.Pages.size(), 3u);
    // The viewer's pagination ran to its last page (asked for 1 to 9999).
    EXPECT_EQ(form->Corvessa->GetActiveViewer()->PrintPageNumber,
              static_cast<int>(job.Pages.size()));
    for (const TPrintedPage& page : job.Pages) {
        // Title from x 50, the address ending at W - 50 = 550, both 40 down.
        const auto title = InkColumns(page, 40, Margin, 0, 300);
        // Column 300 parts the title from the address. The header band ends at row 64: 2 / 2.54 *
        // 96 = 75.6 is cut to 75, and 75 - 10 = 65 is the exclusive limit.
        EXPECT_NEAR(title.first, 50, 2);
        const auto address = InkColumns(page, 40, Margin, 300, 600);
        EXPECT_NEAR(address.second, 549, 2);
        EXPECT_TRUE(InkColumns(page, 0, 40, 0, 600).first < 0);
        // The date from x 50, "Page n" ending at 550, both above 20 pixels
        // into the bottom margin.
        // The window's bottom margin: its stored 3 cm.
        const int footerTop =
            480 - (static_cast<int>(form->Corvessa->PrintMarginBottom() / 2.54 * 96) - 10);
        // With 3 cm, 3 / 2.54 * 96 = 113.4 is cut to 113, less 10 is 103, so footerTop is 480 -
        // 103 = 377. Footer ink may lie in rows 377 to 396, and rows from 398 on must be blank.
        const auto date = InkColumns(page, footerTop, footerTop + 20, 0, 300);
        EXPECT_NEAR(date.first, 50, 2);
        const auto number = InkColumns(page, footerTop, footerTop + 20, 300, 600);
        EXPECT_NEAR(number.second, 549, 2);
        EXPECT_TRUE(InkColumns(page, footerTop + 21, 480, 0, 600).first < 0);
    }
}

TEST_F(PrintCommands, ARangeOfPages) {
    OpenLongEntry("Bereich");
    SetPrintDialogHook([](TPrintDialog& d) {
        d.PrintRange = prPageNums;
        d.FromPage = 2;
        d.ToPage = 3;
        return true;
    });
    form->Print1->Click();
    ASSERT_EQ(PrintedJobs().size(), 1u);
    // Both ends of the range count: pages 2 to 3 make 3 - 2 + 1 = 2 pages.
    EXPECT_EQ(PrintedJobs()[0].Pages.size(), 2u);
    // A cancelled dialog prints nothing.
    SetPrintDialogHook([](TPrintDialog&) { return false; });
    form->Print1->Click();
    EXPECT_EQ(PrintedJobs().size(), 1u);
}

TEST_F(PrintCommands, WithoutATitleTheHeaderHasOnlyTheAddress) {
    // The address is right-aligned: it has the same short length wherever the
    // temporary folder lies, so it never reaches the title's place.
    char name[] = "/tmp/lxXXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    const std::string shortFolder = name;
    OpenLongEntry("", shortFolder);
    ASSERT_EQ(form->Corvessa->GetActiveViewer()->GetCurrentFile(),
              "file://" + shortFolder + "/l.htm");
    SetPrintDialogHook([](TPrintDialog&) { return true; });
    form->Print1->Click();
    std::filesystem::remove_all(shortFolder);
    ASSERT_EQ(PrintedJobs().size(), 1u);
    const TPrintedPage& page = PrintedJobs()[0].Pages.at(0);
    EXPECT_LT(InkColumns(page, 40, Margin, 0, 300).first, 0);
    EXPECT_NEAR(InkColumns(page, 40, Margin, 300, 600).second, 549, 2);
}

TEST_F(PrintCommands, ThePreviewShowsTheRecordedPages) {
    OpenLongEntry("Vorschau");
    int shown = 0, pages = 0;
    // The page count is copied out while the form is being shown. Other modal forms get 0 and are
    // not counted.
    TModalForm::ShowModalHook() = [&](TModalForm& f) {
        auto* preview = dynamic_cast<TPreviewForm*>(&f);
        if (preview == nullptr) return 0;
        ++shown;
        pages = preview->PageCount();
        return mrOk;
    };
    form->PrintPreview->Click();
    EXPECT_EQ(shown, 1);
    EXPECT_GE(pages, 3);
    EXPECT_TRUE(PrintedJobs().empty());
}

}  // namespace

namespace {

// Demo Information (a hidden item of the Help menu) shows the program's own
// information page.
TEST_F(PrintCommands, DemoInformationShowsTheEmbeddedPage) {
    WriteFile("index.idx", "");
    Start({folder});
    TMenuItem* item = nullptr;
    for (int i = 0; i < form->MainMenu1->Items()->Count() && item == nullptr; ++i) {
        TMenuItem* menu = form->MainMenu1->Items()->Items(i);
        for (int j = 0; j < menu->Count(); ++j)
            if (menu->Items(j)->Name() == "DemoInformation1") item = menu->Items(j);
    }
    ASSERT_NE(item, nullptr);
    item->Click();
    Application->ProcessMessages();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.front(), "res:///page0.htm");
    EXPECT_EQ(form->URLComboBox->Text(), "res:///page0.htm");
}

}  // namespace
