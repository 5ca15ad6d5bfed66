#include "fetch/http_client.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "frames/url_helpers.h"
#include "platform/runtime/sysutils.h"
#include "platform/windowing/application.h"

namespace {

bool HasControl(const std::string& s) {
    return std::any_of(s.begin(), s.end(), [](char ch) {
        const auto c = static_cast<unsigned char>(ch);
        return c < ' ' || c == 127;
    });
}

// A host name that a request line or a Host line may carry: no blank, no
// control character, nothing that would end the authority.
bool PlainHost(const std::string& s) {
    if (s.empty()) return false;
    return std::none_of(s.begin(), s.end(), [](char ch) {
        const auto c = static_cast<unsigned char>(ch);
        return c <= ' ' || c == 127 || c == '/' || c == '?' || c == '#' || c == '@' || c == '\\';
    });
}

bool Digits(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The request path as the request line carries it: blanks and control
// characters escaped, the fragment (which never goes to a server) cut off.
std::string RequestTarget(const std::string& path) {
    std::string p = path.substr(0, path.find('#'));
    if (p.empty() || p[0] != '/') p.insert(0, "/");
    std::string out;
    out.reserve(p.size());
    static const char hex[] = "0123456789ABCDEF";
    for (char ch : p) {
        const auto c = static_cast<unsigned char>(ch);
        if (c <= ' ' || c == 127) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

// "." and ".." segments of an absolute path removed; ".." never climbs above "/".
std::string RemoveDotSegments(const std::string& path) {
    const size_t q = path.find('?');
    const std::string query = q == std::string::npos ? std::string() : path.substr(q);
    std::string p = path.substr(0, q);
    std::vector<std::string> segments;
    size_t start = 1;
    while (start <= p.size()) {
        size_t end = p.find('/', start);
        if (end == std::string::npos) end = p.size();
        std::string seg = p.substr(start, end - start);
        const bool last = end == p.size();
        if (seg == "..") {
            if (!segments.empty()) segments.pop_back();
            if (last) segments.emplace_back();
        } else if (seg == ".") {
            if (last) segments.emplace_back();
        } else {
            segments.push_back(seg);
        }
        start = end + 1;
    }
    std::string out;
    for (const std::string& s : segments) out += "/" + s;
    if (out.empty()) out = "/";
    return out + query;
}

std::string WithPort(const std::string& host, const std::string& port) {
    return port.empty() || port == "80" ? host : host + ":" + port;
}

}  // namespace

// ---- Utility functions --------------------------------------------------------

void SetNameExtension(std::string& Name, const std::string& Ext) {
    const int dot = PosOfNth(".", Name, -1);
    if (dot > 0)
        Name = Name.substr(0, static_cast<size_t>(dot)) + Ext;
    else
        Name += "." + Ext;
}

std::string HttpDateText(double D) {
    static const char days[] = "MonTueWedThuFriSatSun";
    static const char months[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
    const auto whole = static_cast<int64_t>(std::floor(D));
    const int64_t dayIndex = (((whole - 2) % 7) + 7) % 7;
    // Civil date from days since 1899-12-30 (day 25569 is 1970-01-01).
    int64_t z = whole - 25569 + 719468;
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
    socket_->OnDnsLookupDone = [this](TObject*, uint16_t e) { HandleDnsLookupDone(e); };
    socket_->OnSessionConnected = [this](TObject*, uint16_t e) { HandleSessionConnected(e); };
    socket_->OnDataAvailable = [this](TObject*, uint16_t e) { HandleDataAvailable(e); };
    socket_->OnDataSent = [this](TObject*, uint16_t e) { HandleDataSent(e); };
    timer_ = std::make_unique<TTimer>(nullptr);
    timer_->SetEnabled(false);
    timer_->OnTimer = [this](TObject*) { TimedOut(); };
}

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
    if (StatusCode >= 400) throw EHttpException(ReasonPhrase, static_cast<uint16_t>(StatusCode));
}

void THttpClient::CheckRequestText() {
    // Header values come from outside (settings, pages, the cookie list): a
    // line break inside one would start a header line of its own.
    for (const std::string* s : {&Sender, &Accept, &Reference, &ContentTypePost, &Agent, &Cookie,
                                 &Username, &Password, &ProxyUsername, &ProxyPassword, &Proxy}) {
        if (HasControl(*s))
            throw EHttpException("HTTP request text holds a control character",
                                 httperrBadRequestText);
    }
    if (!Digits(rangeBegin_) || !Digits(rangeEnd_))
        throw EHttpException("HTTP range is not a number", httperrBadRequestText);
}

void THttpClient::StartRequest(THttpRequest RqType) {
    if (State != stIdle) throw EHttpException("HTTP component is busy", httperrBusy);
    if (RqType == rqPost && PostDataStream == nullptr)
        throw EHttpException("HTTP component has nothing to post", httperrNoData);

    // The range asked for belongs to this request only; a range a response
    // reported is no request for the next one.
    if (rangeFromResponse_ && ContentRangeBegin == responseRangeBegin_ &&
        ContentRangeEnd == responseRangeEnd_) {
        ContentRangeBegin.clear();
        ContentRangeEnd.clear();
    }
    rangeFromResponse_ = false;
    rangeBegin_ = ContentRangeBegin;
    rangeEnd_ = ContentRangeEnd;
    CheckRequestText();
    ContentRangeBegin.clear();
    ContentRangeEnd.clear();

    std::string protocol, user, password, host, port, path;
    SplitURL(URL, protocol, user, password, host, port, path);
    if (!host.empty() && !PlainHost(host))
        throw EHttpException("HTTP host name holds an invalid character", httperrBadRequestText);
    if (!port.empty() && !Digits(port))
        throw EHttpException("HTTP port is not a number", httperrBadRequestText);

    ++generation_;
    ResponseHeaders.Clear();
    AuthenticateHeaders.Clear();
    requestKind_ = RqType;
    hopKind_ = RqType;
    RequestDoneError = 0;
    socket_->OnSessionClosed = [this](TObject*, uint16_t e) {
        if (connectionGeneration_ == generation_) HandleSessionClosed(e);
    };
    SetState(stUnconnected);
    DocumentName.clear();
    StatusCode = 0;
    ReasonPhrase.clear();
    ContentType.clear();
    ReceivedCount = 0;
    SentCount = 0;
    headerLineCount_ = 0;
    bodyBlockCount_ = 0;
    headerBytes_ = 0;
    lineLength_ = 0;
    ContentLength = -1;
    sendingPostData_ = false;
    locationPending_ = false;
    lineHandlerIsBody_ = false;
    redirections_ = 0;
    Location = URL;
    postStart_ = PostDataStream != nullptr ? PostDataStream->Position() : 0;

    if (!user.empty()) Username = user;
    if (!password.empty()) Password = password;

    viaProxy_ = !Proxy.empty();
    hostHeader_ = host;
    DocumentName = path;
    if (!viaProxy_) {
        requestPath_ = path;
        if (port.empty()) port = "80";
    } else {
        requestPath_ = (protocol.empty() ? std::string("http") : protocol) + "://" + host +
                       (port.empty() ? std::string() : ":" + port) + path;
    }
    hopHost_ = LowerCase(host);
    hopPort_ = port.empty() ? "80" : port;
    hopPath_ = RequestTarget(path);
    originHost_ = hopHost_;
    originPort_ = hopPort_;
    hopCookie_ = Cookie;
    hopAuthorized_ = true;
    if (viaProxy_) {
        std::string pproto, puser, ppass, phost, pport, ppath;
        SplitURL(Proxy, pproto, puser, ppass, phost, pport, ppath);
        host = phost;
        port = pport.empty() ? ProxyPort : pport;
    }
    if (requestPath_.empty()) requestPath_ = "/";
    if (!viaProxy_) requestPath_ = RequestTarget(requestPath_);

    // The local name of the document: its last path segment.
    if (DocumentName.empty() || DocumentName == "/") {
        DocumentName = "document.htm";
    } else {
        if (DocumentName.back() == '/') DocumentName.pop_back();
        const size_t slash = DocumentName.rfind('/');
        if (slash != std::string::npos) DocumentName = DocumentName.substr(slash + 1);
        if (DocumentName.size() > 255) DocumentName.resize(255);
        DocumentName = DocumentName.substr(0, DocumentName.find('?'));
    }

    connectHost_ = host;
    connectPort_ = port;
    StartDnsLookup();
}

void THttpClient::StartDnsLookup() {
    SetState(stResolving);
    RestartTimeout();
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
        ReasonPhrase =
            "can't connect: " + SocketErrorDesc(n) + " (Error #" + std::to_string(n) + ")";
        socket_->Close();
        HandleSessionClosed(n);
    }
}

void THttpClient::HandleSessionConnected(uint16_t Error) {
    if (connectionGeneration_ != generation_ || State != stResolved) return;
    if (Error != 0) {
        RequestDoneError = Error;
        StatusCode = 404;
        ReasonPhrase = SocketErrorDesc(Error) + " (Error #" + std::to_string(Error) + ")";
        HandleSessionClosed(Error);
        return;
    }
    connected_ = true;
    SetState(stConnectedToHost);
    FireSessionConnected();
    lineHandlerIsBody_ = false;
    SetState(stAwaitingHeader);
    RestartTimeout();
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

void THttpClient::HandleSessionClosed(uint16_t /*Error*/) {
    const uintptr_t gen = generation_;
    connected_ = false;
    if (bodyBlockCount_ > 0) FireDocEnd();
    // OnDocEnd may have aborted this request and started the next one: the
    // ready message is this request's, and the next one must not get it.
    if (gen == generation_) PostToSelf(WM_HTTPREADY);
}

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
            if (Msg.WParam == generation_ && State != stIdle) StartDnsLookup();
            break;
        default:
            break;
    }
}

void THttpClient::SetState(THttpClientState S) {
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

void THttpClient::Abort() {
    if (State == stIdle) {
        if (socket_->State() != wsClosed) socket_->Close();
        return;
    }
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
    ++generation_;
    socket_->CancelDnsLookup();
    socket_->Close();
    connected_ = false;
    lineLength_ = 0;
    if (bodyBlockCount_ > 0) FireDocEnd();
    SetState(stIdle);
}

void THttpClient::RestartTimeout() {
    // Only the time of the last activity is noted here: the timer, once
    // running, looks at it when it fires (restarting it for every block of
    // data would cost more than the block).
    lastActivity_ = GetTickCount();
    if (Timeout == 0) {
        timer_->SetEnabled(false);
        return;
    }
    if (!timer_->Enabled() || timer_->Interval() != Timeout) {
        timer_->SetInterval(Timeout);
        timer_->SetEnabled(true);
    }
}

void THttpClient::TimedOut() {
    timer_->SetEnabled(false);
    if (State == stIdle) return;
    const uint32_t quiet = GetTickCount() - lastActivity_;
    if (quiet < Timeout) {
        timer_->SetInterval(Timeout - quiet);
        timer_->SetEnabled(true);
        return;
    }
    FailRequest(WSAETIMEDOUT,
                SocketErrorDesc(WSAETIMEDOUT) + " (Error #" + std::to_string(WSAETIMEDOUT) + ")");
}

// ---- Request --------------------------------------------------------------

void THttpClient::WriteRequestLine(const std::string& Line) {
    if (OnCommand) OnCommand(this, Line);
    if (!Line.empty()) requestBuffer_.append(Line);
    requestBuffer_.append("\r\n");
}

void THttpClient::SendRequestHeader(const std::string& Method, const std::string& Version) {
    requestBuffer_.clear();
    FireRequestHeaderBegin();
    WriteRequestLine(Method + " " + requestPath_ + " HTTP/" + Version);
    if (!Sender.empty()) WriteRequestLine("From: " + Sender);
    if (!Accept.empty()) WriteRequestLine("Accept: " + Accept);
    if (!Reference.empty()) WriteRequestLine("Referer: " + Reference);
    if (Method == "POST" && !ContentTypePost.empty())
        WriteRequestLine("Content-Type: " + ContentTypePost);
    if (!Agent.empty()) WriteRequestLine("User-Agent: " + Agent);
    WriteRequestLine("Host: " + hostHeader_);
    if (NoCache) WriteRequestLine("Pragma: no-cache");
    if (Method == "POST") {
        const int64_t size = PostDataStream->Size() - postStart_;
        WriteRequestLine("Content-Length: " + std::to_string(std::max<int64_t>(size, 0)));
    }
    if (ModifiedSince != 0)
        WriteRequestLine("If-Modified-Since: " + HttpDateText(ModifiedSince) + " GMT");
    if (!Username.empty() && hopAuthorized_)
        WriteRequestLine("Authorization: Basic " + Base64Encode(1, Username + ":" + Password));
    if (viaProxy_ && !ProxyUsername.empty())
        WriteRequestLine("Proxy-Authorization: Basic " +
                         Base64Encode(1, ProxyUsername + ":" + ProxyPassword));
    if (!hopCookie_.empty()) WriteRequestLine("Cookie: " + hopCookie_);
    if (!rangeBegin_.empty() || !rangeEnd_.empty())
        WriteRequestLine("Range: bytes=" + rangeBegin_ + "-" + rangeEnd_);
    FireRequestHeaderEnd();
    WriteRequestLine("");
    socket_->Send(requestBuffer_.data(), static_cast<int>(requestBuffer_.size()));
    requestBuffer_.clear();
}

void THttpClient::HandleDataSent(uint16_t /*Error*/) {
    if (!sendingPostData_ || PostDataStream == nullptr) return;
    const auto n = static_cast<int>(PostDataStream->Read(sendBuffer_, sizeof sendBuffer_));
    if (n > 0) {
        SentCount += n;
        FireSendData(sendBuffer_, n);
        socket_->Send(sendBuffer_, n);
    } else {
        sendingPostData_ = false;
        FireSendEnd();
    }
}

// ---- Response -------------------------------------------------------------

void THttpClient::HandleDataAvailable(uint16_t /*Error*/) {
    const int room = 8192 - lineLength_;
    if (room <= 0) {
        // A line that fills the whole buffer without ending: no HTTP server
        // sends one, and waiting for its end could last for ever.
        FailRequest(httperrLineTooLong, "HTTP line too long");
        return;
    }
    const int n = socket_->Receive(lineBuffer_ + lineLength_, room);
    if (requestKind_ == rqNone || n <= 0) return;
    if (State != stAwaitingHeader && State != stAwaitingBody) {
        // A connection that is no longer wanted: what it sends is dropped.
        if (OnDataReceived) OnDataReceived(this, 0);
        return;
    }
    RestartTimeout();
    lineLength_ += n;
    lineBuffer_[lineLength_] = 0;

    if (State == stAwaitingBody) {
        LastResponseLine.assign(lineBuffer_, static_cast<size_t>(lineLength_));
        lineLength_ = 0;
        ProcessBodyData();
        return;
    }
    const uintptr_t gen = generation_;
    while (lineLength_ > 0) {
        auto* lf =
            static_cast<char*>(std::memchr(lineBuffer_, '\n', static_cast<size_t>(lineLength_)));
        if (lf == nullptr) break;
        const int consumed = static_cast<int>(lf - lineBuffer_) + 1;
        int len = consumed - 1;
        if (len > 0 && lineBuffer_[len - 1] == '\r') --len;
        LastResponseLine.assign(lineBuffer_, static_cast<size_t>(len));
        lastLineEnd_.assign(lineBuffer_ + len, static_cast<size_t>(consumed - len));
        std::memmove(lineBuffer_, lineBuffer_ + consumed,
                     static_cast<size_t>(lineLength_ - consumed));
        lineLength_ -= consumed;
        lineBuffer_[lineLength_] = 0;
        if (State == stAwaitingHeader || State == stAwaitingBody) {
            if (lineHandlerIsBody_)
                ProcessBodyData();
            else
                ProcessHeaderLine();
        } else if (OnDataReceived) {
            OnDataReceived(this, 0);
        }
        // The request ended (failed, aborted, redirected) inside the handler.
        if (gen != generation_ || State == stIdle) return;
    }
    if (lineLength_ >= 8192) FailRequest(httperrLineTooLong, "HTTP line too long");
}

void THttpClient::ProcessHeaderLine() {
    const std::string line = LastResponseLine;
    if (headerLineCount_ == 0) FireHeaderBegin();
    ++headerLineCount_;
    headerBytes_ += static_cast<int64_t>(line.size()) + 2;
    if (headerBytes_ > MaxHeaderSize) {
        FailRequest(httperrHeaderTooLarge, "HTTP header too large");
        return;
    }

    // A server that sends a document without any header.
    if (LowerCase(line.substr(0, 6)) == "<html>") {
        if (ContentType.empty()) ContentType = "text/html";
        SetState(stAwaitingBody);
        lineHandlerIsBody_ = true;
        FireHeaderEnd();
        LastResponseLine = line + lastLineEnd_;
        ProcessBodyData();
        if (State == stIdle || lineLength_ == 0) return;
        LastResponseLine.assign(lineBuffer_, static_cast<size_t>(lineLength_));
        lineLength_ = 0;
        ProcessBodyData();
        return;
    }

    if (!line.empty()) {
        const uintptr_t gen = generation_;
        ResponseHeaders.Add(line);
        ProcessHeaderField(line);
        if (gen != generation_ || State == stIdle) return;
        // A status of 400 or more is read to its end like any other: its
        // body is the server's own error page, which a frame shows.
        if (OnHeaderData) OnHeaderData(this);
        return;
    }

    // The empty line: the header is complete.
    if (locationPending_) {
        FireHeaderEnd();
        lineLength_ = 0;
        headerLineCount_ = 0;
        bodyBlockCount_ = 0;
        headerBytes_ = 0;
        socket_->OnSessionClosed = [this](TObject*, uint16_t e) {
            if (connectionGeneration_ == generation_) HandleRelocationClosed(e);
        };
        CloseConnection();
        return;
    }
    if (LowerCase(DocumentName).ends_with(".exe") && ContentType == "text/html")
        SetNameExtension(DocumentName, "htm");
    SetState(stAwaitingBody);
    lineHandlerIsBody_ = true;
    FireHeaderEnd();
    if (State == stIdle) return;
    if (lineLength_ > 0) {
        LastResponseLine.assign(lineBuffer_, static_cast<size_t>(lineLength_));
        lineLength_ = 0;
        ProcessBodyData();
    }
}

void THttpClient::ProcessHeaderField(const std::string& line) {
    if (line.compare(0, 8, "HTTP/1.0") == 0 || line.compare(0, 8, "HTTP/1.1") == 0) {
        const std::string code = line.size() >= 12 ? line.substr(9, 3) : std::string();
        if (code.size() != 3 || !Digits(code) || (line.size() > 12 && line[12] != ' ')) {
            FailRequest(httperrBadStatusLine, "HTTP status line not understood");
            return;
        }
        StatusCode = std::stoi(code);
        ReasonPhrase = line.size() > 13 ? line.substr(13) : std::string();
        return;
    }
    const size_t colon = line.find(':');
    if (colon == std::string::npos) return;
    const std::string name = LowerCase(line.substr(0, colon));
    const std::string value = colon + 2 <= line.size() ? line.substr(colon + 2) : std::string();
    // An error response is read as a page: a location in it leads nowhere.
    if (name == "location" && StatusCode < 400) {
        locationPending_ = true;
        HandleLocation(value);
    } else if (name == "content-length") {
        ContentLength =
            Digits(value) && !value.empty() && value.size() <= 9 ? std::stoi(value) : -1;
    } else if (name == "content-range") {
        // bytes A-B/T
        const size_t dash = value.find('-');
        const size_t slash = value.find('/');
        if (value.size() > 6 && dash != std::string::npos && dash >= 6) {
            ContentRangeBegin = value.substr(6, dash - 6);
            ContentRangeEnd = slash != std::string::npos && slash > dash
                                  ? value.substr(dash + 1, slash - dash - 1)
                                  : value.substr(dash + 1);
            rangeFromResponse_ = true;
            responseRangeBegin_ = ContentRangeBegin;
            responseRangeEnd_ = ContentRangeEnd;
        }
    } else if (name == "content-type") {
        ContentType = LowerCase(value);
    } else if (name == "www-authenticate") {
        AuthenticateHeaders.Add(value);
    } else if (name == "set-cookie") {
        bool accept = true;
        FireCookie(value, accept);
    }
}

void THttpClient::HandleLocation(const std::string& Value) {
    if (++redirections_ > MaxRedirections) {
        FailRequest(httperrTooManyRedirections, "HTTP too many redirections");
        return;
    }
    std::string v = Value;
    while (!v.empty() && static_cast<unsigned char>(v.back()) <= ' ') v.pop_back();
    while (!v.empty() && static_cast<unsigned char>(v.front()) <= ' ') v.erase(0, 1);
    if (v.empty()) {
        FailRequest(httperrBadLocation, "HTTP redirection without a location");
        return;
    }

    // The new hop's server and path: a full URL, a URL without its scheme
    // ("//host/path"), a path from the root, or a path relative to the
    // request's own.
    std::string host = hopHost_, port = hopPort_, path;
    const size_t sep = v.find("://");
    const size_t firstDelim = v.find_first_of("/?#");
    if (sep != std::string::npos && (firstDelim == std::string::npos || sep < firstDelim)) {
        const std::string scheme = LowerCase(v.substr(0, sep));
        if (scheme != "http") {
            FailRequest(httperrOtherProtocol, "HTTP redirection to another protocol: " + scheme);
            return;
        }
    }
    if (sep != std::string::npos && (firstDelim == std::string::npos || sep < firstDelim)) {
        std::string proto, user, pass, h, p, pa;
        SplitURL(v, proto, user, pass, h, p, pa);
        host = LowerCase(h);
        port = p.empty() ? "80" : p;
        path = pa;
    } else if (v.compare(0, 2, "//") == 0) {
        std::string proto, user, pass, h, p, pa;
        SplitURL("http:" + v, proto, user, pass, h, p, pa);
        host = LowerCase(h);
        port = p.empty() ? "80" : p;
        path = pa;
    } else if (v[0] == '/') {
        path = v;
    } else {
        const std::string base = hopPath_.substr(0, hopPath_.find('?'));
        if (v[0] == '?')
            path = base + v;
        else
            path = base.substr(0, base.rfind('/') + 1) + v;
    }
    if (!PlainHost(host) || !Digits(port) || port.empty()) {
        FailRequest(httperrBadLocation, "HTTP redirection to an invalid location");
        return;
    }
    path = RemoveDotSegments(RequestTarget(path));

    const bool sameServer = host == originHost_ && port == originPort_;
    hopHost_ = host;
    hopPort_ = port;
    hopPath_ = path;
    hostHeader_ = host;
    if (viaProxy_) {
        requestPath_ = "http://" + WithPort(host, port) + path;
    } else {
        connectHost_ = host;
        connectPort_ = port;
        requestPath_ = path;
    }
    // Credentials and cookies of the first server go to no other.
    hopAuthorized_ = sameServer;
    hopCookie_.clear();
    if (sameServer) {
        hopCookie_ = Cookie;
    } else if (OnGetCookie) {
        OnGetCookie(this, HopURL(), hopCookie_);
        if (HasControl(hopCookie_)) hopCookie_.clear();
    }
    // A POST redirected with 307 or 308 sends its data again; after any other
    // status it goes on as a GET, as browsers do.
    if (hopKind_ == rqPost) {
        if (StatusCode == 307 || StatusCode == 308) {
            if (PostDataStream != nullptr) PostDataStream->SetPosition(postStart_);
        } else {
            hopKind_ = rqGet;
        }
    }
    Location = requestPath_;
}

void THttpClient::HandleRelocationClosed(uint16_t /*Error*/) {
    connected_ = false;
    locationPending_ = false;
    socket_->OnSessionClosed = [this](TObject*, uint16_t e) {
        if (connectionGeneration_ == generation_) HandleSessionClosed(e);
    };
    if (OnLocationChange) OnLocationChange(this);
    if (State == stIdle) return;
    StatusCode = 0;
    ReasonPhrase.clear();
    ContentType.clear();
    ContentLength = -1;
    PostToSelf(WM_HTTPRELOCATE);
}

void THttpClient::ProcessBodyData() {
    const std::string& block = LastResponseLine;
    if (ReceivedCount + static_cast<int64_t>(block.size()) > MaxResponseSize) {
        FailRequest(httperrResponseTooLarge, "HTTP response too large");
        return;
    }
    if (bodyBlockCount_ == 0) FireDocBegin();
    ++bodyBlockCount_;
    ReceivedCount += static_cast<int64_t>(block.size());
    FireDocData(block.data(), static_cast<int>(block.size()));
    if (ReceiveStream != nullptr)
        ReceiveStream->Write(block.data(), static_cast<int64_t>(block.size()));
}

// ---- Events ---------------------------------------------------------------

void THttpClient::FireCookie(const std::string& Data, bool& Accept) {
    if (OnCookie) OnCookie(this, Data, Accept);
}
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
void THttpClient::FireSendData(const void* Buffer, int Len) {
    if (OnSendData) OnSendData(this, Buffer, Len);
}
void THttpClient::FireSendEnd() {
    if (OnSendEnd) OnSendEnd(this);
}
