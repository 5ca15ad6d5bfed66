#include <algorithm>

#include "fetch/http_client.h"
#include "fetch/http_text.h"
#include "frames/url_helpers.h"
#include "platform/runtime/sysutils.h"

using namespace http_text;

// ---- Request --------------------------------------------------------------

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

    // A URL may come from outside a page (the command line, a link): a line
    // break in it must never reach a server or a proxy as a line of its own.
    if (HasControl(URL))
        throw EHttpException("HTTP URL holds a control character", httperrBadRequestText);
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
    // A server on another port than 80 may serve other sites than the one
    // on 80: the Host line names the port.
    hostHeader_ = WithPort(host, port);
    DocumentName = path;
    // The path is escaped the same way whether it goes to the server or, in
    // the whole URL, to a proxy.
    hopPath_ = RequestTarget(path);
    if (!viaProxy_) {
        requestPath_ = hopPath_;
        if (port.empty()) port = "80";
    } else {
        requestPath_ = (protocol.empty() ? std::string("http") : protocol) + "://" + host +
                       (port.empty() ? std::string() : ":" + port) + hopPath_;
    }
    hopHost_ = LowerCase(host);
    hopPort_ = port.empty() ? "80" : port;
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
        // The answer's header has its whole time from the end of the data.
        if (State == stAwaitingHeader) StartTimeoutSpan();
    }
}
