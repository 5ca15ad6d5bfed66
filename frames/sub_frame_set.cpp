#include <algorithm>
#include <cstdlib>

#include "engine/builder/parse_entry.h"
#include "frames/corvessa.h"
#include "frames/frame_tree.h"
#include "platform/runtime/sysutils.h"

TcvSubFrameSet::TcvSubFrameSet(TComponent* owner, TcvFrameSet* pageSet, TCorvessa* browser)
    : TcvFrameBase(owner, browser) {
    PageSet = pageSet;
    // A nested set starts with the charset and base URL of its parent. The page set's owner is the
    // browser, so it sets its charset itself.
    if (auto* parent = dynamic_cast<TcvFrameBase*>(owner)) {
        DocCharset = parent->DocCharset;
        BaseURL = parent->BaseURL;
    }
    // The page set passes itself as pageSet, and its own BorderSize is not set until its
    // constructor body runs, so there is nothing to copy yet.
    if (pageSet && pageSet != this) BorderSize = pageSet->BorderSize;
    SetBevelInner(bvNone);
    SetBevelOuter(bvNone);
    // A resize only fits the existing nominal sizes to the new area; it does not read the specs
    // again.
    OnResize = [this](TObject*) { PlaceChildren(); };
    InstallBorderHandlers();
}

TcvSubFrameSet::~TcvSubFrameSet() {
    FreeChildren();
}

void TcvSubFrameSet::FreeChildren() {
    // Each child leaves the list before it is deleted, so code that runs during its destruction
    // cannot reach it through Children. It is detached first because its destructor must not use
    // the page set.
    while (!Children.empty()) {
        TcvFrameBase* child = Children.back();
        Children.pop_back();
        child->DetachFromPage();
        delete child;
    }
    // The panel was created without an owner, so this set has to delete it.
    delete dragBarPanel_;
    dragBarPanel_ = nullptr;
}

// Cuts the whole subtree from the page, children first. A drag in progress in this set is dropped,
// or DraggingSet would point to a set that is going away. From then on PageSet is null, which
// other methods test, except in the page set, which keeps pointing to itself.
void TcvSubFrameSet::DetachFromPage() {
    for (TcvFrameBase* child : Children) child->DetachFromPage();
    if (PageSet && PageSet->DraggingSet == this) PageSet->DraggingSet = nullptr;
    if (PageSet != this) PageSet = nullptr;
}

// ---- Building from the frameset document ------------------------------------------

void TcvSubFrameSet::SetAttributes(const TAttributeList& attributes) {
    TAttribute* a = nullptr;
    auto take = [&](const std::vector<int>& specs) {
        SpecCount = static_cast<int>(specs.size());
        for (int k = 0; k < SpecCount; ++k) SizeSpecs[k + 1] = specs[k];
    };
    if (attributes.Find(AttrRows, a)) {
        SplitRows = true;
        take(ParseDimensions(a->Text));
    }
    // The columns count unless the rows divide something.
    if (attributes.Find(AttrCols, a) && SpecCount <= 1) {
        SplitRows = false;
        SpecCount = 0;
        take(ParseDimensions(a->Text));
    }
    // Only the page set reads the border attributes; nested sets copy its BorderSize when they are
    // created.
    if (PageSet == this && !Browser->ptOptions().Contains(ptNoBorder)) {
        if (attributes.Find(AttrBorder, a) || attributes.Find(AttrFrameBorder, a)) {
            BorderSize = std::max(0, a->Value);
            // A border of 1 leaves an inset of 1, a border of 2 or more leaves none. Layout and
            // dragging both subtract this inset.
            BevelInset = std::max(2 - BorderSize, 0);
            if (BevelInset >= 1) {
                SetBevelOuter(bvLowered);
                SetBevelWidth(BevelInset);
            } else {
                SetBevelOuter(bvNone);
            }
        } else {
            BorderSize = 2;
        }
    }
}

TcvFrame* TcvSubFrameSet::AddFrame(const TAttributeList* attributes, const std::string&) {
    auto* frame = new TcvFrame(this, attributes, PageSet);
    AdoptChild(frame);
    return frame;
}

void TcvSubFrameSet::AdoptChild(TcvFrameBase* child) {
    Children.push_back(child);
    // These bounds are provisional and last until PlaceChildren runs.
    child->SetBounds(BevelInset, BevelInset, Width() - 2 * BevelInset, Height() - 2 * BevelInset);
    child->SetParent(this);
    // Past the twentieth child there is no size for it: it stays out of sight.
    if (Children.size() > MaxFrameSpecs) child->Hide();
}

