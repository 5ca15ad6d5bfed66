#include <algorithm>
#include <exception>
#include <memory>

#include "engine/text/font_runs.h"
#include "frames/corvessa.h"
#include "frames/url_helpers.h"
#include "platform/runtime/sysutils.h"

namespace {

// The next sequence number of a frame history entry: entries of all frames
// and pages are numbered in the order they are made.
int HistoryPositionID = 10;

// Each call takes the next number, so of two entries in different frames the one made later has
// the higher SeqNo. GoBack and GoFwd depend on that order.
std::unique_ptr<TcvFrame::PositionObj> NewPosition(int readingPos) {
    auto p = std::make_unique<TcvFrame::PositionObj>();
    p->ReadingPos = readingPos;
    p->SeqNo = HistoryPositionID++;
    return p;
}

// Every frame of set's subtree as it is shown now.
template <typename F>
void ForEachFrame(TcvSubFrameSet* set, F f) {
    for (TcvFrameBase* child : set->Children) {
        if (auto* frame = dynamic_cast<TcvFrame*>(child)) {
            // The frame is handled before the set nested in it. Sets kept in its history but not
            // shown are not visited.
            f(frame);
            if (frame->NestedSet) ForEachFrame(frame->NestedSet, f);
        } else if (auto* sub = dynamic_cast<TcvSubFrameSet*>(child)) {
            ForEachFrame(sub, f);
        }
    }
}

// A nested set put away into its frame's history: its viewers and frame
// names leave the page, which no longer shows them.
void LeavePage(TcvSubFrameSet* set, TcvFrameSet* page) {
    if (!page) return;
    ForEachFrame(set, [page](TcvFrame* frame) {
        int index;
        // Two frames may carry the same name, and the index holds one of them. The entry is
        // deleted only if it points to this frame, or the other frame would lose its name.
        if (frame->HasName && page->FrameNameIndex.Find(UpperCase(frame->NameAttr), index) &&
            page->FrameNameIndex.Objects(index) == frame)
            page->FrameNameIndex.Delete(index);
        if (TQuellon* v = frame->ContentViewer) {
            auto& viewers = page->PageViewers;
            viewers.erase(std::remove(viewers.begin(), viewers.end(), v), viewers.end());
            // No pointer to the viewer may stay behind in the page, since the set can be freed
            // while it is put away.
            if (page->FocusedViewer == v) page->FocusedViewer = nullptr;
            frame->Browser->ViewerGone(v);
        }
    });
}

// A kept nested set shown again: its viewers and names are the page's again.
void JoinPage(TcvSubFrameSet* set, TcvFrameSet* page) {
    if (!page) return;
    ForEachFrame(set, [page](TcvFrame* frame) {
        int index;
        // A name that another frame has taken meanwhile stays with that frame.
        if (frame->HasName && !page->FrameNameIndex.Find(UpperCase(frame->NameAttr), index))
            page->FrameNameIndex.AddObject(UpperCase(frame->NameAttr), frame);
        if (TQuellon* v = frame->ContentViewer) {
            auto& viewers = page->PageViewers;
            // The search keeps a viewer from being listed twice when the set is already on the
            // page.
            if (std::find(viewers.begin(), viewers.end(), v) == viewers.end()) viewers.push_back(v);
        }
    });
}

}  // namespace

void TcvSubFrameSet::LeavePageLists() {
    LeavePage(this, PageSet);
}

void TcvSubFrameSet::JoinPageLists() {
    JoinPage(this, PageSet);
}

namespace {

// The set leaves the page's lists first, so the page does not refer to it while it waits for
// disposal.
void FreeKeptSet(TCorvessa* browser, TcvSubFrameSet* set) {
    set->DetachFromPage();
    browser->DisposeLater(set);
}

}  // namespace

// ---- Frame history ------------------------------------------------------------------

void TcvFrame::DeleteHistoryEntry(int index) {
    // Both lists share one index and must shrink together. The entry's nested set is not freed
    // here: a caller that may have to free it reads EntrySet before this call.
    FramePositions.Delete(index);
    FrameHistory.Delete(index);
}

