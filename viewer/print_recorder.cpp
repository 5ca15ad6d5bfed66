// The page recorder: a print run's pages kept as metafiles for the preview.
#include "viewer/print_recorder.h"

#include "platform/graphics/printer.h"
#include "platform/graphics/screen.h"

TMetaFilePrinter::TMetaFilePrinter(TComponent* owner) : TComponent(owner) {}

TMetaFilePrinter::~TMetaFilePrinter() {
    FreePages();
}

void TMetaFilePrinter::FreePages() {
    Canvas.reset();
    Pages.clear();
}

TMetafileCanvas* TMetaFilePrinter::GetCanvas() {
    PageUsed = true;
    return Canvas.get();
}

void TMetaFilePrinter::SetUnits(TUnits units) {
    units_ = units;
    UnitFactor = units == unCentimeters ? 2.54 : 1.0;
}

void TMetaFilePrinter::BeginDoc() {
    if (Printer().Printers().Count() == 0) throw Exception("Printer not available");
    HDC dc = Printer().Handle();
    if (dc == nullptr) throw Exception("Printer not available");
    Printing = true;
    FreePages();
    PrinterHandle = dc;
    PixelsPerInchX = GetDeviceCaps(dc, LOGPIXELSX);
    PixelsPerInchY = GetDeviceCaps(dc, LOGPIXELSY);
    PaperWidth = GetDeviceCaps(dc, PHYSICALWIDTH);
    PaperHeight = GetDeviceCaps(dc, PHYSICALHEIGHT);
    OffsetX = GetDeviceCaps(dc, PHYSICALOFFSETX);
    OffsetY = GetDeviceCaps(dc, PHYSICALOFFSETY);
    PageHeight = Printer().PageHeight();
    PageWidth = Printer().PageWidth();
    NewPage();
}

void TMetaFilePrinter::NewPage() {
    Pages.push_back(std::make_unique<TMetafile>());
    auto canvas = std::make_unique<TMetafileCanvas>(*Pages.back(), PrinterHandle);
    // Every page starts as a white sheet.
    canvas->Brush().SetColor(clWhite);
    canvas->Brush().SetStyle(bsSolid);
    canvas->Pen().SetColor(clWhite);
    canvas->Rectangle(0, 0, PaperWidth, PaperHeight);
    // The page then draws with the pen a printer's page starts with, so a
    // header drawn with the canvas's pen shows in the preview as on paper.
    canvas->Pen().SetColor(clBlack);
    if (!Canvas) {
        canvas->Font().SetName("Arial");
        canvas->Font().SetSize(10);
        canvas->Brush().SetStyle(bsClear);
    }
    // Freeing the previous canvas completes the previous page.
    Canvas = std::move(canvas);
    PageUsed = false;
    if (OnPageEvent) {
        bool stop = false;
        OnPageEvent(this, GetPageCount(), stop);
    }
}

void TMetaFilePrinter::EndDoc() {
    Printing = false;
    Canvas.reset();
    PrinterHandle = nullptr;
    // A page that nobody drew on since it began is dropped: a loop that
    // starts a page after every page leaves no empty one at the end.
    if (!PageUsed && !Pages.empty()) Pages.pop_back();
}
