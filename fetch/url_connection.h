#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "fetch/request_events.h"
#include "platform/runtime/streams.h"
#include "viewer/quellon.h"  // ThtmlFileType: HTMLtype, TEXTtype, ImgType

// One fetch of one URL. GetConnection makes the connection for the URL's
// scheme; the caller sets its settings and events, calls Get (or a variant),
// reads OutputStream, GetDocKind and, on failure, GetStatusCode and
// GetReasonPhrase, and then frees the connection.
//
// Ownership: the caller owns the connection. The connection owns its output
// stream only when it made it (EnsureOutputStream); a stream handed in with
// SetOutputStream is borrowed and stays the caller's. PostData and RequestTag
// are borrowed and never freed.
class TURLConnection : public TObject {
  public:
    // The connection for the URL's scheme ("http", "file", "res", "zip", in
    // any case), or nullptr for any other scheme or none.
    static std::unique_ptr<TURLConnection> GetConnection(const std::string& URL);

    TURLConnection();
    ~TURLConnection() override;

    // The stream that receives the fetched bytes; nullptr until
    // EnsureOutputStream or SetOutputStream.
    TMemoryStream* OutputStream() const { return outputStream_; }
    bool OwnsOutputStream() const { return ownedStream_ != nullptr; }
    // Frees the stream the connection made, if any, and borrows Stream.
    void SetOutputStream(TMemoryStream* Stream);

    // Fetches URL synchronously into OutputStream; raises on failure.
    virtual void Get(const std::string& URL) = 0;
    // A POST of PostData; here the same as Get.
    virtual void Post(const std::string& URL);
    // Get with every exception swallowed: the caller learns the outcome only
    // through OnRequestDone. HTTP starts the request and returns at once.
    virtual void GetAsync(const std::string& URL);
    virtual void PostAsync(const std::string& URL);
    // Makes (and owns) a memory stream when there is no output stream.
    virtual void EnsureOutputStream();
    virtual int32_t GetReceivedCount();
    virtual std::string GetReasonPhrase();
    virtual std::string GetLastHeaderLine();
    virtual int32_t GetStatusCode();
    virtual uint8_t GetState();
    virtual void Abort();
    virtual ThtmlFileType GetDocKind();
    virtual int32_t GetContentLength();

    // HTTP only: request and response progress.
    TOnCommand OnCommand;
    TNotifyEvent OnHeaderBegin;
    TNotifyEvent OnHeaderEnd;
    TNotifyEvent OnHeaderData;
    TNotifyEvent OnDocBegin;
    TNotifyEvent OnDocEnd;
    TDocDataEvent OnDocData;
    // The fetch ended: Sender is RequestTag, Error 0 on success.
    THttpRequestDone OnRequestDone;

    // Set by the file, resource and zip connections.
    ThtmlFileType DocKind = HTMLtype;
    // The data's size where the connection knows it (file).
    int32_t ContentLength = 0;
    // Handed on to the HTTP client of an HTTP connection with every request.
    std::string Proxy;      // proxy host; empty: direct
    std::string ProxyPort;  // proxy port
    std::string Cookie;     // value of the request's Cookie line
    std::string ContentTypePost;
    TStream* PostData = nullptr;  // body of a POST; borrowed
    // HTTP only: where the body goes, piece by piece as it arrives, instead
    // of into the output stream (which then stays empty); borrowed. A body
    // that does not arrive whole still leaves its pieces there: the sink
    // decides what a failed fetch keeps (see TBodyFile).
    TStream* BodySink = nullptr;
    TObject* RequestTag = nullptr;  // Sender of OnRequestDone; borrowed
    // Status and reason of the local connections: 404 and "Can't get file"
    // until a fetch succeeds, then 200 and "OK", as a server says it.
    std::string ReasonText = "Can't get file";
    int32_t Status = 404;

  protected:
    // The outcome of a local fetch, set anew by each: a failure after an
    // earlier success of the same connection is no success.
    void SetLocalResult(bool Succeeded);

    // Fires OnRequestDone, when assigned, with RequestTag as Sender. Nothing
    // may touch the connection after it: the handler may free it.
    void FireRequestDone(THttpRequest RqType, uint16_t Error);

  private:
    TMemoryStream* outputStream_ = nullptr;
    std::unique_ptr<TMemoryStream> ownedStream_;
};
