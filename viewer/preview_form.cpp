// The print preview window: the recorded pages of a viewer's document,
// zoomed, panned and printed.
#include "viewer/preview_form.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "platform/graphics/metafile.h"
#include "platform/runtime/sysutils.h"
#include "platform/system/resources.h"
#include "platform/windowing/application.h"
#include "platform/windowing/screen_cursors.h"
#include "viewer/go_page.h"
#include "viewer/print_recorder.h"
#include "viewer/print_status_form.h"
#include "viewer/quellon.h"

namespace {

// At zoom 1 an inch of paper takes this many pixels: a sheet 8.5 inches wide is then 816 pixels
// wide.
constexpr int FormPixelsPerInch = 96;
// The screen's cursor numbers of the zoom and hand tools.
constexpr TCursor ZoomCursor = 40;
constexpr TCursor HandCursor = 41;

// The zoom of the fixed items of ZoomBox, from item 3 on.
constexpr double FixedZooms[] = {0.25, 0.5, 0.75, 1, 1.25, 1.5, 2, 3, 4};

// The position in this list is the ZoomIndex. Items 0 and 1 are worked out from the window's size,
// 2 keeps the current Zoom, and 3 to 11 take FixedZooms[ZoomIndex - 3], so item 6, "100%", gives
// 1. A change here needs the same change in FixedZooms and in the limits in LayOutPages.
const char* const ZoomItems[] = {"Fit To Page", "Fit To Width", "Custom", "25%",  "50%",  "75%",
                                 "100%",        "125%",         "150%",   "200%", "300%", "400%"};

// Halves to the even neighbour.
int Nearest(double value) {
    // In the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    return static_cast<int>(std::nearbyint(value));
}

}  // namespace

std::string ZoomText(double zoom) {
    const long long n = std::llround(zoom * 100);
    std::string digits = std::to_string(n < 0 ? -n : n);
    // Commas go in from the right, so an insertion does not shift the places still to come. Zoom
    // 12.5 gives the digits 1250 and one comma at place 1: "1,250%".
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(size_t(i), 1, ',');
    return (n < 0 ? "-" : "") + digits + "%";
}

std::vector<int> GridLines(int paper, int dpi, double unitFactor) {
    std::vector<int> lines;
    // Without a resolution there is no unit to step by, and the division below would have no
    // usable result.
    if (dpi <= 0) return lines;
    // The count is rounded too: 5100 pixels at 600 dpi are 8.5 inches, which gives 8 lines.
    const int n = Nearest(double(paper) / dpi * unitFactor);
    // Each line is rounded from its own exact position, so rounding errors do not add up: at 600
    // dpi the first centimetre lines fall at 236, 472 and 709.
    for (int i = 1; i <= n; ++i) lines.push_back(Nearest(i * double(dpi) / unitFactor));
    return lines;
}

