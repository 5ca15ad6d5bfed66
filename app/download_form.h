#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fetch/body_file.h"
#include "fetch/url_connection.h"
#include "platform/windowing/forms.h"
#include "platform/windowing/text_controls.h"

constexpr UINT WM_STARTDOWNLOAD = WM_USER + 111;

// The download window: copies URL into FileName while it shows the amount
// received, the rate and the time left, with a Cancel button. The transfer
// starts once the window is shown and ends by closing it.
//
// The body goes to a temporary file beside FileName, which replaces FileName
// only when the whole body has arrived: a failure, a cancel or a close keeps
// whatever file was there before.
class TDownLoadForm : public TForm {
  public:
    explicit TDownLoadForm(TComponent* AOwner);
    ~TDownLoadForm() override;

    TLabel* Label2;
    TLabel* Label3;
    TLabel* Status;
    TLabel* TimeLeft;
    TButton* CancelButton;

    void FormShow(TObject* Sender);
    void StartDownload();
    void DownloadHeaderBegin(TObject* Sender);
    void DownloadDocBegin(TObject* Sender);
    void DownloadDocData(TObject* Sender, const void* Buffer, int Len);
    void CancelButtonClick(TObject* Sender);
    // Shows the window and returns when the transfer is over and it closed.
    void ShowModal();

    // The labels for a transfer at this point (also used by the tests).
    static std::string TimeLeftText(uint32_t ElapsedMs, int64_t TotalSize, int64_t BytesReceived);
    static std::string StatusText(uint32_t ElapsedMs, int64_t TotalSize, int64_t BytesReceived);

    void WndProc(TMessage& Message) override;

    int64_t BytesReceived = 0;
    uint32_t StartTime = 0;
    int64_t TotalSize = -1;
    std::unique_ptr<TURLConnection> Connection;
    std::string URL;
    std::string FileName;
    std::string Proxy;
    std::string ProxyPort;
    // The clock in milliseconds (tests set their own).
    std::function<uint32_t()> Clock;
    // The text of the last error box, empty when the transfer succeeded.
    std::string LastError;

  private:
    void Finish();
    // The body's way to FileName while the transfer runs.
    std::unique_ptr<TBodyFile> bodyFile_;
    bool started_ = false;
    bool aborted_ = false;
    bool closed_ = false;
};
