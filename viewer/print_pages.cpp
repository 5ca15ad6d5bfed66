// Printing a viewer's document in pages, to the printer or into a page
// recorder for the preview: one copy of the document laid out at the
// printable width in screen pixels, which the printer's mapping scales to
// its resolution; a page ends after its last whole line.
#include <algorithm>
#include <exception>
#include <memory>

#include "platform/graphics/printer.h"
#include "platform/runtime/sysutils.h"
#include "platform/windowing/application.h"
#include "viewer/print_printer.h"
#include "viewer/print_recorder.h"
#include "viewer/quellon.h"

namespace {

// A preview records at most this many pages: a page end that stops
// advancing can never run it on for ever.
constexpr int PreviewPageCap = 9999;

int ScreenPixelsPerInch() {
    HDC screen = GetDC(nullptr);
    const int ppi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return ppi;
}

// The margins and the text area of a page, in device pixels and in screen units.
struct PageGeometry {
    int dpiX = 0, dpiY = 0, ppi = 96;
    int L = 0, R = 0, T = 0, B = 0;
    int Wd = 0, Hd = 0;
    int Ls = 0, Ws = 0, Ts = 0, Hs = 0;
    int PageWs = 0, PageHs = 0;
};

// Margins are measured from the paper's edge, so the printer's unprintable
// bands come off them; printable is the printer object's page size, page
// the output's.
PageGeometry MeasurePage(const TQuellon& viewer, HDC caps, int printableW, int printableH,
                         int pageW, int pageH) {
    PageGeometry g;
    g.ppi = ScreenPixelsPerInch();
    g.dpiX = GetDeviceCaps(caps, LOGPIXELSX);
    g.dpiY = GetDeviceCaps(caps, LOGPIXELSY);
    const int offX = GetDeviceCaps(caps, PHYSICALOFFSETX);
    const int offY = GetDeviceCaps(caps, PHYSICALOFFSETY);
    const int right = std::max(0, GetDeviceCaps(caps, PHYSICALWIDTH) - printableW - offX);
    const int bottom = std::max(0, GetDeviceCaps(caps, PHYSICALHEIGHT) - printableH - offY);
    g.L = static_cast<int>(Trunc(viewer.PrintMarginLeft / 2.54 * g.dpiX)) - offX;
    g.R = static_cast<int>(Trunc(viewer.PrintMarginRight / 2.54 * g.dpiX)) - right;
    g.T = static_cast<int>(Trunc(viewer.PrintMarginTop / 2.54 * g.dpiY)) - offY;
    g.B = static_cast<int>(Trunc(viewer.PrintMarginBottom / 2.54 * g.dpiY)) - bottom;
    g.Wd = pageW - (g.L + g.R);
    g.Hd = pageH - (g.T + g.B);
    g.Ls = MulDiv(g.L, g.ppi, g.dpiX);
    g.Ws = MulDiv(g.Wd, g.ppi, g.dpiX);
    g.Ts = MulDiv(g.T, g.ppi, g.dpiY);
    g.Hs = MulDiv(g.Hd, g.ppi, g.dpiY);
    g.PageWs = MulDiv(pageW, g.ppi, g.dpiX);
    g.PageHs = MulDiv(pageH, g.ppi, g.dpiY);
    return g;
}

// Screen units on the page: the mapping that scales them to the printer.
void MapScreenUnits(HDC dc, const PageGeometry& g) {
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, g.ppi, g.ppi, nullptr);
    SetViewportExtEx(dc, g.dpiX, g.dpiY, nullptr);
}

// The canvas's font, pen and brush, put back after the header and footer.
struct SavedTools {
    TFont font;
    TPen pen;
    TBrush brush;
    void Save(TCanvas& canvas) {
        font.Assign(canvas.Font());
        pen.Assign(canvas.Pen());
        brush.Assign(canvas.Brush());
    }
    void Restore(TCanvas& canvas) {
        canvas.SetFont(font);
        canvas.SetPen(pen);
        canvas.SetBrush(brush);
    }
};

// Wipes what the page drew above the text area and below its last whole line.
void WipeOutsideText(TCanvas& canvas, const PageGeometry& g, int pageBottom, int topY) {
    canvas.Brush().SetColor(clWhite);
    canvas.Brush().SetStyle(bsSolid);
    canvas.Pen().SetColor(clWhite);
    canvas.Pen().SetStyle(psSolid);
    canvas.Rectangle(g.Ls, 0, g.Ls + g.Ws + 1, g.Ts - 1);
    canvas.Rectangle(g.Ls, pageBottom - topY + g.Ts, g.Ls + g.Ws + 1, g.Ts + g.Hs);
}

