// The print dialog's choice apart from its widgets: which printers it offers,
// when it lets the user print, the file asked for through the save dialog,
// and what confirming leaves in the printer object. And the PDF printer,
// which writes only a file the user named.
#include "platform/windowing/print_choice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/graphics/printer.h"
#include "platform/windowing/application.h"
#include "platform/windowing/dialogs.h"
#include "platform/windowing/print_dialog.h"
#include "test_temp.h"

namespace {

class PrintChoiceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        TApplication::Initialize();
        TTestPrinterSpec laser;
        laser.Name = "Laser";
        TTestPrinterSpec pdf;
        pdf.Name = PdfPrinterName;
        UseTestPrinters({laser, pdf});
        savedFile = Printer().PdfFileName;
        Printer().PdfFileName.clear();
        dir = UniqueTempPath("print-choice");
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        SetFileDialogHook(nullptr);
        SetPrintDialogHook(nullptr);
        Printer().PdfFileName = savedFile;
        RestoreSystemPrinters();
        std::filesystem::remove_all(dir);
    }
    std::string savedFile;
    std::string dir;
};

TEST_F(PrintChoiceTest, TheDialogOffersThePrintersWithTheCurrentOneChosen) {
    Printer().SetPrinterIndex(0);
    const TPrintChoice choice = TPrintChoice::FromPrinter();
    EXPECT_EQ(choice.Printers, (std::vector<std::string>{"Laser", PdfPrinterName}));
    EXPECT_EQ(choice.Index, 0);
    EXPECT_EQ(choice.Caption(0), "Laser");
    EXPECT_EQ(choice.Caption(1), "Print to file (PDF)");
    EXPECT_EQ(choice.Caption(2), "");
    EXPECT_FALSE(choice.ToFile());
    EXPECT_TRUE(choice.CanPrint());
}

// Printing to a file needs a file the user named; a printer needs nothing more.
TEST_F(PrintChoiceTest, PrintingToAFileWaitsForItsName) {
    struct Case {
        int index;
        const char* file;
        bool canPrint;
    };
    const Case cases[] = {
        {0, "", true},        {1, "", false},  {1, "   ", false},
        {1, "out.pdf", true}, {-1, "", false}, {5, "out.pdf", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.index) + " '" + c.file + "'");
        TPrintChoice choice = TPrintChoice::FromPrinter();
        choice.Index = c.index;
        choice.FileName = c.file;
        EXPECT_EQ(choice.CanPrint(), c.canPrint);
        EXPECT_EQ(choice.ToFile(), c.index == 1);
    }
}

TEST_F(PrintChoiceTest, BrowseAsksForTheFileThroughTheSaveDialog) {
    std::vector<TFileDialogRequest> asked;
    std::string answer = dir + "/named.pdf";
    bool confirm = true;
    SetFileDialogHook([&](TFileDialogRequest& r) {
        asked.push_back(r);
        r.FileName = answer;
        return confirm;
    });
    TPrintChoice choice = TPrintChoice::FromPrinter();
    choice.Index = 1;
    choice.FileName = "start.pdf";
    ASSERT_TRUE(choice.Browse());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].Kind, fdSave);
    EXPECT_EQ(asked[0].FileName, "start.pdf");
    EXPECT_EQ(asked[0].Filter, "PDF files|*.pdf|all files|*.*");
    EXPECT_EQ(choice.FileName, answer);
    // Cancelled, the name stays as it was.
    confirm = false;
    EXPECT_FALSE(choice.Browse());
    EXPECT_EQ(choice.FileName, answer);
    // Nothing reaches the printer object before the choice is applied.
    EXPECT_EQ(Printer().PrinterIndex(), 0);
    EXPECT_EQ(Printer().PdfFileName, "");
}

TEST_F(PrintChoiceTest, ApplyMakesTheChoiceThePrinterObjects) {
    const std::filesystem::path start = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    TPrintChoice choice = TPrintChoice::FromPrinter();
    choice.Index = 1;
    choice.FileName = "relative.pdf";
    choice.Apply();
    std::filesystem::current_path(start);
    EXPECT_EQ(Printer().PrinterIndex(), 1);
    // The file stays where it was named, whatever the current folder becomes.
    EXPECT_EQ(Printer().PdfFileName, (std::filesystem::path(dir) / "relative.pdf").string());

    // A printer chosen leaves the file as it was.
    choice.Index = 0;
    choice.FileName = "other.pdf";
    choice.Apply();
    EXPECT_EQ(Printer().PrinterIndex(), 0);
    EXPECT_EQ(Printer().PdfFileName, (std::filesystem::path(dir) / "relative.pdf").string());
}

// Headless, with no one to ask, the dialog confirms only what can print.
TEST_F(PrintChoiceTest, HeadlessTheDialogConfirmsOnlyWhatCanPrint) {
    TPrintDialog dialog(nullptr);
    Printer().SetPrinterIndex(0);
    EXPECT_TRUE(dialog.Execute());
    Printer().SetPrinterIndex(1);
    EXPECT_FALSE(dialog.Execute());
    Printer().PdfFileName = dir + "/named.pdf";
    EXPECT_TRUE(dialog.Execute());
    UseTestPrinters({});
    EXPECT_FALSE(dialog.Execute());
}

// The PDF printer writes the file named, and without one writes nothing.
TEST_F(PrintChoiceTest, ThePdfPrinterWritesOnlyTheFileNamed) {
    const std::string file = dir + "/page.pdf";
    const auto print = [] {
        HDC dc = CreateDC("", PdfPrinterName, "", nullptr);
        EXPECT_NE(dc, nullptr);
        if (dc == nullptr) return false;
        const bool started = StartDoc(dc, DOCINFO{"Page", ""}) > 0;
        if (started) {
            StartPage(dc);
            Rectangle(dc, 100, 100, 400, 300);
            EndPage(dc);
            EndDoc(dc);
        }
        DeleteDC(dc);
        return started;
    };
    EXPECT_FALSE(print());
    EXPECT_TRUE(std::filesystem::is_empty(dir));
    EXPECT_TRUE(TPrinter().PdfFileName.empty());

    Printer().PdfFileName = file;
    ASSERT_TRUE(print());
    std::ifstream in(file, std::ios::binary);
    std::string head(5, '\0');
    in.read(head.data(), 5);
    EXPECT_EQ(head, "%PDF-");
}

}  // namespace
