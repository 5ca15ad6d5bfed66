// The document root: settings, the document-wide lists, layout and painting
// of the whole document, hover tracking, the GIF animation timer, the copy
// for printing and the clipboard copy.

#include "engine/document/section_list.h"

#include <algorithm>
#include <unordered_set>

#include "engine/blocks/section_base.h"
#include "engine/document/url_target.h"
#include "engine/objects/animated_image.h"
#include "engine/objects/floating_objects.h"
#include "engine/objects/form_controls.h"
#include "engine/support/selection_buffer.h"
#include "engine/text/font_runs.h"
#include "engine/text/text_section.h"
#include "platform/windowing/application.h"
#include "platform/windowing/controls.h"
#include "platform/windowing/timer.h"

namespace {

constexpr unsigned AnimationInterval = 50;
constexpr size_t MaxFontNameLength = 33;

// Everything a block holds that the document's lists may refer to: the
// block, its font runs and objects, and the cells and blocks nested in it.
void CollectReachable(TSectionBase* block, std::unordered_set<const void*>& out) {
    out.insert(block);
    if (auto* text = dynamic_cast<TSection*>(block)) {
        for (int i = 0; i < text->Fonts.Count(); ++i) out.insert(text->Fonts.Run(i));
        for (int i = 0; i < text->Images().Count(); ++i) out.insert(text->Images().Object(i));
    }
    if (auto* container = dynamic_cast<CellContainer*>(block)) {
        for (int c = 0; c < container->CellCount(); ++c) {
            TCell* cell = container->CellAt(c);
            if (!cell) continue;
            out.insert(cell);
            for (int i = 0; i < cell->Count(); ++i) CollectReachable(cell->Section(i), out);
        }
    }
}

// Keeps the order of what stays; each item leaving is handed to left first.
template <class Left>
void RemoveFromList(TList& list, const std::unordered_set<const void*>& gone, Left left) {
    int kept = 0;
    for (int i = 0; i < list.Count(); ++i) {
        void* item = list.Items(i);
        if (gone.count(item))
            left(item);
        else
            list.SetItem(kept++, item);
    }
    while (list.Count() > kept) list.Delete(list.Count() - 1);
}

void RemoveFromList(TList& list, const std::unordered_set<const void*>& gone) {
    RemoveFromList(list, gone, [](void*) {});
}

void RemoveFromStrings(TStrings& strings, const std::unordered_set<const void*>& gone) {
    for (int i = strings.Count() - 1; i >= 0; --i)
        if (gone.count(strings.Objects(i))) strings.Delete(i);
}

}  // namespace

// ---- Creation, copy, clearing -------------------------------------------------

TSectionList::TSectionList(TComponent* owner, TWinControl* paintPanel)
    : TCell(this), TheOwner(owner), PaintPanel(paintPanel) {}

std::unique_ptr<TSectionList> TSectionList::CreateClone(const TSectionList& source) {
    return std::unique_ptr<TSectionList>(new TSectionList(CloneTag{}, source));
}

TSectionList::TSectionList(CloneTag, const TSectionList& source) : TCell(this) {
    // Set first: copying table cells consults it.
    PrintTableBackground = source.PrintTableBackground;
    // The settings, each field on its own, before the blocks join the copy,
    // so that every block computes its heights from the copy's settings.
    FontSize = source.FontSize;
    ShowImages = source.ShowImages;
    Printing = source.Printing;
    YOffset = source.YOffset;
    YOffsetChanged = source.YOffsetChanged;
    SelBegin = source.SelBegin;
    SelEnd = source.SelEnd;
    FontName = source.FontName;
    PreFontName = source.PreFontName;
    FontColor = source.FontColor;
    VisitedColor = source.VisitedColor;
    HoverColor = source.HoverColor;
    HotSpotColor = source.HotSpotColor;
    Charset = source.Charset;
    LinkStyle = source.LinkStyle;
    TheOwner = source.TheOwner;
    PaintPanel = source.PaintPanel;
    OnBitmapRequest = source.OnBitmapRequest;
    OnImageRequest = source.OnImageRequest;
    OnExpandName = source.OnExpandName;
    OnObjectClick = source.OnObjectClick;
    Background = source.Background;
    // No background image, no timer, empty lists; only screen documents
    // consult the form controls and the links.
    FormControls.reset();
    LinkList.reset();
    // Then every block, copied for the new document.
    for (int i = 0; i < source.Count(); ++i) AddSection(source.Section(i)->CreateClone(this));
}

