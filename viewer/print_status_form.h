#pragma once

#include "platform/windowing/modal_form.h"
#include "platform/windowing/text_controls.h"

class TQuellon;
class TMetaFilePrinter;

// The small modal dialog that runs a print or a preview recording while it
// is shown, reports each page and lets the user cancel.
class TPrnStatusForm : public TModalForm {
  public:
    explicit TPrnStatusForm(TComponent* AOwner);

    // Records every page of viewer into recorder; aborted: the dialog was
    // cancelled or closed.
    void DoPreview(TQuellon* viewer, TMetaFilePrinter* recorder, bool& aborted);
    // Prints pages fromPage..toPage of viewer.
    void DoPrint(TQuellon* viewer, int fromPage, int toPage, bool& aborted);
    // The viewer's page-progress event while the dialog runs a job.
    void PageEvent(TObject* sender, int numPage, bool& stopPrinting);
    void CancelButtonClick(TObject* sender);

    void WndProc(TMessage& message) override;

    TLabel* StatusLabel = nullptr;
    TBitBtn* CancelButton = nullptr;
    TQuellon* Viewer = nullptr;
    bool Cancelled = false;
    TMetaFilePrinter* Recorder = nullptr;
    int FromPage = 0;
    int ToPage = 0;

  protected:
    void DoClose(TCloseAction& Action) override;

  private:
    void Run(bool preview, bool& aborted);
    void Finish();
};

constexpr UINT WM_PREVIEWRUN = WM_USER + 22;
constexpr UINT WM_PRINTRUN = WM_USER + 23;
