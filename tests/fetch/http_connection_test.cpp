// The connection of "http" URLs: settings and events handed to its client,
// content kinds, failures, the asynchronous GET, against lighttpd and a
// scripted server on loopback.

#include "fetch/http_connection.h"

#include <gtest/gtest.h>

#include <memory>

#include "fetch/http_test_util.h"

namespace {

// The web server is static, so one lighttpd process serves the whole suite. Tests that need it ask
// NeedWeb() first; the others use plain objects or a scripted server of their own and run without
// it.
class HttpConnectionTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Application is used by TearDown after each test, so it is initialized before the first
        // one starts.
        TApplication::Initialize();
        web = new LighttpdServer();
    }
    static void TearDownTestSuite() {
        delete web;
        web = nullptr;
    }
    // Runs after the test body has returned, so messages still queued are handled here and do not
    // spill into the next test. The body's local variables are already gone by then.
    void TearDown() override { Application->ProcessMessages(); }
    // Two cases give false. Without an installed lighttpd the caller simply skips. With one that
    // is installed but not running, the EXPECT_TRUE records a failure first, and that outranks the
    // caller's skip, so the test is reported as failed.
    static bool NeedWeb() {
        if (FindProgram("lighttpd").empty()) return false;
        EXPECT_TRUE(web->Running()) << "lighttpd did not start";
        return web->Running();
    }
    // The length is passed explicitly because a GIF can hold zero bytes, where a plain C string
    // would end.
    static std::string Bytes(TURLConnection& c) {
        return std::string(c.OutputStream()->Memory(),
                           static_cast<size_t>(c.OutputStream()->Size()));
    }
    static LighttpdServer* web;
};

LighttpdServer* HttpConnectionTest::web = nullptr;

TEST_F(HttpConnectionTest, HttpInAnyCaseMakesAnHttpConnection) {
    for (const char* url : {"http://x/", "HTTP://x/", "Http://x/a.htm"}) {
        auto c = TURLConnection::GetConnection(url);
        ASSERT_TRUE(c) << url;
        EXPECT_NE(dynamic_cast<THTTPConnection*>(c.get()), nullptr) << url;
    }
}

TEST_F(HttpConnectionTest, ANewConnectionReportsNothingFetchedYet) {
    THTTPConnection c;
    // Before any request the status is already a failure code, so a caller that asks too early
    // does not see a success.
    EXPECT_EQ(c.GetStatusCode(), 404);
    EXPECT_EQ(c.GetReasonPhrase(), "Can't get file");
    EXPECT_EQ(c.GetDocKind(), HTMLtype);
    EXPECT_EQ(c.GetReceivedCount(), 0);
    EXPECT_EQ(c.GetState(), 0);
    EXPECT_EQ(c.GetLastHeaderLine(), "");
    EXPECT_EQ(c.GetContentLength(), 0);
}

TEST_F(HttpConnectionTest, ContentKindsComeFromTheContentType) {
    if (!NeedWeb()) GTEST_SKIP() << "lighttpd is not installed";
    struct Case {
        std::string path;
        ThtmlFileType kind;
    };
    for (const Case& c :
         {Case{"/index.html", HTMLtype}, Case{"/pic.gif", ImgType}, Case{"/notes.txt", TEXTtype}}) {
        // The URL is given twice on purpose: GetConnection picks the connection class from it, Get
        // does the fetching.
        auto connection = TURLConnection::GetConnection(web->URL(c.path));
        connection->Get(web->URL(c.path));
        EXPECT_EQ(connection->GetStatusCode(), 200);
        EXPECT_EQ(connection->GetDocKind(), c.kind) << c.path;
        // FileBytes takes a name without the leading slash: "/pic.gif" becomes "pic.gif".
        EXPECT_EQ(Bytes(*connection), web->FileBytes(c.path.substr(1)));
        EXPECT_EQ(connection->GetReceivedCount(), static_cast<int32_t>(Bytes(*connection).size()));
        EXPECT_EQ(connection->GetContentLength(), static_cast<int32_t>(Bytes(*connection).size()));
    }
}

// Header, document and command events arrive while Get runs and carry the inner client as sender.
// The done event is different: it carries RequestTag, so a caller can tell which of its requests
// has finished.
TEST_F(HttpConnectionTest, EventsComeWithTheClientAsSenderAndDoneWithTheTag) {
    if (!NeedWeb()) GTEST_SKIP() << "lighttpd is not installed";
    THTTPConnection c;
    TObject tag;
    c.RequestTag = &tag;
    std::vector<std::string> seen;
    c.OnHeaderBegin = [&](TObject* s) { seen.push_back(s == c.Client.get() ? "begin" : "?"); };
    c.OnHeaderData = [&](TObject* s) {
        // This event comes for each header line; filtering on the status line keeps the list
        // independent of what other headers lighttpd sends.
        if (s == c.Client.get() && c.GetLastHeaderLine().starts_with("HTTP/1."))
            seen.push_back("status");
    };
    c.OnHeaderEnd = [&](TObject* s) { seen.push_back(s == c.Client.get() ? "end" : "?"); };
    c.OnDocBegin = [&](TObject* s) { seen.push_back(s == c.Client.get() ? "doc" : "?"); };
    int data = 0;
    c.OnDocData = [&](TObject* s, const void*, int len) {
        if (s == c.Client.get()) data += len;
    };
    int lines = 0;
    c.OnCommand = [&](TObject* s, const std::string&) {
        if (s == c.Client.get()) ++lines;
    };
    TObject* doneSender = nullptr;
    c.OnRequestDone = [&](TObject* s, THttpRequest kind, uint16_t error) {
        doneSender = s;
        EXPECT_EQ(kind, rqGet);
        EXPECT_EQ(error, 0);
    };
    c.Get(web->URL("/index.html"));
    EXPECT_EQ(seen, (std::vector<std::string>{"begin", "status", "end", "doc"}));
    EXPECT_EQ(data, static_cast<int>(web->FileBytes("index.html").size()));
    // The request line, Accept, User-Agent and Host make four, and the empty line that closes the
    // header is reported as the fifth.
    EXPECT_EQ(lines, 5);
    // The done event may arrive after Get has returned, so the test waits for it before looking at
    // the sender.
    ASSERT_TRUE(WaitUntil([&] { return doneSender != nullptr; }));
    EXPECT_EQ(doneSender, &tag);
}

