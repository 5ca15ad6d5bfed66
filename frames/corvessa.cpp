#include "frames/corvessa.h"

#include <algorithm>

#include "frames/url_helpers.h"
#include "platform/runtime/sysutils.h"
#include "platform/windowing/application.h"

namespace {

// Posted to the browser for a page load that arrived during another load.
constexpr UINT WM_QUEUEDLOAD = WM_USER + 140;

// A null frameSet throws as well, since dynamic_cast of null yields null.
TcvSubFrameSet* AsFrameSet(TObject* frameSet) {
    auto* set = dynamic_cast<TcvSubFrameSet*>(frameSet);
    if (!set) throw Exception("Invalid class typecast");
    return set;
}

}  // namespace

std::string WithQuery(const std::string& url, const std::string& query, bool isGet) {
    // A GET result is named by its query too: history and reloads ask for
    // that result again, not for the bare form address.
    if (!isGet || query.empty()) return url;
    return url + (url.find('?') == std::string::npos ? "?" : "&") + query;
}

TCorvessa::LoadScope::LoadScope(TCorvessa* browser) : browser_(browser) {
    ++browser_->loadNesting_;
}

TCorvessa::LoadScope::~LoadScope() {
    // Only the outermost scope frees: an inner load that ends still has the outer one on the call
    // stack, perhaps inside a parked component.
    if (--browser_->loadNesting_ == 0) browser_->FreeDisposed();
}

TCorvessa::BusyScope::BusyScope(TCorvessa* browser) : browser_(browser) {
    // The flag changes before the event in both directions, so a handler that reads BrowserBusy
    // sees the state it is being told about.
    browser_->BrowserBusy = true;
    browser_->RaiseProcessing(true);
}

TCorvessa::BusyScope::~BusyScope() {
    browser_->BrowserBusy = false;
    browser_->RaiseProcessing(false);
}

TCorvessa::TCorvessa(TComponent* owner) : TptBase(owner) {
    SetBounds(0, 0, 150, 150);
    SetTabStop(false);
    SetColor(defBackground_);
    // A page set exists from the start, because GetTitle, GetCurrentFile and the load code use
    // CurrentSet without a null check.
    CurrentSet = new TcvFrameSet(this);
    SetPageBevel(CurrentSet, false);
    CurrentSet->SetParent(this);
    CurrentSet->SetAlign(alClient);
}

TCorvessa::~TCorvessa() {
    // The page sets reach back into the browser while they go: they go first,
    // and without telling the host, which may be going too.
    OnProcessing = nullptr;
    OnViewerClear = nullptr;
    OnSoundRequest = nullptr;
    OnHistoryChange = nullptr;
    // Queued loads hold borrowed frame pointers, so they go before the frames do.
    pendingLoads_.clear();
    FreeDisposed();
    // Several entries may keep one set, and the page shown may be one of them.
    std::vector<TcvFrameSet*> kept;
    for (int i = 0; i < PageHistory.Count(); ++i) {
        auto* set = static_cast<TcvFrameSet*>(PageHistory.Objects(i));
        if (set && set != CurrentSet && std::find(kept.begin(), kept.end(), set) == kept.end())
            kept.push_back(set);
    }
    PageHistory.Clear();
    for (TcvFrameSet* set : kept) delete set;
    delete CurrentSet;
    CurrentSet = nullptr;
    // Spare viewers have neither parent nor owner, so nothing else would free them. This comes
    // after FreeDisposed, which can still add to the list.
    for (TQuellon* v : spareViewers_) delete v;
    spareViewers_.clear();
}

void TCorvessa::SetPageBevel(TcvFrameSet* set, bool noBorder) {
    if (noBorder) {
        set->BevelInset = 0;
        set->SetBevelOuter(bvNone);
    } else {
        set->BevelInset = 2;
        set->SetBevelOuter(bvLowered);
        set->SetBevelWidth(2);
    }
}

// Making a viewer costs more than its document; a new page takes over the
// viewers of the page it replaces.
constexpr size_t MaxSpareViewers = 6;

// Walks the tree depth first and moves viewers into spareViewers_ until it holds six. A viewer
// that is still processing, or that finds the list full, stays in its frame and shares that
// frame's fate.
void TCorvessa::HarvestViewers(TcvFrameBase* tree) {
    if (auto* frame = dynamic_cast<TcvFrame*>(tree)) {
        TQuellon* v = frame->ContentViewer;
        if (v && spareViewers_.size() < MaxSpareViewers && !v->Processing()) {
            frame->ContentViewer = nullptr;
            ViewerGone(v);
            v->SetParent(nullptr);
            // Ownership moves from the frame to spareViewers_ here; if the frame stayed the owner,
            // freeing it would free the viewer too.
            frame->RemoveComponent(v);
            v->Clear();
            v->OwnerFrame = nullptr;
            spareViewers_.push_back(v);
        }
        if (frame->NestedSet) HarvestViewers(frame->NestedSet);
    } else if (auto* set = dynamic_cast<TcvSubFrameSet*>(tree)) {
        for (TcvFrameBase* child : set->Children) HarvestViewers(child);
    }
}