// Makes sizes and children agree. With two sizes and three frames, SizeSpecs[3] becomes -1 and
// SpecCount 3; with three sizes and two frames, an empty frame is added. It must run after the
// last child is added and before ComputeSizes.
void TcvSubFrameSet::FinishFrameSet() {
    const int count = LaidOutCount();
    if (count > SpecCount) {
        for (int k = SpecCount + 1; k <= count; ++k) SizeSpecs[k] = -1;
        SpecCount = count;
    }
    while (static_cast<int>(Children.size()) < SpecCount) AddFrame(nullptr, "");
    DocBase = ParsedBase();
    DocBaseTarget = ParsedBaseTarget();
}

// Children beyond this count stay in the list but have no slot in the size arrays, so layout loops
// must stop here.
int TcvSubFrameSet::LaidOutCount() const {
    return std::min<int>(static_cast<int>(Children.size()), MaxFrameSpecs);
}

// Empties the set for another document. Unlike FreeChildren it does not delete the children, so
// each is detached, hidden and taken out of its parent at once and is harmless while it waits for
// disposal.
void TcvSubFrameSet::ClearFrames() {
    while (!Children.empty()) {
        TcvFrameBase* child = Children.back();
        Children.pop_back();
        child->DetachFromPage();
        child->Hide();
        child->SetParent(nullptr);
        // A child may be on the call stack (a frame whose viewer asked for
        // this page): it goes once the load is over.
        Browser->DisposeLater(child);
    }
    HideDragBar();
    // SetAttributes relies on this zero: a count left over from the old document would make it
    // ignore the new columns.
    SpecCount = 0;
    SplitRows = false;
    std::fill(std::begin(LineFixed), std::end(LineFixed), false);
    std::fill(std::begin(LinePos), std::end(LinePos), 0);
    DocBase.clear();
    DocBaseTarget.clear();
    // The next document brings its own refresh, if any.
    StopMetaTimer();
    MetaRefreshDelay = 0;
    MetaRefreshURL.clear();
}

// ---- Sizes and placing ------------------------------------------------------------

void TcvSubFrameSet::ComputeSizes(int x, int y, int width, int height) {
    const std::vector<int> specs(SizeSpecs + 1, SizeSpecs + 1 + SpecCount);
    const std::vector<int> sizes = ComputeNominalSizes(specs, SplitRows ? height : width);
    NominalTotal = 0;
    for (int k = 0; k < SpecCount; ++k) {
        NominalSizes[k + 1] = sizes[k];
        NominalTotal += sizes[k];
    }
    // Each child gets its share of the rectangle.
    int pos = 0;
    const int count = std::min(LaidOutCount(), SpecCount);
    for (int k = 1; k <= count; ++k) {
        // Columns of 200 and 400 starting at x = 0 put the children at 0 and 200, each with the
        // full height.
        const int size = NominalSizes[k];
        if (SplitRows)
            Children[k - 1]->ComputeSizes(x, y + pos, width, size);
        else
            Children[k - 1]->ComputeSizes(x + pos, y, size, height);
        pos += size;
    }
}

void TcvSubFrameSet::PlaceChildren() {
    if (Children.empty()) return;
    TRect r = ClientRect();
    r.Left += BevelInset;
    r.Top += BevelInset;
    r.Right -= BevelInset;
    r.Bottom -= BevelInset;
    const int span = std::max(0, SplitRows ? r.Height() : r.Width());
    const int count = std::min(LaidOutCount(), SpecCount);
    const std::vector<int> nominal(NominalSizes + 1, NominalSizes + 1 + count);
    const std::vector<int> lengths = SpreadOverSpan(nominal, span);
    int pos = 0;
    LinePos[0] = 0;
    for (int k = 1; k <= count; ++k) {
        const int len = lengths[k - 1];
        if (SplitRows)
            Children[k - 1]->SetBounds(r.Left, r.Top + pos, std::max(0, r.Width()), len);
        else
            Children[k - 1]->SetBounds(r.Left + pos, r.Top, len, std::max(0, r.Height()));
        pos += len;
        // Lengths of 200 and 600 give lines at 0, 200 and 800, measured from inside the bevel.
        LinePos[k] = pos;
    }
}

// ---- Border dragging --------------------------------------------------------------

bool TcvSubFrameSet::NearOuterEdge(int x, int y) const {
    return std::abs(x) <= 3 || std::abs(x - Width()) <= 3 || std::abs(y) <= 3 ||
           std::abs(y - Height()) <= 3;
}

