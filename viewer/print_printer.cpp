// The viewer's printer object: its own printer context, one job on it, and
// the canvas that draws there.
#include "viewer/print_printer.h"

#include "platform/windowing/application.h"

namespace {

// The current printer object; the one left at program end is freed then.
struct CurrentPrinter {
    TqvPrinter* printer = nullptr;
    ~CurrentPrinter() { delete printer; }
};
// The function-local static is built on the first call and destroyed at program end, which frees
// the printer still installed then.
CurrentPrinter& Current() {
    static CurrentPrinter current;
    return current;
}

}  // namespace

TPrinterCanvas::TPrinterCanvas(TqvPrinter* printer) : Printer(printer) {
    // Not the screen: the printer's context comes with the first use.
    SetHandle(nullptr);
}

// State 1 is only a minimum here: during a job SetState(1) returns at once and the canvas gets the
// job's device context.
void TPrinterCanvas::CreateHandle() {
    Printer->SetState(1);
    SetHandle(Printer->DC);
}

void TPrinterCanvas::Changing() {
    Printer->CheckPrinting(true);
}

TqvPrinter::TqvPrinter() = default;

TqvPrinter::~TqvPrinter() {
    // A job still open ends normally; nothing may leave a destructor.
    try {
        // EndDoc has to come first, because SetState(0) throws while Printing is set.
        if (Printing) EndDoc();
        SetState(0);
    } catch (...) {
    }
    // A completed SetState(0) has already nulled DC; this releases a context that an exception
    // above left open.
    if (DC != nullptr) {
        if (Canvas) Canvas->Detach();
        DeleteDC(DC);
        DC = nullptr;
    }
}

void TqvPrinter::CheckPrinting(bool expected) {
    if (Printing == expected) return;
    if (expected) throw EPrinter("Der Drucker ist nicht am Drucken");
    throw EPrinter("Das Drucken ist im Gang");
}

TPrinterCanvas* TqvPrinter::GetCanvas() {
    if (!Canvas) Canvas = std::make_unique<TPrinterCanvas>(this);
    return Canvas.get();
}

int TqvPrinter::GetPageWidth() {
    SetState(1);
    return GetDeviceCaps(DC, HORZRES);
}

int TqvPrinter::GetPageHeight() {
    SetState(1);
    return GetDeviceCaps(DC, VERTRES);
}

void TqvPrinter::OpenContext(int state) {
    std::string device, driver, port;
    const DEVMODE* mode = nullptr;
    Printer().GetPrinter(device, driver, port, mode);
    DevMode.reset();
    // When GetPrinter leaves mode null, DevMode stays empty and the context is opened with null
    // settings.
    if (mode != nullptr) DevMode = std::make_unique<DEVMODE>(*mode);
    DC = state == 1 ? CreateIC(driver, device, port, DevMode.get())
                    : CreateDC(driver, device, port, DevMode.get());
    if (DC == nullptr) throw EPrinter("Ausgew\xE4hlter Drucker ist ung\xFCltig");
    if (Canvas) Canvas->Refresh(DC);
    // Set last, so a failed open leaves State at 0 and the next SetState tries again.
    State = state;
}

void TqvPrinter::SetState(int state) {
    if (state == State) return;
    if (state == 0) {
        CheckPrinting(false);
        if (Canvas) Canvas->Detach();
        DeleteDC(DC);
        DC = nullptr;
        State = 0;
        return;
    }
    // A device context serves as information context too.
    if (state == 1 && State == 2) return;
    // An information context cannot print, so going from 1 to 2 closes it and opens a new one;
    // going from 0 to 2 finds nothing to delete.
    if (state == 2) {
        if (Canvas) Canvas->Detach();
        if (DC != nullptr) DeleteDC(DC);
        DC = nullptr;
        State = 0;
    }
    OpenContext(state);
}

void TqvPrinter::BeginDoc() {
    CheckPrinting(false);
    SetState(2);
    // GetCanvas may create the canvas only now, after OpenContext ran, so it is given DC
    // explicitly.
    GetCanvas()->Refresh(DC);
    Printing = true;
    Aborted = false;
    PageNumber = 1;
    DOCINFO info;
    // At most 31 characters are kept: a 40-character title loses its last 9, and an empty one
    // stays empty.
    info.lpszDocName = Title.substr(0, 31);
    DocName = info.lpszDocName;
    SetAbortProc(DC, &TqvPrinter::PrinterAbortProc);
    // StartPage runs only if StartDoc returned a positive job number.
    if (StartDoc(DC, info) <= 0 || StartPage(DC) <= 0) {
        Printing = false;
        PageNumber = 0;
        throw EPrinter("Ausgew\xE4hlter Drucker ist ung\xFCltig");
    }
}

void TqvPrinter::NewPage() {
    CheckPrinting(true);
    EndPage(DC);
    StartPage(DC);
    ++PageNumber;
    Canvas->Refresh(DC);
}

void TqvPrinter::EndDoc() {
    CheckPrinting(true);
    EndPage(DC);
    // An aborted job is already ended by AbortDoc. The :: picks the platform function; without it
    // this method would call itself.
    if (!Aborted) ::EndDoc(DC);
    Printing = false;
    Aborted = false;
    PageNumber = 0;
    DevMode.reset();
}

void TqvPrinter::Abort() {
    CheckPrinting(true);
    AbortDoc(GetCanvas()->Handle());
    // Set before EndDoc, which reads it to skip the platform's own end call and then clears it.
    Aborted = true;
    EndDoc();
}

bool TqvPrinter::PrinterAbortProc(HDC /*dc*/, int /*code*/) {
    Application->ProcessMessages();
    return !(Current().printer != nullptr && Current().printer->Aborted);
}

TqvPrinter* qvPrinter() {
    if (Current().printer == nullptr) Current().printer = new TqvPrinter;
    return Current().printer;
}

TqvPrinter* SetqvPrinter(TqvPrinter* p) {
    TqvPrinter* previous = Current().printer;
    // Passing null makes the next qvPrinter call create a fresh object.
    Current().printer = p;
    return previous;
}
