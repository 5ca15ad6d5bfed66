// The window's print commands: printing and the preview of the entry shown,
// with the title and address in each page's header and the date and page
// number in its footer.
#include "app/main_form.h"
#include "frames/corvessa.h"
#include "platform/runtime/dates.h"
#include "platform/windowing/menus.h"
#include "platform/windowing/print_dialog.h"
#include "viewer/preview_form.h"

// Finds the preview item by name among the direct children of File1, creates the print dialog as a
// component of the window, and binds the menu items and page callbacks. PrintPreview stays null
// when no item has that name, which is why its uses are guarded.
void TBrovaneHTTPFormAugust1999::InstallPrintCommands() {
    for (int i = 0; i < File1->Count(); ++i)
        if (File1->Items(i)->Name() == "PrintPreview") PrintPreview = File1->Items(i);
    PrintDialog = new TPrintDialog(this);
    PrintDialog->SetName("PrintDialog");
    PrintDialog->Options = TPrintDialogOptions{poPageNums};
    PrintDialog->FromPage = 1;
    PrintDialog->ToPage = 1;
    PrintDialog->MinPage = 1;
    File1->OnClick = [this](TObject* s) { File1Click(s); };
    Print1->OnClick = [this](TObject* s) { Print1Click(s); };
    if (PrintPreview) PrintPreview->OnClick = [this](TObject* s) { PrintPreviewClick(s); };
    Corvessa->SetOnPrintHeader([this](TObject* s, TCanvas* c, int n, int w, int h, bool& stop) {
        PrintHeader(s, c, n, w, h, stop);
    });
    Corvessa->SetOnPrintFooter([this](TObject* s, TCanvas* c, int n, int w, int h, bool& stop) {
        PrintFooter(s, c, n, w, h, stop);
    });
}

// Refreshes both print commands when the File menu is clicked, since a viewer may have come or
// gone since the last time.
void TBrovaneHTTPFormAugust1999::File1Click(TObject*) {
    const bool viewer = Corvessa->GetActiveViewer() != nullptr;
    Print1->SetEnabled(viewer);
    if (PrintPreview) PrintPreview->SetEnabled(viewer);
}

void TBrovaneHTTPFormAugust1999::Print1Click(TObject*) {
    if (!PrintDialog->Execute()) return;
    // A page range passes the user's two numbers on. Every other choice asks for pages 1 to 9999,
    // which covers the whole document up to that length.
    if (PrintDialog->PrintRange == prPageNums)
        Corvessa->Print(PrintDialog->FromPage, PrintDialog->ToPage);
    else
        Corvessa->Print(1, 9999);
}

void TBrovaneHTTPFormAugust1999::PrintPreviewClick(TObject*) {
    TQuellon* viewer = Corvessa->GetActiveViewer();
    if (viewer == nullptr) return;
    // The flag is handed to the constructor and checked before showing, so an aborted preview
    // never appears. The form lives on the stack and is gone once the modal display ends.
    bool aborted = false;
    TPreviewForm preview(this, viewer, aborted);
    if (!aborted) preview.ShowModal();
}

// Title and address share one line at height 40: the title starts at 50, and the address is
// right-aligned to end at W - 50, so a width of 800 puts its end at 750. Without an active viewer
// the header stays empty.
void TBrovaneHTTPFormAugust1999::PrintHeader(TObject*, TCanvas* Canvas, int, int W, int, bool&) {
    Canvas->Font().SetName("Arial");
    Canvas->Font().SetSize(8);
    HDC dc = Canvas->Handle();
    SetBkMode(dc, TRANSPARENT);
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    if (TQuellon* viewer = Corvessa->GetActiveViewer()) {
        Canvas->TextOut(50, 40, viewer->GetTitle());
        SetTextAlign(Canvas->Handle(), TA_RIGHT | TA_TOP);
        Canvas->TextOut(W - 50, 40, viewer->GetCurrentFile());
    }
}

// With bottom alignment the height 20 is the lower edge of the text, not its top. The date starts
// at 50 and the page number ends at W - 50.
void TBrovaneHTTPFormAugust1999::PrintFooter(TObject*, TCanvas* Canvas, int NumPage, int W, int,
                                             bool&) {
    Canvas->Font().SetName("Arial");
    Canvas->Font().SetSize(8);
    SetTextAlign(Canvas->Handle(), TA_LEFT | TA_BOTTOM);
    Canvas->TextOut(50, 20, ShortDateToday());
    SetTextAlign(Canvas->Handle(), TA_RIGHT | TA_BOTTOM);
    Canvas->TextOut(W - 50, 20, "Page " + std::to_string(NumPage));
}

// Loads the page by way of the URL box, just as if its address had been entered there.
void TBrovaneHTTPFormAugust1999::DemoInformation1Click(TObject*) {
    URLComboBox->SetText("res:///page0.htm");
    GetButtonClick(this);
}
