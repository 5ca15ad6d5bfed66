#include "frames/frame_viewer_base.h"

#include <algorithm>
#include <cstdlib>

#include "frames/viewer_commands.h"
#include "platform/runtime/sysutils.h"

// ---- Busy state ------------------------------------------------------------

void TptBase::SetProcessing(bool browserBusy, bool viewersBusy) {
    // Both flags are stored before the event fires, so a handler that asks GetProcessing sees the
    // new state. With the browser already busy, a viewer starting to load leaves the combined
    // value true and raises no event.
    const bool before = GetProcessing();
    BrowserBusy = browserBusy;
    ViewersBusy = viewersBusy;
    const bool now = GetProcessing();
    if (now != before && OnProcessing) OnProcessing(this, now);
}

// BusyViewers acts as a set: a repeated start adds no second entry, and an end without a start
// removes nothing. If two viewers are loading, the first to finish leaves one entry, so
// ViewersBusy stays true until the second ends too.
void TptBase::ViewerProcessing(TObject* sender, bool processingOn) {
    auto* viewer = dynamic_cast<TQuellon*>(sender);
    auto at = std::find(BusyViewers.begin(), BusyViewers.end(), viewer);
    if (processingOn) {
        if (viewer && at == BusyViewers.end()) BusyViewers.push_back(viewer);
    } else if (at != BusyViewers.end()) {
        BusyViewers.erase(at);
    }
    SetProcessing(BrowserBusy, !BusyViewers.empty());
}

// The pointer is only compared, never dereferenced. A viewer that isn't listed changes neither
// flag and raises no event.
void TptBase::ViewerGone(TQuellon* viewer) {
    auto at = std::find(BusyViewers.begin(), BusyViewers.end(), viewer);
    if (at == BusyViewers.end()) return;
    BusyViewers.erase(at);
    SetProcessing(BrowserBusy, !BusyViewers.empty());
}

// ---- Commands ----------------------------------------------------------------

bool TptBase::InsertImage(TQuellon* viewer, const std::string& src, TMemoryStream* stream) {
    try {
        return viewer->InsertImage(src, stream);
    } catch (...) {
        // The caller drops an image the viewer cannot take.
        return true;
    }
}

// Focus falls back to the browser control itself when there is no active viewer, when the viewer
// can't take focus, or when its SetFocus throws.
void TptBase::SetFocus() {
    TQuellon* viewer = GetActiveViewer();
    if (viewer && viewer->CanFocus()) {
        try {
            viewer->SetFocus();
            return;
        } catch (...) {
        }
    }
    TPellatineBase::SetFocus();
}

void TptBase::Print(int fromPage, int toPage) {
    if (TQuellon* viewer = GetActiveViewer()) viewer_commands::Print(viewer, fromPage, toPage);
}

void TptBase::CopyToClipboard() {
    TQuellon* viewer = GetActiveViewer();
    if (!viewer) return;
    const int length = viewer_commands::SelLength(viewer);
    if (length == 0) return;
    // The length is tested by magnitude because it may be negative: 31999 and -31999 pass, while
    // 32000 and -32000 throw before the copy is started.
    if (std::abs(length) > 31999) throw EBufferTooSmall("Selected text exceeds buffer size");
    viewer_commands::CopyToClipboard(viewer);
}

void TptBase::SelectAll() {
    if (TQuellon* viewer = GetActiveViewer()) viewer_commands::SelectAll(viewer);
}

bool TptBase::Find(const std::string& s, bool matchCase) {
    TQuellon* viewer = GetActiveViewer();
    return viewer ? viewer_commands::Find(viewer, s, matchCase) : false;
}

int TptBase::SelLength() {
    TQuellon* viewer = GetActiveViewer();
    return viewer ? viewer_commands::SelLength(viewer) : 0;
}

void TptBase::SetSelLength(int value) {
    if (TQuellon* viewer = GetActiveViewer()) viewer_commands::SetSelLength(viewer, value);
}

int TptBase::SelStart() {
    TQuellon* viewer = GetActiveViewer();
    return viewer ? viewer_commands::SelStart(viewer) : 0;
}

