// What the HTTP client writes and how it reads the answer: the request's
// lines in their order, status line and header lines, redirections, the body
// up to the close, the proxy form; against a scripted server that records
// the request bytes exactly.

#include <gtest/gtest.h>

#include <memory>

#include "fetch/http_client.h"
#include "fetch/http_test_util.h"

namespace {

const std::string kDefaultAccept = "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*";

// Splits at CR LF and keeps the empty line that ends the header as "". Text left after the last
// line break is marked as body: "A\r\n\r\nxy" gives "A", "" and "<body>xy".
std::vector<std::string> Lines(const std::string& request) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = request.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(request.substr(start, end - start));
    if (start < request.size()) lines.push_back("<body>" + request.substr(start));
    return lines;
}

std::string RequestLine(const std::string& request) {
    return request.substr(0, request.find("\r\n"));
}

// The + 2 keeps the line break of the last header line, so that line can match too. The request
// line has no break before it and is not found here; use RequestLine for it. With no empty line in
// the request, npos + 2 wraps round to 1, one character is left, and the answer is false.
bool HasLine(const std::string& request, const std::string& line) {
    const std::string header = request.substr(0, request.find("\r\n\r\n") + 2);
    return header.find("\r\n" + line + "\r\n") != std::string::npos;
}

// Like HasLine, but matches the name with any value. The comparison respects case, so the name
// must be spelled as the client writes it.
bool HasHeader(const std::string& request, const std::string& name) {
    const std::string header = request.substr(0, request.find("\r\n\r\n") + 2);
    return header.find("\r\n" + name + ": ") != std::string::npos;
}

// Each test gets a fresh client that writes into body and runs against servers the test starts
// itself. Tests of error pages use StartGet and wait for stIdle; Get and Post block and report
// failures as EHttpException.
class HttpProtocolTest : public ::testing::Test {
  protected:
    void SetUp() override {
        TApplication::Initialize();
        client = std::make_unique<THttpClient>(nullptr);
        client->ReceiveStream = &body;
        client->Timeout = 5000;
    }
    void TearDown() override {
        // The client goes first, while the body stream it points to still exists: body is declared
        // after client, so left to the destructor it would be destroyed before it. Messages still
        // queued are then handled with no client left.
        client.reset();
        Application->ProcessMessages();
    }
    std::string Body() { return std::string(body.Memory(), static_cast<size_t>(body.Size())); }
    // The host can be replaced by another loopback address, so that two servers on one machine
    // count as different hosts. The port is the one the server got.
    static std::string Base(const ScriptedServer& s, const char* host = "127.0.0.1") {
        return std::string("http://") + host + ":" + s.PortText();
    }

    std::unique_ptr<THttpClient> client;
    TMemoryStream body;
};

// ---- The request ------------------------------------------------------------

TEST_F(HttpProtocolTest, AGetWithDefaultPropertiesSendsFourLines) {
    ScriptedServer server({Reply("HTTP/1.0 200 OK\r\n\r\n")});
    client->URL = Base(server) + "/a";
    client->Get();
    EXPECT_EQ(server.Request(0), "GET /a HTTP/1.0\r\nAccept: " + kDefaultAccept +
                                     "\r\nUser-Agent: " + client->Agent +
                                     "\r\nHost: 127.0.0.1:" + server.PortText() + "\r\n\r\n");
}

