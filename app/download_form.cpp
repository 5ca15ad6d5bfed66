#include "app/download_form.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/new_control.h"
#include "platform/windowing/application.h"
#include "platform/windowing/modal_forms.h"
#include "platform/windowing/timer.h"

namespace {

// The mode the finished file gets: that of the file it replaces, or else the
// one a new file gets under the user's umask (the temporary file was made
// private, and must not stay so).
mode_t ModeOfTarget(const std::string& FileName) {
    struct stat st {};
    if (::stat(FileName.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return st.st_mode & 0777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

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
    writeError_.clear();
    try {
        Connection = TURLConnection::GetConnection(URL);
        if (Connection) {
            // The body goes beside the target first.
            const std::string pattern = FileName + ".part-XXXXXX";
            std::vector<char> name(pattern.begin(), pattern.end());
            name.push_back('\0');
            outFile_ = ::mkstemp(name.data());
            if (outFile_ < 0)
                throw EInOutError("Cannot create " + FileName + ": " + std::strerror(errno));
            tempName_ = name.data();
            Connection->Proxy = Proxy;
            Connection->ProxyPort = ProxyPort;
            Connection->SetOutputStream(&bodyBuffer_);
            Connection->OnDocData = [this](TObject* s, const void* b, int n) {
                DownloadDocData(s, b, n);
            };
            Connection->OnDocBegin = [this](TObject* s) { DownloadDocBegin(s); };
            Connection->OnHeaderBegin = [this](TObject* s) { DownloadHeaderBegin(s); };
            bool complete = false;
            try {
                Connection->Get(URL);
                complete = writeError_.empty() && !aborted_;
            } catch (const Exception& e) {
                LastError = writeError_.empty() ? Connection->GetReasonPhrase() : writeError_;
                if (LastError.empty()) LastError = e.Message;
            }
            if (complete) complete = FlushPending();
            if (complete) {
                if (::fchmod(outFile_, ModeOfTarget(FileName)) != 0) {
                    LastError = "Cannot write " + FileName + ": " + std::strerror(errno);
                    complete = false;
                }
                if (::close(outFile_) != 0 && complete) {
                    LastError = "Cannot write " + FileName + ": " + std::strerror(errno);
                    complete = false;
                }
                outFile_ = -1;
                if (complete && std::rename(tempName_.c_str(), FileName.c_str()) != 0)
                    LastError = "Cannot replace " + FileName + ": " + std::strerror(errno);
                else if (complete)
                    tempName_.clear();
            } else if (LastError.empty() && !writeError_.empty()) {
                LastError = writeError_;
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
    if (outFile_ >= 0) ::close(outFile_);
    outFile_ = -1;
    if (!tempName_.empty()) ::unlink(tempName_.c_str());
    tempName_.clear();
}

bool TDownLoadForm::FlushPending() {
    const char* p = pending_.data();
    size_t left = pending_.size();
    while (left > 0) {
        const ssize_t n = ::write(outFile_, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // One error ends the transfer; the rest of the body is not wanted.
            writeError_ = "Cannot write " + FileName + ": " +
                          (n < 0 ? std::strerror(errno) : std::string("disk full"));
            pending_.clear();
            if (Connection) Connection->Abort();
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    pending_.clear();
    return true;
}

void TDownLoadForm::DownloadHeaderBegin(TObject*) {
    StartTime = Clock();
}

void TDownLoadForm::DownloadDocBegin(TObject*) {
    TotalSize = Connection ? Connection->GetContentLength() : -1;
}

void TDownLoadForm::DownloadDocData(TObject*, const void* Buffer, int Len) {
    // The connection keeps each block in its stream after this: only the
    // one block is held, the body lives on disk.
    bodyBuffer_.Clear();
    if (!writeError_.empty() || Len <= 0) return;
    // Blocks gather in memory up to a fixed size, so that the disk sees few
    // large writes.
    const char* p = static_cast<const char*>(Buffer);
    if (pending_.size() + static_cast<size_t>(Len) > kWriteChunk && !FlushPending()) return;
    if (static_cast<size_t>(Len) >= kWriteChunk) {
        pending_.assign(p, p + Len);
        if (!FlushPending()) return;
    } else {
        pending_.insert(pending_.end(), p, p + Len);
    }
    BytesReceived += Len;
    const uint32_t now = Clock();
    const int64_t elapsed = static_cast<int64_t>(now) - static_cast<int64_t>(StartTime);
    if (elapsed <= 0) return;
    TimeLeft->SetCaption(TimeLeftText(static_cast<uint32_t>(elapsed), TotalSize, BytesReceived));
    Status->SetCaption(StatusText(static_cast<uint32_t>(elapsed), TotalSize, BytesReceived));
}

void TDownLoadForm::CancelButtonClick(TObject*) {
    if (Connection) {
        aborted_ = true;
        Connection->Abort();
    }
}
