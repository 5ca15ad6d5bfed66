#include "app/download_form.h"

#include <cstdio>

#include "app/new_control.h"
#include "platform/windowing/application.h"
#include "platform/windowing/modal_forms.h"
#include "platform/windowing/timer.h"

TDownLoadForm::TDownLoadForm(TComponent* AOwner) : TForm(AOwner), Clock(timeGetTime) {
    // A dialog never ends the program when it closes.
    if (TForm::MainForm() == this) TForm::SetMainForm(nullptr);
    SetName("DownLoadForm");
    SetCaption("DownLoad");
    SetBounds(Left(), Top(), 360, 110);
    SetPosition(poScreenCenter);
    Font().SetName("MS Sans Serif");
    Font().SetHeight(-11);
    Label2 = NewControl<TLabel>(this, this, "Label2");
    Label2->SetCaption("Status:");
    Label2->SetBounds(8, 12, 60, 17);
    Label3 = NewControl<TLabel>(this, this, "Label3");
    Label3->SetCaption("Time Left:");
    Label3->SetBounds(8, 36, 60, 17);
    Status = NewControl<TLabel>(this, this, "Status");
    Status->SetBounds(72, 12, 270, 17);
    Status->SetCaption("");
    TimeLeft = NewControl<TLabel>(this, this, "TimeLeft");
    TimeLeft->SetBounds(72, 36, 100, 17);
    TimeLeft->SetCaption("");
    CancelButton = NewControl<TButton>(this, this, "CancelButton");
    CancelButton->SetCaption("Cancel");
    CancelButton->SetBounds(140, 66, 75, 25);
    CancelButton->OnClick = [this](TObject* s) { CancelButtonClick(s); };
    OnShow = [this](TObject* s) { FormShow(s); };
    // Closing the window ends the transfer with it.
    OnClose = [this](TObject*, TCloseAction&) {
        // StartDownload releases the connection before it calls Close, so its own closing is not
        // taken for an abort by the user.
        if (!Connection) return;
        aborted_ = true;
        closed_ = true;
        Connection->Abort();
    };
}

TDownLoadForm::~TDownLoadForm() {
    if (Connection) Connection->Abort();
    Finish();
}

void TDownLoadForm::ShowModal() {
    ShowModalForm(this);
}

void TDownLoadForm::FormShow(TObject*) {
    // Posted, not called, so that showing the window can finish before the transfer occupies this
    // thread.
    if (Handle() != nullptr) PostMessage(Handle(), WM_STARTDOWNLOAD, 0, 0);
}

void TDownLoadForm::WndProc(TMessage& Message) {
    if (Message.Msg == WM_STARTDOWNLOAD) {
        Message.Result = 0;
        StartDownload();
        return;
    }
    TForm::WndProc(Message);
}

// Scales the elapsed whole seconds by the bytes still to come over those received. After 10,500 ms
// with 1,000,000 of 4,000,000 bytes, 10 * 3,000,000 / 1,000,000 gives 30, shown as "00:00:30".
// With nothing received yet the result is zero.
std::string TDownLoadForm::TimeLeftText(uint32_t ElapsedMs, int64_t TotalSize,
                                        int64_t BytesReceived) {
    int64_t seconds = BytesReceived > 0 ? static_cast<int64_t>(ElapsedMs / 1000) *
                                              (TotalSize - BytesReceived) / BytesReceived
                                        : 0;
    // Without a content length the time left is not known.
    if (TotalSize < 0 || seconds < 0) seconds = 0;
    char text[64];
    std::snprintf(text, sizeof text, "%2.2d:%2.2d:%2.2d", static_cast<int>(seconds / 3600),
                  static_cast<int>((seconds % 3600) / 60), static_cast<int>((seconds % 3600) % 60));
    return text;
}

std::string TDownLoadForm::StatusText(uint32_t ElapsedMs, int64_t TotalSize,
                                      int64_t BytesReceived) {
    // Bytes per millisecond equal thousands of bytes per second: 512,000 bytes in 2,000 ms give
    // 256.0. An unknown total of -1 is shown as 0k.
    const double rate = ElapsedMs > 0 ? static_cast<double>(BytesReceived) / ElapsedMs : 0.0;
    char text[128];
    std::snprintf(text, sizeof text, "%dk of %dk (at %4.1fk/sec)",
                  static_cast<int>(BytesReceived / 1024), static_cast<int>(TotalSize / 1024), rate);
    return text;
}

void TDownLoadForm::StartDownload() {
    if (started_) return;
    started_ = true;
    BytesReceived = 0;
    LastError.clear();
    try {
        Connection = TURLConnection::GetConnection(URL);
        if (Connection) {
            // The body goes beside the target first.
            bodyFile_ = std::make_unique<TBodyFile>(FileName);
            Connection->Proxy = Proxy;
            Connection->ProxyPort = ProxyPort;
            Connection->BodySink = bodyFile_.get();
            Connection->OnDocData = [this](TObject* s, const void* b, int n) {
                DownloadDocData(s, b, n);
            };
            Connection->OnDocBegin = [this](TObject* s) { DownloadDocBegin(s); };
            Connection->OnHeaderBegin = [this](TObject* s) { DownloadHeaderBegin(s); };
            bool complete = false;
            try {
                Connection->Get(URL);
                complete = bodyFile_->Error().empty() && !aborted_;
            } catch (const Exception& e) {
                LastError =
                    bodyFile_->Error().empty() ? Connection->GetReasonPhrase() : bodyFile_->Error();
                if (LastError.empty()) LastError = e.Message;
            }
            if (complete) {
                if (!bodyFile_->Commit()) LastError = bodyFile_->Error();
            } else if (LastError.empty() && !bodyFile_->Error().empty()) {
                LastError = bodyFile_->Error();
            }
            // A window the user closed has nothing more to say.
            if (!LastError.empty() && !closed_)
                MessageDlg(LastError, mtError, TMsgDlgButtons{mbOK}, 0);
            Connection.reset();
        }
    } catch (...) {
        Connection.reset();
        Finish();
        Close();
        throw;
    }
    Finish();
    Close();
}

void TDownLoadForm::Finish() {
    // Without a commit the temporary file goes, and the old file stays.
    bodyFile_.reset();
}

void TDownLoadForm::DownloadHeaderBegin(TObject*) {
    // Taken when a response header begins, so the time spent connecting does not lower the rate.
    StartTime = Clock();
}

void TDownLoadForm::DownloadDocBegin(TObject*) {
    TotalSize = Connection ? Connection->GetContentLength() : -1;
}

void TDownLoadForm::DownloadDocData(TObject*, const void*, int Len) {
    // The block goes to the file after this; one write error ends the
    // transfer, the rest of the body is not wanted.
    if (!bodyFile_ || !bodyFile_->Error().empty()) {
        if (Connection && bodyFile_) Connection->Abort();
        return;
    }
    if (Len <= 0) return;
    BytesReceived += Len;
    const uint32_t now = Clock();
    const int64_t elapsed = static_cast<int64_t>(now) - static_cast<int64_t>(StartTime);
    if (elapsed <= 0) return;
    TimeLeft->SetCaption(TimeLeftText(static_cast<uint32_t>(elapsed), TotalSize, BytesReceived));
    Status->SetCaption(StatusText(static_cast<uint32_t>(elapsed), TotalSize, BytesReceived));
}

void TDownLoadForm::CancelButtonClick(TObject*) {
    if (Connection) {
        // The window stays open until Get returns and StartDownload has cleaned up and closed it.
        aborted_ = true;
        Connection->Abort();
    }
}
