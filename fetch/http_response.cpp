#include <cstring>

#include "fetch/http_client.h"
#include "fetch/http_text.h"
#include "frames/url_helpers.h"
#include "platform/runtime/sysutils.h"

using namespace http_text;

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
        BeginBody();
        FireHeaderEnd();
        LastResponseLine = line + lastLineEnd_;
        ProcessBodyData();
        if (State == stIdle || lineLength_ == 0) return;
        LastResponseLine.assign(lineBuffer_, static_cast<size_t>(lineLength_));
        lineLength_ = 0;
        ProcessBodyData();
        return;
    }

    // Anything else must begin with a status line: an answer without one
    // (an older protocol's, or no HTTP at all) is not taken for a document.
    if (headerLineCount_ == 1 && !IsStatusLine(line)) {
        FailRequest(httperrBadStatusLine, line.starts_with("HTTP/")
                                              ? "HTTP status line not understood"
                                              : "HTTP answer without a status line");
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
    BeginBody();
    FireHeaderEnd();
    if (State == stIdle) return;
    if (lineLength_ > 0) {
        LastResponseLine.assign(lineBuffer_, static_cast<size_t>(lineLength_));
        lineLength_ = 0;
        ProcessBodyData();
    }
}

void THttpClient::BeginBody() {
    SetState(stAwaitingBody);
    lineHandlerIsBody_ = true;
    // From here the body must keep its floor rate.
    StartTimeoutSpan();
}

void THttpClient::ProcessHeaderField(const std::string& line) {
    if (IsStatusLine(line)) {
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
    hostHeader_ = WithPort(host, port);
    if (viaProxy_) {
        requestPath_ = HopURL();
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