TEST_F(HttpProtocolTest, EveryLineComesInItsOrderAndThroughOnCommand) {
    ScriptedServer server({Reply("HTTP/1.0 200 OK\r\n\r\n")});
    TMemoryStream post;
    post.Write("0123456789", 10);
    post.SetPosition(0);
    client->URL = Base(server) + "/form";
    client->PostDataStream = &post;
    client->Sender = "me@example.com";
    client->Reference = "http://example.com/from.htm";
    client->NoCache = true;
    client->ModifiedSince = 36387.5;
    client->Username = "joe";
    client->Password = "pw";
    client->Cookie = "id=7;";
    client->ContentRangeBegin = "10";
    std::vector<std::string> commands;
    std::vector<std::string> events;
    client->OnCommand = [&](TObject*, const std::string& s) { commands.push_back(s); };
    client->OnRequestHeaderBegin = [&](TObject*) { events.push_back("begin"); };
    client->OnRequestHeaderEnd = [&](TObject*) {
        events.push_back("end after " + std::to_string(commands.size()));
    };
    client->OnSendBegin = [&](TObject*) { events.push_back("send begin"); };
    client->OnSendData = [&](TObject*, const void*, int len) {
        events.push_back("send " + std::to_string(len));
    };
    client->OnSendEnd = [&](TObject*) { events.push_back("send end"); };
    client->Post();
    const std::vector<std::string> expected = {"POST /form HTTP/1.0",
                                               "From: me@example.com",
                                               "Accept: " + kDefaultAccept,
                                               "Referer: http://example.com/from.htm",
                                               "Content-Type: application/x-www-form-urlencoded",
                                               "User-Agent: " + client->Agent,
                                               "Host: 127.0.0.1:" + server.PortText(),
                                               "Pragma: no-cache",
                                               "Content-Length: 10",
                                               "If-Modified-Since: Sun, 15 Aug 1999 12:00:00 GMT",
                                               "Authorization: Basic am9lOnB3",
                                               "Cookie: id=7;",
                                               "Range: bytes=10-",
                                               "",
                                               "<body>0123456789"};
    EXPECT_EQ(Lines(server.Request(0)), expected);
    EXPECT_EQ(commands, std::vector<std::string>(expected.begin(), expected.end() - 1));
    EXPECT_EQ(events, (std::vector<std::string>{"begin", "end after 13", "send begin", "send 10",
                                                "send end"}));
    EXPECT_EQ(client->SentCount, 10);
}

TEST_F(HttpProtocolTest, APasswordWithoutAUserNameSendsNoAuthorization) {
    ScriptedServer server({Reply("HTTP/1.0 200 OK\r\n\r\n")});
    client->URL = Base(server) + "/";
    client->Password = "pw";
    client->Get();
    EXPECT_FALSE(HasHeader(server.Request(0), "Authorization"));
}

// ContentRangeBegin and ContentRangeEnd serve both directions: they ask for a range and later hold
// the one the server named. The values left by an answer must not turn the next request into a
// partial one, which would cut off a document the caller wanted whole.
TEST_F(HttpProtocolTest, ARangeAsksForOneRequestOnly) {
    ScriptedServer server({Reply("HTTP/1.0 206 Partial\r\nContent-Range: bytes 0-99/1000\r\n\r\nx"),
                           Reply("HTTP/1.0 200 OK\r\n\r\n")});
    client->URL = Base(server) + "/";
    client->ContentRangeBegin = "0";
    client->ContentRangeEnd = "99";
    client->Get();
    EXPECT_TRUE(HasLine(server.Request(0), "Range: bytes=0-99"));
    // These now come from the Content-Range line of the answer, "bytes 0-99/1000".
    EXPECT_EQ(client->ContentRangeBegin, "0");
    EXPECT_EQ(client->ContentRangeEnd, "99");
    client->Get();
    EXPECT_FALSE(HasHeader(server.Request(1), "Range"));
}

// ---- Outside text in the request ------------------------------------------------

TEST_F(HttpProtocolTest, BlanksOfThePathAreEscapedDirectAndThroughAProxy) {
    ScriptedServer server({Reply("HTTP/1.0 200 OK\r\n\r\n"), Reply("HTTP/1.0 200 OK\r\n\r\n")});
    client->URL = Base(server) + "/a b/c\"d.htm?q=x y#frag ment";
    client->Get();
    EXPECT_EQ(RequestLine(server.Request(0)), "GET /a%20b/c\"d.htm?q=x%20y HTTP/1.0");
    client->URL = "http://www.example.com/a b.htm";
    client->Proxy = "127.0.0.1:" + server.PortText();
    client->Get();
    EXPECT_EQ(RequestLine(server.Request(1)), "GET http://www.example.com/a%20b.htm HTTP/1.0");
}

