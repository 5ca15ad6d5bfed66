#include <algorithm>

#include "app/main_form.h"
#include "frames/url_helpers.h"
#include "images/display_setup.h"
#include "platform/runtime/sysutils.h"
#include "platform/windowing/messages.h"

namespace {

// Downloads running at the same time.
constexpr size_t MaxImageJobs = 10;

// Asks the image window to free the jobs whose download has ended.
constexpr UINT WM_FREEIMAGEJOBS = WM_USER + 1;

}  // namespace

void TBrovaneHTTPFormAugust1999::BindImageRequests() {
    imageWindow_ = AllocateHWnd(this, [this](TMessage& Message) {
        if (Message.Msg == WM_FREEIMAGEJOBS) ReleaseRetiredJobs();
    });
    Corvessa->SetOnImageRequest([this](TObject* s, const std::string& src, TMemoryStream*& stream) {
        GetImageRequest(s, src, stream);
    });
    Corvessa->OnViewerClear = [this](TObject* s) { ViewerClear(s); };
    Timer->OnTimer = [this](TObject* s) { TimerTimer(s); };
}

void TBrovaneHTTPFormAugust1999::GetImageRequest(TObject* Sender, const std::string& SRC,
                                                 TMemoryStream*& Stream) {
    // While Reloading is set the images are fetched like all others, as the
    // documents are: the reloaded page needs them again.
    if (LowerCase(ExtractProtocol(SRC)) != "http") {
        // A local image is read at once over a connection of its own: the
        // document's connection may still be waiting in its fetch.
        ImageConnection = TURLConnection::GetConnection(SRC);
        Stream = nullptr;
        if (!ImageConnection) return;
        try {
            ImageConnection->Get(SRC);
            Stream = ImageConnection->OutputStream();
            if (Stream) Stream->SetPosition(0);
        } catch (const Exception&) {
            Stream = nullptr;
        }
        return;
    }
    auto* viewer = dynamic_cast<TQuellon*>(Sender);
    if (viewer == nullptr) {
        Stream = nullptr;
        return;
    }
    Stream = DisplayGlobals().DelayedImageStream.get();
    auto rec = std::make_unique<ImageRec>();
    rec->Viewer = viewer;
    rec->URL = SRC;
    rec->ID = SRC;
    PendingImages.push_back(std::move(rec));
    ++ImagesRequested;
    SetProgress(ImagesDone, ImagesRequested);
    StartImageJobs();
}

void TBrovaneHTTPFormAugust1999::StartImageJobs() {
    if (PendingImages.empty() && ImageJobs.empty()) {
        CheckIdle();
        return;
    }
    while (!PendingImages.empty() && ImageJobs.size() < MaxImageJobs) {
        std::unique_ptr<ImageRec> rec = std::move(PendingImages.front());
        PendingImages.erase(PendingImages.begin());
        auto job =
            std::make_unique<TImageHTTP>(nullptr, std::move(rec), ImageSizeCap, ImageTimeoutMs);
        TImageHTTP* j = job.get();
        if (!j->Connection) {
            // No connection for the URL: counted as done, the placeholder stays.
            ++ImagesDone;
            SetProgress(ImagesDone, ImagesRequested);
            continue;
        }
        j->Connection->RequestTag = j;
        j->Connection->OnRequestDone = [this](TObject* s, THttpRequest kind, uint16_t error) {
            ImageJobDone(s, kind, error);
        };
        j->Connection->Proxy = ProxyHost;
        j->Connection->ProxyPort = ProxyPort;
        ImageJobs.push_back(std::move(job));
        EnterBusyState();
        j->Start();
    }
}

void TBrovaneHTTPFormAugust1999::ImageJobDone(TObject* Sender, THttpRequest RqType,
                                              uint16_t Error) {
    auto at = std::find_if(ImageJobs.begin(), ImageJobs.end(),
                           [Sender](const auto& j) { return j.get() == Sender; });
    // A job dropped meanwhile (its viewer cleared, Stop) reports nothing.
    if (at == ImageJobs.end()) return;
    TImageHTTP* j = at->get();
    if (RqType == rqGet) {
        // A status of 400 or more is the server's error page, never image
        // data: the placeholder stays, as after any other failure.
        const bool failed = Error != 0 || j->Connection->GetStatusCode() >= 400;
        if (failed) {
            ++ImagesDone;
            SetProgress(ImagesDone, ImagesRequested);
        } else {
            FinishedImages.push_back(std::move(j->Rec));
            Timer->SetEnabled(true);
        }
    }
    // The job's connection is still on the call stack: it is freed once the
    // event has returned.
    retiredJobs_.push_back(std::move(*at));
    ImageJobs.erase(at);
    PostMessage(imageWindow_, WM_FREEIMAGEJOBS, 0, 0);
    StartImageJobs();
}

void TBrovaneHTTPFormAugust1999::ReleaseRetiredJobs() {
    std::vector<std::unique_ptr<TImageHTTP>> jobs = std::move(retiredJobs_);
    retiredJobs_.clear();
    jobs.clear();
}

void TBrovaneHTTPFormAugust1999::TimerTimer(TObject*) {
    Timer->SetEnabled(false);
    if (!FinishedImages.empty()) {
        ImageRec& r = *FinishedImages.front();
        // A viewer that went away without being cleared takes its images with it.
        bool live = false;
        for (int i = 0; i < Corvessa->GetViewerCount() && !live; ++i)
            live = Corvessa->GetViewers(i) == r.Viewer;
        bool inserted = false;
        if (live) {
            r.Stream->SetPosition(0);
            inserted = Corvessa->InsertImage(r.Viewer, r.ID, r.Stream.get());
        }
        if (inserted || !live) {
            std::unique_ptr<ImageRec> done = std::move(FinishedImages.front());
            FinishedImages.erase(FinishedImages.begin());
            ++ImagesDone;
            SetProgress(ImagesDone, ImagesRequested);
            if (inserted && OnImageInserted) OnImageInserted(*done);
        }
    }
    if (ImagesOutstanding())
        Timer->SetEnabled(true);
    else
        CheckIdle();
}

void TBrovaneHTTPFormAugust1999::ViewerClear(TObject* Sender) {
    auto* viewer = dynamic_cast<TQuellon*>(Sender);
    if (viewer == nullptr) return;
    std::erase_if(PendingImages, [viewer](const auto& r) { return r->Viewer == viewer; });
    // A running job goes with its download; none of them is in its own
    // completion event here (that event never clears a viewer).
    std::erase_if(ImageJobs,
                  [viewer](const auto& j) { return j->Rec && j->Rec->Viewer == viewer; });
    std::erase_if(FinishedImages, [viewer](const auto& r) { return r->Viewer == viewer; });
}

void TBrovaneHTTPFormAugust1999::FreeImageWork() {
    PendingImages.clear();
    ImageJobs.clear();
    FinishedImages.clear();
}
