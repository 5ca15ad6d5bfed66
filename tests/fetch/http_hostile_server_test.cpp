// What a user gets from a server that misbehaves: answers cut off, reset,
// without a status line or a header end, trickled a byte at a time, or
// stalled. Each case of the table is one answer of a scripted server on
// loopback and the outcome the caller sees: whether Get raises and with
// which code, the status, the reason, the error the done event reports and
// the body kept. The time-outs are set short, so that every case ends in
// well under a second or two.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "fetch/http_client.h"
#include "fetch/http_test_util.h"
#include "test_temp.h"

namespace {

constexpr unsigned kTimeout = 300;
const std::string kTimedOut = "Connection timed out (Error #10060)";

ScriptedReply ResetAfter(std::string bytes) {
    ScriptedReply r = Reply(std::move(bytes));
    r.Reset = true;
    return r;
}

ScriptedReply Stalled(std::string bytes) {
    ScriptedReply r = Reply(std::move(bytes));
    r.HoldOpen = true;
    return r;
}

ScriptedReply Then(ScriptedReply r, std::string bytes, size_t size, int delayMs) {
    const ScriptedReply rest = Trickle(bytes, size, delayMs);
    r.Chunks.insert(r.Chunks.end(), rest.Chunks.begin(), rest.Chunks.end());
    r.DelayMs = delayMs;
    return r;
}

struct HostileCase {
    const char* name;
    ScriptedReply reply;
    // 0: Get returns; otherwise the code of the EHttpException it raises.
    uint16_t raises;
    int status;
    // The reason, or its beginning when it ends in "*".
    std::string reason;
    uint16_t doneError;
    std::string body;
};

bool ReasonMatches(const std::string& reason, const std::string& pattern) {
    if (pattern.ends_with("*")) return reason.starts_with(pattern.substr(0, pattern.size() - 1));
    return reason == pattern;
}

const std::string kPage = "<html><body>" + std::string(500, 'x') + "</body></html>";

std::vector<HostileCase> Cases() {
    return {
        // Answers that are whole.
        {"WholeBodyOfItsLength",
         Reply("HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(kPage.size()) + "\r\n\r\n" +
               kPage),
         0, 200, "OK", 0, kPage},
        {"NoLengthAndAClose", Reply("HTTP/1.0 200 OK\r\n\r\n" + kPage), 0, 200, "OK", 0, kPage},
        {"EmptyBodyWithoutLength", Reply("HTTP/1.0 200 OK\r\n\r\n"), 0, 200, "OK", 0, ""},
        {"NotModifiedNamesALengthButHasNoBody",
         Reply("HTTP/1.0 304 Not Modified\r\nContent-Length: 1234\r\n\r\n"), 0, 304, "Not Modified",
         0, ""},
        {"DocumentWithoutHeaderOrLineEnd", Reply("<HTML><body>old server</body></html>"), 0, 0, "",
         0, "<HTML><body>old server</body></html>"},
        {"BodyAboveTheFloorRate",
         Then(Reply("HTTP/1.0 200 OK\r\n\r\n"), std::string(2000, 'r'), 200, 60), 0, 200, "OK", 0,
         std::string(2000, 'r')},

        // Cut off: a failure, never a short document.
        {"CutOffThenClosed",
         Reply("HTTP/1.0 200 OK\r\nContent-Length: 1000\r\n\r\n" + std::string(20, 'c')), 404, 404,
         "HTTP transfer incomplete: 20 of 1000 bytes", httperrIncomplete, std::string(20, 'c')},
        {"CutOffThenReset",
         ResetAfter("HTTP/1.0 200 OK\r\nContent-Length: 100000\r\n\r\n" + std::string(5000, 'r')),
         404, 404, "HTTP transfer incomplete: *", httperrIncomplete, "*"},
        {"HeaderWithoutItsBody", Reply("HTTP/1.0 200 OK\r\nContent-Length: 500\r\n\r\n"), 404, 404,
         "HTTP transfer incomplete: 0 of 500 bytes", httperrIncomplete, ""},
        {"ClosedWithinTheHeader", Reply("HTTP/1.0 200 OK\r\nContent-Ty"), 404, 404,
         "HTTP answer ended within its header", httperrIncomplete, ""},
        {"StatusLineAloneWithoutLineEnd", Reply("HTTP/1.0 200 OK"), 404, 404,
         "HTTP answer ended within its header", httperrIncomplete, ""},
        {"ClosedWithoutAnAnswer", Reply(""), 404, 404,
         "HTTP server closed the connection without an answer", httperrIncomplete, ""},
        // An error page cut off keeps the server's own status and reason.
        {"ErrorPageCutOff", Reply("HTTP/1.0 404 Not Found\r\nContent-Length: 100\r\n\r\ngone"), 404,
         404, "Not Found", 0, "gone"},

        // No status line.
        {"OlderProtocolAnswerWithoutHeader", Reply("PK\x03\x04 some archive bytes\nmore\n"), 404,
         404, "HTTP answer without a status line", httperrBadStatusLine, ""},
        {"GarbageStatusLine", Reply("XYZZY 200\r\n\r\nbody"), 404, 404,
         "HTTP answer without a status line", httperrBadStatusLine, ""},
        {"HeaderLinesWithoutStatusLine", Reply("Content-Type: application/zip\r\n\r\nbody"), 404,
         404, "HTTP answer without a status line", httperrBadStatusLine, ""},
        {"EmptyFirstLine", Reply("\r\nbody"), 404, 404, "HTTP answer without a status line",
         httperrBadStatusLine, ""},
        {"AnotherVersion", Reply("HTTP/2 200 OK\r\n\r\nbody"), 404, 404,
         "HTTP status line not understood", httperrBadStatusLine, ""},
        {"LineTooLong", Reply("HTTP/1.0 200 OK\r\nX-Long: " + std::string(9000, 'l')),
         httperrLineTooLong, 404, "HTTP line too long", httperrLineTooLong, ""},

        // Slow: a byte now and then holds no request for ever.
        {"TrickledHeader",
         Trickle("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nX-Slow: " + std::string(200, 's') +
                     "\r\n\r\nbody",
                 1, 20),
         404, 404, kTimedOut, WSAETIMEDOUT, ""},
        {"TrickledBody",
         Then(Reply("HTTP/1.0 200 OK\r\nContent-Length: 200\r\n\r\n"), std::string(200, 't'), 1,
              40),
         404, 404, kTimedOut, WSAETIMEDOUT, "*"},
        {"StalledBody", Stalled("HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\nfirst part"), 404,
         404, kTimedOut, WSAETIMEDOUT, "first part"},
        {"NeverAnswered", Stalled(""), 404, 404, kTimedOut, WSAETIMEDOUT, ""},
    };
}

class HostileServerTest : public ::testing::TestWithParam<HostileCase> {
  protected:
    void SetUp() override { TApplication::Initialize(); }
    void TearDown() override { Application->ProcessMessages(); }
};

TEST_P(HostileServerTest, GivesTheOutcomeAUserShouldSee) {
    const HostileCase& c = GetParam();
    ScriptedServer server({c.reply});
    ASSERT_TRUE(server.Ok());
    THttpClient client(nullptr);
    TMemoryStream body;
    client.ReceiveStream = &body;
    client.Timeout = kTimeout;
    client.MinBodyRate = 100;
    int doneCount = 0;
    uint16_t doneError = 0xFFFF;
    client.OnRequestDone = [&](TObject*, THttpRequest, uint16_t error) {
        ++doneCount;
        doneError = error;
    };
    client.URL = "http://127.0.0.1:" + server.PortText() + "/file.zip";
    const auto start = std::chrono::steady_clock::now();
    uint16_t raised = 0;
    try {
        client.Get();
    } catch (const EHttpException& e) {
        raised = e.ErrorCode;
        EXPECT_EQ(e.Message, client.ReasonPhrase);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2000));
    EXPECT_EQ(raised, c.raises);
    EXPECT_EQ(client.StatusCode, c.status);
    EXPECT_TRUE(ReasonMatches(client.ReasonPhrase, c.reason)) << client.ReasonPhrase;
    ASSERT_TRUE(WaitUntil([&] { return doneCount == 1; }));
    EXPECT_EQ(doneError, c.doneError);
    EXPECT_EQ(client.RequestDoneError, c.doneError);
    const std::string got(body.Memory(), static_cast<size_t>(body.Size()));
    if (c.body != "*") {
        EXPECT_EQ(got, c.body);
    }
    // Nothing of the ended request comes afterwards.
    WaitUntil([] { return false; }, 30);
    EXPECT_EQ(doneCount, 1);
}