// The Host line names any port but the default one, as the server must know
// which of its sites is asked for.
TEST_F(HttpProtocolTest, TheHostLineNamesAPortOtherThan80) {
    struct Case {
        std::string url, host;
    };
    ScriptedServer proxy({});
    for (const Case& c : {Case{"http://www.example.com/", "www.example.com"},
                          Case{"http://www.example.com:80/", "www.example.com"},
                          Case{"http://www.example.com:8080/", "www.example.com:8080"},
                          Case{"http://joe@www.example.com:81", "www.example.com:81"}}) {
        const size_t before = proxy.Requests().size();
        client->URL = c.url;
        client->Proxy = "127.0.0.1:" + proxy.PortText();
        EXPECT_THROW(client->Get(), EHttpException);  // the proxy only records
        ASSERT_EQ(proxy.Requests().size(), before + 1) << c.url;
        EXPECT_TRUE(HasLine(proxy.Request(before), "Host: " + c.host)) << proxy.Request(before);
        EXPECT_EQ(client->HostHeader(), c.host);
    }
}

TEST_F(HttpProtocolTest, AURLWithAControlCharacterIsRefusedBeforeAnythingIsSent) {
    ScriptedServer server({});
    for (const std::string tail : {"/a\r\nX-Injected: 1", "/a\nb", "/a\tb", "/a\x7f", "/a\x01"}) {
        for (bool viaProxy : {false, true}) {
            THttpClient c(nullptr);
            c.URL = viaProxy ? "http://www.example.com" + tail : Base(server) + tail;
            if (viaProxy) c.Proxy = "127.0.0.1:" + server.PortText();
            try {
                c.Get();
                FAIL() << "no exception";
            } catch (const EHttpException& e) {
                EXPECT_EQ(e.ErrorCode, httperrBadRequestText);
                EXPECT_EQ(e.Message, "HTTP URL holds a control character");
            }
            EXPECT_EQ(c.State, stIdle);
        }
    }
    WaitUntil([] { return false; }, 50);
    EXPECT_EQ(server.Connections(), 0);
}

TEST_F(HttpProtocolTest, HeaderValuesWithLineBreaksAreRefused) {
    ScriptedServer server({});
    // Walks over pointers to members so that one loop covers all five fields. Each round uses a
    // new client with just one bad field, so a refusal can be blamed on that field alone.
    for (std::string THttpClient::*field :
         {&THttpClient::Cookie, &THttpClient::Reference, &THttpClient::Agent,
          &THttpClient::Username, &THttpClient::ContentRangeBegin}) {
        THttpClient c(nullptr);
        c.URL = Base(server) + "/";
        c.*field = "1\r\nX-Injected: 1";
        try {
            c.Get();
            FAIL() << "no exception";
        } catch (const EHttpException& e) {
            EXPECT_EQ(e.ErrorCode, httperrBadRequestText);
        }
        // After the refusal the client is idle again and not stuck halfway through a request.
        EXPECT_EQ(c.State, stIdle);
    }
    // No connection was made, so the values are checked before the client connects and not while
    // it writes the header.
    EXPECT_EQ(server.Connections(), 0);
}

// A path with a blank is escaped, but a host name is refused, and the client returns to idle.
TEST_F(HttpProtocolTest, AHostNameWithABlankIsRefused) {
    client->URL = "http://bad host/";
    EXPECT_THROW(client->Get(), EHttpException);
    EXPECT_EQ(client->State, stIdle);
}

// ---- The response -------------------------------------------------------------

struct ResponseCase {
    // Becomes the last part of the test's name, so it must be unique and consist of letters,
    // digits or underscores.
    const char* name;
    std::string response;
    // 0 when the answer has no status line the client recognizes.
    int status;
    std::string reason;
    std::string contentType;
    // -1 when the answer gives no length or one that is not a number.
    int contentLength;
    std::string body;
};

// Takes the client and body stream from the fixture, so each case starts with a new client.
class HttpResponseTest : public HttpProtocolTest,
                         public ::testing::WithParamInterface<ResponseCase> {};