void TcvFrame::ClearFrameHistory() {
    // Collects the sets before the lists are emptied. Several entries can hold the same set, so
    // with entries A, A, B and B on show, A is collected once and B is left alone.
    std::vector<TcvSubFrameSet*> kept;
    for (int i = 0; i < FrameHistory.Count(); ++i) {
        TcvSubFrameSet* set = EntrySet(i);
        if (set && set != NestedSet && std::find(kept.begin(), kept.end(), set) == kept.end())
            kept.push_back(set);
    }
    FrameHistory.Clear();
    FramePositions.Clear();
    FrameHistoryIndex = 0;
    for (TcvSubFrameSet* set : kept) FreeKeptSet(Browser, set);
}

void TcvFrame::InitHistory(const std::string& url, int position) {
    ClearFrameHistory();
    FrameHistory.InsertObject(0, url, NestedSet);
    FramePositions.Insert(0, NewPosition(position));
    FrameHistoryIndex = 0;
    // A frame's first document arrives inside a load, which builds the
    // page's frame list once when it ends; rebuilding it for every frame
    // would cost the square of the frames.
    if (PageSet && PageSet->LoadDepth == 0) PageSet->RebuildFrameList();
    if (Browser->OnHistoryChange) Browser->OnHistoryChange(Browser);
}

void TcvFrame::AddHistory(const std::string& url, int newPosition, int oldPosition) {
    // The position goes into the entry being left before any index moves. From index 2, entry 2
    // gets oldPosition, entries 0 and 1 are dropped, and the entry left becomes 0 and then 1 once
    // the new one is inserted.
    if (FrameHistory.Count() > FrameHistoryIndex)
        EntryPosition(FrameHistoryIndex)->ReadingPos = oldPosition;
    // A new step in one frame ends the way forward in every frame of the page, not just in this
    // one.
    if (PageSet) PageSet->DropNewerHistory();
    // A frame the page's list has lost meanwhile drops its own newer entries.
    while (FrameHistoryIndex > 0 && FrameHistory.Count() > 0) {
        TcvSubFrameSet* set = EntrySet(0);
        DeleteHistoryEntry(0);
        --FrameHistoryIndex;
        // An older entry may still hold the same set; it is freed only when none does and the
        // frame does not show it.
        if (set && set != NestedSet && FrameHistory.IndexOfObject(set) < 0)
            FreeKeptSet(Browser, set);
    }
    FrameHistoryIndex = 0;
    FrameHistory.InsertObject(0, url, NestedSet);
    FramePositions.Insert(0, NewPosition(newPosition));
    if (PageSet) PageSet->RebuildFrameList();
    if (Browser->OnHistoryChange) Browser->OnHistoryChange(Browser);
}

void TcvFrame::RestorePosition(int position) {
    if (ContentViewer) ContentViewer->SetPosition(position);
}

void TcvFrame::SetHistoryIndex(int index) {
    // An index out of range is ignored without an error, as is a call during a load.
    if (index == FrameHistoryIndex || index < 0 || index >= FrameHistory.Count()) return;
    if (Browser->InLoad() || !PageSet) return;
    // A refresh still pending for the entry being left must not replace the one about to be shown.
    StopMetaTimer();
    TCorvessa* browser = Browser;
    TcvFrameSet* page = PageSet;
    std::exception_ptr failure;

    // Leave the entry shown now.
    if (ContentViewer && FrameHistoryIndex < FrameHistory.Count())
        EntryPosition(FrameHistoryIndex)->ReadingPos = ContentViewer->GetPosition();
    if (NestedSet) {
        // The set is hidden and detached but not freed, since its history entry still points to
        // it. LeavePage runs while it is still this frame's NestedSet.
        TcvSubFrameSet* old = NestedSet;
        old->UnloadContent();
        LeavePage(old, page);
        old->Hide();
        old->SetParent(nullptr);
        NestedSet = nullptr;
    }

    const std::string url = FrameHistory[index];
    // An entry with a set gets that same set back: it is sized and placed for the frame's present
    // client area, which may have changed while it was away, and then its documents are loaded
    // again.
    if (TcvSubFrameSet* kept = EntrySet(index)) {
        NestedSet = kept;
        kept->SetParent(this);
        kept->SetAlign(alClient);
        SetBevelOuter(bvNone);
        const TRect r = ClientRect();
        kept->ComputeSizes(r.Left, r.Top, r.Width(), r.Height());
        kept->PlaceChildren();
        kept->Show();
        JoinPage(kept, page);
        {
            TCorvessa::LoadScope scope(browser);
            // Passes -1 because a set has no single reading position to restore; SetHistoryIndex
            // of the browser does the same for pages without exactly one viewer.
            kept->ReloadContent(-1);
        }
        if (kept->MetaRefreshDelay > 0 && kept->MetaTimer) kept->StartRefreshTimer();
        // The frame now shows a set, so its own viewer goes. ContentViewer is cleared first and
        // every reference in the page is removed before the viewer is handed to DisposeLater.
        if (TQuellon* v = ContentViewer) {
            ContentViewer = nullptr;
            v->Hide();
            v->SetParent(nullptr);
            auto& viewers = page->PageViewers;
            viewers.erase(std::remove(viewers.begin(), viewers.end(), v), viewers.end());
            if (page->FocusedViewer == v) page->FocusedViewer = nullptr;
            browser->ViewerGone(v);
            browser->DisposeLater(v);
        }
        SourceURL = url;
        BaseURL = GetURLBase(url);
    } else {
        // There is no viewer if the frame was showing a nested set until now.
        const bool made = ContentViewer == nullptr;
        if (made) {
            CreateViewer();
            SetOuterBevel();
        }
        // A new viewer has nothing to show yet, whatever the URL.
        try {
            // Two entries can differ in position alone; with the same URL and an existing viewer
            // nothing is loaded and the frame merely scrolls.
            if (made || url != SourceURL) LoadURL(url, "", "", false, true, made);
        } catch (...) {
            // The frame has already left its entry: it stands at the one
            // asked for, and the host hears of the failure.
            failure = std::current_exception();
        }
        SourceURL = url;
        // Has to follow the load, because the position refers to the document just loaded.
        RestorePosition(EntryPosition(index)->ReadingPos);
    }
    FrameHistoryIndex = index;
    page->RebuildFrameList();
    if (browser->OnHistoryChange) browser->OnHistoryChange(browser);
    browser->CheckVisitedLinks();
    // Thrown last, so that index, frame list and host agree on the new entry even when its
    // document failed to load.
    if (failure) std::rethrow_exception(failure);
}

