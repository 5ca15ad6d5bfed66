/*
 * Checks what connection classes share through TURLConnection: the choice of class by scheme, the
 * state before a request, the owner of the output stream, the request-done report and the settings
 * a request sees. Most requests go to bundled res: documents, which need no network and give a
 * known success or failure. A connection either owns its stream and frees it or borrows the
 * caller's, and several tests follow that flag through changes of stream. The last tests cover the
 * tables that turn extensions and content types into document kinds.
 */
#include "fetch/url_connection.h"

#include <gtest/gtest.h>

#include "fetch/content_kinds.h"
#include "fetch/file_connection.h"
#include "fetch/resource_connection.h"
#include "fetch/zip_connection.h"
#include "fetch_test_files.h"

namespace {

// ---- The scheme table

enum class Made { None, File, Resource, Zip };

// Only creates the connection and frees it again. Nothing is fetched, so the paths in the table
// need not exist. A class not listed here also returns None but records a failure, so it cannot
// pass for a scheme without a connection.
Made KindMade(const std::string& url) {
    std::unique_ptr<TURLConnection> connection = TURLConnection::GetConnection(url);
    if (!connection) return Made::None;
    if (dynamic_cast<TFileConnection*>(connection.get())) return Made::File;
    if (dynamic_cast<TResourceConnection*>(connection.get())) return Made::Resource;
    if (dynamic_cast<TZipConnection*>(connection.get())) return Made::Zip;
    ADD_FAILURE() << "unknown connection class for " << url;
    return Made::None;
}

TEST(GetConnection, PicksTheConnectionClassByTheSchemeInAnyCase) {
    const struct {
        const char* url;
        Made made;
    } cases[] = {
        {"file:///home/lex/a.htm", Made::File},
        {"FILE:///home/lex/a.htm", Made::File},
        {"res:///circle3.gif", Made::Resource},
        {"Res:///page0.htm", Made::Resource},
        {"zip:///home/lex/data.zip/a.htm", Made::Zip},
        {"ZIP:///home/lex/data.zip/a.htm", Made::Zip},
        // Other schemes, or none, have no connection.
        {"ftp://x/", Made::None},
        {"C:\\x.htm", Made::None},
        {"mailto:someone", Made::None},
        {"/home/lex/a.htm", Made::None},
        {"", Made::None},
        // The scheme is read before the query.
        {"x?u=file:///y", Made::None},
    };
    for (const auto& c : cases) EXPECT_EQ(KindMade(c.url), c.made) << c.url;
}

TEST(GetConnection, ComparesTheHttpSchemeInLowerCase) {
    // Whatever "http" makes, "HTTP" makes the same.
    auto lower = TURLConnection::GetConnection("http://x/");
    auto upper = TURLConnection::GetConnection("HTTP://x/");
    // Either both are null or neither is, so the test holds whether or not http has a connection
    // class.
    EXPECT_EQ(lower == nullptr, upper == nullptr);
    // typeid of a dereferenced null pointer throws, hence the guard. On an object it gives the
    // class actually made, not the base.
    if (lower && upper) {
        EXPECT_EQ(typeid(*lower), typeid(*upper));
    }
}

// ---- A new connection

TEST(URLConnection, ANewConnectionReportsNothingFetchedYet) {
    auto connection = TURLConnection::GetConnection("file:///x.htm");
    ASSERT_TRUE(connection);
    // The state before a request equals that of a failed one, so success can be read only from a
    // status set by a fetch.
    EXPECT_EQ(connection->GetStatusCode(), 404);
    EXPECT_EQ(connection->GetReasonPhrase(), "Can't get file");
    EXPECT_EQ(connection->GetDocKind(), HTMLtype);
    EXPECT_EQ(connection->GetReceivedCount(), 0);
    EXPECT_EQ(connection->GetState(), 0);
    EXPECT_EQ(connection->GetLastHeaderLine(), "");
    EXPECT_EQ(connection->GetContentLength(), 0);
    // The stream is made on demand, by EnsureOutputStream or by a Get that has none.
    EXPECT_EQ(connection->OutputStream(), nullptr);
    EXPECT_FALSE(connection->OwnsOutputStream());
    EXPECT_EQ(connection->PostData, nullptr);
    EXPECT_EQ(connection->RequestTag, nullptr);
    EXPECT_FALSE(connection->OnRequestDone);
}

// ---- The output stream's owner

// A caller's stream that tells when it is freed.
class WatchedStream : public TMemoryStream {
  public:
    // Keeps a reference, so the flag has to be declared before the stream and outlive it.
    explicit WatchedStream(bool& freed) : freed_(freed) {}
    ~WatchedStream() override { freed_ = true; }