TSectionList::~TSectionList() {
    Clear();
}

void TSectionList::Clear() {
    // The background image belongs to the image cache; its use goes back
    // only when this document's fetch counted one.
    ReleaseBackground();
    BackgroundName.clear();
    BackgroundLoaded = false;
    // No form controls, animations or timer of the old page.
    if (FormControls) FormControls->Clear();
    for (TAnimatedImage* gif : GIFs) gif->Listed = false;
    GIFs.clear();
    AnimationTimer.reset();
    // No selection, maps, waiting images, links or panels.
    SelBegin = SelEnd = 0;
    Maps.Clear();
    MissingImages.Clear();
    if (LinkList) LinkList->Clear();
    ActiveLink = ActiveImage = nullptr;
    Panels.Clear();
    // Blocks refer to form controls, the forms own them: blocks go first.
    TFreeList::Clear();
    TextPool.Clear();
    Forms.Clear();
    BuildState.Reset();
    // A new document reads its metrics afresh once the font set changed
    // since the last; until then the fonts of the last one are found as
    // they were.
    FontPool.Renew();
    hasLayoutError_ = false;
    layoutError_.clear();
}

// ---- Settings ----------------------------------------------------------------

void TSectionList::SetFonts(const std::string& fontName, const std::string& preFontName, int size,
                            TColor color, TColor hotSpotColor, TColor visitedColor,
                            TColor overColor, TColor background, bool overLinksActive) {
    FontName = fontName.substr(0, MaxFontNameLength);
    PreFontName = preFontName.substr(0, MaxFontNameLength);
    FontSize = size;
    FontColor = color;
    HotSpotColor = hotSpotColor;
    VisitedColor = visitedColor;
    HoverColor = overColor;
    OverLinksActive = overLinksActive;
    SetBackgroundColor(background);
    RefreshFonts();
}

void TSectionList::SetBackgroundColor(TColor color) {
    Background = color;
    if (OnBackgroundChange) OnBackgroundChange(this);
}

void TSectionList::SetBackgroundImageName(const std::string& name) {
    ReleaseBackground();
    BackgroundName = name;
    BackgroundLoaded = false;
}

void TSectionList::SetYOffset(int y) {
    if (y == YOffset) return;
    YOffset = y;
    YOffsetChanged = true;
    for (int f = 0; f < Forms.Count(); ++f) {
        auto* form = static_cast<ThtmlForm*>(Forms.Items(f));
        for (int i = 0; i < form->Controls.Count(); ++i) form->Control(i)->Drawn = false;
    }
    for (int i = 0; i < Panels.Count(); ++i)
        static_cast<TPanelObj*>(Panels.Items(i))->Drawn = false;
}

// ---- Layout and painting -----------------------------------------------------

void TSectionList::UpdateTimer() {
    if (AnimationTimer) AnimationTimer->SetEnabled(!GIFs.empty());
}

