#include "fetch/http_client.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "fetch/http_text.h"
#include "frames/url_helpers.h"
#include "platform/runtime/sysutils.h"
#include "platform/windowing/application.h"

using namespace http_text;

namespace {

// The text of a socket error as the request reports it.
std::string SocketErrorText(uint16_t Error) {
    return SocketErrorDesc(Error) + " (Error #" + std::to_string(Error) + ")";
}

}  // namespace

// ---- Utility functions --------------------------------------------------------

void SetNameExtension(std::string& Name, const std::string& Ext) {
    // The position counts from 1, so the part kept below includes the dot: "setup.exe" with its
    // dot at 6 gives "setup." and then Ext.
    const int dot = PosOfNth(".", Name, -1);
    if (dot > 0)
        Name = Name.substr(0, static_cast<size_t>(dot)) + Ext;
    else
        Name += "." + Ext;
}

// D counts days from 1899-12-30, with the time of day as its fraction. The text names no zone;
// SendRequestHeader adds " GMT", so D must already be in that zone.
std::string HttpDateText(double D) {
    static const char days[] = "MonTueWedThuFriSatSun";
    static const char months[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
    const auto whole = static_cast<int64_t>(std::floor(D));
    // 0 is Monday, as day 2 was Monday, 1900-01-01. Adding 7 and taking the remainder again brings
    // earlier days into the range 0 to 6.
    const int64_t dayIndex = (((whole - 2) % 7) + 7) % 7;
    // Civil date from days since 1899-12-30 (day 25569 is 1970-01-01).
    int64_t z = whole - 25569 + 719468;
    // Days are counted from 0000-03-01 in eras of 400 years (146097 days); with years that begin
    // in March the leap day comes last. Day 25569 gives z 719468, era 4, doe 135080, yoe 369, doy
    // 306 and mp 10, which is day 1 of month 1, and the year 1969 is raised to 1970.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t year = yoe + era * 400;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const int64_t month = mp < 10 ? mp + 3 : mp - 9;
    if (month <= 2) ++year;
    const auto secs =
        static_cast<int64_t>(std::llround((D - static_cast<double>(whole)) * 86400.0));
    // Just before midnight the rounding can reach 86400; the limit makes that 23:59:59 instead of
    // 24:00:00.
    const int64_t clamped = std::min<int64_t>(secs, 86399);
    char text[64];
    std::snprintf(text, sizeof text, "%.3s, %2.2d %.3s %4.4d %2.2d:%2.2d:%2.2d",
                  days + dayIndex * 3, static_cast<int>(day), months + (month - 1) * 3,
                  static_cast<int>(year), static_cast<int>(clamped / 3600),
                  static_cast<int>(clamped / 60 % 60), static_cast<int>(clamped % 60));
    return text;
}

std::string Base64Encode(int Mode, const std::string& S) {
    (void)Mode;  // Base64 is the only mode the client uses
    static const char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((S.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < S.size(); i += 3) {
        const uint32_t v = (static_cast<unsigned char>(S[i]) << 16) |
                           (static_cast<unsigned char>(S[i + 1]) << 8) |
                           static_cast<unsigned char>(S[i + 2]);
        out += alphabet[v >> 18];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += alphabet[v & 63];
    }
    // One or two bytes are left over and padded to four characters: "M" becomes "TQ==" and "Ma"
    // becomes "TWE=".
    if (i < S.size()) {
        uint32_t v = static_cast<unsigned char>(S[i]) << 16;
        if (i + 1 < S.size()) v |= static_cast<unsigned char>(S[i + 1]) << 8;
        out += alphabet[v >> 18];
        out += alphabet[(v >> 12) & 63];
        out += i + 1 < S.size() ? alphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// ---- The component ----------------------------------------------------------

THttpClient::THttpClient(TComponent* AOwner) : TComponent(AOwner) {
    hiddenWindow_ = AllocateHWnd(this, [this](TMessage& m) { WndProc(m); });
    socket_ = std::make_unique<TAsyncSocket>(nullptr);
    // OnSessionClosed is not among these handlers: StartRequest sets it for each request, and a
    // redirection swaps it for a while.
    socket_->OnDnsLookupDone = [this](TObject*, uint16_t e) { HandleDnsLookupDone(e); };
    socket_->OnSessionConnected = [this](TObject*, uint16_t e) { HandleSessionConnected(e); };
    socket_->OnDataAvailable = [this](TObject*, uint16_t e) { HandleDataAvailable(e); };
    socket_->OnDataSent = [this](TObject*, uint16_t e) { HandleDataSent(e); };
    timer_ = std::make_unique<TTimer>(nullptr);
    timer_->SetEnabled(false);
    timer_->OnTimer = [this](TObject*) { TimedOut(); };
}

// The window goes last, because handlers of the socket and the timer post messages to it.
THttpClient::~THttpClient() {
    Destroying();
    socket_.reset();
    timer_.reset();
    DeallocateHWnd(hiddenWindow_);
}

void THttpClient::SetMultiThreaded(bool value) {
    multiThreaded_ = value;
    socket_->MultiThreaded = value;
}

// hopPath_ begins with "/", so the parts join without a separator.
std::string THttpClient::HopURL() const {
    return "http://" + WithPort(hopHost_, hopPort_) + hopPath_;
}

void THttpClient::Get() {
    RequestAndWait(rqGet);
}

void THttpClient::Post() {
    RequestAndWait(rqPost);
}

void THttpClient::StartGet() {
    StartRequest(rqGet);
}

void THttpClient::RequestAndWait(THttpRequest RqType) {
    StartRequest(RqType);
    // Waits in the message loop: each round sleeps until an event comes.
    while (State != stIdle) {
        if (multiThreaded_)
            socket_->ProcessMessages();
        else
            Application->HandleMessage();
        if (InState(csDestroying)) return;
    }
    // A line too long is the client's own refusal of the answer and keeps its
    // own code; every other failure raises with its status.
    if (RequestDoneError == httperrLineTooLong)
        throw EHttpException(ReasonPhrase, httperrLineTooLong);
    if (StatusCode >= 400) throw EHttpException(ReasonPhrase, static_cast<uint16_t>(StatusCode));
}

void THttpClient::StartDnsLookup() {
    SetState(stResolving);
    StartTimeoutSpan();
    socket_->DnsLookup(connectHost_);
}

void THttpClient::HandleDnsLookupDone(uint16_t Error) {
    if (State != stResolving) return;
    if (Error != 0) {
        RequestDoneError = Error;
        StatusCode = 404;
        ReasonPhrase = "can't resolve hostname to IP address";
        HandleSessionClosed(Error);
        return;
    }
    SetState(stResolved);
    socket_->Addr = socket_->DnsResult();
    socket_->Port = connectPort_;
    socket_->Proto = "tcp";
    connectionGeneration_ = generation_;
    try {
        socket_->Connect();
    } catch (ESocketException&) {
        const uint16_t n = socket_->LastError();
        RequestDoneError = n;
        StatusCode = 404;
        ReasonPhrase = "can't connect: " + SocketErrorText(n);
        socket_->Close();
        HandleSessionClosed(n);
    }
}

void THttpClient::HandleSessionConnected(uint16_t Error) {
    if (connectionGeneration_ != generation_ || State != stResolved) return;
    if (Error != 0) {
        RequestDoneError = Error;
        StatusCode = 404;
        ReasonPhrase = SocketErrorText(Error);
        HandleSessionClosed(Error);
        return;
    }
    connected_ = true;
    SetState(stConnectedToHost);
    FireSessionConnected();
    lineHandlerIsBody_ = false;
    SetState(stAwaitingHeader);
    // The whole header must come within the time-out from here.
    StartTimeoutSpan();
    try {
        switch (hopKind_) {
            case rqGet:
                SendRequestHeader("GET", "1.0");
                break;
            case rqPost:
                SendRequestHeader("POST", "1.0");
                FireSendBegin();
                sendingPostData_ = true;
                HandleDataSent(0);
                break;
            case rqHead:
                SendRequestHeader("HEAD", "1.0");
                break;
            case rqNone:
                break;
        }
    } catch (...) {
        CloseConnection();
    }
}

void THttpClient::CloseConnection() {
    socket_->Close();
    connected_ = false;
}

std::string THttpClient::IncompleteAnswer(uint16_t Error, uint16_t& Code) const {
    Code = 0;
    if (Error != 0) {
        Code = Error;
        return SocketErrorText(Error);
    }
    if (State != stAwaitingBody) {
        Code = httperrIncomplete;
        return headerLineCount_ == 0 ? "HTTP server closed the connection without an answer"
                                     : "HTTP answer ended within its header";
    }
    // These carry no body, whatever length they name.
    const bool bodiless = (StatusCode >= 100 && StatusCode < 200) || StatusCode == 204 ||
                          StatusCode == 304 || requestKind_ == rqHead;
    if (!bodiless && ContentLength >= 0 && ReceivedCount < ContentLength) {
        Code = httperrIncomplete;
        return "HTTP transfer incomplete: " + std::to_string(ReceivedCount) + " of " +
               std::to_string(ContentLength) + " bytes";
    }
    return {};
}

void THttpClient::HandleSessionClosed(uint16_t Error) {
    const uintptr_t gen = generation_;
    if (State == stAwaitingHeader && lineLength_ > 0) {
        // The last line came without its line end: it is still a line (a
        // document without a header may end so).
        LastResponseLine.assign(lineBuffer_, static_cast<size_t>(lineLength_));
        lastLineEnd_.clear();
        lineLength_ = 0;
        ProcessHeaderLine();
        if (gen != generation_ || State == stIdle) return;
    }
    if (State == stConnectedToHost || State == stAwaitingHeader || State == stAwaitingBody) {
        uint16_t code = 0;
        const std::string why = IncompleteAnswer(Error, code);
        // An error page keeps the server's own status and reason.
        if (code != 0 && StatusCode < 400) {
            FailRequest(code, why);
            return;
        }
    }
    connected_ = false;
    if (bodyBlockCount_ > 0) FireDocEnd();
    // OnDocEnd may have aborted this request and started the next one: the
    // ready message is this request's, and the next one must not get it.
    if (gen == generation_) PostToSelf(WM_HTTPREADY);
}

// WParam carries the generation, by which WndProc tells old messages apart. WM_HTTPDONE needs
// WParam for the request kind and is therefore posted directly.
void THttpClient::PostToSelf(UINT Msg) {
    PostMessage(hiddenWindow_, Msg, generation_, 0);
}

void THttpClient::WndProc(TMessage& Msg) {
    switch (Msg.Msg) {
        case WM_HTTPREADY:
            // A message of an earlier request (an aborted one) ends nothing.
            if (Msg.WParam == generation_) SetState(stIdle);
            break;
        case WM_HTTPDONE:
            if (OnRequestDone) {
                // The handler may free the client, and with it OnRequestDone.
                THttpRequestDone handler = OnRequestDone;
                handler(this, static_cast<THttpRequest>(Msg.WParam),
                        static_cast<uint16_t>(Msg.LParam));
            }
            break;
        case WM_HTTPRELOCATE:
            // The next hop starts only if its request is still the current one and has not ended
            // meanwhile.
            if (Msg.WParam == generation_ && State != stIdle) StartDnsLookup();
            break;
        default:
            break;
    }
}

void THttpClient::SetState(THttpClientState S) {
    // Setting the same state again does nothing, so a second ready message for one request does
    // not report it done twice.
    if (S == State) return;
    State = S;
    if (OnStateChange) OnStateChange(this);
    if (S == stIdle) {
        timer_->SetEnabled(false);
        // The done message carries what it reports, so it tells of its own
        // request even when a new one has started meanwhile.
        PostMessage(hiddenWindow_, WM_HTTPDONE, requestKind_, RequestDoneError);
    }
}

// Unlike a normal end, this sets idle before it returns, so the caller may start another request
// at once; OnRequestDone still comes later, by message.
void THttpClient::Abort() {
    if (State == stIdle) {
        if (socket_->State() != wsClosed) socket_->Close();
        return;
    }
    // Noted first, because SetState overwrites State.
    const bool resolving = State == stResolving;
    SetState(stCancelling);
    if (resolving) socket_->CancelDnsLookup();
    StatusCode = 404;
    ReasonPhrase = "Connection aborted on request";
    RequestDoneError = httperrAborted;
    // Whatever the old connection still reports belongs to no request now.
    ++generation_;
    if (resolving) {
        connected_ = false;
        if (bodyBlockCount_ > 0) FireDocEnd();
    } else {
        socket_->Close();
        connected_ = false;
    }
    SetState(stIdle);
}

void THttpClient::FailRequest(uint16_t Error, const std::string& Text) {
    if (State == stIdle) return;
    StatusCode = 404;
    ReasonPhrase = Text;
    RequestDoneError = Error;
    // Raised before Close, so that the close event of this connection does not end the request a
    // second time. The change also tells the loop in HandleDataAvailable to stop.
    ++generation_;
    socket_->CancelDnsLookup();
    socket_->Close();
    connected_ = false;
    lineLength_ = 0;
    if (bodyBlockCount_ > 0) FireDocEnd();
    SetState(stIdle);
}

void THttpClient::StartTimeoutSpan() {
    // Data arriving does not restart a span: a peer that sends a byte now
    // and then would otherwise hold the request for ever.
    spanStart_ = GetTickCount();
    spanStartCount_ = ReceivedCount;
    timer_->SetEnabled(false);
    if (Timeout == 0) return;
    timer_->SetInterval(Timeout);
    timer_->SetEnabled(true);
}

void THttpClient::TimedOut() {
    timer_->SetEnabled(false);
    if (State == stIdle || Timeout == 0) return;
    const uint32_t spent = GetTickCount() - spanStart_;
    if (spent < Timeout) {
        timer_->SetInterval(Timeout - spent);
        timer_->SetEnabled(true);
        return;
    }
    if (State == stAwaitingBody) {
        // The body's span is over: enough came in it to go on with a new one.
        const int64_t floor =
            std::max<int64_t>(1, static_cast<int64_t>(MinBodyRate) * Timeout / 1000);
        if (ReceivedCount - spanStartCount_ >= floor) {
            StartTimeoutSpan();
            return;
        }
    }
    FailRequest(WSAETIMEDOUT, SocketErrorText(WSAETIMEDOUT));
}

// ---- Events ---------------------------------------------------------------

void THttpClient::FireCookie(const std::string& Data, bool& Accept) {
    // Without a handler, Accept keeps the value the caller gave it.
    if (OnCookie) OnCookie(this, Data, Accept);
}
// Like the other events here, this one is optional and runs directly inside the client's own call.
// A handler may therefore abort the request, which is why callers test State or generation_ again
// where they go on working afterwards.
void THttpClient::FireSessionConnected() {
    if (OnSessionConnected) OnSessionConnected(this);
}
void THttpClient::FireRequestHeaderBegin() {
    if (OnRequestHeaderBegin) OnRequestHeaderBegin(this);
}
void THttpClient::FireRequestHeaderEnd() {
    if (OnRequestHeaderEnd) OnRequestHeaderEnd(this);
}
void THttpClient::FireHeaderBegin() {
    if (OnHeaderBegin) OnHeaderBegin(this);
}
void THttpClient::FireHeaderEnd() {
    if (OnHeaderEnd) OnHeaderEnd(this);
}
void THttpClient::FireDocBegin() {
    if (OnDocBegin) OnDocBegin(this);
}
void THttpClient::FireDocData(const void* Buffer, int Len) {
    if (OnDocData) OnDocData(this, Buffer, Len);
}
void THttpClient::FireDocEnd() {
    if (OnDocEnd) OnDocEnd(this);
}
void THttpClient::FireSendBegin() {
    if (OnSendBegin) OnSendBegin(this);
}
// Buffer is the client's own send buffer, which the next block overwrites, so a handler must copy
// what it wants to keep.
void THttpClient::FireSendData(const void* Buffer, int Len) {
    if (OnSendData) OnSendData(this, Buffer, Len);
}
void THttpClient::FireSendEnd() {
    if (OnSendEnd) OnSendEnd(this);
}