TPreviewForm::TPreviewForm(TComponent* AOwner, TQuellon* viewer, bool& aborted)
    : TModalForm(AOwner), Viewer(viewer) {
    SetCaption("Preview Form");
    SetBounds(0, 0, 900, 700);
    SetWindowState(wsMaximized);
    auto panel = [this](TWinControl* parent, TAlign align, int height) {
        auto* p = new TPanel(this);
        p->SetParent(parent);
        p->SetBevelOuter(bvNone);
        p->SetAlign(align);
        if (height > 0) p->SetHeight(height);
        return p;
    };
    ToolBarPanel = panel(this, alTop, 34);
    StatBarPanel = panel(this, alBottom, 24);
    ScrollBox1 = new TScrollBox(this);
    ScrollBox1->SetParent(this);
    ScrollBox1->SetAlign(alClient);
    ScrollBox1->SetColor(clBtnFace);
    ScrollBox1->HorzScrollBar().SetTracking(true);
    ScrollBox1->VertScrollBar().SetTracking(true);
    ScrollBox1->OnResize = [this](TObject*) { ScrollBox1Resize(); };
    ContainPanel = panel(ScrollBox1, alNone, 0);
    ContainPanel->SetColor(clBtnShadow);
    PagePanel = panel(ContainPanel, alNone, 0);
    PagePanel->SetColor(clWindow);
    PagePanel2 = panel(ContainPanel, alNone, 0);
    PagePanel2->SetColor(clWindow);
    PagePanel2->Hide();
    PB1 = panel(PagePanel, alClient, 0);
    PB2 = panel(PagePanel2, alClient, 0);
    const std::string boxHint =
        "Page View.  With Zoom Tool, left or right click to zoom in/out.  Click && drag with Hand "
        "Tool to pan.";
    PB1->SetHint(boxHint);
    PB2->SetHint(boxHint);
    PB1->OnPaint = [this](TObject*) { PBPaint(*PB1, false); };
    PB2->OnPaint = [this](TObject*) { PBPaint(*PB2, true); };
    PB1->OnMouseDown = [this](TObject*, TMouseButton b, TShiftState s, int x, int y) {
        PB1MouseDown(b, s, x, y);
    };
    PB1->OnMouseMove = [this](TObject*, TShiftState s, int x, int y) { PB1MouseMove(s, x, y); };
    PB1->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int, int) { Dragging = false; };

    int x = 4;
    auto button = [&](const std::string& caption, const std::string& hint, int width) {
        auto* b = new TButton(this);
        b->SetParent(ToolBarPanel);
        b->SetBounds(x, 4, width, 26);
        b->SetCaption(caption);
        b->SetHint(hint);
        x += width + 4;
        return b;
    };
    auto speed = [&](const std::string& caption, const std::string& hint, int group) {
        auto* b = new TSpeedButton(this);
        b->SetParent(ToolBarPanel);
        b->SetBounds(x, 4, 28, 26);
        b->SetCaption(caption);
        b->SetHint(hint);
        b->GroupIndex = group;
        x += 32;
        return b;
    };
    PrintBut = button("&Print...", "Print the Current Document", 70);
    PrintBut->OnClick = [this](TObject*) { PrintButClick(); };
    PrevPageBut = button("Pre&v", "Move to Previous Page in Document", 50);
    PrevPageBut->SetEnabled(false);
    PrevPageBut->OnClick = [this](TObject*) { PrevPageButClick(); };
    NextPageBut = button("&Next", "Advance to Next Page in Document", 50);
    NextPageBut->OnClick = [this](TObject*) { NextPageButClick(); };
    ZoomBox = new TComboBox(this);
    ZoomBox->SetParent(ToolBarPanel);
    ZoomBox->SetBounds(x, 4, 100, 26);
    x += 104;
    ZoomBox->SetStyle(csDropDownList);
    for (const char* item : ZoomItems) ZoomBox->Items().Add(item);
    ZoomBox->OnClick = [this](TObject*) { ZoomBoxChange(); };
    FitPageBut = speed("P", "Fit to Page", 1);
    FitPageBut->AllowAllUp = true;
    FitPageBut->OnClick = [this](TObject*) {
        ZoomBox->SetItemIndex(0);
        ZoomBoxChange();
    };
    FitWidthBut = speed("W", "Fit to Width", 1);
    FitWidthBut->AllowAllUp = true;
    FitWidthBut->OnClick = [this](TObject*) {
        ZoomBox->SetItemIndex(1);
        ZoomBoxChange();
    };
    GridBut = speed("#", "Show/Hide Grid", 2);
    GridBut->AllowAllUp = true;
    GridBut->OnClick = [this](TObject*) {
        PB1->Invalidate();
        PB2->Invalidate();
    };
    UnitsBox = new TComboBox(this);
    UnitsBox->SetParent(ToolBarPanel);
    UnitsBox->SetBounds(x, 4, 90, 26);
    x += 94;
    UnitsBox->SetStyle(csDropDownList);
    UnitsBox->Items().Add("Inches");
    UnitsBox->Items().Add("Centimeters");
    UnitsBox->OnClick = [this](TObject*) {
        Recorder->SetUnits(UnitsBox->ItemIndex() == 1 ? unCentimeters : unInches);
        if (GridBut->Down()) {
            PB1->Invalidate();
            PB2->Invalidate();
        }
    };
    ZoomCursorBut = speed("Z", "Selects the Zoom Tool to zoom in or out", 3);
    ZoomCursorBut->OnClick = [this](TObject*) {
        PB1->SetCursor(ZoomCursor);
        PB2->SetCursor(ZoomCursor);
    };
    HandCursorBut = speed("H", "Selects the Hand Tool to pan across the Page", 3);
    HandCursorBut->OnClick = [this](TObject*) {
        PB1->SetCursor(HandCursor);
        PB2->SetCursor(HandCursor);
    };
    OnePageBut = speed("&1", "Display One page at a time", 4);
    OnePageBut->OnClick = [this](TObject*) { ScrollBox1Resize(); };
    // Back to one page, the zoom goes back to fit to page. A left release
    // over the button clicks it, and the click lays the pages out once the
    // button is down; any other release lays them out here.
    OnePageBut->OnMouseUp = [this](TObject*, TMouseButton button, TShiftState, int x, int y) {
        ZoomBox->SetItemIndex(0);
        const bool clicks = button == mbLeft && x >= 0 && y >= 0 && x < OnePageBut->Width() &&
                            y < OnePageBut->Height();
        if (!clicks) ScrollBox1Resize();
    };
    TwoPageBut = speed("&2", "Display Two pages side by side", 4);
    TwoPageBut->OnClick = [this](TObject*) {
        ZoomBox->SetItemIndex(0);
        ScrollBox1Resize();
    };
    FirstPageSpeed = speed("|<", "Go to First Page in Document", 0);
    FirstPageSpeed->OnClick = [this](TObject*) { FirstPageSpeedClick(); };
    PrevPageSpeed = speed("<", "Move to Previous Page in Document", 0);
    PrevPageSpeed->OnClick = [this](TObject*) { PrevPageButClick(); };
    NextPageSpeed = speed(">", "Advance to Next Page in Document", 0);
    NextPageSpeed->OnClick = [this](TObject*) { NextPageButClick(); };
    LastPageSpeed = speed(">|", "Go to Last Page in Document", 0);
    LastPageSpeed->OnClick = [this](TObject*) { LastPageSpeedClick(); };
    PageNumSpeed = speed("#?", "Go to Page by Page Number", 0);
    PageNumSpeed->OnClick = [this](TObject*) { PageNumSpeedClick(); };
    CloseBut = button("&Close", "Close the Print Preview window", 60);
    CloseBut->SetCancel(true);
    CloseBut->OnClick = [this](TObject*) { Close(); };

    CurPageLabel = new TTextPanel(this);
    CurPageLabel->SetParent(StatBarPanel);
    CurPageLabel->SetBounds(2, 2, 140, 20);
    CurPageLabel->SetBevelOuter(bvLowered);
    CurPageLabel->SetHint("Displays the Current Page of the Document");
    ZoomLabel = new TTextPanel(this);
    ZoomLabel->SetParent(StatBarPanel);
    ZoomLabel->SetBounds(144, 2, 80, 20);
    ZoomLabel->SetBevelOuter(bvLowered);
    ZoomLabel->SetHint("Displays the Current Zoom Level (100% = normal)");
    HintLabel = new TLabel(this);
    HintLabel->SetParent(StatBarPanel);
    HintLabel->SetBounds(228, 2, 600, 20);
    HintLabel->SetAlignment(taLeftJustify);
    HintLabel->SetHint("Displays Help for the object beneath the mouse");

    PrintDialog1 = new TPrintDialog(this);
    PrintDialog1->FromPage = 1;
    PrintDialog1->MinPage = 1;

    ZoomBox->SetItemIndex(0);
    UnitsBox->SetItemIndex(0);
    // The tools' cursors, registered with every preview made.
    if (Screen != nullptr) {
        if (HCURSOR c = LoadCursor(HInstance, "ZOOM_CURSOR")) Screen->SetCursors(ZoomCursor, c);
        if (HCURSOR c = LoadCursor(HInstance, "HAND_CURSOR")) Screen->SetCursors(HandCursor, c);
    }
    ZoomCursorBut->SetDown(true);
    PB1->SetCursor(ZoomCursor);
    PB2->SetCursor(ZoomCursor);
    OnePageBut->SetDown(true);
    Recorder = std::make_unique<TMetaFilePrinter>(nullptr);
    TPrnStatusForm status(nullptr);
    status.DoPreview(Viewer, Recorder.get(), aborted);
}

