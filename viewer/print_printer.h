#pragma once

#include <memory>
#include <string>

#include "platform/graphics/canvas.h"
#include "platform/graphics/printer.h"

class TqvPrinter;

// The canvas of the viewer's own printer object: it takes the printer's
// context when first used and refuses to draw outside a job.
class TPrinterCanvas : public TCanvas {
  public:
    explicit TPrinterCanvas(TqvPrinter* printer);
    // The handle is given up (the context is about to go) or taken anew.
    void Detach() { SetHandle(nullptr); }
    void Refresh(HDC dc) { SetHandle(dc); }
    TqvPrinter* Printer;

  protected:
    void CreateHandle() override;
    void Changing() override;
};

// The printer object the viewer prints through: one print job on a context
// of its own, opened on the printer chosen in the platform's printer object.
class TqvPrinter {
  public:
    TqvPrinter();
    ~TqvPrinter();
    TqvPrinter(const TqvPrinter&) = delete;
    TqvPrinter& operator=(const TqvPrinter&) = delete;

    void BeginDoc();
    void NewPage();
    void EndDoc();
    void Abort();
    TPrinterCanvas* GetCanvas();
    int GetPageWidth();
    int GetPageHeight();
    // 0 no context, 1 an information context, 2 a device context.
    void SetState(int state);
    void CheckPrinting(bool expected);
    // The job's abort procedure: keeps the program's windows alive, and
    // answers false once the current printer object was aborted.
    static bool PrinterAbortProc(HDC dc, int code);

    std::unique_ptr<TPrinterCanvas> Canvas;
    int PageNumber = 0;
    std::string Title;
    bool Printing = false;
    bool Aborted = false;
    int State = 0;
    HDC DC = nullptr;
    // The copy of the printer's settings the context was opened with.
    std::unique_ptr<DEVMODE> DevMode;
    // The document name the job was started with (for tests).
    std::string DocName;

  private:
    void OpenContext(int state);
};

// The process's current printer object: made on first use.
TqvPrinter* qvPrinter();
// Installs p as the current printer object and answers the previous one (not freed).
TqvPrinter* SetqvPrinter(TqvPrinter* p);
