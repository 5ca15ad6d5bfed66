#include "platform/windowing/print_choice.h"

#include <filesystem>
#include <system_error>

#include "platform/graphics/printer.h"
#include "platform/windowing/dialogs.h"

TPrintChoice TPrintChoice::FromPrinter() {
    TPrintChoice choice;
    const TStrings& printers = Printer().Printers();
    for (int i = 0; i < printers.Count(); ++i) choice.Printers.push_back(printers[i]);
    choice.Index = Printer().PrinterIndex();
    choice.FileName = Printer().PdfFileName;
    return choice;
}

std::string TPrintChoice::Caption(int i) const {
    if (i < 0 || i >= static_cast<int>(Printers.size())) return "";
    return Printers[size_t(i)] == PdfPrinterName ? "Print to file (PDF)" : Printers[size_t(i)];
}

bool TPrintChoice::ToFile() const {
    return Index >= 0 && Index < static_cast<int>(Printers.size()) &&
           Printers[size_t(Index)] == PdfPrinterName;
}

bool TPrintChoice::CanPrint() const {
    if (Index < 0 || Index >= static_cast<int>(Printers.size())) return false;
    return !ToFile() || FileName.find_first_not_of(' ') != std::string::npos;
}

bool TPrintChoice::Browse() {
    TSaveDialog dialog(nullptr);
    dialog.Title = "Print to file";
    dialog.Filter = "PDF files|*.pdf|all files|*.*";
    dialog.FileName = FileName;
    if (!dialog.Execute() || dialog.FileName.empty()) return false;
    FileName = dialog.FileName;
    return true;
}

void TPrintChoice::Apply() const {
    if (Index < 0 || Index >= Printer().Printers().Count()) return;
    Printer().SetPrinterIndex(Index);
    if (!ToFile()) return;
    // The file as named, against the folder current now: the program
    // changes its current folder later, the file stays where it was meant.
    std::error_code error;
    const std::filesystem::path file = std::filesystem::absolute(FileName, error);
    Printer().PdfFileName = error ? FileName : file.string();
}