TPreviewForm::~TPreviewForm() {
    // Freed without being closed, the preview still lets go of the hints.
    RestoreHint();
}

void TPreviewForm::RestoreHint() {
    if (!hintInstalled_) return;
    hintInstalled_ = false;
    Application->OnHint = savedHint_;
}

// Zero while there is no recorder, so callers need no check of their own.
int TPreviewForm::PageCount() const {
    return Recorder ? Recorder->GetPageCount() : 0;
}

void TPreviewForm::DoShow() {
    SetCurrentPage(0);
    if (!hintInstalled_) savedHint_ = Application->OnHint;
    hintInstalled_ = true;
    Application->OnHint = [this](TObject*) { HintLabel->SetCaption(Application->Hint()); };
    UpdateButtons();
    ScrollBox1Resize();
    TModalForm::DoShow();
}

void TPreviewForm::DoClose(TCloseAction& Action) {
    RestoreHint();
    TModalForm::DoClose(Action);
}

void TPreviewForm::Resize() {
    TModalForm::Resize();
}

// Takes an index from 0 and shows it from 1: index 4 of 12 pages reads "Page 5 of 12". The index
// is not checked here; callers limit it themselves and call UpdateButtons afterwards.
void TPreviewForm::SetCurrentPage(int index) {
    CurrentPage = index;
    char text[64];
    std::snprintf(text, sizeof text, "Page %d of %d", index + 1, PageCount());
    CurPageLabel->SetCaption(text);
    PB1->Invalidate();
    PB2->Invalidate();
}