void TcvFrameSet::DropNewerHistory() {
    // Works in two passes: first every frame loses its newer entries and their sets are collected
    // once each, then the sets still in use are taken off the list. Freeing during the first pass
    // could destroy a set that a later entry still holds.
    std::vector<TcvSubFrameSet*> dropped;
    for (TcvFrame* frame : PageFrames) {
        for (; frame->FrameHistoryIndex > 0 && frame->FrameHistory.Count() > 0;
             --frame->FrameHistoryIndex) {
            TcvSubFrameSet* set = frame->EntrySet(0);
            if (set && std::find(dropped.begin(), dropped.end(), set) == dropped.end())
                dropped.push_back(set);
            // Deleting entry 0 as often as the index says moves the current entry to the front:
            // from index 2, two deletions turn entry 2 into entry 0.
            frame->DeleteHistoryEntry(0);
        }
        // Needed where the entries ran out before the index reached 0.
        frame->FrameHistoryIndex = 0;
    }
    // A set that an entry still keeps, or that a frame shows, stays.
    for (TcvFrame* frame : PageFrames) {
        for (int i = 0; i < frame->FrameHistory.Count(); ++i)
            dropped.erase(std::remove(dropped.begin(), dropped.end(), frame->EntrySet(i)),
                          dropped.end());
        dropped.erase(std::remove(dropped.begin(), dropped.end(), frame->NestedSet), dropped.end());
    }
    for (TcvSubFrameSet* set : dropped) FreeKeptSet(Browser, set);
}

// ---- Top history --------------------------------------------------------------------

void TCorvessa::RaiseHistoryChange() {
    if (OnHistoryChange) OnHistoryChange(this);
}

TcvFrameSet* TCorvessa::RemoveHistoryEntry(int index) {
    // The URL list, titles and positions are parallel and lose the same index. PageHistoryIndex is
    // left to the caller, as is the returned set, which goes to FreeUnusedFrameSet.
    auto* set = static_cast<TcvFrameSet*>(PageHistory.Objects(index));
    PageHistory.Delete(index);
    PageTitles.Delete(index);
    PagePositions.erase(PagePositions.begin() + index);
    return set;
}

void TCorvessa::FreeUnusedFrameSet(TcvFrameSet* set) {
    // Call this after the entry has been removed, since an entry that still names the set keeps it
    // alive. The page on show is kept too, whether or not it has an entry.
    if (!set || set == CurrentSet || PageHistory.IndexOfObject(set) >= 0) return;
    set->Hide();
    set->SetParent(nullptr);
    DisposeLater(set);
}

