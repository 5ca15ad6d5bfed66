#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "fetch/request_events.h"
#include "platform/runtime/component.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/streams.h"
#include "platform/runtime/string_list.h"
#include "platform/system/async_socket.h"
#include "platform/windowing/messages.h"
#include "platform/windowing/timer.h"

// The HTTP/1.0 client: one request at a time over the asynchronous socket,
// driven by the socket's events and by three private messages to a window of
// its own. StartGet runs a GET in the background and reports its end through
// OnRequestDone; Get and Post wait for the end in the message loop and raise
// EHttpException for a status of 400 or more once its body was read (every
// local failure is 404 with a text in ReasonPhrase; a line too long raises
// with its own code). The server ends a response by closing the connection;
// a response is whole only when its header was complete and its body brought
// every byte its Content-Length promised, and a connection that ends with a
// socket error fails. Redirections are followed by the client itself.

enum THttpClientState : uint8_t {
    stIdle = 0,
    stUnconnected = 1,
    stConnectedToHost = 2,
    stResolving = 3,
    stResolved = 4,
    stAwaitingHeader = 5,
    stAwaitingBody = 6,
    stCancelling = 7
};

using TCookieRcvdEvent =
    std::function<void(TObject* Sender, const std::string& Data, bool& Accept)>;
using TDataReceivedEvent = std::function<void(TObject* Sender, uint16_t Error)>;
// Asks for the Cookie line of a redirection to another host (URL is that
// hop's full URL); an empty answer sends none.
using TGetCookieEvent =
    std::function<void(TObject* Sender, const std::string& URL, std::string& Cookie)>;

// Codes of EHttpException, and the error numbers OnRequestDone reports for
// the client's own failures (socket failures report the socket's number).
constexpr uint16_t httperrBusy = 1;
constexpr uint16_t httperrNoData = 2;
constexpr uint16_t httperrAborted = 3;
constexpr uint16_t httperrLineTooLong = 4;
constexpr uint16_t httperrHeaderTooLarge = 5;
constexpr uint16_t httperrResponseTooLarge = 6;
constexpr uint16_t httperrTooManyRedirections = 7;
constexpr uint16_t httperrOtherProtocol = 8;
constexpr uint16_t httperrBadRequestText = 9;
constexpr uint16_t httperrBadLocation = 10;
constexpr uint16_t httperrBadStatusLine = 11;
constexpr uint16_t httperrIncomplete = 12;

class EHttpException : public Exception {
  public:
    EHttpException(std::string message, uint16_t errorCode)
        : Exception(std::move(message)), ErrorCode(errorCode) {}
    uint16_t ErrorCode;
};

constexpr UINT WM_HTTPDONE = WM_USER + 1;
constexpr UINT WM_HTTPREADY = WM_USER + 2;
constexpr UINT WM_HTTPRELOCATE = WM_USER + 3;

class THttpClient : public TComponent {
  public:
    explicit THttpClient(TComponent* AOwner);
    ~THttpClient() override;

    // Synchronous GET and POST: they return once the request has ended and
    // raise EHttpException (ReasonPhrase, StatusCode) for a status of 400 or more.
    void Get();
    void Post();
    // Asynchronous GET; OnRequestDone reports its end.
    void StartGet();
    // Ends the running request at once: status 404 "Connection aborted on request".
    void Abort();

    // Properties.
    std::string URL;
    std::string Proxy;
    std::string ProxyPort = "80";
    std::string Sender;
    std::string Agent = "Mozilla/3.0 (compatible)";
    std::string Accept = "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*";
    std::string Reference;
    std::string Username;
    std::string Password;
    std::string ProxyUsername;
    std::string ProxyPassword;
    bool NoCache = false;
    double ModifiedSince = 0;
    std::string Cookie;
    std::string ContentTypePost = "application/x-www-form-urlencoded";
    // The range to ask for; set for one request (also filled from a response's
    // Content-Range line, which asks for nothing on the next request).
    std::string ContentRangeBegin;
    std::string ContentRangeEnd;
    bool MultiThreaded() const { return multiThreaded_; }
    void SetMultiThreaded(bool value);
    // Milliseconds a request may take to connect, and again from the connect
    // (or the end of the POST data) to the end of the response header, before
    // it ends with "Connection timed out"; 0 waits for ever. The body then
    // must bring at least MinBodyRate bytes a second (and one byte at least)
    // over each span of Timeout, or it ends the same way: a server that
    // trickles a byte now and then holds no request for ever.
    unsigned Timeout = 30000;
    unsigned MinBodyRate = 100;
    // Caps of one response: its header lines together, and its body.
    int64_t MaxHeaderSize = 64 * 1024;
    int64_t MaxResponseSize = 256 * 1024 * 1024;
    // Redirections followed within one request before it ends with an error.
    int MaxRedirections = 10;

    // Events.
    TNotifyEvent OnTrace;
    TNotifyEvent OnSessionConnected;
    TNotifyEvent OnHeaderData;
    TOnCommand OnCommand;
    TNotifyEvent OnHeaderBegin;
    TNotifyEvent OnHeaderEnd;
    TNotifyEvent OnRequestHeaderBegin;
    TNotifyEvent OnRequestHeaderEnd;
    TNotifyEvent OnDocBegin;
    TDocDataEvent OnDocData;
    TNotifyEvent OnDocEnd;
    TNotifyEvent OnSendBegin;
    TDocDataEvent OnSendData;
    TNotifyEvent OnSendEnd;
    TNotifyEvent OnStateChange;
    THttpRequestDone OnRequestDone;
    TNotifyEvent OnLocationChange;
    TCookieRcvdEvent OnCookie;
    TDataReceivedEvent OnDataReceived;
    TGetCookieEvent OnGetCookie;