int TSectionList::Layout(TCanvas* canvas, int y, int width, int& maxWidth, int& cursor) {
    // No tick between half-laid-out blocks.
    if (AnimationTimer) AnimationTimer->SetEnabled(false);
    // Every form control sizes itself from its font.
    for (int f = 0; f < Forms.Count(); ++f)
        static_cast<ThtmlForm*>(Forms.Items(f))->SizeControls(*canvas);
    // The blocks, laid out from the top.
    const int h = TCell::Layout(canvas, y, width, maxWidth, cursor);
    // Every animation starts again from its first frame; a print copy stands still.
    for (TAnimatedImage* gif : GIFs) gif->RestartAnimation(!Printing);
    // The document is the timer's only owner.
    if (!Printing && !AnimationTimer) {
        AnimationTimer = std::make_unique<TTimer>(nullptr);
        AnimationTimer->SetInterval(AnimationInterval);
        AnimationTimer->OnTimer = [this](TObject*) { AnimationTimerTick(); };
    }
    // The timer runs while the document holds GIFs.
    UpdateTimer();
    // Form controls the layout did not place are hidden; a layout error shows once it is done.
    HideUndrawnControls();
    ShowLayoutErrors();
    return h;
}

int TSectionList::Draw(TCanvas* canvas, const TRect& clipRect, int clipWidth, int x, int y) {
    // The bottom of what this paint shows.
    PageBottom = YOffset + clipRect.Bottom;
    // The image objects mark again what this paint shows.
    if (AnimationTimer) AnimationTimer->SetEnabled(false);
    for (TAnimatedImage* gif : GIFs) gif->Drawn = false;
    // The display palette as background palette, the previous one back
    // in every case.
    struct PaletteSelection {
        HDC dc = nullptr;
        HPALETTE previous = nullptr;
        ~PaletteSelection() {
            if (dc) SelectPalette(dc, previous, true);
        }
    } selection;
    if (Palette) {
        selection.dc = canvas->Handle();
        selection.previous = SelectPalette(selection.dc, Palette, true);
        RealizePalette(selection.dc);
    }
    const int result = TCell::Draw(canvas, clipRect, clipWidth, x, y);
    // After a scroll, controls and panels this paint did not reach are hidden.
    if (YOffsetChanged) {
        HideUndrawnControls();
        // Panels that scrolled out of sight are hidden.
        for (int i = 0; i < Panels.Count(); ++i) {
            auto* panel = static_cast<TPanelObj*>(Panels.Items(i));
            if (!panel->Drawn && panel->Panel) panel->Panel->Hide();
        }
        YOffsetChanged = false;
    }
    // The timer on again while the document holds GIFs.
    UpdateTimer();
    return result;
}

void TSectionList::HideUndrawnControls() {
    if (Printing || !FormControls || FormControls->Count() == 0) return;
    // While the focus is inside the document, controls out of sight are
    // parked far to the left instead, so that the focus stays where it is.
    bool focusInside = false;
    for (int i = 0; i < FormControls->Count() && !focusInside; ++i) {
        auto* control = static_cast<TFormControlObj*>(FormControls->Items(i));
        TWinControl* focusable = control->GetControl();
        focusInside = focusable && focusable->Focused();
    }
    for (int i = 0; i < FormControls->Count(); ++i) {
        auto* control = static_cast<TFormControlObj*>(FormControls->Items(i));
        if (!control->HasControl || control->Drawn) continue;
        control->Shown = false;
        // One never made has nothing to hide.
        TWinControl* made = control->Control.Made();
        if (!made) continue;
        if (focusInside) {
            made->SetLeft(-4000);
            made->Show();
        } else {
            made->Hide();
        }
    }
}

void TSectionList::AnimationTimerTick() {
    if (Printing) return;
    // Only the rectangles of the GIFs that changed frame are painted again.
    auto invalidate = [this](const TRect& rect) {
        if (PaintPanel) InvalidateRect(PaintPanel->Handle(), &rect, false);
    };
    for (TAnimatedImage* gif : GIFs)
        if (gif->Drawn) gif->StepAnimation(invalidate);
    if (AnimationTimer) AnimationTimer->SetInterval(AnimationInterval);
}

// ---- Failed blocks -----------------------------------------------------------