TEST_P(HttpResponseTest, ReadsStatusHeaderAndBody) {
    const ResponseCase& c = GetParam();
    ScriptedServer server({Reply(c.response)});
    client->URL = Base(server) + "/";
    // StartGet rather than Get, because Get raises for a status such as 404, and these cases want
    // to look at the fields afterwards. It returns early, so the test waits for the idle state
    // before reading them.
    client->StartGet();
    ASSERT_TRUE(WaitUntil([&] { return client->State == stIdle; }));
    EXPECT_EQ(client->StatusCode, c.status);
    EXPECT_EQ(client->ReasonPhrase, c.reason);
    EXPECT_EQ(client->ContentType, c.contentType);
    EXPECT_EQ(client->ContentLength, c.contentLength);
    EXPECT_EQ(Body(), c.body);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HttpResponseTest,
    ::testing::Values(
        ResponseCase{"Version10", "HTTP/1.0 200 OK\r\nContent-Type: Text/HTML\r\n\r\n<p>x", 200,
                     "OK", "text/html", -1, "<p>x"},
        ResponseCase{"BareLineFeeds", "HTTP/1.1 200 Fine Indeed\ncontent-length: 3\n\nabc", 200,
                     "Fine Indeed", "", 3, "abc"},
        // Content-Length is recorded only: the body runs to the close.
        ResponseCase{"BodyLongerThanItsLength",
                     "HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\n0123456789", 200, "OK", "", 5,
                     "0123456789"},
        // No chunked decoding: the body is delivered as sent.
        ResponseCase{"ChunkedIsNotDecoded",
                     "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n",
                     200, "OK", "", -1, "3\r\nabc\r\n0\r\n\r\n"},
        ResponseCase{"DocumentWithoutHeader", "<HtMl><body>no header</body></html>\r\nmore", 0, "",
                     "text/html", -1, "<HtMl><body>no header</body></html>\r\nmore"},
        // A status of 400 or more is read to its end: the server's error page.
        ResponseCase{"NotFound", "HTTP/1.1 404 Not Found\r\nContent-Type: text/html\r\n\r\ngone",
                     404, "Not Found", "text/html", -1, "gone"},
        ResponseCase{"NotFoundWithALocationIsNoRedirection",
                     "HTTP/1.0 404 Not Found\r\nLocation: /elsewhere\r\n\r\ngone", 404, "Not Found",
                     "", -1, "gone"},
        // One blank after the colon is assumed: without it a character is lost.
        ResponseCase{"NoBlankAfterColon", "HTTP/1.0 200 OK\r\nContent-Type:text/plain\r\n\r\n", 200,
                     "OK", "ext/plain", -1, ""},
        // Any HTTP/1.x status line is one; another version's is not understood.
        ResponseCase{"AnyVersionOne", "HTTP/1.2 201 Made\r\n\r\nx", 201, "Made", "", -1, "x"},
        ResponseCase{"UnknownVersionIsNoStatusLine", "HTTP/2 200 OK\r\n\r\nx", 404,
                     "HTTP status line not understood", "", -1, ""},
        ResponseCase{"NonNumericLength", "HTTP/1.0 200 OK\r\nContent-Length: lots\r\n\r\nab", 200,
                     "OK", "", -1, "ab"}),
    [](const auto& info) { return std::string(info.param.name); });

// The name comes from the last part of the path, but a text/html answer to an .exe is no program,
// so the extension becomes .htm. The second Get on the same client shows that the name is worked
// out afresh for each answer.
TEST_F(HttpProtocolTest, AProgramNameAnsweredWithAPageIsNamedAsAPage) {
    ScriptedServer server(
        {Reply("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n<p>"),
         Reply("HTTP/1.0 200 OK\r\nContent-Type: application/x-msdownload\r\n\r\nMZ")});
    client->URL = Base(server) + "/files/setup.exe";
    client->Get();
    EXPECT_EQ(client->DocumentName, "setup.htm");
    client->Get();
    EXPECT_EQ(client->DocumentName, "setup.exe");
}

TEST_F(HttpProtocolTest, AGarbledStatusCodeEndsTheRequest) {
    ScriptedServer server({Reply("HTTP/1.0 2x0 OK\r\n\r\nbody")});
    client->URL = Base(server) + "/";
    EXPECT_THROW(client->Get(), EHttpException);
    // The code "2x0" is not partly used: the client puts its own 404 and reason in place of what
    // the server sent.
    EXPECT_EQ(client->StatusCode, 404);
    EXPECT_EQ(client->ReasonPhrase, "HTTP status line not understood");
}

