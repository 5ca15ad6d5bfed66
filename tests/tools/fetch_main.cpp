// fetch [--proxy HOST[:PORT]] URL [OUTFILE]: runs one URL through the
// connections the way the program fetches a document, prints the status, the
// reason, the content kind and the number of bytes (for http first every
// response header line, each after "header "), and writes the bytes to
// OUTFILE when one is given and the fetch succeeded (a failed one leaves
// OUTFILE as it was). An http body goes to OUTFILE's temporary file as it
// arrives and is never held whole in memory. Exits with 1 when the fetch
// failed, 2 on wrong use.
#include <cstdio>
#include <memory>
#include <string>

#include "fetch/body_file.h"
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

// Where a body goes that no file wants: only its size is kept.
class TCountingSink : public TStream {
  public:
    int64_t Write(const void*, int64_t count) override {
        size_ += count;
        return count;
    }
    int64_t Read(void*, int64_t) override { return 0; }
    int64_t Seek(int64_t, TSeekOrigin) override { return size_; }
    int64_t Size() override { return size_; }

  private:
    int64_t size_ = 0;
};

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
    // The body's way out: OUTFILE's temporary file, or only a count.
    std::unique_ptr<TBodyFile> file;
    TCountingSink counter;
    if (argc == 3) {
        try {
            file = std::make_unique<TBodyFile>(argv[2]);
        } catch (const Exception& e) {
            std::fprintf(stderr, "fetch: %s\n", e.Message.c_str());
            return 1;
        }
    }
    TStream* sink = file ? static_cast<TStream*>(file.get()) : &counter;
    connection->BodySink = sink;
    // A file that cannot take the body ends the transfer: the rest is not wanted.
    connection->OnDocData = [&file, &connection](TObject*, const void*, int) {
        if (file && !file->Error().empty()) connection->Abort();
    };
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
    // The local connections read the whole file or member into memory.
    TMemoryStream* stream = connection->OutputStream();
    if (!failed && stream && stream->Size() > 0)
        sink->WriteBuffer(stream->Memory(), stream->Size());
    const int64_t size = failed && stream && stream->Size() > 0 ? stream->Size() : sink->Size();
    std::printf("status %d\nreason %s\ncontent type %s\nbytes %lld\n", connection->GetStatusCode(),
                connection->GetReasonPhrase().c_str(), KindName(connection->GetDocKind()),
                static_cast<long long>(size));
    std::fflush(stdout);
    // A failed fetch drops the temporary file with the sink: OUTFILE stays.
    if (file && !failed && !file->Commit()) {
        std::fprintf(stderr, "fetch: %s\n", file->Error().c_str());
        return 1;
    }
    return failed ? 1 : 0;
}