INSTANTIATE_TEST_SUITE_P(Table, HostileServerTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The floor is the average over a span of the time-out: a steady body just
// above it goes on for many spans, one just below it ends after one.
TEST(HostileServerTimeouts, TheBodyFloorIsMeasuredOverEachSpanNotPerByte) {
    TApplication::Initialize();
    // 5 bytes every 40 ms is 125 bytes a second: above a floor of 100, below
    // one of 1000.
    for (unsigned floor : {100u, 1000u}) {
        ScriptedServer server(
            {Then(Reply("HTTP/1.0 200 OK\r\n\r\n"), std::string(100, 'f'), 5, 40)});
        THttpClient client(nullptr);
        TMemoryStream body;
        client.ReceiveStream = &body;
        client.Timeout = kTimeout;
        client.MinBodyRate = floor;
        client.URL = "http://127.0.0.1:" + server.PortText() + "/";
        if (floor == 100) {
            client.Get();
            EXPECT_EQ(body.Size(), 100);
        } else {
            EXPECT_THROW(client.Get(), EHttpException);
            EXPECT_EQ(client.ReasonPhrase, kTimedOut);
            EXPECT_LT(body.Size(), 100);
        }
    }
}

// The fetch tool, as a script would run it: a failed request exits non-zero
// and writes no file.
TEST(FetchTool, ACutOffAnswerExitsWithAFailure) {
    struct Case {
        std::string answer;
        int exitCode;
        std::string says;
    };
    const Case cases[] = {
        {"HTTP/1.0 200 OK\r\nContent-Length: 1000\r\n\r\n" + std::string(20, 'c'), 1,
         "error: HTTP transfer incomplete: 20 of 1000 bytes\nstatus 404\n"},
        {"XYZZY 200\r\n\r\nbody", 1, "error: HTTP answer without a status line\n"},
        {"HTTP/1.0 200 OK\r\nContent-Length: 4\r\n\r\nbody", 0, "status 200\nreason OK\n"},
    };
    const std::string dir = UniqueTempPath("fetch-tool");
    std::filesystem::create_directories(dir);
    for (const Case& c : cases) {
        ScriptedServer server({Reply(c.answer)});
        const std::string out = dir + "/out.txt", saved = dir + "/saved.bin";
        std::filesystem::remove(saved);
        const std::string url = "http://127.0.0.1:" + server.PortText() + "/a.zip";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        std::vector<std::string> args = {LEX_FETCH_TOOL, url, saved};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = -1;
        ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.exitCode) << c.answer;
        std::ifstream in(out);
        const std::string printed(std::istreambuf_iterator<char>(in), {});
        EXPECT_NE(printed.find(c.says), std::string::npos) << printed;
        EXPECT_EQ(std::filesystem::exists(saved), c.exitCode == 0);
    }
    std::filesystem::remove_all(dir);
}