TEST_F(HttpProtocolTest, KnownHeaderLinesFillTheirFields) {
    ScriptedServer server(
        {Reply("HTTP/1.0 206 Partial Content\r\nContent-Range: bytes 0-99/1000\r\n"
               "WWW-Authenticate: Basic realm=\"x\"\r\nSet-Cookie: id=7; path=/\r\n"
               "X-Other: kept\r\n\r\nbody")});
    std::vector<std::string> cookies, lines;
    client->OnCookie = [&](TObject*, const std::string& data, bool& accept) {
        // The flag comes in as true, so a handler that leaves it alone accepts the cookie.
        EXPECT_TRUE(accept);
        cookies.push_back(data);
    };
    client->OnHeaderData = [&](TObject* sender) {
        // With no other sender given, the client itself is the sender, which makes this cast
        // valid.
        lines.push_back(static_cast<THttpClient*>(sender)->LastResponseLine);
    };
    client->URL = Base(server) + "/";
    client->Get();
    EXPECT_EQ(client->ContentRangeBegin, "0");
    EXPECT_EQ(client->ContentRangeEnd, "99");
    // An ASSERT, because the next line reads entry 0 and must not run on an empty list.
    ASSERT_EQ(client->AuthenticateHeaders.Count(), 1);
    EXPECT_EQ(client->AuthenticateHeaders[0], "Basic realm=\"x\"");
    EXPECT_EQ(cookies, std::vector<std::string>{"id=7; path=/"});
    EXPECT_EQ(lines, (std::vector<std::string>{"HTTP/1.0 206 Partial Content",
                                               "Content-Range: bytes 0-99/1000",
                                               "WWW-Authenticate: Basic realm=\"x\"",
                                               "Set-Cookie: id=7; path=/", "X-Other: kept"}));
    // The status line counts as one of the five; the empty line that ends the header is not
    // stored.
    EXPECT_EQ(client->ResponseHeaders.Count(), 5);
}

// What a response leaves behind, to compare the same response sent in pieces.
struct Outcome {
    int status;
    std::string reason, type, body, lines;
    // Counts rather than flags, so that an event fired twice is noticed as well as one that never
    // came.
    int beginHeader, endHeader, beginDoc, endDoc;
    // The defaulted comparison covers each member, so a field added later is compared without
    // further work.
    bool operator==(const Outcome&) const = default;
};

// GoogleTest prints a failed comparison with this operator; it finds it because it sits in the
// same namespace as Outcome.
std::ostream& operator<<(std::ostream& os, const Outcome& o) {
    return os << o.status << " " << o.reason << " [" << o.type << "] body=" << o.body
              << " lines=" << o.lines << " events " << o.beginHeader << o.endHeader << o.beginDoc
              << o.endDoc;
}

// Starts a new server and client per call, so no state carries over between splits. The delay
// between chunks makes it likely that they reach the client in separate reads, which is what the
// callers want to exercise.
Outcome Fetch(const std::vector<std::string>& chunks, int delayMs) {
    ScriptedReply reply;
    reply.Chunks = chunks;
    reply.DelayMs = delayMs;
    ScriptedServer server({reply});
    THttpClient client(nullptr);
    TMemoryStream body;
    client.ReceiveStream = &body;
    // The braces set the counters to zero; the handlers below only add to them.
    Outcome o{};
    client.OnHeaderData = [&](TObject*) { o.lines += client.LastResponseLine + "|"; };
    client.OnHeaderBegin = [&](TObject*) { ++o.beginHeader; };
    client.OnHeaderEnd = [&](TObject*) { ++o.endHeader; };
    client.OnDocBegin = [&](TObject*) { ++o.beginDoc; };
    client.OnDocEnd = [&](TObject*) { ++o.endDoc; };
    client.URL = "http://127.0.0.1:" + server.PortText() + "/";
    // StartGet keeps an error status from raising, so the 403 test can use this function too.
    client.StartGet();
    EXPECT_TRUE(WaitUntil([&] { return client.State == stIdle; }));
    o.status = client.StatusCode;
    o.reason = client.ReasonPhrase;
    o.type = client.ContentType;
    o.body.assign(body.Memory(), static_cast<size_t>(body.Size()));
    return o;
}