void TptBase::SetSelStart(int value) {
    if (TQuellon* viewer = GetActiveViewer()) viewer_commands::SetSelStart(viewer, value);
}

// ---- Forwarded settings ----------------------------------------------------------

void TptBase::SetViewImages(bool value) {
    // A change while anything loads is lost, not deferred.
    if (GetProcessing() || value == viewImages_) return;
    viewImages_ = value;
    ForEachViewer([&](TQuellon* v) { v->SetViewImages(value); });
}

void TptBase::SetImageCacheCount(int value) {
    // Ignored while busy, as for images: neither the stored count nor any viewer changes, so the
    // caller must set it again later.
    if (GetProcessing() || value == imageCacheCount_) return;
    imageCacheCount_ = value;
    ForEachViewer([&](TQuellon* v) { v->SetImageCacheCount(value); });
}

void TptBase::SetNoSelect(bool value) {
    if (value == noSelect_) return;
    noSelect_ = value;
    ForEachViewer([&](TQuellon* v) { v->SetNoSelect(value); });
}

void TptBase::SetPrintMarginLeft(double value) {
    // An exact comparison, so even the smallest difference in the value is forwarded.
    if (value == printMarginLeft_) return;
    printMarginLeft_ = value;
    ForEachViewer([&](TQuellon* v) { v->PrintMarginLeft = value; });
}

void TptBase::SetPrintMarginRight(double value) {
    if (value == printMarginRight_) return;
    printMarginRight_ = value;
    ForEachViewer([&](TQuellon* v) { v->PrintMarginRight = value; });
}

void TptBase::SetPrintMarginTop(double value) {
    if (value == printMarginTop_) return;
    printMarginTop_ = value;
    ForEachViewer([&](TQuellon* v) { v->PrintMarginTop = value; });
}

void TptBase::SetPrintMarginBottom(double value) {
    if (value == printMarginBottom_) return;
    printMarginBottom_ = value;
    ForEachViewer([&](TQuellon* v) { v->PrintMarginBottom = value; });
}

void TptBase::SetDefBackground(TColor value) {
    if (value == defBackground_) return;
    defBackground_ = value;
    ForEachViewer([&](TQuellon* v) { v->SetDefBackground(value); });
    // The browser's own surface takes the colour as well, not just the viewers.
    SetColor(value);
}

void TptBase::SetDefFontName(const std::string& value) {
    // Names are compared without regard to case, so changing "Arial" to "ARIAL" keeps the old
    // spelling and reaches no viewer.
    if (SameText(value, defFontName_)) return;
    defFontName_ = value;
    ForEachViewer([&](TQuellon* v) { v->SetDefFontName(value); });
}

void TptBase::SetDefPreFontName(const std::string& value) {
    if (SameText(value, defPreFontName_)) return;
    defPreFontName_ = value;
    ForEachViewer([&](TQuellon* v) { v->SetDefPreFontName(value); });
}

void TptBase::SetDefFontSize(int value) {
    if (value == defFontSize_) return;
    defFontSize_ = value;
    ForEachViewer([&](TQuellon* v) { v->SetDefFontSize(value); });
}

void TptBase::SetDefFontColor(TColor value) {
    if (value == defFontColor_) return;
    defFontColor_ = value;
    ForEachViewer([&](TQuellon* v) { v->SetDefFontColor(value); });
}

void TptBase::SetDefHotSpotColor(TColor value) {
    if (value == defHotSpotColor_) return;
    defHotSpotColor_ = value;
    ForEachViewer([&](TQuellon* v) { v->SetDefHotSpotColor(value); });
}

void TptBase::SetDefVisitedLinkColor(TColor value) {
    if (value == defVisitedLinkColor_) return;
    defVisitedLinkColor_ = value;
    ForEachViewer([&](TQuellon* v) { v->SetDefVisitedLinkColor(value); });
}

void TptBase::SetDefOverLinkColor(TColor value) {
    if (value == defOverLinkColor_) return;
    defOverLinkColor_ = value;
    ForEachViewer([&](TQuellon* v) { v->SetDefOverLinkColor(value); });
}