  private:
    bool& freed_;
};

TEST(URLConnection, EnsureOutputStreamMakesAStreamOnceAndOwnsIt) {
    auto connection = TURLConnection::GetConnection("res:///page0.htm");
    connection->EnsureOutputStream();
    TMemoryStream* made = connection->OutputStream();
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(connection->OwnsOutputStream());
    connection->EnsureOutputStream();
    // The same pointer shows that the second call did not replace the stream, which would lose
    // what had been written to it.
    EXPECT_EQ(connection->OutputStream(), made);
}

TEST(URLConnection, AStreamHandedInStaysTheCallers) {
    bool freed = false;
    auto stream = std::make_unique<WatchedStream>(freed);
    {
        auto connection = TURLConnection::GetConnection("res:///page0.htm");
        // Begins with a stream of the connection's own, so that SetOutputStream has to change the
        // owner as well as the pointer.
        connection->EnsureOutputStream();
        connection->SetOutputStream(stream.get());
        EXPECT_EQ(connection->OutputStream(), stream.get());
        EXPECT_FALSE(connection->OwnsOutputStream());
        // EnsureOutputStream leaves a borrowed stream in place.
        connection->EnsureOutputStream();
        EXPECT_EQ(connection->OutputStream(), stream.get());
        connection->Get("res:///page0.htm");
    }
    // Checked after the inner block has destroyed the connection, the moment at which a stream it
    // owned would be freed.
    EXPECT_FALSE(freed);
    EXPECT_NE(StreamText(stream.get()).find("<frameset"), std::string::npos);
}

TEST(URLConnection, ItsOwnStreamHandedBackStaysUsable) {
    auto connection = TURLConnection::GetConnection("res:///page0.htm");
    connection->EnsureOutputStream();
    // Handing back the same pointer must not free it. If the old stream were dropped first, the
    // Get below would write into freed memory.
    connection->SetOutputStream(connection->OutputStream());
    EXPECT_TRUE(connection->OwnsOutputStream());
    connection->Get("res:///page0.htm");
    EXPECT_GT(connection->OutputStream()->Size(), 0);
}

TEST(URLConnection, SetOutputStreamToNothingDropsTheStream) {
    auto connection = TURLConnection::GetConnection("res:///page0.htm");
    connection->EnsureOutputStream();
    // Null leaves the connection without a stream and without the ownership flag.
    connection->SetOutputStream(nullptr);
    EXPECT_EQ(connection->OutputStream(), nullptr);
    EXPECT_FALSE(connection->OwnsOutputStream());
}

// ---- Request done, synchronous and asynchronous

TEST(URLConnection, GetAsyncSwallowsTheFailureThatOnRequestDoneReported) {
    // Serves only as an address to recognise: the handler's Sender is the RequestTag, not the
    // connection.
    TObject tag;
    // Declared before the connection, so the log still exists for as long as the connection can
    // call into it.
    RequestDoneLog log;
    auto connection = TURLConnection::GetConnection("res:///nothing.htm");
    connection->RequestTag = &tag;
    log.Attach(*connection);
    // A plain Get of a resource that does not exist throws EResNotFound. Here the handler's single
    // call with Error 1 and the status 404 are what the caller learns of it.
    EXPECT_NO_THROW(connection->GetAsync("res:///nothing.htm"));
    ASSERT_EQ(log.Calls.size(), 1u);
    EXPECT_EQ(log.Calls[0].Sender, &tag);
    EXPECT_EQ(log.Calls[0].Kind, rqGet);
    EXPECT_EQ(log.Calls[0].Error, 1);
    EXPECT_EQ(connection->GetStatusCode(), 404);
}

TEST(URLConnection, PostAndPostAsyncFetchLikeGet) {
    auto connection = TURLConnection::GetConnection("res:///page1.htm");
    connection->Post("res:///page1.htm");
    EXPECT_EQ(connection->GetStatusCode(), 200);
    auto other = TURLConnection::GetConnection("res:///page1.htm");
    other->PostAsync("res:///page1.htm");
    // The text is compared right after PostAsync returns, so for a resource the request is
    // complete by then.
    EXPECT_EQ(StreamText(other->OutputStream()), StreamText(connection->OutputStream()));
}

TEST(URLConnection, TheRequestDoneHandlerMayFreeTheConnection) {
    // An image job frees its connection from its request-done handler.
    for (const char* url : {"res:///page0.htm", "res:///missing.htm"}) {
        // Released from its unique_ptr because the handler deletes it; a second owner would free
        // it twice.
        TURLConnection* connection = TURLConnection::GetConnection(url).release();
        int calls = 0;
        // The connection holds this handler, so deleting it can destroy the closure together with
        // its captures. The count therefore comes first and nothing follows the delete.
        connection->OnRequestDone = [&](TObject*, THttpRequest, uint16_t) {
            ++calls;
            delete connection;
        };
        // Run for a found and a missing document, because neither way out of GetAsync may touch
        // the connection once the handler has returned.
        connection->GetAsync(url);
        EXPECT_EQ(calls, 1) << url;
    }
}

// ---- Settings handed on to an HTTP connection

// Stands for the HTTP connection, which copies the connection's settings into
// its client anew for every request.
class SettingsRecordingConnection : public TURLConnection {
  public:
    // The strings are copied at the time of the request, so later changes to the connection do not
    // alter an earlier record. PostData is only the pointer.
    struct Request {
        std::string Url, Proxy, ProxyPort, Cookie, ContentTypePost;
        TStream* PostData;
    };
    std::vector<Request> Requests;