// The line ends are mixed on purpose: a cut can fall between CR and LF, or between the bare LF
// after "X-A: 1" and the CR LF of the empty line. A parser that needs both bytes in one read would
// fail at one of these places.
TEST_F(HttpProtocolTest, AResponseSplitAtAnyByteGivesTheSameResult) {
    const std::string response =
        "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nX-A: 1\n\r\n<html>\r\nbody\r\n";
    const Outcome whole = Fetch({response}, 0);
    // The unsplit result is checked against fixed values first; otherwise all splits could agree
    // on the same wrong outcome.
    EXPECT_EQ(whole.status, 200);
    EXPECT_EQ(whole.body, "<html>\r\nbody\r\n");
    EXPECT_EQ(whole.lines, "HTTP/1.0 200 OK|Content-Type: text/html|X-A: 1|");
    // From 1 to size - 1, so neither of the two pieces is empty.
    for (size_t k = 1; k < response.size(); ++k)
        EXPECT_EQ(Fetch({response.substr(0, k), response.substr(k)}, 3), whole) << "split at " << k;
    std::vector<std::string> bytes;
    // Builds a string of one character for each byte of the response.
    for (char c : response) bytes.emplace_back(1, c);
    EXPECT_EQ(Fetch(bytes, 1), whole) << "one byte at a time";
}

// An error page is read to its end like any other, so it must not depend on the split either.
TEST_F(HttpProtocolTest, AnErrorResponseSplitAnywhereGivesTheSameResult) {
    const std::string response = "HTTP/1.0 403 Forbidden\r\nContent-Type: text/html\r\n\r\nno";
    const Outcome whole = Fetch({response}, 0);
    EXPECT_EQ(whole.status, 403);
    for (size_t k = 1; k < response.size(); ++k)
        EXPECT_EQ(Fetch({response.substr(0, k), response.substr(k)}, 3), whole) << "split at " << k;
}

// ---- Redirections -------------------------------------------------------------

std::string Redirect(const std::string& location, int status = 302) {
    return "HTTP/1.0 " + std::to_string(status) + " Moved\r\nLocation: " + location +
           "\r\n\r\nmoved body";
}

TEST_F(HttpProtocolTest, ARedirectionOnTheSameServerReconnectsForTheNewPath) {
    ScriptedServer server({Reply(Redirect("/new")), Reply("HTTP/1.0 200 OK\r\n\r\nnew page")});
    int changes = 0;
    client->OnLocationChange = [&](TObject*) { ++changes; };
    client->URL = Base(server) + "/old";
    client->Get();
    EXPECT_EQ(server.Connections(), 2);
    EXPECT_EQ(RequestLine(server.Request(1)), "GET /new HTTP/1.0");
    EXPECT_TRUE(HasLine(server.Request(1), "Host: 127.0.0.1:" + server.PortText()));
    EXPECT_EQ(Body(), "new page");
    EXPECT_EQ(client->Location, "/new");
    EXPECT_EQ(changes, 1);
}

// The second step starts from the result of the first. "b.htm?q=1" replaces a.htm in /dir/sub/,
// and "../up.htm" then climbs from /dir/sub/ to /dir/, leaving the query behind.
TEST_F(HttpProtocolTest, ARelativeLocationResolvesAgainstTheRequestPath) {
    ScriptedServer server({Reply(Redirect("b.htm?q=1")), Reply(Redirect("../up.htm")),
                           Reply("HTTP/1.0 200 OK\r\n\r\ndone")});
    client->URL = Base(server) + "/dir/sub/a.htm";
    client->Get();
    EXPECT_EQ(RequestLine(server.Request(1)), "GET /dir/sub/b.htm?q=1 HTTP/1.0");
    EXPECT_EQ(RequestLine(server.Request(2)), "GET /dir/up.htm HTTP/1.0");
    EXPECT_EQ(Body(), "done");
}

