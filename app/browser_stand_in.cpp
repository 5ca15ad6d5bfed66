/*
 * Loads one page at a time: LoadURL asks OnGetPostRequest for the document, hands the returned
 * stream to the viewer and then scrolls to the fragment. The busy flag spans the whole load and
 * turns a nested LoadURL into a no-op.
 */
#include "app/browser.h"

#if !__has_include("frames/corvessa.h")

#include "frames/url_helpers.h"
#include "platform/exceptions.h"

TCorvessa::TCorvessa(TComponent* AOwner) : TWinControl(AOwner), viewer_(new TQuellon(this)) {
    viewer_->SetParent(this);
    viewer_->SetAlign(alClient);
    SetBounds(0, 0, 150, 150);
}

bool TCorvessa::GetProcessing() const {
    return busy_ || viewer_->Processing();
}

void TCorvessa::LoadURL(const std::string& URL) {
    if (GetProcessing()) return;
    if (!OnGetPostRequest) throw Exception("No OnGetPostRequest event defined");
    busy_ = true;
    if (OnProcessing) OnProcessing(this, true);
    struct Done {
        TCorvessa* b;
        // Runs on exceptions too. The flag is cleared before the event, so a handler that asks
        // GetProcessing no longer sees this load.
        ~Done() {
            b->busy_ = false;
            if (b->OnProcessing) b->OnProcessing(b, false);
        }
    } done{this};
    std::string url = NormalizeURL(URL);
    std::string dest;
    // "a.htm#part" is requested as "a.htm"; "part" waits until the page is loaded.
    if (const size_t hash = url.find('#'); hash != std::string::npos) {
        dest = url.substr(hash + 1);
        url.erase(hash);
    }
    std::string newURL;
    ThtmlFileType docType = HTMLtype;
    TMemoryStream* stream = nullptr;
    OnGetPostRequest(this, true, url, "", false, newURL, docType, stream);
    if (stream == nullptr) throw EInOutError("Can't load: " + url);
    if (!newURL.empty()) url = newURL;
    currentURL_ = url;
    stream->SetPosition(0);
    viewer_->LoadFromStream(url, stream, docType);
    if (!dest.empty()) viewer_->ScrollToAnchor(dest);
}

#endif