TQuellon* TCorvessa::TakeSpareViewer(TComponent* owner) {
    if (spareViewers_.empty()) return new TQuellon(owner);
    TQuellon* v = spareViewers_.back();
    spareViewers_.pop_back();
    // A spare lost its owner when it was harvested, so it gets the new one here; a freshly made
    // viewer gets it through the constructor.
    owner->InsertComponent(v);
    return v;
}

void TCorvessa::DisposeLater(TComponent* component) {
    if (!component) return;
    // Leaving the owner first makes this browser solely responsible for the component, so an owner
    // that goes earlier cannot free it a second time.
    if (component->Owner()) component->Owner()->RemoveComponent(component);
    if (!InLoad()) {
        if (auto* tree = dynamic_cast<TcvFrameBase*>(component)) HarvestViewers(tree);
        component->Free();
        return;
    }
    disposed_.push_back(component);
}

void TCorvessa::FreeDisposed() {
    std::vector<TComponent*> dead;
    // The swap empties the member first, so the loop runs over a private list that calls made
    // while freeing cannot change.
    dead.swap(disposed_);
    for (TComponent* c : dead) {
        if (auto* tree = dynamic_cast<TcvFrameBase*>(c)) HarvestViewers(tree);
        c->Free();
    }
}

void TCorvessa::RaiseProcessing(bool on) {
    if (OnProcessing) OnProcessing(this, on);
}

// ---- Loading ------------------------------------------------------------------------

void TCorvessa::LoadURL(const std::string& url) {
    if (GetProcessing()) return;
    LoadURLInternal(NormalizeURL(url), "", true, false);
}

void TCorvessa::LoadURLInternal(const std::string& url, const std::string& query, bool isGet,
                                bool reload) {
    // Checked before queueing, so a missing handler is reported to the caller and not later from
    // the message loop.
    if (!OnGetPostRequest) throw Exception("No OnGetPostRequest event defined");
    if (InLoad()) {
        // The page that loads now is still on the call stack: this load
        // waits until it is over.
        QueuePageLoad(url, query, isGet, reload);
        return;
    }
    RunPageLoad(url, query, isGet, reload);
}

void TCorvessa::QueuePageLoad(const std::string& url, const std::string& query, bool isGet,
                              bool reload) {
    // A new page makes every earlier request moot.
    PendingLoad load;
    load.url = url;
    load.query = query;
    load.isGet = isGet;
    load.reload = reload;
    // Replaces the whole queue, frame loads included: three waiting frame loads and a new page
    // request leave one entry.
    pendingLoads_.assign(1, load);
    ++QueuedLoads;
    PostPendingLoads();
}

void TCorvessa::QueueFrameLoad(TcvFrame* frame, const std::string& url, const std::string& dest,
                               const std::string& query, bool addToHistory, bool isGet,
                               bool force) {
    if (!frame) return;
    // Dropping the frame's earlier request leaves at most one queued load per frame, the latest,
    // placed at the end of the queue.
    ForgetFrame(frame);
    PendingLoad load;
    load.frame = frame;
    load.url = url;
    load.dest = dest;
    load.query = query;
    load.isGet = isGet;
    load.addToHistory = addToHistory;
    load.force = force;
    pendingLoads_.push_back(load);
    ++QueuedLoads;
    PostPendingLoads();
}

void TCorvessa::ForgetFrame(TcvFrame* frame) {
    pendingLoads_.erase(std::remove_if(pendingLoads_.begin(), pendingLoads_.end(),
                                       [frame](const PendingLoad& l) { return l.frame == frame; }),
                        pendingLoads_.end());
}

void TCorvessa::PostPendingLoads() {
    // At most one message is outstanding however many loads wait. If posting fails, loadPosted_
    // stays false and the next queued load tries again.
    if (!loadPosted_ && !pendingLoads_.empty())
        loadPosted_ = PostMessage(Handle(), WM_QUEUEDLOAD, 0, 0);
}

