#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/windowing/modal_form.h"
#include "platform/windowing/print_dialog.h"
#include "platform/windowing/scroll_box.h"
#include "platform/windowing/speed_button.h"
#include "platform/windowing/text_controls.h"

class TMetaFilePrinter;
class TQuellon;

// Shows a viewer's document as it would be printed: its pages recorded once,
// looked at one or two at a time, zoomed, panned, with a grid of inches or
// centimetres, and printed from here.
class TPreviewForm : public TModalForm {
  public:
    // Records the pages through the progress dialog; aborted: the recording
    // was cancelled (the caller then does not show the form).
    TPreviewForm(TComponent* AOwner, TQuellon* viewer, bool& aborted);
    ~TPreviewForm() override;

    void SetCurrentPage(int index);
    void UpdateButtons();
    int PageCount() const;
    void ScrollBox1Resize();
    void ZoomBoxChange();
    void PBPaint(TCustomPanel& box, bool second);
    void PB1MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    void PB1MouseMove(TShiftState shift, int x, int y);
    void PrintButClick();
    void NextPageButClick();
    void PrevPageButClick();
    void FirstPageSpeedClick();
    void LastPageSpeedClick();
    void PageNumSpeedClick();

    TPanel* ToolBarPanel = nullptr;
    TPanel* StatBarPanel = nullptr;
    TScrollBox* ScrollBox1 = nullptr;
    TPanel* ContainPanel = nullptr;
    TPanel* PagePanel = nullptr;
    TPanel* PagePanel2 = nullptr;
    TPanel* PB1 = nullptr;
    TPanel* PB2 = nullptr;
    TButton* PrintBut = nullptr;
    TButton* PrevPageBut = nullptr;
    TButton* NextPageBut = nullptr;
    TComboBox* ZoomBox = nullptr;
    TSpeedButton* FitPageBut = nullptr;
    TSpeedButton* FitWidthBut = nullptr;
    TSpeedButton* GridBut = nullptr;
    TComboBox* UnitsBox = nullptr;
    TSpeedButton* ZoomCursorBut = nullptr;
    TSpeedButton* HandCursorBut = nullptr;
    TSpeedButton* OnePageBut = nullptr;
    TSpeedButton* TwoPageBut = nullptr;
    TButton* CloseBut = nullptr;
    TSpeedButton* FirstPageSpeed = nullptr;
    TSpeedButton* PrevPageSpeed = nullptr;
    TSpeedButton* NextPageSpeed = nullptr;
    TSpeedButton* LastPageSpeed = nullptr;
    TSpeedButton* PageNumSpeed = nullptr;
    TTextPanel* CurPageLabel = nullptr;
    TTextPanel* ZoomLabel = nullptr;
    TLabel* HintLabel = nullptr;
    TPrintDialog* PrintDialog1 = nullptr;

    TQuellon* Viewer = nullptr;
    int CurrentPage = 0;
    int DragX = 0, DragY = 0;
    bool Dragging = false;
    std::unique_ptr<TMetaFilePrinter> Recorder;
    double Zoom = 1.0;

  protected:
    void DoShow() override;
    void DoClose(TCloseAction& Action) override;
    void Resize() override;

  private:
    void LayOutPages();
    void SetScroll(int horz, int vert);
    void RestoreHint();
    TNotifyEvent savedHint_;
    bool hintInstalled_ = false;
    bool layingOut_ = false;
    bool layoutAgain_ = false;
};

// The zoom as the status bar shows it: percent, no decimals, thousands
// separated by commas.
std::string ZoomText(double zoom);
// Where the grid's lines cross one side of the sheet: every unit (1 inch,
// or 1/2.54 inch for centimetres) from the sheet's corner, in printer pixels.
std::vector<int> GridLines(int paper, int dpi, double unitFactor);