void TSectionList::DropFailedBlock(std::unique_ptr<TSectionBase> block,
                                   const std::string& message) {
    if (!hasLayoutError_) {
        hasLayoutError_ = true;
        layoutError_ = message;
    }
    if (!block) return;
    std::unordered_set<const void*> gone;
    CollectReachable(block.get(), gone);
    // The block's runs then need not look for themselves in the list.
    if (LinkList)
        RemoveFromList(*LinkList, gone,
                       [](void* run) { static_cast<TFontObj*>(run)->Listed = false; });
    RemoveFromList(Panels, gone);
    if (gone.count(ActiveLink)) ActiveLink = nullptr;
    if (gone.count(ActiveImage)) ActiveImage = nullptr;
    if (AnchorList) RemoveFromStrings(*AnchorList, gone);
    MissingImages.RemoveWaitersIf([&](const void* waiter) { return gone.count(waiter) > 0; });
    GIFs.erase(std::remove_if(GIFs.begin(), GIFs.end(),
                              [&](TAnimatedImage* gif) {
                                  if (!gone.count(gif->Holder)) return false;
                                  gif->Listed = false;
                                  return true;
                              }),
               GIFs.end());
    // Form controls live on in their forms; what they point at in the block goes.
    for (int f = 0; f < Forms.Count(); ++f) {
        auto* form = static_cast<ThtmlForm*>(Forms.Items(f));
        for (int i = 0; i < form->Controls.Count(); ++i) {
            TFormControlObj* control = form->Control(i);
            if (auto* image = dynamic_cast<TImageFormControlObj*>(control))
                if (gone.count(image->MyImage)) image->MyImage = nullptr;
            if (auto* radio = dynamic_cast<TRadioButtonFormControlObj*>(control))
                if (gone.count(radio->Cell)) radio->Cell = nullptr;
        }
    }
    block.reset();
}

void TSectionList::ShowLayoutErrors() {
    if (!hasLayoutError_) return;
    const std::string message = layoutError_;
    hasLayoutError_ = false;
    layoutError_.clear();
    MessageDlg(message, mtError, TMsgDlgButtons{mbOK}, 0);
}

// ---- Queries -----------------------------------------------------------------

bool TSectionList::FindLinkAt(TCanvas* canvas, int x, int y, std::unique_ptr<TUrlTarget>& urlTarget,
                              TFormControlObj*& formControl) {
    // The text blocks set both again when the point lies on one.
    TObject* oldLink = ActiveLink;
    TObject* oldImage = ActiveImage;
    ActiveLink = nullptr;
    ActiveImage = nullptr;
    const bool result = TCell::FindLinkAt(canvas, x, y, urlTarget, formControl);
    // Hover colours follow the link under the mouse, when the setting asks for it.
    if (OverLinksActive && ActiveLink != oldLink) {
        if (auto* run = dynamic_cast<TFontObj*>(oldLink)) run->SetHover(false);
        if (auto* run = dynamic_cast<TFontObj*>(ActiveLink)) run->SetHover(true);
        if (PaintPanel) PaintPanel->Invalidate();
    }
    // Whatever the link setting: hover-animated GIFs follow the mouse.
    if (ActiveImage != oldImage) {
        if (auto* image = dynamic_cast<TImageObj*>(oldImage)) image->SetHover(false);
        if (auto* image = dynamic_cast<TImageObj*>(ActiveImage)) image->SetHover(true);
        if (PaintPanel) PaintPanel->Invalidate();
    }
    return result;
}

void TSectionList::CopyToClipboard() {
    if (SelBegin >= SelEnd) return;
    auto sink = std::make_unique<::ClipBuffer>(Charset);
    // The sink is the document's only while this copy runs.
    struct Release {
        TSectionList& document;
        ~Release() { document.ClipBuffer = nullptr; }
    } release{*this};
    ClipBuffer = sink.get();
    TCell::CopyToClipBuffer();
    sink->FinishText();
}

int TSectionList::SectionTop(int index) const {
    index = std::min(index, Count() - 1);
    int top = 0;
    for (int i = 0; i < index; ++i) top += Section(i)->SectionHeight;
    return top;
}
