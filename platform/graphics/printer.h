#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/gdi.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/string_list.h"

// Print jobs and the class library's printer object. Printers are the
// system's (CUPS) and always "PDF", a printer that writes a PDF file, so that
// printing works on any machine. Tests install printers of their own that
// keep every page as a picture and every job call in a log.

class EPrinter : public Exception {
  public:
    using Exception::Exception;
};

// The name of the printer that writes PDF files.
extern const char* const PdfPrinterName;

// A printer's settings handed from the printer object to a new context.
struct DEVMODE {
    std::string dmDeviceName;
    // The PDF printer's file; empty: the printer object's PdfFileName.
    std::string OutputFile;
};

struct DOCINFO {
    std::string lpszDocName;
    std::string lpszOutput;  // a file to print into instead of the device; empty: none
};

// Called after each page's output; false cancels the job.
using ABORTPROC = std::function<bool(HDC dc, int code)>;

// A context on a printer: CreateDC can print, CreateIC only answers the
// printer's caps. nullptr for a device that does not exist. DeleteDC frees
// either.
HDC CreateDC(const std::string& driver, const std::string& device, const std::string& port,
             const DEVMODE* devMode);
HDC CreateIC(const std::string& driver, const std::string& device, const std::string& port,
             const DEVMODE* devMode);
bool IsPrinterDC(HDC dc);

// The job calls; each answers a value > 0 on success, <= 0 on failure.
int SetAbortProc(HDC dc, ABORTPROC proc);
int StartDoc(HDC dc, const DOCINFO& info);
int StartPage(HDC dc);
int EndPage(HDC dc);
int EndDoc(HDC dc);
int AbortDoc(HDC dc);

// The class library's printer object: the list of printers, the one chosen,
// and an information context on it.
class TPrinter {
  public:
    TPrinter();
    ~TPrinter();
    const TStrings& Printers();
    // -1 when there is no printer at all.
    int PrinterIndex();
    void SetPrinterIndex(int index);
    // The chosen printer's device, driver, port and settings (owned by the
    // printer object; nullptr when there is no printer).
    void GetPrinter(std::string& device, std::string& driver, std::string& port,
                    const DEVMODE*& devMode);
    // An information context on the chosen printer, owned by the printer object.
    HDC Handle();
    // The printable area in printer pixels.
    int PageWidth();
    int PageHeight();
    // Reads the list of printers again; the first, or the system's default, is chosen.
    void Reload();
    // Where the PDF printer writes: the file the user named in the print
    // dialog. Empty (at start): a job on the PDF printer fails to start.
    std::string PdfFileName;

  private:
    void Refresh();
    TStringList printers_;
    std::vector<DEVMODE> modes_;
    int index_ = -1;
    bool listed_ = false;
    HDC ic_ = nullptr;
    int icIndex_ = -1;
};

TPrinter& Printer();

// ---- Printers for tests --------------------------------------------------------

struct TTestPrinterSpec {
    std::string Name = "Test";
    int DpiX = 150;
    int DpiY = 150;
    int PaperWidth = 1240;  // A4 at 150 dpi
    int PaperHeight = 1754;
    int OffsetX = 25;
    int OffsetY = 25;
    int PageWidth = 1190;  // printable area
    int PageHeight = 1704;
    // StartDoc fails, as on a printer that is gone.
    bool FailStart = false;
};

// One page a test printer received, at the printer's resolution (printable area).
class TPrintedPage {
  public:
    int Width() const;
    int Height() const;
    TColor Pixel(int x, int y) const;
    // Pixels whose colour is not white.
    int InkCount() const;
    bool SavePng(const std::string& fileName) const;
    struct Data;
    std::shared_ptr<Data> data;
};

struct TPrintedJob {
    std::string DocName;
    // "StartDoc", "StartPage", "EndPage", "EndDoc", "AbortDoc" in order.
    std::vector<std::string> Calls;
    std::vector<TPrintedPage> Pages;
};

// Replaces the printer list by these printers (the system's and PDF come
// back with RestoreSystemPrinters); an empty list means no printer installed.
// One named PdfPrinterName is the real PDF printer, writing PdfFileName.
void UseTestPrinters(const std::vector<TTestPrinterSpec>& printers);
void RestoreSystemPrinters();
// The jobs the test printers received, oldest first.
std::vector<TPrintedJob>& PrintedJobs();
