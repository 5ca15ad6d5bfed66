// The HTTP client component: states, events, synchronous and asynchronous
// requests, local failures, abort, time-outs and caps, against a scripted
// server on loopback.

#include "fetch/http_client.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "fetch/http_test_util.h"
#include "platform/windowing/timer.h"

namespace {

const std::string kOk =
    "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n<html><body>Hi</body></html>";

struct Done {
    int count = 0;
    THttpRequest kind = rqNone;
    uint16_t error = 0xFFFF;
    THttpClientState stateThen = stCancelling;
};

class HttpClientTest : public ::testing::Test {
  protected:
    void SetUp() override {
        TApplication::Initialize();
        client = std::make_unique<THttpClient>(nullptr);
        client->ReceiveStream = &body;
        client->OnRequestDone = [this](TObject*, THttpRequest kind, uint16_t error) {
            ++done.count;
            done.kind = kind;
            done.error = error;
            done.stateThen = client->State;
        };
    }
    void TearDown() override {
        client.reset();
        // Lets the messages still queued for the client find no one.
        Application->ProcessMessages();
    }
    std::string Body() { return std::string(body.Memory(), static_cast<size_t>(body.Size())); }

    std::unique_ptr<THttpClient> client;
    TMemoryStream body;
    Done done;
};

TEST_F(HttpClientTest, GetRunsThroughTheStatesAndReportsDoneAfterIdle) {
    ScriptedServer server({Reply(kOk)});
    ASSERT_TRUE(server.Ok());
    std::vector<int> states;
    client->OnStateChange = [&](TObject*) { states.push_back(client->State); };
    client->URL = "http://127.0.0.1:" + server.PortText() + "/a.htm";
    client->Get();
    EXPECT_EQ(client->State, stIdle);
    EXPECT_EQ(states, (std::vector<int>{stUnconnected, stResolving, stResolved, stConnectedToHost,
                                        stAwaitingHeader, stAwaitingBody, stIdle}));
    EXPECT_EQ(client->StatusCode, 200);
    EXPECT_EQ(client->ReasonPhrase, "OK");
    EXPECT_EQ(Body(), "<html><body>Hi</body></html>");
    EXPECT_EQ(client->DocumentName, "a.htm");
    // The done event is still queued when Get returns.
    EXPECT_EQ(done.count, 0);
    ASSERT_TRUE(WaitUntil([&] { return done.count == 1; }));
    EXPECT_EQ(done.kind, rqGet);
    EXPECT_EQ(done.error, 0);
    EXPECT_EQ(done.stateThen, stIdle);
}

TEST_F(HttpClientTest, StartGetReturnsAtOnceAndEndsWithRequestDone) {
    ScriptedServer server({Reply(kOk)});
    client->URL = "http://127.0.0.1:" + server.PortText() + "/";
    client->StartGet();
    EXPECT_NE(client->State, stIdle);
    ASSERT_TRUE(WaitUntil([&] { return done.count == 1; }));
    EXPECT_EQ(done.error, 0);
    EXPECT_EQ(client->DocumentName, "document.htm");
    EXPECT_EQ(Body(), "<html><body>Hi</body></html>");
}

TEST_F(HttpClientTest, ASecondRequestWhileOneRunsIsRefusedAsBusy) {
    ScriptedReply slow = Reply(kOk);
    slow.DelayMs = 200;
    ScriptedServer server({slow});
    client->URL = "http://127.0.0.1:" + server.PortText() + "/";
    client->StartGet();
    try {
        client->Get();
        FAIL() << "no exception";
    } catch (const EHttpException& e) {
        EXPECT_EQ(e.Message, "HTTP component is busy");
        EXPECT_EQ(e.ErrorCode, 1);
    }
    ASSERT_TRUE(WaitUntil([&] { return done.count == 1; }));
    EXPECT_EQ(client->StatusCode, 200);
}

TEST_F(HttpClientTest, APostWithoutDataIsRefused) {
    client->URL = "http://127.0.0.1:1/";
    try {
        client->Post();
        FAIL() << "no exception";
    } catch (const EHttpException& e) {
        EXPECT_EQ(e.Message, "HTTP component has nothing to post");
        EXPECT_EQ(e.ErrorCode, 2);
    }
    EXPECT_EQ(client->State, stIdle);
}

// Local failures end the request normally with status 404 and a text; the
// synchronous call raises afterwards with that text and code 404.
struct LocalFailureCase {
    const char* name;
    std::string url;
    std::string reason;
    uint16_t error;
};

class HttpLocalFailureTest : public HttpClientTest,
                             public ::testing::WithParamInterface<LocalFailureCase> {};

TEST_P(HttpLocalFailureTest, EndsAs404WithTheText) {
    const LocalFailureCase& c = GetParam();
    client->URL = c.url;
    try {
        client->Get();
        FAIL() << "no exception";
    } catch (const EHttpException& e) {
        EXPECT_EQ(e.Message, c.reason);
        EXPECT_EQ(e.ErrorCode, 404);
    }
    EXPECT_EQ(client->StatusCode, 404);
    EXPECT_EQ(client->ReasonPhrase, c.reason);
    EXPECT_EQ(client->RequestDoneError, c.error);
    ASSERT_TRUE(WaitUntil([&] { return done.count == 1; }));
    EXPECT_EQ(done.error, c.error);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HttpLocalFailureTest,
    ::testing::Values(LocalFailureCase{"UnresolvableHost", "http://no-such-host.invalid/",
                                       "can't resolve hostname to IP address", WSAHOST_NOT_FOUND},
                      LocalFailureCase{"RefusedConnection",
                                       "http://127.0.0.1:" + std::to_string(UnusedPort()) + "/",
                                       "Connection refused (Error #10061)", WSAECONNREFUSED},
                      LocalFailureCase{"PortThatCannotBeUsed", "http://127.0.0.1:99999/",
                                       "can't connect: Invalid argument (Error #10022)",
                                       WSAEINVAL}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HttpClientTest, AStatusOf400OrMoreRaisesFromGetButNotFromStartGet) {
    const std::string notFound = "HTTP/1.1 404 Not Found\r\nContent-Type: text/html\r\n\r\ngone";
    ScriptedServer server({Reply(notFound), Reply(notFound)});
    client->URL = "http://127.0.0.1:" + server.PortText() + "/x";
    try {
        client->Get();
        FAIL() << "no exception";
    } catch (const EHttpException& e) {
        EXPECT_EQ(e.Message, "Not Found");
        EXPECT_EQ(e.ErrorCode, 404);
    }
    // The error page came in whole before Get raised.
    EXPECT_EQ(Body(), "gone");
    ASSERT_TRUE(WaitUntil([&] { return done.count == 1; }));
    client->StartGet();
    ASSERT_TRUE(WaitUntil([&] { return done.count == 2; }));
    EXPECT_EQ(done.error, 0);
    EXPECT_EQ(client->StatusCode, 404);
    EXPECT_EQ(client->ReasonPhrase, "Not Found");
}

TEST_F(HttpClientTest, AbortDuringTheLookupReportsError3) {
    client->URL = "http://localhost:" + std::to_string(UnusedPort()) + "/";
    client->StartGet();
    ASSERT_EQ(client->State, stResolving);
    client->Abort();
    EXPECT_EQ(client->State, stIdle);
    EXPECT_EQ(client->StatusCode, 404);
    EXPECT_EQ(client->ReasonPhrase, "Connection aborted on request");
    ASSERT_TRUE(WaitUntil([&] { return done.count == 1; }));
    EXPECT_EQ(done.error, 3);
    // Nothing of the cancelled lookup arrives afterwards.
    WaitUntil([] { return false; }, 100);
    EXPECT_EQ(done.count, 1);
    EXPECT_EQ(client->State, stIdle);
}

TEST_F(HttpClientTest, AbortEndsAWaitingGet) {
    ScriptedReply never;
    never.HoldOpen = true;
    ScriptedServer server({never});
    client->URL = "http://127.0.0.1:" + server.PortText() + "/";
    TTimer stop(nullptr);
    stop.SetInterval(100);
    stop.OnTimer = [&](TObject*) {
        stop.SetEnabled(false);
        client->Abort();
    };
    try {
        client->Get();
        FAIL() << "no exception";
    } catch (const EHttpException& e) {
        EXPECT_EQ(e.Message, "Connection aborted on request");
        EXPECT_EQ(e.ErrorCode, 404);
    }
    ASSERT_TRUE(WaitUntil([&] { return done.count == 1; }));
    EXPECT_EQ(done.error, 3);
}

TEST_F(HttpClientTest, AStaleReadyOfAnAbortedRequestDoesNotEndTheNextOne) {
    ScriptedReply second = Reply(kOk);
    second.DelayMs = 150;
    ScriptedServer server({Reply(kOk), second});
    client->URL = "http://127.0.0.1:" + server.PortText() + "/";
    bool restarted = false;
    client->OnDocEnd = [&](TObject*) {
        if (restarted) return;
        restarted = true;
        // The first request is over but not yet idle: abort it and start the
        // next one at once.
        client->Abort();
        body.Clear();
        client->StartGet();
    };
    client->StartGet();
    ASSERT_TRUE(WaitUntil([&] { return done.count == 2; }));
    EXPECT_EQ(done.error, 0);
    EXPECT_EQ(client->StatusCode, 200);
    EXPECT_EQ(Body(), "<html><body>Hi</body></html>");
    EXPECT_EQ(server.Connections(), 2);
}

TEST_F(HttpClientTest, ATimeOutEndsAServerThatNeverAnswers) {
    ScriptedReply never;
    never.HoldOpen = true;
    ScriptedServer server({never});
    client->URL = "http://127.0.0.1:" + server.PortText() + "/";
    client->Timeout = 200;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(client->Get(), EHttpException);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_EQ(client->StatusCode, 404);
    EXPECT_EQ(client->ReasonPhrase, "Connection timed out (Error #10060)");
    EXPECT_EQ(client->RequestDoneError, WSAETIMEDOUT);
}

TEST_F(HttpClientTest, ATimeOutEndsAConnectionThatIsNeverAccepted) {
    // A listener whose queue is full drops further connection requests: the
    // connect itself hangs.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    socklen_t len = sizeof a;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i) {
        const int f = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(f, reinterpret_cast<sockaddr*>(&a), sizeof a);
        fillers.push_back(f);
    }
    client->URL = "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/";
    client->Timeout = 300;
    std::vector<int> states;
    client->OnStateChange = [&](TObject*) { states.push_back(client->State); };
    EXPECT_THROW(client->Get(), EHttpException);
    EXPECT_EQ(client->ReasonPhrase, "Connection timed out (Error #10060)");
    // It hung in the connect, not later.
    EXPECT_EQ(std::count(states.begin(), states.end(), stConnectedToHost), 0);
    for (int f : fillers) ::close(f);
    ::close(listener);
}

TEST_F(HttpClientTest, MultiThreadedWaitsInTheSocketsLoop) {
    ScriptedServer server({Reply(kOk)});
    client->SetMultiThreaded(true);
    EXPECT_TRUE(client->Socket().MultiThreaded);
    client->URL = "http://127.0.0.1:" + server.PortText() + "/";
    client->Get();
    EXPECT_EQ(Body(), "<html><body>Hi</body></html>");
}

TEST_F(HttpClientTest, ATimeOutEndsAResponseThatStopsHalfway) {
    ScriptedReply stalls;
    stalls.Chunks = {"HTTP/1.0 200 OK\r\n\r\nfirst part"};
    stalls.HoldOpen = true;
    ScriptedServer server({stalls});
    client->URL = "http://127.0.0.1:" + server.PortText() + "/";
    client->Timeout = 200;
    EXPECT_THROW(client->Get(), EHttpException);
    EXPECT_EQ(client->ReasonPhrase, "Connection timed out (Error #10060)");
    EXPECT_EQ(Body(), "first part");
}

TEST_F(HttpClientTest, ABodyAboveTheFloorRateIsNoTimeOutHoweverLongItTakes) {
    ScriptedReply slow;
    // Longer in all than three time-outs, yet each span brings far more than
    // the floor (a loaded machine may stretch a pause, not tenfold).
    slow.Chunks = {"HTTP/1.0 200 OK\r\n\r\n"};
    for (int i = 0; i < 10; ++i) slow.Chunks.push_back(std::string(200, 'a' + i));
    slow.DelayMs = 100;
    ScriptedServer server({slow});
    client->URL = "http://127.0.0.1:" + server.PortText() + "/";
    client->Timeout = 300;
    client->MinBodyRate = 100;
    client->Get();
    EXPECT_EQ(body.Size(), 2000);
}

TEST_F(HttpClientTest, ALineTooLongEndsTheRequestWithItsOwnCode) {
    ScriptedServer server({Reply("HTTP/1.0 200 OK\r\nX-Long: " + std::string(9000, 'x'))});
    client->URL = "http://127.0.0.1:" + server.PortText() + "/";
    try {
        client->Get();
        FAIL() << "no exception";
    } catch (const EHttpException& e) {
        EXPECT_EQ(e.Message, "HTTP line too long");
        EXPECT_EQ(e.ErrorCode, httperrLineTooLong);
    }
    EXPECT_EQ(client->RequestDoneError, httperrLineTooLong);
    ASSERT_TRUE(WaitUntil([&] { return done.count == 1; }));
    EXPECT_EQ(done.error, httperrLineTooLong);
}

TEST_F(HttpClientTest, AHeaderBlockOverItsCapEndsTheRequest) {
    std::string header = "HTTP/1.0 200 OK\r\n";
    for (int i = 0; i < 200; ++i) header += "X-Filler-" + std::to_string(i) + ": 0123456789\r\n";
    ScriptedServer server({Reply(header + "\r\nbody")});
    client->URL = "http://127.0.0.1:" + server.PortText() + "/";
    client->MaxHeaderSize = 1024;
    EXPECT_THROW(client->Get(), EHttpException);
    EXPECT_EQ(client->ReasonPhrase, "HTTP header too large");
    EXPECT_LE(client->ResponseHeaders.Count(), 50);
    EXPECT_EQ(Body(), "");
}

TEST_F(HttpClientTest, ABodyOverItsCapEndsTheRequestWithoutKeepingMore) {
    ScriptedServer server({Reply("HTTP/1.0 200 OK\r\n\r\n" + std::string(200000, 'b'))});
    client->URL = "http://127.0.0.1:" + server.PortText() + "/";
    client->MaxResponseSize = 50000;
    EXPECT_THROW(client->Get(), EHttpException);
    EXPECT_EQ(client->ReasonPhrase, "HTTP response too large");
    EXPECT_LE(body.Size(), 50000);
    EXPECT_LE(client->ReceivedCount, 50000);
}

TEST_F(HttpClientTest, UserAndPasswordOfTheURLAuthorizeTheRequest) {
    ScriptedServer server({Reply(kOk)});
    client->URL = "http://joe:secret@127.0.0.1:" + server.PortText() + "/dir/file.htm?x=1";
    client->Get();
    EXPECT_EQ(client->Username, "joe");
    EXPECT_EQ(client->Password, "secret");
    EXPECT_EQ(client->ConnectHost(), "127.0.0.1");
    EXPECT_EQ(client->ConnectPort(), server.PortText());
    EXPECT_EQ(client->DocumentName, "file.htm");
    const std::string request = server.Request(0);
    EXPECT_EQ(request.substr(0, request.find("\r\n")), "GET /dir/file.htm?x=1 HTTP/1.0");
    EXPECT_NE(request.find("\r\nHost: 127.0.0.1:" + server.PortText() + "\r\n"), std::string::npos);
    EXPECT_NE(request.find("\r\nAuthorization: Basic am9lOnNlY3JldA==\r\n"), std::string::npos);
}

TEST_F(HttpClientTest, DocumentNameOfAFolderIsItsLastName) {
    ScriptedServer server({Reply(kOk)});
    client->URL = "http://127.0.0.1:" + server.PortText() + "/a/dir/";
    client->Get();
    EXPECT_EQ(client->DocumentName, "dir");
}

TEST(HttpClientUtilities, SetNameExtension) {
    std::string a = "setup.exe";
    SetNameExtension(a, "htm");
    EXPECT_EQ(a, "setup.htm");
    std::string b = "readme";
    SetNameExtension(b, "htm");
    EXPECT_EQ(b, "readme.htm");
    std::string c = "a.b.c";
    SetNameExtension(c, "x");
    EXPECT_EQ(c, "a.b.x");
}

TEST(HttpClientUtilities, Base64AndHttpDate) {
    EXPECT_EQ(Base64Encode(1, ""), "");
    EXPECT_EQ(Base64Encode(1, "f"), "Zg==");
    EXPECT_EQ(Base64Encode(1, "fo"), "Zm8=");
    EXPECT_EQ(Base64Encode(1, "foo"), "Zm9v");
    EXPECT_EQ(Base64Encode(1, "Aladdin:open sesame"), "QWxhZGRpbjpvcGVuIHNlc2FtZQ==");
    // 1999-08-15 12:30:45 (a Sunday) as a date-time.
    const double d = 36387 + (12 * 3600 + 30 * 60 + 45) / 86400.0;
    EXPECT_EQ(HttpDateText(d), "Sun, 15 Aug 1999 12:30:45");
    EXPECT_EQ(HttpDateText(2), "Mon, 01 Jan 1900 00:00:00");
}

}  // namespace
