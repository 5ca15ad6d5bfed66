#include "platform/windowing/print_dialog.h"

#include <QGuiApplication>
#include <QPrintDialog>
#include <QPrinter>

#include "platform/graphics/printer.h"

namespace {
TPrintDialogHook& Hook() {
    static TPrintDialogHook hook;
    return hook;
}
}  // namespace

void SetPrintDialogHook(TPrintDialogHook hook) {
    Hook() = std::move(hook);
}

bool TPrintDialog::Execute() {
    if (Hook()) return Hook()(*this);
    if (QGuiApplication::platformName() == "offscreen" ||
        QGuiApplication::platformName() == "minimal")
        return true;
    // The system's dialog over the printer chosen now; its choice becomes the
    // printer object's.
    QPrinter printer;
    const int index = Printer().PrinterIndex();
    if (index >= 0 && Printer().Printers()[index] != PdfPrinterName)
        printer.setPrinterName(QString::fromStdString(Printer().Printers()[index]));
    else {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromLocal8Bit(Printer().PdfFileName.c_str()));
    }
    QPrintDialog dialog(&printer);
    QAbstractPrintDialog::PrintDialogOptions options;
    if (Options.Contains(poPageNums)) options |= QAbstractPrintDialog::PrintPageRange;
    if (Options.Contains(poSelection)) options |= QAbstractPrintDialog::PrintSelection;
    if (Options.Contains(poPrintToFile)) options |= QAbstractPrintDialog::PrintToFile;
    dialog.setOptions(options);
    dialog.setMinMax(MinPage, MaxPage > 0 ? MaxPage : 9999);
    printer.setFromTo(0, 0);
    if (dialog.exec() != QDialog::Accepted) return false;
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        Printer().SetPrinterIndex(Printer().Printers().IndexOf(PdfPrinterName));
        if (!printer.outputFileName().isEmpty())
            Printer().PdfFileName = printer.outputFileName().toLocal8Bit().toStdString();
    } else {
        const int chosen = Printer().Printers().IndexOf(printer.printerName().toStdString());
        if (chosen >= 0) Printer().SetPrinterIndex(chosen);
    }
    if (dialog.printRange() == QAbstractPrintDialog::PageRange) {
        PrintRange = prPageNums;
        FromPage = printer.fromPage();
        ToPage = printer.toPage();
    } else {
        PrintRange = prAllPages;
    }
    return true;
}