void TcvSubFrameSet::BorderMouseMove(TObject* sender, TShiftState shift, int x, int y) {
    // A line within 3 pixels of the edge belongs to the parent's layout. The parent gets the point
    // in its own coordinates: x = 2 in a set whose Left is 200 becomes 202.
    if (NearOuterEdge(x, y)) {
        if (auto* parent = dynamic_cast<TcvFrameBase*>(Parent()))
            parent->BorderMouseMove(sender, shift, x + Left(), y + Top());
        return;
    }
    TrackDrag(sender, x, y);
}

int TcvSubFrameSet::ClampToDragBand(int pos) const {
    if (DragLine < 1 || DragLine >= SpecCount) return pos;
    const int low = LinePos[DragLine - 1] + 1;
    const int high = LinePos[DragLine + 1] - 1;
    return std::clamp(pos, low, std::max(low, high));
}

void TcvSubFrameSet::TrackDrag(TObject* sender, int x, int y) {
    if (PageSet && PageSet->DraggingSet) {
        // A drag runs: follow the mouse in the dragging set's coordinates,
        // confined to the band between the neighbouring lines.
        TcvSubFrameSet* set = PageSet->DraggingSet;
        // The mouse may be over another set than the one being dragged, so the point travels
        // through screen coordinates.
        const TPoint p = set->ScreenToClient(ClientToScreen(TPoint{x, y}));
        const int along = (set->SplitRows ? p.Y : p.X) - set->BevelInset;
        set->trackedPos_ = set->ClampToDragBand(along);
        set->ShowDragBar();
        return;
    }
    const int pos = (SplitRows ? y : x) - BevelInset;
    // Larger than any real distance in normal use: with no inner line it stays, and the test below
    // then chooses the ordinary cursor.
    int best = 9999;
    for (int k = 1; k < SpecCount; ++k) {
        const int d = pos - LinePos[k];
        if (std::abs(d) < std::abs(best)) {
            best = d;
            DragLine = k;
        } else if (std::abs(d) == std::abs(best) && d >= 0) {
            // Two lines coincide when a frame has no width. With both at 200, a mouse at 202 picks
            // the later line and one at 198 the earlier, so the collapsed frame can be pulled open
            // in either direction.
            DragLine = k;
        }
    }
    auto* control = dynamic_cast<TControl*>(sender);
    if (!control) return;
    // The cursor is more than decoration: BorderMouseDown starts a drag only under a split cursor,
    // so a fixed line is protected here.
    if (std::abs(best) <= 4 && !LineFixed[DragLine])
        control->SetCursor(SplitRows ? crVSplit : crHSplit);
    else
        control->SetCursor(Browser->Cursor());
}

void TcvSubFrameSet::GetDragBar(TRect& rect) {
    // trackedPos_ leaves out the bevel, while the bar needs client coordinates. At 200 it covers
    // 199 to 201.
    const int at = trackedPos_ + BevelInset;
    if (SplitRows)
        rect = Rect(0, at - 1, ClientWidth(), at + 1);
    else
        rect = Rect(at - 1, 0, at + 1, ClientHeight());
    DragBar = rect;
}

void TcvSubFrameSet::ShowDragBar() {
    // The bar is a small panel inside the set, above its children: it is
    // drawn and removed by the window system, with nothing drawn on the screen.
    TRect r;
    GetDragBar(r);
    if (!dragBarPanel_) {
        dragBarPanel_ = new TPanel(nullptr);
        dragBarPanel_->SetBevelOuter(bvNone);
        dragBarPanel_->SetColor(clGray);
        dragBarPanel_->SetParent(this);
    }
    dragBarPanel_->SetBounds(r.Left, r.Top, r.Width(), r.Height());
    dragBarPanel_->Show();
}

void TcvSubFrameSet::HideDragBar() {
    if (!dragBarPanel_) return;
    TPanel* bar = dragBarPanel_;
    // The member is cleared first, so a call arriving while the window closes finds no bar to
    // delete twice.
    dragBarPanel_ = nullptr;
    bar->Hide();
    bar->SetParent(nullptr);
    delete bar;
}