void TCorvessa::PushCurrentPage() {
    // From index 2 of four entries, the two newest are removed, and the insertion below leaves
    // three with the new page at 0.
    for (; PageHistoryIndex > 0 && PageHistory.Count() > 0; --PageHistoryIndex)
        FreeUnusedFrameSet(RemoveHistoryEntry(0));
    PageHistoryIndex = 0;
    PageHistory.InsertObject(0, CurrentSet->PageURL, CurrentSet);
    PageTitles.Insert(0, CurrentSet->PageTitle);
    // The 0 is a placeholder; the real position is written when the page is left.
    PagePositions.insert(PagePositions.begin(), 0);
    // Drops the oldest entries from the end. The lower bound of 1 protects the entry just
    // inserted.
    while (PageHistory.Count() > std::max(historyMaxCount_, 1))
        FreeUnusedFrameSet(RemoveHistoryEntry(PageHistory.Count() - 1));
    RaiseHistoryChange();
}

void TCorvessa::PushHistoryNewDocument(TcvFrameSet* oldSet, int position) {
    // Expects CurrentSet to be the new page already and oldSet the one it replaced. When nothing
    // is recorded, oldSet is freed unless an entry still holds it.
    if (historyMaxCount_ <= 0 || CurrentSet->PageURL.empty()) {
        FreeUnusedFrameSet(oldSet);
        return;
    }
    if (PageHistory.Count() > 0) {
        auto* was = static_cast<TcvFrameSet*>(PageHistory.Objects(PageHistoryIndex));
        // The current entry is rewritten with the old page's final URL, title and position, which
        // may have changed since the entry was made.
        PageHistory.Put(PageHistoryIndex, oldSet->PageURL);
        PageHistory.PutObject(PageHistoryIndex, oldSet);
        PageTitles.Put(PageHistoryIndex, oldSet->PageTitle);
        PagePositions[static_cast<size_t>(PageHistoryIndex)] = position;
        // The pages after this entry are about to be dropped, so the forward steps inside its
        // frames go as well.
        oldSet->DropNewerHistory();
        // Tested after the entry was overwritten, so the former set is freed only if no other
        // entry uses it.
        if (was != oldSet) FreeUnusedFrameSet(was);
    } else {
        FreeUnusedFrameSet(oldSet);
    }
    PushCurrentPage();
}

void TCorvessa::PushHistoryChangedPage(const std::string& oldSource, const std::string& oldTitle,
                                       int oldPosition) {
    // Here the frame set stays and its document has changed, so the old URL, title and position
    // must be passed in. Going from a.htm to b.htm in set S leaves b.htm with S at entry 0 and
    // a.htm with S at entry 1; SetHistoryIndex recognises such pairs by their URLs.
    if (historyMaxCount_ <= 0 || oldSource.empty()) return;
    if (PageHistory.Count() > 0) {
        auto* was = static_cast<TcvFrameSet*>(PageHistory.Objects(PageHistoryIndex));
        PageHistory.Put(PageHistoryIndex, oldSource);
        PageHistory.PutObject(PageHistoryIndex, CurrentSet);
        PageTitles.Put(PageHistoryIndex, oldTitle);
        PagePositions[static_cast<size_t>(PageHistoryIndex)] = oldPosition;
        if (was != CurrentSet) FreeUnusedFrameSet(was);
    }
    PushCurrentPage();
}

void TCorvessa::PushHistorySameDocument(int position) {
    if (historyMaxCount_ <= 0 || CurrentSet->PageURL.empty()) return;
    if (PageHistory.Count() > 0) {
        auto* was = static_cast<TcvFrameSet*>(PageHistory.Objects(PageHistoryIndex));
        // Neither set nor document changes here, so old and new entry can be alike but for the
        // position: leaving at 300 records 300 in the old one, and the new one starts at 0.
        PageHistory.Put(PageHistoryIndex, CurrentSet->PageURL);
        PageHistory.PutObject(PageHistoryIndex, CurrentSet);
        PageTitles.Put(PageHistoryIndex, CurrentSet->PageTitle);
        PagePositions[static_cast<size_t>(PageHistoryIndex)] = position;
        if (was != CurrentSet) FreeUnusedFrameSet(was);
    }
    PushCurrentPage();
}