void TCorvessa::WndProc(TMessage& message) {
    if (message.Msg != WM_QUEUEDLOAD) {
        TptBase::WndProc(message);
        return;
    }
    // The message is used up, so the flag must drop before anything below can post another.
    loadPosted_ = false;
    if (pendingLoads_.empty()) return;
    if (InLoad()) {
        // A handler that pumps messages can deliver this one in the middle of a load; it is posted
        // again and the queue stays untouched.
        loadPosted_ = PostMessage(Handle(), WM_QUEUEDLOAD, 0, 0);
        return;
    }
    // Taken as a copy and removed before it runs, because the load may itself queue, replace or
    // forget entries.
    const PendingLoad load = pendingLoads_.front();
    pendingLoads_.erase(pendingLoads_.begin());
    // Each message runs one load. With two waiting, the second gets its own message here, before
    // the first runs, so it still has its turn if the first throws.
    PostPendingLoads();
    try {
        if (load.frame)
            load.frame->LoadURL(load.url, load.dest, load.query, load.addToHistory, load.isGet,
                                load.force);
        else
            LoadURLInternal(load.url, load.query, load.isGet, load.reload);
    } catch (...) {
        // No caller of the original request is left to catch this, and the exception must not
        // escape into the window procedure.
        if (Application) Application->HandleException(this);
    }
}

void TCorvessa::RunPageLoad(const std::string& url, const std::string& query, bool isGet,
                            bool reload) {
    // Declared before busy and so destroyed after it: the browser is no longer marked busy when
    // parked components are freed.
    LoadScope scope(this);
    BusyScope busy(this);

    std::string s, dest;
    // dest is kept out of the comparison and the request below; it only goes to LoadFromStream
    // with the document.
    SplitDest(url, s, dest);
    const std::string oldURL = CurrentSet->PageURL;
    BusyViewers.clear();
    ViewersBusy = false;
    if (OnSoundRequest) OnSoundRequest(this, "", 0, true);

    if (!SameDocumentURL(WithQuery(s, query, isGet), oldURL)) {
        // A new page.
        struct ClearedEnd {
            TCorvessa* b;
            // Runs on success and on a throw alike. Viewers are reused, so one left in the list
            // would go unreported at its next clearing.
            ~ClearedEnd() {
                b->clearedViewers_.clear();
                b->pageChanging_ = false;
            }
        } clearedEnd{this};
        pageChanging_ = true;
        for (TQuellon* v : CurrentSet->PageViewers) NotifyViewerClear(v);
        TcvFrameSet* oldSet = CurrentSet;
        auto* newSet = new TcvFrameSet(this);
        newSet->BevelInset = 0;
        newSet->SetParent(this);
        newSet->SetAlign(alClient);
        // Switched before the load because the frameset callbacks work on the current page:
        // OpenSubFrameSet hands CurrentSet to each set it makes.
        CurrentSet = newSet;
        try {
            std::string newURL;
            ThtmlFileType kind = HTMLtype;
            TMemoryStream* stream = nullptr;
            OnGetPostRequest(this, isGet, s, query, reload, newURL, kind, stream);
            if (!stream) throw EInOutError("Can't load: " + s);
            // The host may answer from another address; that address then decides the base and the
            // page's URL.
            if (!newURL.empty()) s = newURL;
            // An address without a colon counts as relative and is resolved against the page being
            // left.
            if (s.find(':') != std::string::npos) {
                newSet->BaseURL = GetURLBase(s);
            } else {
                newSet->BaseURL = oldSet->BaseURL;
                s = CombineURL(newSet->BaseURL, s);
            }
            newSet->LoadFromStream(stream, kind, WithQuery(s, query, isGet), dest);
        } catch (...) {
            // The old page stays as it was.
            newSet->Hide();
            newSet->SetParent(nullptr);
            newSet->DetachFromPage();
            // Put back before the exception leaves, so callers find the old page current again.
            // The failed set is only parked by DisposeLater, since this load still counts as
            // running.
            CurrentSet = oldSet;
            DisposeLater(newSet);
            throw;
        }
        // Read before UnloadContent empties the viewers. One number can describe only a page with
        // a single viewer, so a page with several records 0.
        const int oldPosition =
            oldSet->PageViewers.size() == 1 ? oldSet->PageViewers.front()->GetPosition() : 0;
        oldSet->UnloadContent();
        newSet->Show();
        newSet->Invalidate();
        oldSet->Hide();
        oldSet->SetParent(nullptr);
        PushHistoryNewDocument(oldSet, oldPosition);
    } else {
        // The same page again, rebuilt in place.
        const int position = CurrentSet->PageViewers.size() == 1
                                 ? CurrentSet->PageViewers.front()->GetPosition()
                                 : 0;
        std::string newURL;
        ThtmlFileType kind = HTMLtype;
        TMemoryStream* stream = nullptr;
        OnGetPostRequest(this, isGet, s, query, reload, newURL, kind, stream);
        // Thrown before the page is touched, so its present content remains.
        if (!stream) throw EInOutError("Can't locate cache file: " + s);
        CurrentSet->LoadFromStream(stream, kind, WithQuery(s, query, isGet), dest);
        PushHistorySameDocument(position);
    }
    // Reached only when the load succeeded, and records the URL as requested, dest included, not
    // the address the host answered from.
    AddVisited(url);
}