TEST_F(HttpProtocolTest, ARedirectionToAnotherHostGetsItsOwnHostCookieAndNoAuthorization) {
    ScriptedServer other({Reply("HTTP/1.0 200 OK\r\n\r\nother page")}, "127.0.0.2");
    ASSERT_TRUE(other.Ok()) << "127.0.0.2 is not a loopback address here";
    ScriptedServer first({Reply(Redirect(Base(other, "127.0.0.2") + "/x"))});
    client->URL = Base(first) + "/start";
    client->Username = "joe";
    client->Password = "secret";
    client->Cookie = "first=1;";
    std::string askedFor;
    client->OnGetCookie = [&](TObject*, const std::string& url, std::string& cookie) {
        askedFor = url;
        cookie = "second=2;";
    };
    client->Get();
    EXPECT_TRUE(HasLine(first.Request(0), "Cookie: first=1;"));
    EXPECT_TRUE(HasHeader(first.Request(0), "Authorization"));
    const std::string hop = other.Request(0);
    EXPECT_EQ(RequestLine(hop), "GET /x HTTP/1.0");
    EXPECT_TRUE(HasLine(hop, "Host: 127.0.0.2:" + other.PortText()));
    EXPECT_TRUE(HasLine(hop, "Cookie: second=2;"));
    EXPECT_FALSE(HasHeader(hop, "Authorization"));
    EXPECT_EQ(askedFor, Base(other, "127.0.0.2") + "/x");
    EXPECT_EQ(Body(), "other page");
}

TEST_F(HttpProtocolTest, AnotherHostWithoutCookieSourceGetsNoCookie) {
    ScriptedServer other({Reply("HTTP/1.0 200 OK\r\n\r\n")}, "127.0.0.3");
    ASSERT_TRUE(other.Ok());
    // A location that starts with two slashes names a host but no scheme, so http is taken over
    // from the current request.
    ScriptedServer first({Reply(Redirect("//127.0.0.3:" + other.PortText() + "/y"))});
    client->URL = Base(first) + "/";
    client->Cookie = "first=1;";
    client->Get();
    EXPECT_EQ(RequestLine(other.Request(0)), "GET /y HTTP/1.0");
    // With no OnGetCookie handler there is no source for the new host's cookie, and the old one is
    // dropped rather than sent along.
    EXPECT_FALSE(HasHeader(other.Request(0), "Cookie"));
}

TEST_F(HttpProtocolTest, AnotherHostWithoutPortIsReachedOnTheSchemesPort) {
    ScriptedServer first({Reply(Redirect("http://127.0.0.3/z"))});
    client->URL = Base(first) + "/";
    // The attempt is expected to fail, as nothing should answer at this address on port 80. What
    // counts is the target the client chose: port 80, not the port of the first server.
    EXPECT_THROW(client->Get(), EHttpException);
    EXPECT_EQ(client->ConnectHost(), "127.0.0.3");
    EXPECT_EQ(client->ConnectPort(), "80");
}

TEST_F(HttpProtocolTest, RedirectionsEndAfterTen) {
    std::vector<ScriptedReply> script;
    // Each location differs, so it is the number of redirections that ends the request and not a
    // repeated address. Twelve replies are one more than the client uses, so the script does not
    // run out first.
    for (int i = 0; i < 12; ++i) script.push_back(Reply(Redirect("/loop" + std::to_string(i))));
    ScriptedServer server(script);
    client->URL = Base(server) + "/";
    try {
        client->Get();
        FAIL() << "no exception";
    } catch (const EHttpException& e) {
        EXPECT_EQ(e.Message, "HTTP too many redirections");
    }
    // The first request plus ten followed redirections make 11; the redirection in the eleventh
    // answer is refused.
    EXPECT_EQ(server.Connections(), 11);
    EXPECT_EQ(client->RequestDoneError, httperrTooManyRedirections);
}

TEST_F(HttpProtocolTest, ARedirectionToAnotherSchemeEndsWithAnError) {
    ScriptedServer server({Reply(Redirect("ftp://127.0.0.1/file"))});
    client->URL = Base(server) + "/";
    try {
        client->Get();
        FAIL() << "no exception";
    } catch (const EHttpException& e) {
        EXPECT_EQ(e.Message, "HTTP redirection to another protocol: ftp");
    }
    // The new scheme is rejected before another connection is made.
    EXPECT_EQ(server.Connections(), 1);
}

