#include <algorithm>

#include "engine/builder/parse_entry.h"
#include "frames/corvessa.h"
#include "frames/frame_tree.h"

TcvFrameSet::TcvFrameSet(TCorvessa* browser) : TcvSubFrameSet(browser, this, browser) {
    DocCharset = browser->CharSet();
    BorderSize = browser->ptOptions().Contains(ptNoBorder) ? 0 : 2;
    SetBevelOuter(bvNone);
    FrameNameIndex.SetSorted(true);
    FrameNameIndex.SetDuplicates(dupIgnore);
    // The page set lays out on its own resize, only when its inner size changes.
    OnResize = nullptr;
}

TcvFrameSet::~TcvFrameSet() {
    // The frames leave this set's lists as they go, so they go while the
    // lists still exist.
    FreeChildren();
}

void TcvFrameSet::Resize() {
    TcvSubFrameSet::Resize();
    FrameSetResize();
}

void TcvFrameSet::LoadFromStream(TMemoryStream* stream, ThtmlFileType kind, const std::string& url,
                                 const std::string& dest) {
    ClearFrames();
    LoadDepth = 0;
    FramesMade = 0;
    PageURL = url;
    if (kind == HTMLtype && stream &&
        IsFrameSetDocument(skStream, "", nullptr, stream, nullptr, 0, this)) {
        ParseFrameSetDocument(Browser, this, skStream, "", nullptr, stream, nullptr, 0,
                              MetaHandler());
        // The frames get their places first, so that each document is laid
        // out once, at its frame's width.
        LastInnerWidth = LastInnerHeight = -1;
        FrameSetResize();
        LoadContent();
        // Frames that failed to load have no history to list them.
        RebuildFrameList();
        bool first, last;
        IsNoResize(first, last);
        if (MetaRefreshDelay > 0) StartRefreshTimer();
        return;
    }
    // Any other document is a page of one frame, which has its stream already.
    TcvFrame* frame = AddFrame(nullptr, "");
    frame->SourceURL = url;
    frame->DocStream = stream;
    frame->DocKind = kind;
    frame->Anchor = dest;
    FinishFrameSet();
    // The parse results name the last document read anywhere: for a text or
    // picture no frameset test ran, so they may be the previous page's BASE.
    if (kind != HTMLtype) {
        DocBase.clear();
        DocBaseTarget.clear();
    }
    LastInnerWidth = LastInnerHeight = -1;
    FrameSetResize();
    frame->LoadContent();
    RebuildFrameList();
    PageTitle = ParsedTitle();
    if (kind == HTMLtype) DocBaseTarget = ParsedBaseTarget();
}

void TcvFrameSet::FinishFrameSet() {
    PageTitle = ParsedTitle();
    TcvSubFrameSet::FinishFrameSet();
    const TRect r = ClientRect();
    ComputeSizes(r.Left, r.Top, r.Width(), r.Height());
}

void TcvFrameSet::FrameSetResize() {
    TRect r = ClientRect();
    r.Left += BevelInset;
    r.Top += BevelInset;
    r.Right -= BevelInset;
    r.Bottom -= BevelInset;
    const int w = std::max(0, r.Width());
    const int h = std::max(0, r.Height());
    if (w != LastInnerWidth || h != LastInnerHeight) {
        ComputeSizes(r.Left, r.Top, w, h);
        PlaceChildren();
    }
    LastInnerWidth = w;
    LastInnerHeight = h;
}

TQuellon* TcvFrameSet::GetActiveViewer() {
    if (PageViewers.size() == 1) return PageViewers.front();
    return FocusedViewer;
}

void TcvFrameSet::ViewerEnter(TObject* sender) {
    if (auto* viewer = dynamic_cast<TQuellon*>(sender)) FocusedViewer = viewer;
}

void TcvFrameSet::ClearFrames() {
    TcvSubFrameSet::ClearFrames();
    FrameNameIndex.Clear();
    PageViewers.clear();
    PageFrames.clear();
    DraggingSet = nullptr;
    PageTitle.clear();
    PageURL.clear();
    LastInnerWidth = LastInnerHeight = 0;
    FocusedViewer = nullptr;
}

void TcvFrameSet::RebuildFrameList() {
    PageFrames.clear();
    for (TcvFrameBase* child : Children) child->RebuildFrameList();
}

void TcvFrameSet::BorderMouseMove(TObject* sender, TShiftState, int x, int y) {
    TrackDrag(sender, x, y);
    if (DragLine == 0 || DragLine == SpecCount) {
        if (auto* control = dynamic_cast<TControl*>(sender)) control->SetCursor(Browser->Cursor());
        SetCursor(Browser->Cursor());
    }
}

void TcvFrameSet::Repaint() {
    for (TcvFrame* frame : PageFrames) frame->Repaint();
    TcvSubFrameSet::Repaint();
}