// The body goes to the file as it comes, in pieces larger than one write
// of the tool's: a whole one replaces the old file byte for byte, one cut off
// anywhere (within the first piece or after several) leaves the old file as
// it was and no temporary file beside it.
TEST(FetchTool, ABodyIsSavedWholeOrTheOldFileStays) {
    std::string big;
    for (int i = 0; big.size() < 3 * 1024 * 1024 + 17; ++i)
        big += "line " + std::to_string(i) + "\n";
    const std::string length = std::to_string(big.size());
    struct Case {
        std::string answer;
        int exitCode;
        bool saved;
    };
    const Case cases[] = {
        {"HTTP/1.0 200 OK\r\nContent-Length: " + length + "\r\n\r\n" + big, 0, true},
        {"HTTP/1.0 200 OK\r\n\r\n" + big, 0, true},
        {"HTTP/1.0 200 OK\r\nContent-Length: " + length + "\r\n\r\n" + big.substr(0, 1000), 1,
         false},
        {"HTTP/1.0 200 OK\r\nContent-Length: " + length + "\r\n\r\n" +
             big.substr(0, big.size() - 1),
         1, false},
    };
    const std::string dir = UniqueTempPath("fetch-tool-body");
    std::filesystem::create_directories(dir);
    const std::string saved = dir + "/saved.txt";
    for (const Case& c : cases) {
        {
            std::ofstream old(saved, std::ios::binary | std::ios::trunc);
            old << "the old file";
        }
        ScriptedServer server({Reply(c.answer)});
        const std::string command = std::string("'") + LEX_FETCH_TOOL +
                                    "' 'http://127.0.0.1:" + server.PortText() + "/big.txt' '" +
                                    saved + "' >/dev/null";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.exitCode) << c.answer.substr(0, 60);
        std::ifstream in(saved, std::ios::binary);
        const std::string got(std::istreambuf_iterator<char>(in), {});
        if (c.saved) {
            EXPECT_TRUE(got == big) << got.size() << " bytes of " << big.size();
        } else {
            EXPECT_EQ(got, "the old file");
        }
        size_t files = 0;
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++files;
        EXPECT_EQ(files, 1u);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
