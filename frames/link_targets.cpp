#include <algorithm>

#include "frames/corvessa.h"
#include "frames/query_encoding.h"
#include "frames/url_helpers.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/sysutils.h"

namespace {

TQuellon* AsViewer(TObject* sender) {
    auto* viewer = dynamic_cast<TQuellon*>(sender);
    if (!viewer) throw Exception("Invalid class typecast");
    return viewer;
}

// Where a target sends a link or a form.
struct Destination {
    enum Kind { None, Frame, Page, NewWindow } kind = None;
    TcvFrame* frame = nullptr;
};

// The frame enclosing the set that holds frame, else the whole page.
Destination ParentOf(TcvFrame* frame) {
    TComponent* at = frame->ParentSet;
    while (at) {
        if (auto* enclosing = dynamic_cast<TcvFrame*>(at)) return {Destination::Frame, enclosing};
        if (dynamic_cast<TcvFrameSet*>(at)) break;
        at = at->Owner();
    }
    return {Destination::Page, nullptr};
}

// A frame name wins over the reserved words, so a frame named "_top" is a frame.
Destination Resolve(TcvFrameSet* page, TcvFrame* frame, const std::string& target) {
    if (target.empty() || SameText(target, "_self"))
        return frame ? Destination{Destination::Frame, frame} : Destination{};
    int index;
    if (page && page->FrameNameIndex.Find(UpperCase(target), index))
        return {Destination::Frame, static_cast<TcvFrame*>(page->FrameNameIndex.Objects(index))};
    if (SameText(target, "_top")) return {Destination::Page, nullptr};
    if (SameText(target, "_parent"))
        return frame ? ParentOf(frame) : Destination{Destination::Page, nullptr};
    return {Destination::NewWindow, nullptr};
}

// A link or action as a full URL, against the frame it was found in.
std::string ResolveAgainst(TcvFrame* frame, const std::string& u) {
    if (u.empty()) return frame ? frame->SourceURL : std::string();
    if (IsFullURL(u) || !frame) return u;
    return CombineURL(frame->BaseURL, u);
}

}  // namespace

std::string TCorvessa::GetEffectiveTarget(TQuellon* viewer) {
    if (!viewer) return {};
    if (!viewer->GetLinkTarget().empty()) return viewer->GetLinkTarget();
    if (!viewer->GetBaseTarget().empty()) return viewer->GetBaseTarget();
    auto* frame = dynamic_cast<TcvFrame*>(viewer->OwnerFrame);
    if (frame && frame->ParentSet) return frame->ParentSet->DocBaseTarget;
    return {};
}

std::string TCorvessa::GetViewerBase(TQuellon* viewer) {
    auto* frame = viewer ? dynamic_cast<TcvFrame*>(viewer->OwnerFrame) : nullptr;
    return frame ? frame->BaseURL : std::string();
}

void TCorvessa::HotSpotClick(TObject* sender, const std::string& src, bool& handled) {
    if (GetProcessing()) {
        handled = true;
        return;
    }
    TQuellon* viewer = AsViewer(sender);
    auto* frame = dynamic_cast<TcvFrame*>(viewer->OwnerFrame);
    LinkURL = src;
    // The link's own viewer decides, not the one that has the focus: a click
    // lands in a frame without focusing it first.
    LinkTarget = GetEffectiveTarget(viewer);

    std::string u, dest;
    SplitDest(src, u, dest);
    if (u.find('\\') != std::string::npos) {
        u = FileNameToURLPath(u);
        if (u.find('|') != std::string::npos) u = "file:///" + u;
    }
    const std::string full = ResolveAgainst(frame, u);

    if (OnHotSpotTargetClick) {
        bool hostHandled = false;
        OnHotSpotTargetClick(this, LinkTarget, full + dest, hostHandled);
        if (hostHandled) {
            handled = true;
            return;
        }
    }
    handled = true;

    Destination to = Resolve(CurrentSet, frame, LinkTarget);
    if (to.kind == Destination::None) return;
    if (to.kind == Destination::NewWindow) {
        if (OnBlankWindowRequest) {
            AddVisited(full + dest);
            CheckVisitedLinks();
            OnBlankWindowRequest(this, LinkTarget, full + dest);
        }
        return;
    }

    {
        BusyScope busy(this);
        // The link as written names another document: on a page of one frame
        // that is another page.
        if (to.kind == Destination::Frame && CurrentSet->PageViewers.size() == 1 && !u.empty() &&
            !SameText(u, CurrentSet->PageURL))
            to = {Destination::Page, nullptr};
        // The viewer and its frame may be gone after the load: only the
        // browser is used from here on.
        if (to.kind == Destination::Frame) {
            to.frame->LoadURL(full, dest, "", true, true, false);
        } else {
            LoadURLInternal(full + dest, "", true, false);
        }
    }
    CheckVisitedLinks();
}

void TCorvessa::HotSpotCovered(TObject* sender, const std::string& src) {
    if (!OnHotSpotTargetCovered) return;
    TQuellon* viewer = AsViewer(sender);
    OnHotSpotTargetCovered(viewer, viewer->GetLinkTarget(), src);
}

void TCorvessa::FormSubmit(TObject* sender, const std::string& action, const std::string& target,
                           const std::string&, const std::string& method,
                           std::unique_ptr<TStringList> results) {
    const std::string query = results ? BuildQuery(*results) : std::string();
    results.reset();
    TQuellon* viewer = AsViewer(sender);
    auto* frame = dynamic_cast<TcvFrame*>(viewer->OwnerFrame);

    std::string u, dest;
    const size_t hash = action.find('#');
    if (hash == std::string::npos) {
        u = action;
    } else {
        u = action.substr(0, hash);
        dest = action.substr(hash, 255);
    }

    // Only the form's own TARGET counts.
    Destination to = Resolve(CurrentSet, frame, target);
    if (to.kind == Destination::None) return;
    if (to.kind == Destination::NewWindow) {
        // The new window has no frame to resolve a relative action against:
        // it gets the full URL.
        if (OnBlankWindowRequest)
            OnBlankWindowRequest(this, target, ResolveAgainst(frame, u) + "?" + query + dest);
        return;
    }

    BrowserBusy = true;
    RaiseProcessing(true);
    struct BusyEnd {
        TCorvessa* b;
        ~BusyEnd() {
            b->BrowserBusy = false;
            b->RaiseProcessing(false);
        }
    } busyEnd{this};
    if (to.kind == Destination::Frame && CurrentSet->PageViewers.size() == 1 && !u.empty() &&
        !SameText(u, CurrentSet->PageURL))
        to = {Destination::Page, nullptr};
    const std::string full = ResolveAgainst(frame, u);
    const bool isGet = SameText(method, "get");
    if (to.kind == Destination::Frame) {
        to.frame->LoadURL(full, dest, query, true, isGet, true);
    } else {
        LoadURLInternal(full + dest, query, isGet, true);
    }
}