    // Records the settings and fetches nothing, so the made-up hosts are never contacted.
    void Get(const std::string& URL) override {
        Requests.push_back({URL, Proxy, ProxyPort, Cookie, ContentTypePost, PostData});
    }
};

TEST(URLConnection, ProxySettingsReachEveryRequestAsSetBeforeIt) {
    SettingsRecordingConnection connection;
    TMemoryStream body;
    connection.Proxy = "proxy.example";
    connection.ProxyPort = "8080";
    connection.Cookie = "a=1";
    connection.Get("http://x/a.htm");
    connection.ContentTypePost = "application/x-www-form-urlencoded";
    connection.PostData = &body;
    connection.Proxy = "other.example";
    connection.ProxyPort = "3128";
    connection.Post("http://x/form");  // the base Post runs the same request
    // Has to be an ASSERT, since the lines below index both entries.
    ASSERT_EQ(connection.Requests.size(), 2u);
    // Still the first proxy, although the connection's setting was changed before the second
    // request.
    EXPECT_EQ(connection.Requests[0].Proxy, "proxy.example");
    EXPECT_EQ(connection.Requests[0].ProxyPort, "8080");
    EXPECT_EQ(connection.Requests[0].Cookie, "a=1");
    EXPECT_EQ(connection.Requests[1].Proxy, "other.example");
    EXPECT_EQ(connection.Requests[1].ProxyPort, "3128");
    EXPECT_EQ(connection.Requests[1].PostData, &body);
}

// ---- Content kinds

TEST(ContentKinds, ByExtensionOfAFileOrZipMember) {
    // Extensions come without the dot and in any case. Whatever is not a known picture or text
    // extension, the empty one included, counts as HTML.
    const struct {
        const char* ext;
        ThtmlFileType kind;
    } cases[] = {
        {"bmp", ImgType},   {"GIF", ImgType},  {"jpg", ImgType},  {"JPEG", ImgType},
        {"Png", ImgType},   {"txt", TEXTtype}, {"TXT", TEXTtype}, {"htm", HTMLtype},
        {"html", HTMLtype}, {"doc", HTMLtype}, {"", HTMLtype},    {"b/", HTMLtype},
    };
    for (const auto& c : cases) EXPECT_EQ(KindOfExtension(c.ext), c.kind) << c.ext;
}

// Unlike KindOfExtension, which answers HTMLtype for "doc", this lookup returns null for an
// extension without a resource type, and callers have to test for that. JPG and JPEG are separate
// types, so the extension decides which of them is searched.
TEST(ContentKinds, ResourceTypesByExtension) {
    const struct {
        const char* ext;
        const char* type;  // nullptr: no resource type
        ThtmlFileType kind;
    } cases[] = {
        {"HTM", "HTML", HTMLtype}, {"html", "HTML", HTMLtype}, {"GIF", "GIF", ImgType},
        {"JPG", "JPG", ImgType},   {"jpeg", "JPEG", ImgType},  {"PNG", "PNG", ImgType},
        {"BMP", "BMP", ImgType},   {"txt", "TEXT", TEXTtype},  {"DOC", nullptr, HTMLtype},
        {"", nullptr, HTMLtype},
    };
    for (const auto& c : cases) {
        const TResourceKind* found = ResourceKindOfExtension(c.ext);
        if (!c.type) {
            EXPECT_EQ(found, nullptr) << c.ext;
            // Leaves before the pointer is used, as found is expected to be null in these rows.
            continue;
        }
        ASSERT_NE(found, nullptr) << c.ext;
        EXPECT_STREQ(found->ResourceType, c.type);
        EXPECT_EQ(found->Kind, c.kind) << c.ext;
    }
}

// Parameters after the type are ignored: "TEXT/PLAIN; charset=iso-8859-1" is still TEXTtype. Other
// types, and a missing one, fall back to HTMLtype.
TEST(ContentKinds, ByHttpContentType) {
    const struct {
        const char* type;
        ThtmlFileType kind;
    } cases[] = {
        {"Image/GIF", ImgType},   {"image/jpeg", ImgType},
        {"text/plain", TEXTtype}, {"TEXT/PLAIN; charset=iso-8859-1", TEXTtype},
        {"text/html", HTMLtype},  {"application/zip", HTMLtype},
        {"", HTMLtype},
    };
    for (const auto& c : cases) EXPECT_EQ(KindOfContentType(c.type), c.kind) << c.type;
}

}  // namespace