// The Next and Prev buttons are decided first and the speed buttons copy them, so the two sets
// agree. With a single page all of them are disabled.
void TPreviewForm::UpdateButtons() {
    NextPageBut->SetEnabled(CurrentPage + 1 < PageCount());
    PrevPageBut->SetEnabled(CurrentPage > 0);
    NextPageSpeed->SetEnabled(NextPageBut->Enabled());
    LastPageSpeed->SetEnabled(NextPageBut->Enabled());
    PrevPageSpeed->SetEnabled(PrevPageBut->Enabled());
    FirstPageSpeed->SetEnabled(PrevPageBut->Enabled());
    PageNumSpeed->SetEnabled(PageCount() > 1);
}

void TPreviewForm::NextPageButClick() {
    if (CurrentPage + 1 < PageCount()) SetCurrentPage(CurrentPage + 1);
    UpdateButtons();
}

void TPreviewForm::PrevPageButClick() {
    if (CurrentPage > 0) SetCurrentPage(CurrentPage - 1);
    UpdateButtons();
}

void TPreviewForm::FirstPageSpeedClick() {
    SetCurrentPage(0);
    UpdateButtons();
}

void TPreviewForm::LastPageSpeedClick() {
    // With no pages the index stays 0 instead of becoming -1.
    SetCurrentPage(std::max(0, PageCount() - 1));
    UpdateButtons();
}

// The dialog counts from 1: index 4 goes in as 5, and an answer of 7 comes back as index 6. Any
// result but mrOk leaves the page as it was.
void TPreviewForm::PageNumSpeedClick() {
    TGoPageForm dialog(nullptr);
    dialog.PageNum->SetMaxValue(PageCount());
    dialog.PageNum->SetValue(CurrentPage + 1);
    if (dialog.ShowModal() == mrOk) {
        SetCurrentPage(dialog.PageNum->Value() - 1);
        UpdateButtons();
    }
}

