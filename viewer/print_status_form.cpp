// The print-progress dialog: it posts itself the job, shows itself modally
// and runs the job in the handler of that message, so it is on screen while
// the pages are made.
#include "viewer/print_status_form.h"

#include "platform/windowing/application.h"
#include "viewer/print_recorder.h"
#include "viewer/quellon.h"

TPrnStatusForm::TPrnStatusForm(TComponent* AOwner) : TModalForm(AOwner) {
    SetCaption("PrnStatusForm");
    Font().SetName("MS Sans Serif");
    SetBounds(0, 0, 240, 110);
    StatusLabel = new TLabel(this);
    StatusLabel->SetParent(this);
    StatusLabel->SetBounds(10, 12, 220, 24);
    StatusLabel->Font().SetName("Tahoma");
    StatusLabel->SetCaption("Status");
    CancelButton = new TBitBtn(this);
    CancelButton->SetParent(this);
    CancelButton->SetBounds(80, 50, 80, 26);
    CancelButton->SetCaption("Cancel");
    CancelButton->SetCancel(true);
    CancelButton->OnClick = [this](TObject* sender) { CancelButtonClick(sender); };
}

void TPrnStatusForm::Run(bool preview, bool& aborted) {
    Viewer->OnPageProgress = [this](TObject* sender, int n, bool& stop) {
        PageEvent(sender, n, stop);
    };
    PostMessage(Handle(), preview ? WM_PREVIEWRUN : WM_PRINTRUN, 0, 0);
    aborted = ShowModal() == mrCancel;
    // Whatever happened to the job, the viewer keeps no hook into the dialog.
    if (Viewer) Viewer->OnPageProgress = nullptr;
}

void TPrnStatusForm::DoPreview(TQuellon* viewer, TMetaFilePrinter* recorder, bool& aborted) {
    Viewer = viewer;
    Recorder = recorder;
    Run(true, aborted);
}

void TPrnStatusForm::DoPrint(TQuellon* viewer, int fromPage, int toPage, bool& aborted) {
    Viewer = viewer;
    FromPage = fromPage;
    ToPage = toPage;
    Run(false, aborted);
}

void TPrnStatusForm::PageEvent(TObject* /*sender*/, int numPage, bool& stopPrinting) {
    if (Cancelled) {
        stopPrinting = true;
    } else {
        StatusLabel->SetCaption(numPage == 0 ? "Formating"
                                             : "Page Number " + std::to_string(numPage));
    }
    StatusLabel->Repaint();
}

void TPrnStatusForm::CancelButtonClick(TObject* /*sender*/) {
    Cancelled = true;
}

void TPrnStatusForm::DoClose(TCloseAction& Action) {
    // Closing the window while a job runs cancels it: the job stops at its
    // next page, and the dialog never waits for a job that goes on.
    Cancelled = true;
    TModalForm::DoClose(Action);
}

void TPrnStatusForm::Finish() {
    SetModalResult(Cancelled ? mrCancel : mrOk);
}

void TPrnStatusForm::WndProc(TMessage& message) {
    if (message.Msg == WM_PREVIEWRUN || message.Msg == WM_PRINTRUN) {
        if (!Viewer) return;
        if (!Visible()) {
            // Closed before the job began: nothing is done.
            Viewer->OnPageProgress = nullptr;
            return;
        }
        if (message.Msg == WM_PREVIEWRUN)
            Viewer->PrintPreview(*Recorder);
        else
            Viewer->Print(FromPage, ToPage);
        Finish();
        return;
    }
    TModalForm::WndProc(message);
}
