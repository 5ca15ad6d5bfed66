#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "fetch/http_client.h"
#include "fetch/url_connection.h"

// The connection of "http" URLs: every request goes to an HTTP client of its
// own, which gets the connection's settings and events anew for each request.
// Get and Post wait for the end and raise the client's EHttpException (a local
// failure, or a status of 400 or more); GetAsync returns at once and reports
// the end through OnRequestDone, with RequestTag as Sender. The header and
// body events are called with the client as Sender.
class THTTPConnection : public TURLConnection {
  public:
    THTTPConnection();
    ~THTTPConnection() override;

    void Get(const std::string& URL) override;
    void Post(const std::string& URL) override;
    void GetAsync(const std::string& URL) override;
    int32_t GetReceivedCount() override;
    std::string GetReasonPhrase() override;
    std::string GetLastHeaderLine() override;
    int32_t GetStatusCode() override;
    uint8_t GetState() override;
    void Abort() override;
    // By the response's content type: an image, plain text, or HTML.
    ThtmlFileType GetDocKind() override;
    int32_t GetContentLength() override;

    std::unique_ptr<THttpClient> Client;
    // Asked for the Cookie line of each redirection to another host; without
    // it such a hop carries no cookie.
    TGetCookieEvent OnGetCookie;

  private:
    void PrepareRequest(const std::string& URL);
    // Until its first request the connection reports what every new
    // connection reports (404, "Can't get file", nothing received).
    bool requested_ = false;
};