void TPreviewForm::ZoomBoxChange() {
    // The first pass may show or hide the scroll bars, which changes the room
    // the second fits into.
    ScrollBox1Resize();
    ScrollBox1Resize();
}

void TPreviewForm::SetScroll(int horz, int vert) {
    ScrollBox1->HorzScrollBar().SetPosition(horz);
    ScrollBox1->VertScrollBar().SetPosition(vert);
}

void TPreviewForm::ScrollBox1Resize() {
    // Showing or hiding the scroll bars changes the client area, which asks
    // for this layout again from inside it: that pass runs once this one is
    // done, so that the pages fit the room the bars leave.
    if (layingOut_) {
        layoutAgain_ = true;
        return;
    }
    layingOut_ = true;
    // Bars that appear and vanish by turns could ask for a new layout without end, so three passes
    // are the limit. The flag is cleared before each pass, so that only a request made during that
    // pass starts another.
    for (int pass = 0; pass < 3; ++pass) {
        layoutAgain_ = false;
        LayOutPages();
        if (!layoutAgain_) break;
    }
    layingOut_ = false;
}

void TPreviewForm::LayOutPages() {
    if (!Recorder) return;
    const int ppi = FormPixelsPerInch;
    const TRect client = ScrollBox1->ClientRect();
    const int clientW = client.Width(), clientH = client.Height();
    if (ZoomBox->ItemIndex() < 0) ZoomBox->SetItemIndex(0);
    const int item = ZoomBox->ItemIndex();
    FitPageBut->SetDown(item == 0);
    FitWidthBut->SetDown(item == 1);
    if (item > 1) {
        FitPageBut->SetDown(false);
        FitWidthBut->SetDown(false);
    }
    const double paperW = Recorder->PaperWidth, paperH = Recorder->PaperHeight;
    const double dpiX = Recorder->PixelsPerInchX > 0 ? Recorder->PixelsPerInchX : 1;
    const double dpiY = Recorder->PixelsPerInchY > 0 ? Recorder->PixelsPerInchY : 1;
    double zoom = 1;
    if (item == 0 && paperH > 0)
        zoom = (clientH - 20) / double(ppi) / (paperH / dpiY);
    else if (item == 1 && paperW > 0)
        zoom = (clientW - 20) / double(ppi) / (paperW / dpiX);
    else if (item == 2)
        zoom = Zoom;
    else if (item >= 3 && item <= 11)
        zoom = FixedZooms[item - 3];
    // Two pages side by side only with fit to page.
    if (item != 0) OnePageBut->SetDown(true);
    const int pageH = static_cast<int>(ppi * zoom * paperH / dpiY);
    const int pageW = static_cast<int>(ppi * zoom * paperW / dpiX);
    const bool two = TwoPageBut->Down();
    PagePanel2->SetVisible(two);
    const int e = pageW + 20 + (two ? pageW + 20 : 0);
    const int f = pageH + 20;
    const int containH = f < clientH ? clientH - 1 : f;
    const int containW = e < clientW ? clientW - 1 : e;
    // The container keeps its place: the scroll positions have moved it.
    ContainPanel->SetBounds(ContainPanel->Left(), ContainPanel->Top(), containW, containH);
    const int top = containH > pageH + 20 ? containH / 2 - pageH / 2 : 10;
    const int left = e < containW ? containW / 2 - (e - 20) / 2 : 10;
    PagePanel->SetBounds(left, top, pageW, pageH);
    PagePanel2->SetBounds(left + pageW + 20, top, pageW, pageH);
    // The scroll bars reach over the container; both are offered when the page
    // does not fit either way, and each shows where its range needs it.
    ScrollBox1->HorzScrollBar().SetRange(containW);
    ScrollBox1->VertScrollBar().SetRange(containH);
    const bool bars = pageW + 20 > ScrollBox1->Width() || pageH + 20 > ScrollBox1->Height();
    ScrollBox1->HorzScrollBar().SetVisible(bars);
    ScrollBox1->VertScrollBar().SetVisible(bars);
    Zoom = zoom;
    ZoomLabel->SetCaption(ZoomText(zoom));
    PB1->Invalidate();
    PB2->Invalidate();
}

