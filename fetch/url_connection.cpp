#include "fetch/url_connection.h"

#include "fetch/file_connection.h"
#include "fetch/http_connection.h"
#include "fetch/resource_connection.h"
#include "fetch/zip_connection.h"
#include "frames/url_helpers.h"

namespace {

template <typename T>
std::unique_ptr<TURLConnection> Make() {
    return std::make_unique<T>();
}

// The connection class for each scheme.
struct TSchemeEntry {
    const char* Scheme;
    std::unique_ptr<TURLConnection> (*MakeConnection)();
};

const TSchemeEntry Schemes[] = {
    {"http", &Make<THTTPConnection>},
    {"file", &Make<TFileConnection>},
    {"res", &Make<TResourceConnection>},
    {"zip", &Make<TZipConnection>},
};

}  // namespace

std::unique_ptr<TURLConnection> TURLConnection::GetConnection(const std::string& URL) {
    const std::string scheme = ExtractProtocol(URL);
    for (const TSchemeEntry& entry : Schemes)
        if (scheme == entry.Scheme) return entry.MakeConnection ? entry.MakeConnection() : nullptr;
    return nullptr;
}

TURLConnection::TURLConnection() = default;

TURLConnection::~TURLConnection() = default;

void TURLConnection::SetOutputStream(TMemoryStream* Stream) {
    // The connection's own stream handed back stays its own: freeing it here
    // would leave the connection writing into freed memory.
    if (Stream && Stream == ownedStream_.get()) return;
    ownedStream_.reset();
    outputStream_ = Stream;
}

void TURLConnection::Post(const std::string& URL) {
    Get(URL);
}

void TURLConnection::GetAsync(const std::string& URL) {
    try {
        Get(URL);
    } catch (...) {
        // OnRequestDone has reported the failure; nothing may touch the
        // connection here, its handler may have freed it.
    }
}

void TURLConnection::PostAsync(const std::string& URL) {
    Post(URL);
}

void TURLConnection::EnsureOutputStream() {
    if (outputStream_) return;
    ownedStream_ = std::make_unique<TMemoryStream>();
    outputStream_ = ownedStream_.get();
}

int32_t TURLConnection::GetReceivedCount() {
    return 0;
}

std::string TURLConnection::GetReasonPhrase() {
    return ReasonText;
}

std::string TURLConnection::GetLastHeaderLine() {
    return {};
}

int32_t TURLConnection::GetStatusCode() {
    return Status;
}

uint8_t TURLConnection::GetState() {
    return 0;
}

void TURLConnection::Abort() {}

ThtmlFileType TURLConnection::GetDocKind() {
    return DocKind;
}

int32_t TURLConnection::GetContentLength() {
    return ContentLength;
}

void TURLConnection::SetLocalResult(bool Succeeded) {
    Status = Succeeded ? 200 : 404;
    ReasonText = Succeeded ? "OK" : "Can't get file";
}

void TURLConnection::FireRequestDone(THttpRequest RqType, uint16_t Error) {
    // The handler may free the connection, and with it OnRequestDone: call a copy.
    THttpRequestDone handler = OnRequestDone;
    if (handler) handler(RequestTag, RqType, Error);
}