void TCorvessa::SetHistoryIndex(int index) {
    if (index == PageHistoryIndex || index < 0 || index >= PageHistory.Count()) return;
    if (GetProcessing() || InLoad()) return;
    // An entry without its page set or position (a history the host filled
    // itself) is nothing to go to.
    if (PageHistory.Objects(index) == nullptr || static_cast<size_t>(index) >= PagePositions.size())
        return;
    // Saves title and position of the page being left while its viewers are still loaded. With
    // several viewers, the first one's position stands for the page.
    if (!CurrentSet->PageURL.empty() && PageHistoryIndex < PageHistory.Count() &&
        static_cast<size_t>(PageHistoryIndex) < PagePositions.size()) {
        PageTitles.Put(PageHistoryIndex, CurrentSet->PageTitle);
        PagePositions[static_cast<size_t>(PageHistoryIndex)] =
            CurrentSet->PageViewers.empty() ? 0 : CurrentSet->PageViewers.front()->GetPosition();
    }
    auto* set = static_cast<TcvFrameSet*>(PageHistory.Objects(index));
    const std::string url = PageHistory[index];
    const int position = PagePositions[static_cast<size_t>(index)];
    // A page of one frame that went on to other documents is kept once for
    // all of them: the entry's own document comes back into its frame.
    TcvFrame* single = set->PageFrames.size() == 1 && set->PageViewers.size() == 1
                           ? set->PageFrames.front()
                           : nullptr;
    // If the set last showed b.htm and the entry says a.htm, the frame's URLs are switched before
    // the reload below, which then brings a.htm back.
    const bool otherDocument = single && url != set->PageURL;
    if (otherDocument) {
        std::string u, dest;
        SplitDest(url, u, dest);
        single->SourceURL = u;
        single->BaseURL = GetURLBase(u);
        // The set keeps the entry's whole URL, while the frame gets the part that SplitDest
        // separates from the destination.
        set->PageURL = url;
    }
    {
        LoadScope scope(this);
        if (set != CurrentSet) {
            TcvFrameSet* old = CurrentSet;
            CurrentSet = set;
            set->LastInnerWidth = 0;
            // Stays hidden until its content is loaded, and the old page is unloaded only after
            // the new one is visible.
            set->Hide();
            set->SetParent(this);
            set->SetAlign(alClient);
            set->ReloadContent(set->PageViewers.size() == 1 ? position : -1);
            set->Show();
            set->Repaint();
            old->UnloadContent();
            old->Hide();
            // The old set is detached and not freed, so that its entry can bring it back.
            old->SetParent(nullptr);
        } else if (otherDocument) {
            // Same set but another document: it has to be unloaded and loaded again, whereas the
            // same document below just needs scrolling.
            set->UnloadContent();
            set->ReloadContent(position);
        } else if (!set->PageViewers.empty() && !set->PageFrames.empty()) {
            set->PageFrames.front()->RestorePosition(position);
        }
        // Title and base belonged to the document shown before and are read again from the
        // reloaded viewer.
        if (otherDocument && single->ContentViewer) {
            set->PageTitle = single->ContentViewer->GetTitle();
            set->DocBase = single->ContentViewer->GetBase();
            set->DocBaseTarget = single->ContentViewer->GetBaseTarget();
        }
    }
    PageHistoryIndex = index;
    RaiseHistoryChange();
    CheckVisitedLinks();
}

void TCorvessa::ClearHistory() {
    bool hadEntries = PageHistory.Count() > 0;
    while (PageHistory.Count() > 0) FreeUnusedFrameSet(RemoveHistoryEntry(PageHistory.Count() - 1));
    if (CurrentSet) {
        // Iterates over a copy, because freeing kept sets detaches them from the page and may
        // change its frame list.
        const std::vector<TcvFrame*> frames = CurrentSet->PageFrames;
        for (TcvFrame* frame : frames) {
            hadEntries = hadEntries || frame->FrameHistory.Count() > 0;
            frame->ClearFrameHistory();
        }
    }
    PageHistory.Clear();
    PageTitles.Clear();
    PagePositions.clear();
    PageHistoryIndex = 0;
    // The host is told only if some page or frame entry existed.
    if (hadEntries) RaiseHistoryChange();
}

// ---- Back and forward -------------------------------------------------------------------