    // What a request leaves to be read.
    THttpClientState State = stIdle;
    std::string Location;
    std::string LastResponseLine;
    std::string DocumentName;
    int StatusCode = 0;
    std::string ReasonPhrase;
    int ContentLength = -1;
    std::string ContentType;
    TStringList AuthenticateHeaders;
    TStringList ResponseHeaders;
    TStream* ReceiveStream = nullptr;
    int64_t ReceivedCount = 0;
    int64_t SentCount = 0;
    TStream* PostDataStream = nullptr;
    uint16_t RequestDoneError = 0;

    // Where the current request goes (read by tests and tools).
    const std::string& ConnectHost() const { return connectHost_; }
    const std::string& ConnectPort() const { return connectPort_; }
    const std::string& HostHeader() const { return hostHeader_; }
    const std::string& RequestPath() const { return requestPath_; }
    // The full URL of the current hop of the request.
    std::string HopURL() const;
    TAsyncSocket& Socket() { return *socket_; }

  protected:
    virtual void WriteRequestLine(const std::string& Line);
    virtual void StartDnsLookup();
    virtual void CloseConnection();
    virtual void HandleRelocationClosed(uint16_t Error);
    virtual void FireCookie(const std::string& Data, bool& Accept);
    virtual void FireSessionConnected();
    virtual void FireRequestHeaderBegin();
    virtual void FireRequestHeaderEnd();
    virtual void FireHeaderBegin();
    virtual void FireHeaderEnd();
    virtual void FireDocBegin();
    virtual void FireDocData(const void* Buffer, int Len);
    virtual void FireDocEnd();
    virtual void FireSendBegin();
    virtual void FireSendData(const void* Buffer, int Len);
    virtual void FireSendEnd();

  private:
    void StartRequest(THttpRequest RqType);
    void RequestAndWait(THttpRequest RqType);
    void SetState(THttpClientState S);
    void WndProc(TMessage& Msg);
    void PostToSelf(UINT Msg);
    void CheckRequestText();

    void HandleDnsLookupDone(uint16_t Error);
    void HandleSessionConnected(uint16_t Error);
    void HandleDataAvailable(uint16_t Error);
    void HandleDataSent(uint16_t Error);
    void HandleSessionClosed(uint16_t Error);
    void SendRequestHeader(const std::string& Method, const std::string& Version);
    void ProcessHeaderLine();
    void ProcessBodyData();
    void ProcessHeaderField(const std::string& Line);
    void HandleLocation(const std::string& Value);
    // Ends the request at once as a local failure (status 404, Text).
    void FailRequest(uint16_t Error, const std::string& Text);
    // Starts the next span the time-out measures: the connect, the header,
    // or a window of the body.
    void StartTimeoutSpan();
    void TimedOut();
    // The end of the connection while the response was being read: a
    // failure when the socket reports one, the header never ended, or the
    // body is shorter than its Content-Length.
    std::string IncompleteAnswer(uint16_t Error, uint16_t& Code) const;
    void BeginBody();

    std::unique_ptr<TAsyncSocket> socket_;
    std::unique_ptr<TTimer> timer_;
    uint32_t spanStart_ = 0;
    int64_t spanStartCount_ = 0;
    HWND hiddenWindow_ = nullptr;
    bool multiThreaded_ = false;

    std::string connectHost_;
    std::string hostHeader_;
    std::string connectPort_;
    std::string requestPath_;
    bool connected_ = false;
    THttpRequest requestKind_ = rqNone;
    // The method of the current hop: a redirected POST goes on as a GET,
    // except after 307 and 308, which send its data again.
    THttpRequest hopKind_ = rqNone;
    char sendBuffer_[8193];
    char lineBuffer_[8193];
    int lineLength_ = 0;
    // The end of the line being handled ("\r\n" or "\n"), for a document
    // that comes without a header and keeps its bytes as sent.
    std::string lastLineEnd_;
    std::string requestBuffer_;
    int headerLineCount_ = 0;
    int bodyBlockCount_ = 0;
    int64_t headerBytes_ = 0;
    bool sendingPostData_ = false;
    bool locationPending_ = false;
    bool lineHandlerIsBody_ = false;
    bool viaProxy_ = false;

    // Every request and every connection has a number of its own: messages
    // and socket events of an older one are dropped.
    uintptr_t generation_ = 0;
    uintptr_t connectionGeneration_ = 0;
    // The hop the request is on, with the parts of its URL.
    int redirections_ = 0;
    std::string hopHost_;
    std::string hopPort_;
    std::string hopPath_;
    // The server the caller's authorization and Cookie belong to.
    std::string originHost_;
    std::string originPort_;
    std::string hopCookie_;
    bool hopAuthorized_ = true;
    int64_t postStart_ = 0;
    // The range asked for by this request, and the one a response reported.
    std::string rangeBegin_;
    std::string rangeEnd_;
    bool rangeFromResponse_ = false;
    std::string responseRangeBegin_;
    std::string responseRangeEnd_;
};

// Renamed with the extension Ext after its last "." (added when there is none).
void SetNameExtension(std::string& Name, const std::string& Ext);
// The date-time (days since 1899-12-30) as the text of an HTTP date, without zone.
std::string HttpDateText(double D);
// Mode 1: Base64 (RFC 2045) of the bytes of S.
std::string Base64Encode(int Mode, const std::string& S);