void TcvSubFrameSet::BorderMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x,
                                     int y) {
    if (button != mbLeft) return;
    if (NearOuterEdge(x, y)) {
        if (PageSet != this)
            if (auto* parent = dynamic_cast<TcvFrameBase*>(Parent()))
                parent->BorderMouseDown(sender, button, shift, x + Left(), y + Top());
        return;
    }
    auto* control = dynamic_cast<TControl*>(sender);
    // DragLine and the cursor come from the mouse move before the press; without one that found a
    // movable line, nothing starts.
    if (!control || (control->Cursor() != crVSplit && control->Cursor() != crHSplit)) return;
    if (DragLine < 1 || DragLine >= SpecCount || !PageSet) return;
    PageSet->DraggingSet = this;
    trackedPos_ = ClampToDragBand((SplitRows ? y : x) - BevelInset);
    ShowDragBar();
}

void TcvSubFrameSet::BorderMouseUp(TObject* sender, TMouseButton button, TShiftState shift, int x,
                                   int y) {
    if (button != mbLeft) return;
    if (PageSet && PageSet->DraggingSet == this) {
        PageSet->DraggingSet = nullptr;
        HideDragBar();
        LinePos[DragLine] = ClampToDragBand((SplitRows ? y : x) - BevelInset);
        const int end = LinePos[SpecCount];
        if (end > 0) {
            int total = 0;
            for (int k = 1; k <= SpecCount; ++k) {
                NominalSizes[k] = MulDiv(LinePos[k] - LinePos[k - 1], NominalTotal, end);
                total += NominalSizes[k];
            }
            NominalTotal = total;
        }
        PlaceChildren();
        Invalidate();
        return;
    }
    // The press may have been handed up to a parent, so a release that ends no drag here takes the
    // same way.
    if (PageSet != this)
        if (auto* parent = dynamic_cast<TcvFrameBase*>(Parent()))
            parent->BorderMouseUp(sender, button, shift, x + Left(), y + Top());
}

// Child i lies between lines i and i + 1, and a child that refuses resizing fixes both. The edge
// flags tell the parent whether its first or last child touches that edge with a fixed border. The
// marks stay until ClearFrames, so this must run before the user can drag.
bool TcvSubFrameSet::IsNoResize(bool& firstEdge, bool& lastEdge) {
    bool result = false;
    firstEdge = lastEdge = false;
    const int count = LaidOutCount();
    for (int i = 0; i < count; ++i) {
        bool childFirst, childLast;
        if (!Children[i]->IsNoResize(childFirst, childLast)) continue;
        result = true;
        LineFixed[i] = true;
        LineFixed[i + 1] = true;
        if (childFirst && i == 0) firstEdge = true;
        if (childLast && i == count - 1) lastEdge = true;
    }
    return result;
}

// ---- Loading and the frame list ------------------------------------------------------

void TcvSubFrameSet::LoadContent() {
    const int count = LaidOutCount();
    // The list is checked again at each step, since loading a child may shorten it.
    for (int i = 0; i < count && i < static_cast<int>(Children.size()); ++i)
        Children[i]->LoadContent();
}

void TcvSubFrameSet::ReloadContent(int position) {
    for (TcvFrameBase* child : Children) child->ReloadContent(position);
    // Cleared before the timer starts, because a tick is ignored while the set counts as unloaded.
    IsUnloaded = false;
    if (MetaRefreshDelay > 0 && MetaTimer) StartRefreshTimer();
}

void TcvSubFrameSet::UnloadContent() {
    StopMetaTimer();
    for (TcvFrameBase* child : Children) child->UnloadContent();
    if (Browser->OnSoundRequest) Browser->OnSoundRequest(PageSet, "", 0, true);
    IsUnloaded = true;
}

void TcvSubFrameSet::RebuildFrameList() {
    for (TcvFrameBase* child : Children) child->RebuildFrameList();
}

// Names are stored in upper case, so lookups must use upper case too. When two frames share a
// name, the first one registered keeps it.
void TcvSubFrameSet::RegisterFrameNames() {
    if (!PageSet) return;
    for (TcvFrameBase* child : Children) {
        auto* frame = dynamic_cast<TcvFrame*>(child);
        if (!frame || !frame->HasName) continue;
        int index;
        const std::string upper = UpperCase(frame->NameAttr);
        if (!PageSet->FrameNameIndex.Find(upper, index))
            PageSet->FrameNameIndex.AddObject(upper, frame);
    }
}

// Has to run before DetachFromPage, which clears PageSet and would turn this into a no-op.
void TcvSubFrameSet::UnregisterFrameNames() {
    if (!PageSet) return;
    for (TcvFrameBase* child : Children) {
        auto* frame = dynamic_cast<TcvFrame*>(child);
        if (!frame || !frame->HasName) continue;
        int index;
        if (PageSet->FrameNameIndex.Find(UpperCase(frame->NameAttr), index))
            PageSet->FrameNameIndex.Delete(index);
    }
}
