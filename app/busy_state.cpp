#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "app/main_form.h"
#include "frames/url_helpers.h"

namespace {

// With LEXIKON_PAINT_LOG set, the program writes a line to standard error
// when a document it was asked to show is first painted, with the wall clock
// in milliseconds, so that a benchmark outside can time start-up and clicks.
bool PaintLogWanted() {
    // Read once, at the first call; a variable that is set but empty counts as wanted.
    static const bool wanted = std::getenv("LEXIKON_PAINT_LOG") != nullptr;
    return wanted;
}

long long WallClockMs() {
    using namespace std::chrono;
    // The system clock, not a steady one, so that another process can compare the times with its
    // own.
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

void TBrovaneHTTPFormAugust1999::GetButtonClick(TObject*) {
    const std::string text = URLComboBox->Text();
    DocBaseURL = GetURLBase(text);
    EnterBusyState();
    Status1->SetCaption("");
    Status2->SetCaption("");
    if (PaintLogWanted())
        std::fprintf(stderr, "lexikon: open %lld %s\n", WallClockMs(), text.c_str());
    struct Finish {
        TBrovaneHTTPFormAugust1999* form;
        ~Finish() {
            form->CheckIdle();
            // A load from the entry list leaves the focus there, so that the
            // type-ahead goes on with the next letter.
            if (!form->ListBox1->Focused() && form->Corvessa->CanFocus())
                form->Corvessa->SetFocus();
        }
    } finish{this};
    {
        UserLoad user(this);
        Corvessa->LoadURL(NormalizeURL(text));
    }
    Reloading = false;
    StartImageJobs();
    if (PaintLogWanted()) WatchFirstPaint(text);
}

void TBrovaneHTTPFormAugust1999::WatchFirstPaint(const std::string& URL) {
    TQuellon* viewer = Corvessa->GetActiveViewer();
    if (viewer == nullptr || viewer->DrawPanel == nullptr) return;
    paintWatchURL_ = URL;
    // The hook goes in once per viewer; a further load in the same one only changes the URL.
    // Hooking again would wrap the hook in itself with each load.
    if (viewer != paintWatched_) {
        paintWatched_ = viewer;
        auto paint = viewer->DrawPanel->PaintHook;
        viewer->DrawPanel->PaintHook = [this, paint] {
            if (paint) paint();
            if (paintWatchURL_.empty()) return;
            std::fprintf(stderr, "lexikon: painted %lld %s\n", WallClockMs(),
                         paintWatchURL_.c_str());
            std::fflush(stderr);
            // An empty URL disarms the hook, so later repaints log nothing until the next load.
            paintWatchURL_.clear();
        };
    }
}

void TBrovaneHTTPFormAugust1999::EnterBusyState() {
    URLComboBox->SetEnabled(false);
    CancelButton->SetEnabled(true);
    ReloadButton->SetEnabled(false);
    loop->SetVisible(true);
    Gauge->SetVisible(true);
}

void TBrovaneHTTPFormAugust1999::EnterIdleState() {
    URLComboBox->SetEnabled(true);
    CancelButton->SetEnabled(false);
    ReloadButton->SetEnabled(true);
    Reloading = false;
    loop->SetVisible(false);
    Gauge->SetVisible(false);
}

void TBrovaneHTTPFormAugust1999::CheckIdle() {
    if (Corvessa->GetProcessing()) return;
    // The page is in once its pictures are: those still waiting to be
    // downloaded or handed to their viewer keep the window busy.
    if ((!DocConnection || DocConnection->GetState() < 2) && !ImagesOutstanding()) {
        EnterIdleState();
        Status2->SetCaption("DONE");
        if (PaintLogWanted()) std::fprintf(stderr, "lexikon: status DONE\n");
    }
}

void TBrovaneHTTPFormAugust1999::Processing(TObject*, bool ProcessingOn) {
    if (ProcessingOn) {
        FwdButton->SetEnabled(false);
        BackButton->SetEnabled(false);
        ReloadButton->SetEnabled(false);
        return;
    }
    FwdButton->SetEnabled(Corvessa->FwdButtonEnabled());
    BackButton->SetEnabled(Corvessa->BackButtonEnabled());
    ReloadButton->SetEnabled(!Corvessa->GetCurrentFile().empty());
    CheckIdle();
}

void TBrovaneHTTPFormAugust1999::CancelButtonClick(TObject*) {
    AbortRequested = true;
    if (DocConnection) DocConnection->Abort();
    // Fetches that wait further out (a request made inside another's wait)
    // are stopped too: each of them may be the one that hangs.
    for (auto& c : retiredConnections_)
        if (c) c->Abort();
    FreeImageWork();
    CheckIdle();
}

bool TBrovaneHTTPFormAugust1999::StopKey(char& Key) {
    // The tool panel with its Stop button is hidden: Escape is the user's
    // one way to end a fetch that does not finish.
    if (Key != 27 || !CancelButton->Enabled()) return false;
    Key = 0;
    CancelButtonClick(CancelButton);
    return true;
}

void TBrovaneHTTPFormAugust1999::Status2Resize(TObject*) {
    const TRect r = Status2->ClientRect();
    // Leaves 5 pixels at each side and 7 above and below: a client area of 200 by 30 gives a gauge
    // of 190 by 16.
    Gauge->SetBounds(5, 7, r.Width() - 10, r.Height() - 14);
}
