// fetch [--proxy HOST[:PORT]] URL [OUTFILE]: runs one URL through the
// connections the way the program fetches a document, prints the status, the
// reason, the content kind and the number of bytes (for http first every
// response header line, each after "header "), and writes the bytes to
// OUTFILE when one is given and the fetch succeeded (a failed one leaves
// OUTFILE as it was). Exits with 1 when the fetch failed, 2 on wrong use.
#include <cstdio>
#include <memory>
#include <string>

#include "fetch/url_connection.h"
#include "fetch/zip_connection.h"
#include "frames/url_helpers.h"
#include "platform/runtime/exceptions.h"

namespace {

const char* KindName(ThtmlFileType kind) {
    switch (kind) {
        case HTMLtype:
            return "HTMLtype";
        case TEXTtype:
            return "TEXTtype";
        case ImgType:
            return "ImgType";
    }
    return "unknown";
}

}  // namespace

int main(int argc, char** argv) {
    std::string proxy;
    if (argc >= 3 && std::string(argv[1]) == "--proxy") {
        proxy = argv[2];
        argc -= 2;
        argv += 2;
    }
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: fetch [--proxy HOST[:PORT]] URL [OUTFILE]\n");
        return 2;
    }
    const std::string url = argv[1];
    std::unique_ptr<TURLConnection> connection = TURLConnection::GetConnection(url);
    if (!connection) {
        std::printf("error: Unsupported protocol: %s\n", ExtractProtocol(url).c_str());
        return 1;
    }
    // The program's settings for every fetch: no proxy host, its port 80.
    connection->ProxyPort = "80";
    connection->Proxy = proxy;
    TURLConnection* c = connection.get();
    connection->OnHeaderData = [c](TObject*) {
        std::printf("header %s\n", c->GetLastHeaderLine().c_str());
    };
    bool failed = false;
    try {
        connection->Get(url);
    } catch (const EZipFileError& e) {
        std::printf("error: %s (%s)\n", e.Message.c_str(), e.Reason.c_str());
        failed = true;
    } catch (const Exception& e) {
        std::printf("error: %s\n", e.Message.c_str());
        failed = true;
    }
    TMemoryStream* stream = connection->OutputStream();
    const int64_t size = stream ? stream->Size() : 0;
    std::printf("status %d\nreason %s\ncontent type %s\nbytes %lld\n", connection->GetStatusCode(),
                connection->GetReasonPhrase().c_str(), KindName(connection->GetDocKind()),
                static_cast<long long>(size));
    if (argc == 3 && stream && !failed) {
        try {
            stream->SaveToFile(argv[2]);
        } catch (const Exception& e) {
            std::fprintf(stderr, "fetch: %s\n", e.Message.c_str());
            return 1;
        }
    }
    return failed ? 1 : 0;
}