void TCorvessa::Reload() {
    LoadScope scope(this);
    BusyScope busy(this);
    BusyViewers.clear();
    ViewersBusy = false;
    CurrentSet->UnloadContent();
    CurrentSet->ReloadContent(-1);
    // Comes last because the links to be marked belong to the documents just loaded again.
    CheckVisitedLinks();
}

// ---- Frameset callbacks ----------------------------------------------------------------

TObject* TCorvessa::InsertFrame(TObject* frameSet, const TAttributeList& attributes,
                                const std::string& fileName) {
    return AsFrameSet(frameSet)->AddFrame(&attributes, fileName);
}

TObject* TCorvessa::OpenSubFrameSet(TObject* frameSet) {
    TcvSubFrameSet* parent = AsFrameSet(frameSet);
    auto* set = new TcvSubFrameSet(parent, CurrentSet, this);
    // The parent takes the new set before the reader gets it, so the set is already part of the
    // tree when frames are added to it.
    parent->AdoptChild(set);
    return set;
}

void TCorvessa::ApplyFrameSetAttributes(TObject* frameSet, const TAttributeList& attributes) {
    AsFrameSet(frameSet)->SetAttributes(attributes);
}

void TCorvessa::CloseFrameSet(TObject* frameSet) {
    AsFrameSet(frameSet)->FinishFrameSet();
}

// ---- Viewers and options ---------------------------------------------------------------

int TCorvessa::GetViewerCount() {
    return CurrentSet ? static_cast<int>(CurrentSet->PageViewers.size()) : 0;
}

TQuellon* TCorvessa::GetViewers(int index) {
    if (!CurrentSet || index < 0 || index >= GetViewerCount()) return nullptr;
    return CurrentSet->PageViewers[static_cast<size_t>(index)];
}

TQuellon* TCorvessa::GetActiveViewer() {
    return CurrentSet ? CurrentSet->GetActiveViewer() : nullptr;
}

void TCorvessa::SetptOptions(TPellatineOptions value) {
    // Compared with the old options, which is why ptOptions_ is assigned last; the bevel and
    // layout are redone only if the border setting changed.
    if (value.Contains(ptNoBorder) != ptOptions_.Contains(ptNoBorder) && CurrentSet) {
        SetPageBevel(CurrentSet, value.Contains(ptNoBorder));
        // No real width is -1, so the remembered width cannot match when the resize runs.
        CurrentSet->LastInnerWidth = -1;
        CurrentSet->FrameSetResize();
    }
    ForEachViewer([&](TQuellon* v) {
        TQuellonOptions o = v->htOptions();
        // Clears just the three options managed here and keeps the viewer's others. A viewer with
        // htOverLinksActive, given only ptNoLinkUnderline, ends with htNoLinkUnderline in its
        // place.
        o = o - TQuellonOptions{htOverLinksActive, htNoLinkUnderline, htPrintTableBackground};
        if (value.Contains(ptOverLinksActive)) o.Include(htOverLinksActive);
        if (value.Contains(ptNoLinkUnderline)) o.Include(htNoLinkUnderline);
        if (value.Contains(ptPrintTableBackground)) o.Include(htPrintTableBackground);
        v->SethtOptions(o);
    });
    ptOptions_ = value;
}

void TCorvessa::SetOnImageRequest(TGetImageEvent handler) {
    onImageRequest_ = std::move(handler);
    ForEachViewer([&](TQuellon* v) { v->SetOnImageRequest(onImageRequest_); });
}

void TCorvessa::PaintWindow(HDC dc) {
    // The page set covers the browser; only without one is there anything to fill.
    if (!ChildCoversClient(*this)) TptBase::PaintWindow(dc);
}

void TCorvessa::Repaint() {
    if (CurrentSet) CurrentSet->Repaint();
}

void TCorvessa::NotifyViewerClear(TQuellon* viewer) {
    if (!OnViewerClear) return;
    if (std::find(clearedViewers_.begin(), clearedViewers_.end(), viewer) != clearedViewers_.end())
        return;
    // Recorded before the event is raised, so a handler that leads back here for the same viewer
    // is not called twice. Outside a page change nothing is recorded and each call reaches the
    // host.
    if (pageChanging_) clearedViewers_.push_back(viewer);
    OnViewerClear(viewer);
}
