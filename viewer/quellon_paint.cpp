// The paint panel: each exposed rectangle is drawn off screen (background,
// then the document) and reaches the screen in one step, so the screen never
// shows a half-drawn state.
#include <algorithm>
#include <memory>

#include "engine/objects/form_controls.h"
#include "images/display_setup.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/gdi.h"
#include "viewer/quellon.h"

namespace {
constexpr int DocumentClipWidth = 2000;

// The first multiple of step above start that reaches limit.
int RaiseTo(int start, int step, int limit) {
    if (start >= limit) return start;
    return start + ((limit - start + step - 1) / step) * step;
}

// Selects the display palette (8-bit screens only) and puts the previous
// one back at the end.
struct PaletteSelection {
    HDC dc;
    HPALETTE previous = nullptr;
    explicit PaletteSelection(HDC d) : dc(d) {
        if (HPALETTE p = DisplayPalette()) {
            previous = SelectPalette(dc, p, false);
            RealizePalette(dc);
        }
    }
    ~PaletteSelection() {
        if (previous != nullptr) SelectPalette(dc, previous, false);
    }
    PaletteSelection(const PaletteSelection&) = delete;
    PaletteSelection& operator=(const PaletteSelection&) = delete;
};
}  // namespace

TPaintPanel::TPaintPanel(TComponent* owner, TQuellon* viewer)
    : TCustomPanel(owner), OwnerViewer(viewer) {}

TPaintPanel::~TPaintPanel() = default;

void TPaintPanel::Paint() {
    // A layout is running: nothing half-built is shown.
    if (OwnerViewer->PaintSuppressed) return;
    // The border follows the focus and the border setting.
    OwnerViewer->UpdateBorder();
    // The page colour fills whatever the background leaves.
    TCanvas& canvas = Canvas();
    canvas.Brush().SetColor(Color());
    const TRect r = canvas.ClipRect();
    if (r.Width() <= 0 || r.Height() <= 0) return;
    // The window system already paints every exposed rectangle into a
    // back buffer of its own and shows it whole when the paint ends: that
    // buffer is the off-screen bitmap, and the panel's canvas draws on it in
    // panel coordinates. A bitmap of ours in between would only copy each
    // exposed pixel once more.
    OffscreenCanvas = &canvas;
    struct Release {
        TPaintPanel* panel;
        ~Release() {
            // The canvas lives only for this paint; no pointer to it outlives the paint.
            panel->OffscreenCanvas = nullptr;
        }
    } release{this};
    // A width change asks for a background without the copied tiles.
    const bool erase = EraseOnce;
    EraseOnce = false;
    DrawBackground(canvas, erase);
    // What is drawn reaches the screen in one step when the paint ends.
    if (PaintHook) PaintHook();
}

// Every background is drawn without copied tiles, which is all that an erase
// asks for.
void TPaintPanel::DrawBackground(TCanvas& target, bool /*erase*/) {
    if (!target.HandleAllocated()) return;
    const TRect r = Canvas().ClipRect();
    const int vPos = OwnerViewer->GetScrollPos();
    const int hPos = OwnerViewer->HorzBar->Position();
    // The palette stays selected in the DC for the whole paint.
    HDC dc = target.Handle();
    PaletteSelection palette(dc);
    target.Brush().SetColor(Color() | PaletteRelativeFlag);
    target.Brush().SetStyle(bsSolid);
    TSectionList& document = *OwnerViewer->Document;
    TBitmap* bitmap = document.BackgroundBitmap;
    // An empty picture has nothing to tile (and no size to step by).
    if (!document.ShowImages || document.Printing || bitmap == nullptr || bitmap->Width() <= 0 ||
        bitmap->Height() <= 0) {
        target.FillRect(r);
        return;
    }
    // Any fault while tiling leaves the plain page colour.
    try {
        const int w = bitmap->Width();
        const int h = bitmap->Height();
        TBitmap* mask = document.BackgroundMask;
        // Anchored to the document: the tiles scroll with it.
        const int x0 = -(hPos % w);
        const int y0 = -(vPos % h);
        // The first tile at or above the clip's top left corner.
        const int yb = RaiseTo(y0, h, r.Top);
        const int xb = RaiseTo(x0, w, r.Left);
        // Every tile comes from the picture: copying the first tile
        // within the target would read back a window's buffer, which costs
        // the same pixel copy and is not possible on every surface.
        HDC src = bitmap->Canvas().Handle();
        // With a mask, the picture is laid over the page colour once, in
        // a tile of its own, which every tile then copies: under each tile
        // the page is the same colour, so each would come out the same.
        // Inverting twice leaves the page where the mask is white and the
        // picture where it is black, whatever colour the picture has under
        // its transparent pixels.
        std::unique_ptr<TBitmap> composed;
        if (mask != nullptr) {
            composed = std::make_unique<TBitmap>(w, h);
            TCanvas& tile = composed->Canvas();
            HDC tileDC = tile.Handle();
            PaletteSelection tilePalette(tileDC);
            tile.Brush().SetColor(Color() | PaletteRelativeFlag);
            tile.Brush().SetStyle(bsSolid);
            tile.FillRect(Rect(0, 0, w, h));
            // The monochrome mask takes the DC's colours: white and black.
            SetBkColor(tileDC, clWhite);
            SetTextColor(tileDC, clBlack);
            BitBlt(tileDC, 0, 0, w, h, src, 0, 0, SRCINVERT);
            BitBlt(tileDC, 0, 0, w, h, mask->Canvas().Handle(), 0, 0, SRCAND);
            BitBlt(tileDC, 0, 0, w, h, src, 0, 0, SRCINVERT);
            src = tileDC;
        }
        // The tiles across the clip, row by row.
        for (int y = yb - h; y < r.Bottom; y += h)
            for (int x = xb - w; x < r.Right; x += w) BitBlt(dc, x, y, w, h, src, 0, 0, SRCCOPY);
    } catch (const Exception&) {
        target.FillRect(r);
    }
}

void TPaintPanel::MouseDoubleClick(TMouseButton button, TShiftState shift, int x, int y) {
    // The second press reaches the mouse-down handler first, marked ssDouble,
    // so that it leaves the selection of the first alone.
    const std::weak_ptr<char> alive = OwnerViewer->AliveToken();
    TCustomPanel::MouseDoubleClick(button, shift, x, y);
    if (TQuellon::Gone(alive, OwnerViewer)) return;
    if (button == mbLeft) OwnerViewer->DoubleClick(shift, x, y);
}

void TQuellon::PaintDocument() {
    if (PaintSuppressed || DrawPanel->OffscreenCanvas == nullptr) return;
    ++DrawPanel->PaintCount;
    Document->Draw(DrawPanel->OffscreenCanvas,
                   Rect(marginWidth_, 1, DrawPanel->Width(), DrawPanel->Height()),
                   DocumentClipWidth, marginWidth_ - HorzBar->Position(), marginHeight_);
}

void TQuellon::Repaint() {
    if (TList* controls = Document ? Document->FormControls.get() : nullptr) {
        for (int i = 0; i < controls->Count(); ++i) {
            auto* control = static_cast<TFormControlObj*>(controls->Items(i));
            if (control->HasControl) control->Shown = false;
        }
    }
    TWinControl::Repaint();
}