// The header in the top margin, the footer in the bottom one, each with its
// band's top left as (0, 0).
void HeaderAndFooter(TQuellon& viewer, TCanvas& canvas, const PageGeometry& g, bool& stop) {
    HDC dc = canvas.Handle();
    if (viewer.OnPrintHeader) {
        SetWindowOrgEx(dc, 0, 0, nullptr);
        viewer.OnPrintHeader(&viewer, &canvas, viewer.PrintPageNumber, g.PageWs, g.Ts, stop);
    }
    if (viewer.OnPrintFooter) {
        SetWindowOrgEx(canvas.Handle(), 0, -(g.Ts + g.Hs), nullptr);
        viewer.OnPrintFooter(&viewer, &canvas, viewer.PrintPageNumber, g.PageWs,
                             g.PageHs - (g.Ts + g.Hs), stop);
    }
}

void PageProgress(TQuellon& viewer, int page, bool& stop) {
    if (viewer.OnPageProgress) viewer.OnPageProgress(&viewer, page, stop);
}

// Runs clean-up steps after a failure without letting a second error hide the first.
template <typename F>
void Quietly(F step) {
    try {
        step();
    } catch (...) {
    }
}

}  // namespace

void TQuellon::Print(int fromPage, int toPage) {
    bool stop = false;
    PageProgress(*this, 0, stop);
    PrintPageNumber = 0;
    if (Processing() || !Document || Document->Count() == 0) {
        // The hook was set for this run only, which ends here.
        OnPageProgress = nullptr;
        return;
    }
    std::unique_ptr<TSectionList> copy = TSectionList::CreateClone(*Document);
    copy->SetYOffset(0);
    copy->Printing = true;
    copy->SetBackgroundColor(0xFFFFFF);
    SavedTools saved;

    // A load started from a handler that runs while the pages are made
    // would free the document being printed: the viewer is busy meanwhile.
    SetProcessing(true);
    auto* printer = new TqvPrinter;
    TqvPrinter* previous = SetqvPrinter(printer);
    PrintPageNumber = 1;
    HRGN clip = nullptr;
    std::exception_ptr failure;
    try {
        if (!GetTitle().empty()) printer->Title = GetTitle();
        printer->BeginDoc();
        TCanvas& canvas = *printer->GetCanvas();
        HDC dc = canvas.Handle();
        const PageGeometry g = MeasurePage(*this, dc, Printer().PageWidth(), Printer().PageHeight(),
                                           printer->GetPageWidth(), printer->GetPageHeight());
        MapScreenUnits(dc, g);
        int maxWidth = 0, cursor = 0;
        const int docH = copy->Layout(&canvas, 0, g.Ws, maxWidth, cursor);
        clip = CreateRectRgn(0, g.T - 1, g.Wd + g.L + 2, g.Hd + g.T + 2);
        Application->ProcessMessages();
        PageProgress(*this, 1, stop);
        const TRect drawRect{g.Ls, g.Ts, g.Ls + g.Ws, g.Ts + g.Hs};
        int topY = 0;
        while (PrintPageNumber <= toPage && !stop) {
            copy->SetYOffset(topY - g.Ts);
            dc = canvas.Handle();
            MapScreenUnits(dc, g);
            SetWindowOrgEx(dc, 0, 0, nullptr);
            SelectClipRgn(dc, clip);
            if (PrintPageNumber < fromPage) {
                // Drawn beside the clip: nothing reaches the paper, but the
                // page's end is found.
                copy->Draw(&canvas, drawRect, g.Ws, 3 * g.Ws + g.Ls, 0);
            } else {
                copy->Draw(&canvas, drawRect, g.Ws, g.Ls, 0);
                saved.Save(canvas);
                SelectClipRgn(canvas.Handle(), nullptr);
                TPen pen;
                pen.Assign(canvas.Pen());
                WipeOutsideText(canvas, g, copy->PageBottom, topY);
                canvas.SetPen(pen);
                const unsigned align = SetTextAlign(canvas.Handle(), TA_LEFT | TA_TOP);
                HeaderAndFooter(*this, canvas, g, stop);
                SetTextAlign(canvas.Handle(), align);
                saved.Restore(canvas);
            }
            topY = copy->PageBottom;
            Application->ProcessMessages();
            PageProgress(*this, PrintPageNumber, stop);
            // A document that ends exactly at a page's end has no page after it.
            if (topY >= docH) stop = true;
            if (!stop && fromPage <= PrintPageNumber && PrintPageNumber < toPage)
                printer->NewPage();
            ++PrintPageNumber;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Clean-up runs after a failure too; an error of its own is raised only
    // when the run itself went well, so it never hides the first one.
    std::exception_ptr cleanupFailure;
    if (clip != nullptr) DeleteObject(clip);
    if (printer->Printing) {
        try {
            if (PrintPageNumber - 1 < fromPage)
                printer->Abort();
            else
                printer->EndDoc();
        } catch (...) {
            cleanupFailure = std::current_exception();
        }
    }
    PrintPageNumber = std::max(0, PrintPageNumber - 1);
    SetqvPrinter(previous);
    delete printer;
    copy.reset();
    OnPageProgress = nullptr;
    Quietly([this] { SetProcessing(false); });
    if (failure) std::rethrow_exception(failure);
    if (cleanupFailure) std::rethrow_exception(cleanupFailure);
}

int TQuellon::PrintPreview(TMetaFilePrinter& recorder) {
    bool stop = false;
    PageProgress(*this, 0, stop);
    PrintPageNumber = 0;
    if (Processing() || !Document || Document->Count() == 0) {
        OnPageProgress = nullptr;
        return 0;
    }
    std::unique_ptr<TSectionList> copy = TSectionList::CreateClone(*Document);
    copy->SetYOffset(0);
    copy->Printing = true;
    copy->SetBackgroundColor(0xFFFFFF);
    SavedTools saved;
    SetProcessing(true);
    PrintPageNumber = 1;
    HRGN textClip = nullptr;
    HRGN pageClip = nullptr;
    std::exception_ptr failure;
    try {
        recorder.BeginDoc();
        TCanvas* canvas = recorder.GetCanvas();
        HDC dc = canvas->Handle();
        const int printableW = Printer().PageWidth();
        const int printableH = Printer().PageHeight();
        const PageGeometry g = MeasurePage(*this, recorder.PrinterHandle, printableW, printableH,
                                           recorder.PageWidth, recorder.PageHeight);
        MapScreenUnits(dc, g);
        int maxWidth = 0, cursor = 0;
        const int docH = copy->Layout(canvas, 0, g.Ws, maxWidth, cursor);
        textClip = CreateRectRgn(0, std::max(0, g.T - 1), std::min(printableW, g.Wd + g.L + 2),
                                 std::min(printableH, g.T + g.Hd + 2));
        pageClip = CreateRectRgn(0, 0, printableW, printableH);
        Application->ProcessMessages();
        PageProgress(*this, 1, stop);
        const TRect drawRect{g.Ls, g.Ts, g.Ls + g.Ws, g.Ts + g.Hs};
        int topY = 0;
        while (!stop) {
            copy->SetYOffset(topY - g.Ts);
            // Each page's own canvas: asking for it marks the page used, so
            // the recorder keeps it.
            canvas = recorder.GetCanvas();
            dc = canvas->Handle();
            MapScreenUnits(dc, g);
            SetWindowOrgEx(dc, 0, 0, nullptr);
            SelectClipRgn(dc, textClip);
            copy->Draw(canvas, drawRect, g.Ws, g.Ls, 0);
            saved.Save(*canvas);
            SelectClipRgn(canvas->Handle(), nullptr);
            TPen pen;
            pen.Assign(canvas->Pen());
            WipeOutsideText(*canvas, g, copy->PageBottom, topY);
            // The header and footer draw with the pen they had on paper.
            canvas->SetPen(pen);
            const unsigned align = SetTextAlign(canvas->Handle(), TA_LEFT | TA_TOP);
            SelectClipRgn(canvas->Handle(), pageClip);
            HeaderAndFooter(*this, *canvas, g, stop);
            saved.Restore(*canvas);
            SetTextAlign(canvas->Handle(), align);
            SelectClipRgn(canvas->Handle(), nullptr);
            topY = copy->PageBottom;
            Application->ProcessMessages();
            PageProgress(*this, PrintPageNumber, stop);
            if (topY >= docH || PrintPageNumber >= PreviewPageCap) stop = true;
            if (!stop) recorder.NewPage();
            ++PrintPageNumber;
        }
        recorder.EndDoc();
    } catch (...) {
        failure = std::current_exception();
        if (recorder.Printing) Quietly([&] { recorder.EndDoc(); });
    }
    if (textClip != nullptr) DeleteObject(textClip);
    if (pageClip != nullptr) DeleteObject(pageClip);
    PrintPageNumber = std::max(0, PrintPageNumber - 1);
    copy.reset();
    OnPageProgress = nullptr;
    Quietly([this] { SetProcessing(false); });
    if (failure) std::rethrow_exception(failure);
    return PrintPageNumber;
}