// After 302 and 303 the data has done its work and the target is fetched with GET, with no
// Content-Length. 307 repeats the POST, so the stream, read to its end by the first request, has
// to be sent again from its start.
TEST_F(HttpProtocolTest, ARedirectedPostGoesOnAsGetAfter302AndSendsItsDataAgainAfter307) {
    for (int status : {302, 303, 307}) {
        ScriptedServer server(
            {Reply(Redirect("/after", status)), Reply("HTTP/1.0 200 OK\r\n\r\nok")});
        TMemoryStream post;
        post.Write("a=1&b=2", 7);
        post.SetPosition(0);
        // The rounds share one client and its body stream, and the client appends, so the result
        // of the round before is removed.
        body.Clear();
        client->URL = Base(server) + "/form";
        client->PostDataStream = &post;
        const auto start = std::chrono::steady_clock::now();
        client->Post();
        // Sets a limit on time, so a Post that succeeds only after a long wait fails as well.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        const std::string second = server.Request(1);
        if (status == 307) {
            EXPECT_EQ(RequestLine(second), "POST /after HTTP/1.0");
            EXPECT_TRUE(HasLine(second, "Content-Length: 7"));
            EXPECT_TRUE(second.ends_with("\r\n\r\na=1&b=2"));
        } else {
            EXPECT_EQ(RequestLine(second), "GET /after HTTP/1.0") << status;
            EXPECT_FALSE(HasHeader(second, "Content-Length"));
        }
        EXPECT_EQ(Body(), "ok");
    }
}

TEST_F(HttpProtocolTest, ALocationWithLineBreaksOrBlanksIsEscaped) {
    // A lone CR does not end a header line, so it arrives as part of the location. It is escaped
    // to %0D like one in a URL set by the caller, and "X: 1" stays within the path.
    ScriptedServer server({Reply(Redirect("/a b\rX: 1")), Reply("HTTP/1.0 200 OK\r\n\r\n")});
    client->URL = Base(server) + "/";
    client->Get();
    EXPECT_EQ(RequestLine(server.Request(1)), "GET /a%20b%0DX:%201 HTTP/1.0");
}

// ---- Through a proxy ------------------------------------------------------------

TEST_F(HttpProtocolTest, ThroughAProxyTheRequestNamesTheWholeURL) {
    ScriptedServer proxy({Reply("HTTP/1.0 200 OK\r\n\r\nvia proxy")});
    client->URL = "http://joe:pw@www.example.com:8080/dir/file.htm?x=1";
    client->Proxy = "127.0.0.1:" + proxy.PortText();
    client->ProxyUsername = "pu";
    client->ProxyPassword = "pp";
    client->Get();
    EXPECT_EQ(client->ConnectHost(), "127.0.0.1");
    EXPECT_EQ(client->ConnectPort(), proxy.PortText());
    const std::string r = proxy.Request(0);
    EXPECT_EQ(RequestLine(r), "GET http://www.example.com:8080/dir/file.htm?x=1 HTTP/1.0");
    EXPECT_TRUE(HasLine(r, "Host: www.example.com:8080"));
    EXPECT_TRUE(HasLine(r, "Authorization: Basic am9lOnB3"));
    EXPECT_TRUE(HasLine(r, "Proxy-Authorization: Basic cHU6cHA="));
    EXPECT_EQ(Body(), "via proxy");
}

TEST_F(HttpProtocolTest, AProxyWithoutPortUsesProxyPort) {
    ScriptedServer proxy({Reply("HTTP/1.0 200 OK\r\n\r\n")});
    client->URL = "http://www.example.com/";
    client->Proxy = "127.0.0.1";
    // Used because Proxy has no port of its own here.
    client->ProxyPort = proxy.PortText();
    client->Get();
    EXPECT_EQ(RequestLine(proxy.Request(0)), "GET http://www.example.com/ HTTP/1.0");
}

TEST_F(HttpProtocolTest, ThroughAProxyARedirectionStaysWithTheProxy) {
    // "/second" is completed with the web server's name, not the proxy's. The third request is for
    // another host, yet it is recorded by the same server, so the connection still goes to the
    // proxy.
    ScriptedServer proxy({Reply(Redirect("/second")), Reply(Redirect("http://other.example.com/t")),
                          Reply("HTTP/1.0 200 OK\r\n\r\nend")});
    client->URL = "http://www.example.com/first";
    client->Proxy = "127.0.0.1:" + proxy.PortText();
    client->Get();
    EXPECT_EQ(RequestLine(proxy.Request(1)), "GET http://www.example.com/second HTTP/1.0");
    EXPECT_EQ(RequestLine(proxy.Request(2)), "GET http://other.example.com/t HTTP/1.0");
    EXPECT_TRUE(HasLine(proxy.Request(2), "Host: other.example.com"));
    EXPECT_EQ(Body(), "end");
}

}  // namespace
