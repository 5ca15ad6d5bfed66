// The HTTP client against real servers of the system on loopback: lighttpd
// for pages, images, redirections and errors as a real server sends them, and
// tinyproxy as a real forwarding proxy.

#include <gtest/gtest.h>

#include <memory>

#include "fetch/http_client.h"
#include "fetch/http_test_util.h"

namespace {

// The suite shares one server, while gtest builds a new fixture object for each test, so client
// and body start fresh every time.
class HttpServersTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        TApplication::Initialize();
        web = new LighttpdServer();
    }
    static void TearDownTestSuite() {
        delete web;
        web = nullptr;
    }
    void SetUp() override {
        // The server's constructor returns early when the program is absent, which also leaves
        // Running() false. Testing for the program first makes that case a skip, and a failed
        // start a failure.
        if (FindProgram("lighttpd").empty()) GTEST_SKIP() << "lighttpd is not installed";
        ASSERT_TRUE(web->Running()) << "lighttpd did not start";
        client = std::make_unique<THttpClient>(nullptr);
        client->ReceiveStream = &body;
    }
    void TearDown() override {
        // The client goes first because it holds a pointer to body, and body, declared after
        // client, would otherwise be destroyed before it. After a skip the client is null and the
        // reset does nothing.
        client.reset();
        Application->ProcessMessages();
    }
    // Copies by size from the start of the memory, so the stream's position does not matter and
    // zero bytes, as in the GIF, are kept.
    std::string Body() { return std::string(body.Memory(), static_cast<size_t>(body.Size())); }

    static LighttpdServer* web;
    std::unique_ptr<THttpClient> client;
    TMemoryStream body;
};

LighttpdServer* HttpServersTest::web = nullptr;

TEST_F(HttpServersTest, AWholePageArrivesAsTheFileHoldsIt) {
    client->URL = web->URL("/index.html");
    client->Get();
    EXPECT_EQ(client->StatusCode, 200);
    EXPECT_EQ(client->ContentType, "text/html");
    EXPECT_EQ(Body(), web->FileBytes("index.html"));
    EXPECT_EQ(client->ContentLength, static_cast<int>(web->FileBytes("index.html").size()));
}

TEST_F(HttpServersTest, ALargePageArrivesWhole) {
    client->URL = web->URL("/big.html");
    int blocks = 0;
    // The page is about 100 KB, so the handler has to run more than once, and never with an empty
    // block.
    client->OnDocData = [&](TObject*, const void*, int len) {
        EXPECT_GT(len, 0);
        ++blocks;
    };
    client->Get();
    EXPECT_EQ(Body(), web->FileBytes("big.html"));
    EXPECT_GT(blocks, 1);
    EXPECT_EQ(client->ReceivedCount, static_cast<int64_t>(web->FileBytes("big.html").size()));
}

TEST_F(HttpServersTest, AnImageComesWithItsType) {
    client->URL = web->URL("/pic.gif");
    client->Get();
    EXPECT_EQ(client->ContentType, "image/gif");
    EXPECT_EQ(Body(), TinyGif());
}

TEST_F(HttpServersTest, AMissingFileIs404) {
    client->URL = web->URL("/missing.html");
    try {
        client->Get();
        FAIL() << "no exception";
    } catch (const EHttpException& e) {
        EXPECT_EQ(e.ErrorCode, 404);
        EXPECT_EQ(e.Message, "Not Found");
    }
}

TEST_F(HttpServersTest, RedirectionsOfTheSameHostRelativeAndToAnotherHost) {
    struct Case {
        std::string path, file;
    };
    for (const Case& c : {Case{"/old.html", "index.html"}, Case{"/dir/rel", "dir/page.html"},
                          Case{"/away", "index.html"}}) {
        body.Clear();
        std::vector<std::string> lines;
        client->OnHeaderData = [&](TObject*) { lines.push_back(client->LastResponseLine); };
        client->URL = web->URL(c.path);
        client->Get();
        EXPECT_EQ(client->StatusCode, 200) << c.path;
        EXPECT_EQ(Body(), web->FileBytes(c.file)) << c.path;
        EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                               [](const std::string& l) { return l.starts_with("Location: "); }),
                  lines.end());
    }
    EXPECT_EQ(client->ConnectHost(), "127.0.0.2");
    EXPECT_EQ(client->HostHeader(), "127.0.0.2:" + std::to_string(web->Port()));
}

TEST_F(HttpServersTest, APageThroughTinyproxy) {
    if (FindProgram("tinyproxy").empty()) GTEST_SKIP() << "tinyproxy is not installed";
    TinyproxyServer proxy;
    ASSERT_TRUE(proxy.Running()) << "tinyproxy did not start";
    client->URL = web->URL("/dir/page.html");
    client->Proxy = "127.0.0.1:" + std::to_string(proxy.Port());
    client->Get();
    EXPECT_EQ(client->StatusCode, 200);
    EXPECT_EQ(Body(), web->FileBytes("dir/page.html"));
    // The connection went to the proxy's port, not to the one in the URL.
    EXPECT_EQ(client->ConnectPort(), std::to_string(proxy.Port()));
    // A redirection through the proxy, to the other host.
    body.Clear();
    // Proxy is still set from the first request.
    client->URL = web->URL("/away");
    client->Get();
    EXPECT_EQ(Body(), web->FileBytes("index.html"));
}

// A path with a blank goes out escaped on both roads: a real proxy refuses
// a request line with a bare blank in it.
TEST_F(HttpServersTest, APathWithABlankArrivesDirectAndThroughTinyproxy) {
    if (FindProgram("tinyproxy").empty()) GTEST_SKIP() << "tinyproxy is not installed";
    TinyproxyServer proxy;
    ASSERT_TRUE(proxy.Running()) << "tinyproxy did not start";
    web->AddFile("a b.htm", "<html><body>blank in the name</body></html>\n");
    for (bool viaProxy : {false, true}) {
        body.Clear();
        client->URL = web->URL("/a b.htm");
        client->Proxy = viaProxy ? "127.0.0.1:" + std::to_string(proxy.Port()) : "";
        client->Get();
        EXPECT_EQ(client->StatusCode, 200) << viaProxy;
        EXPECT_EQ(Body(), web->FileBytes("a b.htm")) << viaProxy;
    }
}

// A line break in a URL given from outside never reaches the proxy, which
// would take what follows it for a header line of the client's.
TEST_F(HttpServersTest, AURLWithALineBreakIsRefusedBeforeTinyproxySeesIt) {
    if (FindProgram("tinyproxy").empty()) GTEST_SKIP() << "tinyproxy is not installed";
    TinyproxyServer proxy;
    ASSERT_TRUE(proxy.Running()) << "tinyproxy did not start";
    client->Proxy = "127.0.0.1:" + std::to_string(proxy.Port());
    client->URL = web->URL("/index.html");
    client->Get();
    client->URL = web->URL("/index.html HTTP/1.0\r\nX-Injected: 1\r\n\r\nGET /dir/page.html");
    try {
        client->Get();
        FAIL() << "no exception";
    } catch (const EHttpException& e) {
        EXPECT_EQ(e.ErrorCode, httperrBadRequestText);
    }
    EXPECT_EQ(client->State, stIdle);
    EXPECT_EQ(client->ConnectHost(), "127.0.0.1");
    // The client goes on with the next request as before.
    body.Clear();
    client->URL = web->URL("/dir/page.html");
    client->Get();
    EXPECT_EQ(Body(), web->FileBytes("dir/page.html"));
}

}  // namespace