TEST_F(HttpConnectionTest, AFailedGetRaisesAndLeavesStatusAndReason) {
    if (!NeedWeb()) GTEST_SKIP() << "lighttpd is not installed";
    THTTPConnection c;
    EXPECT_THROW(c.Get(web->URL("/missing.html")), EHttpException);
    EXPECT_EQ(c.GetStatusCode(), 404);
    // The reason is the telling check here: a connection that never fetched also reports 404, but
    // with "Can't get file".
    EXPECT_EQ(c.GetReasonPhrase(), "Not Found");
}

TEST_F(HttpConnectionTest, GetAsyncReturnsAtOnceAndItsHandlerMayFreeTheConnection) {
    if (!NeedWeb()) GTEST_SKIP() << "lighttpd is not installed";
    // Allocated with new because the done handler deletes it; after that the test must not touch c
    // again.
    auto* c = new THTTPConnection();
    TMemoryStream mine;
    // The caller's own stream receives the body and outlives the connection, so its content can
    // still be read after the delete.
    c->SetOutputStream(&mine);
    bool done = false;
    c->OnRequestDone = [&](TObject*, THttpRequest, uint16_t error) {
        EXPECT_EQ(error, 0);
        delete c;
        done = true;
    };
    c->GetAsync(web->URL("/pic.gif"));
    // State 0 means idle, as a new connection shows. A nonzero value proves that GetAsync came
    // back with the request still under way.
    EXPECT_NE(c->GetState(), 0);
    ASSERT_TRUE(WaitUntil([&] { return done; }));
    EXPECT_EQ(std::string(mine.Memory(), static_cast<size_t>(mine.Size())), TinyGif());
}

TEST_F(HttpConnectionTest, ProxyCookieAndPostGoToTheClientForEachRequest) {
    // The replies are used in order, one per connection, and Request(0) and Request(1) later
    // return what was sent on each.
    ScriptedServer proxy({Reply("HTTP/1.0 200 OK\r\n\r\na"), Reply("HTTP/1.0 200 OK\r\n\r\nb")});
    THTTPConnection c;
    c.Proxy = "127.0.0.1";
    c.ProxyPort = proxy.PortText();
    c.Cookie = "id=7;";
    c.Get("http://www.example.com/page.htm");
    TMemoryStream post;
    post.Write("q=1", 3);
    // Write leaves the position at 3, behind the data, so the stream is rewound before it is
    // handed over for posting.
    post.SetPosition(0);
    c.PostData = &post;
    c.ContentTypePost = "text/plain";
    // Changed between the two requests: the first must carry id=7 and the second id=8, which shows
    // that the settings are passed on anew for each request and not once at creation.
    c.Cookie = "id=8;";
    c.Post("http://www.example.com/form");
    const std::string get = proxy.Request(0), sent = proxy.Request(1);
    EXPECT_TRUE(get.starts_with("GET http://www.example.com/page.htm HTTP/1.0\r\n"));
    EXPECT_NE(get.find("\r\nCookie: id=7;\r\n"), std::string::npos);
    EXPECT_TRUE(sent.starts_with("POST http://www.example.com/form HTTP/1.0\r\n"));
    EXPECT_NE(sent.find("\r\nContent-Type: text/plain\r\n"), std::string::npos);
    EXPECT_NE(sent.find("\r\nCookie: id=8;\r\n"), std::string::npos);
    EXPECT_TRUE(sent.ends_with("\r\n\r\nq=1"));
    // One connection keeps appending to its own stream, as the caller reads it.
    EXPECT_EQ(Bytes(c), "ab");
}

TEST_F(HttpConnectionTest, AbortFromAHeaderLineEndsTheWaitingGet) {
    ScriptedReply reply;
    reply.Chunks = {"HTTP/1.0 200 OK\r\nContent-Type: application/zip\r\n\r\n"};
    // The server keeps the connection open after the header, so the end of the Get comes from
    // Abort and not from a close.
    reply.HoldOpen = true;
    ScriptedServer server({reply});
    THTTPConnection c;
    c.OnHeaderData = [&](TObject*) {
        if (c.GetLastHeaderLine().find("application/zip") != std::string::npos) c.Abort();
    };
    try {
        c.Get("http://127.0.0.1:" + server.PortText() + "/x.zip");
        FAIL() << "no exception";
    } catch (const EHttpException& e) {
        EXPECT_EQ(e.Message, "Connection aborted on request");
    }
    // The 200 had already been read when Abort was called; the abort replaces it with 404.
    EXPECT_EQ(c.GetStatusCode(), 404);
}

}  // namespace
