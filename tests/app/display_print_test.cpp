// Printing from the main window on a real X server, worked as a person works
// it: keys and clicks come from xdotool through the X server, the print
// dialog is the program's own, the file is named by typing it or through
// the save dialog (answered by its hook), and the PDF written is read back
// with poppler's tools. Offscreen these tests skip.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app_test_util.h"
#include "platform/graphics/printer.h"
#include "platform/windowing/dialogs.h"
#include "platform/windowing/menus.h"
#include "viewer/display_util.h"
#include "x_input.h"

namespace {

// The output of a command (no input of the test reaches its line but paths
// the test made).
std::string Output(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

class DisplayWindowPrint : public AppTest {
  protected:
    void SetUp() override {
        if (!display_test::OnADisplay()) GTEST_SKIP() << "runs on an X display only";
        for (const char* tool : {"xdotool", "import", "pdfinfo", "pdftotext"})
            if (!display_test::OnPath(tool)) GTEST_SKIP() << "needs " << tool;
        AppTest::SetUp();
        setUp = true;
        // A printer of the system's kind (it keeps its pages) and the PDF printer.
        TTestPrinterSpec laser;
        laser.Name = "Laser";
        TTestPrinterSpec pdf;
        pdf.Name = PdfPrinterName;
        UseTestPrinters({laser, pdf});
        Printer().PdfFileName.clear();
        PrintedJobs().clear();
        WriteLexicon({"Aal,aal.htm"});
        Start({folder, "Aal"});
        form->SetBounds(0, 0, 850, 600);
        test_input::ActivateWindow(form.get());
        x_input::Pump(300);
        out = UniqueTempPath("printed") + "/eintrag.pdf";
        std::filesystem::create_directories(std::filesystem::path(out).parent_path());
    }
    void TearDown() override {
        if (!setUp) return;
        SetFileDialogHook(nullptr);
        std::filesystem::remove_all(std::filesystem::path(out).parent_path());
        AppTest::TearDown();
        Printer().PdfFileName.clear();
        RestoreSystemPrinters();
    }
    // Input that opens "&Drucken" from the "&Datei" menu.
    std::string OpenPrintDialog() const {
        return x_input::MoveCommand(Point(form->Left() + 20, form->Top() + 10)) +
               "xdotool click 1; sleep 0.4; xdotool key d; sleep 0.8; ";
    }
    std::string Screenshot(const std::string& name) const {
        return display_test::ScreenshotPath(folder, name);
    }
    // The PDF written holds one page with the entry, its title and address.
    void ExpectTheEntryPrinted() {
        ASSERT_TRUE(std::filesystem::exists(out)) << out;
        EXPECT_NE(Output("pdfinfo '" + out + "'").find("Pages:           1"), std::string::npos);
        const std::string text = Output("pdftotext '" + out + "' -");
        EXPECT_NE(text.find("aal.htm"), std::string::npos) << text;
        EXPECT_NE(text.find("Page 1"), std::string::npos) << text;
        EXPECT_TRUE(PrintedJobs().empty()) << "the printer not chosen printed";
        EXPECT_TRUE(messages.empty());
    }
    bool setUp = false;
    std::string out;
};

// The dialog shows the current printer; Cancel leaves everything as it was;
// choosing print to file and typing a name, then Enter, writes that file.
TEST_F(DisplayWindowPrint, PrintToAFileWritesTheFileTheUserTyped) {
    const std::string shot = Screenshot("print-dialog");
    ASSERT_TRUE(x_input::Script(OpenPrintDialog() + "import -window root '" + shot +
                                "'; xdotool key alt+n Down alt+f; xdotool type --delay 20 '" + out +
                                "'; sleep 0.2; xdotool key Escape"));
    EXPECT_GT(std::filesystem::file_size(shot), 1000u);
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_EQ(Printer().PrinterIndex(), 0);
    EXPECT_TRUE(Printer().PdfFileName.empty());
    EXPECT_TRUE(PrintedJobs().empty());

    const std::string named = Screenshot("print-dialog-to-file");
    ASSERT_TRUE(x_input::Script(OpenPrintDialog() + "xdotool key alt+n Down alt+f; " +
                                "xdotool type --delay 20 '" + out + "'; sleep 0.3; " +
                                "import -window root '" + named + "'; xdotool key Return"));
    ASSERT_TRUE(x_input::PumpUntil([&] { return std::filesystem::exists(out); }));
    x_input::Pump(300);
    EXPECT_EQ(Printer().Printers()[Printer().PrinterIndex()], PdfPrinterName);
    EXPECT_EQ(Printer().PdfFileName, out);
    ExpectTheEntryPrinted();
}

// Browse asks for the file through the save dialog; the dialog's OK prints
// there, and the printer chosen before is not used.
TEST_F(DisplayWindowPrint, PrintToAFileWritesTheFileNamedInTheSaveDialog) {
    int asked = 0;
    SetFileDialogHook([&](TFileDialogRequest& r) {
        ++asked;
        EXPECT_EQ(r.Kind, fdSave);
        r.FileName = out;
        return true;
    });
    ASSERT_TRUE(x_input::Script(OpenPrintDialog() +
                                "xdotool key alt+n Down alt+b; sleep 0.3; xdotool key Return"));
    ASSERT_TRUE(x_input::PumpUntil([&] { return std::filesystem::exists(out); }));
    x_input::Pump(300);
    EXPECT_EQ(asked, 1);
    ExpectTheEntryPrinted();
}

// Choosing the printer prints there, and no file is written.
TEST_F(DisplayWindowPrint, ThePrinterChosenPrintsAndNoFileIsWritten) {
    ASSERT_TRUE(x_input::Script(OpenPrintDialog() + "xdotool key Return"));
    ASSERT_TRUE(x_input::PumpUntil([&] { return !PrintedJobs().empty(); }));
    x_input::Pump(300);
    ASSERT_EQ(PrintedJobs().size(), 1u);
    EXPECT_EQ(PrintedJobs()[0].Pages.size(), 1u);
    EXPECT_GT(PrintedJobs()[0].Pages[0].InkCount(), 100);
    EXPECT_TRUE(std::filesystem::is_empty(std::filesystem::path(out).parent_path()));
}

}  // namespace
