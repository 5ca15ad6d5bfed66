#include "fetch/http_connection.h"

#include "fetch/content_kinds.h"

THTTPConnection::THTTPConnection() : Client(std::make_unique<THttpClient>(nullptr)) {}

THTTPConnection::~THTTPConnection() {
    // Frees the client while the connection's event members still exist, because the client's
    // lambdas reach them through this.
    Client.reset();
}

void THTTPConnection::PrepareRequest(const std::string& URL) {
    requested_ = true;
    THttpClient& c = *Client;
    c.ReceiveStream = BodySink != nullptr ? BodySink : OutputStream();
    c.URL = URL;
    c.OnHeaderBegin = [this](TObject* sender) {
        if (OnHeaderBegin) OnHeaderBegin(sender);
    };
    c.OnHeaderEnd = [this](TObject* sender) {
        if (OnHeaderEnd) OnHeaderEnd(sender);
    };
    c.OnHeaderData = [this](TObject* sender) {
        if (OnHeaderData) OnHeaderData(sender);
    };
    c.OnDocBegin = OnDocBegin;
    c.OnDocEnd = OnDocEnd;
    c.OnDocData = OnDocData;
    c.OnRequestDone = [this](TObject*, THttpRequest kind, uint16_t error) {
        FireRequestDone(kind, error);
    };
    c.OnCommand = [this](TObject* sender, const std::string& line) {
        if (OnCommand) OnCommand(sender, line);
    };
    c.OnGetCookie = OnGetCookie;
    c.Cookie = Cookie;
    c.ContentTypePost = ContentTypePost;
    c.PostDataStream = PostData;
    c.Proxy = Proxy;
    c.ProxyPort = ProxyPort;
}

void THTTPConnection::Get(const std::string& URL) {
    EnsureOutputStream();
    PrepareRequest(URL);
    Client->Get();
}

void THTTPConnection::Post(const std::string& URL) {
    EnsureOutputStream();
    PrepareRequest(URL);
    Client->Post();
}

void THTTPConnection::GetAsync(const std::string& URL) {
    EnsureOutputStream();
    PrepareRequest(URL);
    Client->StartGet();
}

int32_t THTTPConnection::GetReceivedCount() {
    if (!requested_) return TURLConnection::GetReceivedCount();
    return static_cast<int32_t>(Client->ReceivedCount);
}

std::string THTTPConnection::GetReasonPhrase() {
    if (!requested_) return ReasonText;
    return Client->ReasonPhrase;
}

std::string THTTPConnection::GetLastHeaderLine() {
    if (!requested_) return TURLConnection::GetLastHeaderLine();
    return Client->LastResponseLine;
}

int32_t THTTPConnection::GetStatusCode() {
    if (!requested_) return Status;
    return Client->StatusCode;
}

uint8_t THTTPConnection::GetState() {
    return Client->State;
}

void THTTPConnection::Abort() {
    Client->Abort();
}

ThtmlFileType THTTPConnection::GetDocKind() {
    if (!requested_) return DocKind;
    return KindOfContentType(Client->ContentType);
}

int32_t THTTPConnection::GetContentLength() {
    if (!requested_) return ContentLength;
    return Client->ContentLength;
}