void TPreviewForm::PBPaint(TCustomPanel& box, bool second) {
    if (!Recorder) return;
    const int index = second ? CurrentPage + 1 : CurrentPage;
    const bool exists = index >= 0 && index < PageCount() && (!second || TwoPageBut->Down());
    TCanvas& canvas = box.Canvas();
    HDC dc = canvas.Handle();
    const int paperW = std::max(1, Recorder->PaperWidth),
              paperH = std::max(1, Recorder->PaperHeight);
    // The recorded page's origin is the printable area's corner: it lands at
    // its place on the sheet.
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, paperW, paperH, nullptr);
    SetViewportExtEx(dc, std::max(1, box.Width()), std::max(1, box.Height()), nullptr);
    SetWindowOrgEx(dc, -Recorder->OffsetX, -Recorder->OffsetY, nullptr);
    if (exists) PlayMetafile(dc, *Recorder->GetPage(index));
    if (GridBut->Down()) {
        // The grid starts at the sheet's corner.
        SetWindowOrgEx(dc, 0, 0, nullptr);
        canvas.Pen().SetColor(0xC0C0C0);
        const double u = UnitsBox->ItemIndex() == 1 ? 2.54 : 1.0;
        for (int gx : GridLines(paperW, Recorder->PixelsPerInchX, u)) {
            canvas.MoveTo(gx, 0);
            canvas.LineTo(gx, paperH);
        }
        for (int gy : GridLines(paperH, Recorder->PixelsPerInchY, u)) {
            canvas.MoveTo(0, gy);
            canvas.LineTo(paperW, gy);
        }
    }
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetMapMode(dc, MM_TEXT);
}

void TPreviewForm::PB1MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (ZoomCursorBut->Down()) {
        const float relX = float(x) / std::max(1, PagePanel->Width());
        const float relY = float(y) / std::max(1, PagePanel->Height());
        if ((button == mbLeft || shift.Contains(ssLeft)) && Zoom < 20) Zoom *= 1.5;
        if ((button == mbRight || shift.Contains(ssRight)) && Zoom > 0.1) Zoom /= 1.5;
        ZoomBox->SetItemIndex(2);
        ScrollBox1Resize();
        // The clicked point comes to the middle.
        SetScroll(static_cast<int>(PagePanel->Width() * relX) - ScrollBox1->Width() / 2,
                  static_cast<int>(PagePanel->Height() * relY) - ScrollBox1->Height() / 2);
    } else if (HandCursorBut->Down()) {
        DragX = x;
        DragY = y;
        Dragging = true;
    }
}

void TPreviewForm::PB1MouseMove(TShiftState /*shift*/, int x, int y) {
    if (!Dragging) return;
    // x and y are relative to PB1, which moves as the box scrolls, so the grip point stays fixed
    // for the whole drag. Gripped at 200 with the mouse now at 180, the position grows by 20,
    // which brings the gripped spot back under the mouse.
    SetScroll(ScrollBox1->HorzScrollBar().Position() + DragX - x,
              ScrollBox1->VertScrollBar().Position() + DragY - y);
}

void TPreviewForm::PrintButClick() {
    // Set on each call, so the dialog's limits match the recorded pages and a range typed last
    // time does not carry over as the end page.
    PrintDialog1->MaxPage = PageCount();
    PrintDialog1->ToPage = PageCount();
    PrintDialog1->Options = TPrintDialogOptions{poPageNums};
    TPrnStatusForm status(nullptr);
    if (PrintDialog1->Execute()) {
        // Page numbers here count from 1. Unless the user chose a page range, the whole document
        // is printed.
        int from = 1, to = PageCount();
        if (PrintDialog1->PrintRange == prPageNums) {
            from = PrintDialog1->FromPage;
            to = PrintDialog1->ToPage;
        }
        // The document itself is printed, not the recorded pages.
        bool aborted = false;
        status.DoPrint(Viewer, from, to, aborted);
    }
}