void TptBase::SetVisitedMaxCount(int value) {
    const int v = std::max(value, 0);
    if (v == visitedMaxCount_) return;
    visitedMaxCount_ = v;
    if (v > 0) {
        while (Visited.Count() > v) Visited.Delete(Visited.Count() - 1);
        return;
    }
    Visited.Clear();
    // The links of the shown documents lose their visited colour at once.
    ForEachViewer([](TQuellon* viewer) {
        viewer->VisitedList.Clear();
        viewer->ClearVisitedMarks();
    });
    Invalidate();
}

void TptBase::SetHistoryMaxCount(int value) {
    // Unlike the visited limit, a negative value is rejected rather than raised to 0. Any real
    // change discards the existing history of the browser and its viewers, even when the limit
    // grows.
    if (value < 0 || value == historyMaxCount_) return;
    ClearHistory();
    ForEachViewer([&](TQuellon* v) {
        v->ClearHistory();
        v->SetHistoryMaxCount(value);
    });
    historyMaxCount_ = value;
}

void TptBase::SetCursor(TCursor value) {
    if (value == viewerCursor_) return;
    viewerCursor_ = value;
    ForEachViewer([&](TQuellon* v) { v->SetCursor(value); });
}

void TptBase::SetCharSet(int value) {
    if (value == charSet_) return;
    charSet_ = value;
    ForEachViewer([&](TQuellon* v) { v->SetCharSet(value); });
}

// ---- Events set on every viewer ------------------------------------------------------

void TptBase::SetOnScript(TScriptEvent handler) {
    // Handlers can't be compared, so each call forwards to all viewers. The parameter is moved
    // from here, which is why the loop must copy the member and not the parameter.
    onScript_ = std::move(handler);
    ForEachViewer([&](TQuellon* v) { v->SetOnScript(onScript_); });
}

void TptBase::SetOnImageClick(TImageClickEvent handler) {
    onImageClick_ = std::move(handler);
    ForEachViewer([&](TQuellon* v) { v->OnImageClick = onImageClick_; });
}

void TptBase::SetOnImageOver(TImageOverEvent handler) {
    onImageOver_ = std::move(handler);
    ForEachViewer([&](TQuellon* v) { v->OnImageOver = onImageOver_; });
}

void TptBase::SetOnObjectClick(TObjectClickEvent handler) {
    onObjectClick_ = std::move(handler);
    ForEachViewer([&](TQuellon* v) { v->SetOnObjectClick(onObjectClick_); });
}

void TptBase::SetOnRightClick(TRightClickEvent handler) {
    onRightClick_ = std::move(handler);
    ForEachViewer([&](TQuellon* v) { v->OnRightClick = onRightClick_; });
}

void TptBase::SetOnMouseDouble(TMouseEvent handler) {
    onMouseDouble_ = std::move(handler);
    ForEachViewer([&](TQuellon* v) { v->OnMouseDouble = onMouseDouble_; });
}

void TptBase::SetOnPrintHeader(TPagePrinted handler) {
    onPrintHeader_ = std::move(handler);
    ForEachViewer([&](TQuellon* v) { v->OnPrintHeader = onPrintHeader_; });
}

void TptBase::SetOnPrintFooter(TPagePrinted handler) {
    onPrintFooter_ = std::move(handler);
    ForEachViewer([&](TQuellon* v) { v->OnPrintFooter = onPrintFooter_; });
}

void TptBase::SetOnMeta(TMetaType handler) {
    onMeta_ = std::move(handler);
    ForEachViewer([&](TQuellon* v) { v->OnMeta = onMeta_; });
}

void TptBase::SetOnPanelCreate(TPanelCreateEvent handler) {
    // The order is reversed here: the viewers copy the parameter first, and it is moved into the
    // member only afterwards. Moving it before the loop would hand them a moved-from handler.
    ForEachViewer([&](TQuellon* v) { v->SetOnPanelCreate(handler); });
    onPanelCreate_ = std::move(handler);
}

void TptBase::SetOnPanelDestroy(TPanelDestroyEvent handler) {
    ForEachViewer([&](TQuellon* v) { v->SetOnPanelDestroy(handler); });
    onPanelDestroy_ = std::move(handler);
}