void TCorvessa::GoBack() {
    TcvFrame* best = nullptr;
    int bestSeq = 0;
    for (TcvFrame* frame : CurrentSet->PageFrames) {
        // Skips frames without an older entry; an empty history gives 0 > -2 and is skipped too.
        if (frame->FrameHistoryIndex > frame->FrameHistory.Count() - 2) continue;
        const int seq = frame->EntryPosition(frame->FrameHistoryIndex)->SeqNo;
        // The highest number marks the step made last, which is undone first: with current entries
        // 12 in one frame and 15 in another, the second goes back.
        if (!best || seq > bestSeq) {
            best = frame;
            bestSeq = seq;
        }
    }
    if (best)
        best->SetHistoryIndex(best->FrameHistoryIndex + 1);
    else
        SetHistoryIndex(PageHistoryIndex + 1);
    if (OnSoundRequest) OnSoundRequest(this, "", 0, true);
}

void TCorvessa::GoFwd() {
    TcvFrame* best = nullptr;
    int bestSeq = 0;
    for (TcvFrame* frame : CurrentSet->PageFrames) {
        // The entry at index - 1 is read next, so the index must lie between 1 and the count.
        if (frame->FrameHistoryIndex < 1 || frame->FrameHistoryIndex > frame->FrameHistory.Count())
            continue;
        const int seq = frame->EntryPosition(frame->FrameHistoryIndex - 1)->SeqNo;
        // Forward repeats the steps in the order they were made, so the lowest number wins: of
        // next entries 12 and 15, the frame with 12 moves.
        if (!best || seq < bestSeq) {
            best = frame;
            bestSeq = seq;
        }
    }
    if (best)
        best->SetHistoryIndex(best->FrameHistoryIndex - 1);
    else
        SetHistoryIndex(PageHistoryIndex - 1);
    if (OnSoundRequest) OnSoundRequest(this, "", 0, true);
}

bool TCorvessa::GetBackButtonEnabled() {
    // Uses the same limits as GoBack: an older entry exists only if the index is at least two
    // below the count, so a single entry gives 0 <= -1 and no way back.
    if (PageHistoryIndex <= PageHistory.Count() - 2) return true;
    for (TcvFrame* frame : CurrentSet->PageFrames)
        if (frame->FrameHistoryIndex <= frame->FrameHistory.Count() - 2) return true;
    return false;
}

bool TCorvessa::GetFwdButtonEnabled() {
    // Any index above 0 has a newer entry in front of it, in the page history as in a frame's.
    if (PageHistoryIndex >= 1) return true;
    for (TcvFrame* frame : CurrentSet->PageFrames)
        if (frame->FrameHistoryIndex >= 1) return true;
    return false;
}

// ---- Visited links ---------------------------------------------------------------------

void TCorvessa::AddVisited(const std::string& url) {
    if (visitedMaxCount_ <= 0) return;
    const int at = Visited.IndexOf(url);
    // The list runs from the latest visit to the oldest, without duplicates. With a limit of 3 and
    // a, b, c, visiting c gives c, a, b; visiting d then gives d, c, a.
    if (at == 0) return;
    if (at > 0) Visited.Delete(at);
    Visited.Insert(0, url);
    while (Visited.Count() > visitedMaxCount_) Visited.Delete(Visited.Count() - 1);
}

void TCorvessa::CheckVisitedLinks() {
    if (visitedMaxCount_ <= 0 || !CurrentSet) return;
    for (TQuellon* viewer : CurrentSet->PageViewers) {
        // A viewer whose owner is not a TcvFrame gives null here; its links are then resolved
        // against an empty base.
        auto* frame = dynamic_cast<TcvFrame*>(viewer->OwnerFrame);
        TList* links = viewer->GetLinkList();
        if (links) {
            for (int i = 0; i < links->Count(); ++i) {
                auto* run = static_cast<TFontObj*>(links->Items(i));
                const std::string& link = run->GetUrl();
                // Also protects the look at the first character below.
                if (link.empty()) continue;
                std::string full;
                // Links are expanded to full URLs because Visited is searched by them: "#top" is
                // appended to the frame's SourceURL, and "b.htm" is combined with its BaseURL.
                if (IsFullURL(link))
                    full = link;
                else if (link[0] == '#')
                    full = (frame ? frame->SourceURL : std::string()) + link;
                else
                    full = CombineURL(frame ? frame->BaseURL : std::string(), link);
                // Marks are set here and not taken back, so a link stays marked in a loaded
                // document even after its URL has dropped out of Visited.
                if (Visited.IndexOf(full) >= 0) run->SetVisited(true);
            }
        }
        viewer->Invalidate();
    }
}
