// The socket component against a scripted peer on loopback: lookup, connect,
// data offered again while some remains, the close only after the data, and
// the error numbers and texts.

#include "platform/system/async_socket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "fetch/scripted_server.h"
#include "platform/windowing/application.h"

namespace {

// Handlers run while messages are processed, so a wait has to pump them and not merely sleep. The
// condition is tested before the clock, so one that already holds succeeds without pumping, and
// the last pump is still followed by a test. With a condition that is never true, this simply lets
// `ms` milliseconds of events through.
bool RunUntil(const std::function<bool()>& done, int ms = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        Application->ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Turns the socket's events into text so that a test can compare their whole order at once. The
// handlers hold a pointer to the recorder, so it must stay where it is after Attach.
struct Recorder {
    std::vector<std::string> events;
    std::string received;
    // Must not exceed the 4096 bytes of the buffer in the data handler.
    int readSize = 4096;

    void Attach(TAsyncSocket& s) {
        s.OnDnsLookupDone = [this](TObject*, uint16_t e) {
            events.push_back("dns " + std::to_string(e));
        };
        s.OnSessionConnected = [this](TObject*, uint16_t e) {
            events.push_back("connected " + std::to_string(e));
        };
        // Reads once per event, even if more is waiting, so the rest arrives only if the socket
        // offers it again.
        s.OnDataAvailable = [this, &s](TObject*, uint16_t) {
            char buf[4096];
            const int n = s.Receive(buf, readSize);
            if (n > 0) received.append(buf, static_cast<size_t>(n));
            // Runs of data events are folded into one entry, because their number depends on how
            // the bytes happen to arrive.
            if (events.empty() || events.back() != "data") events.push_back("data");
        };
        s.OnDataSent = [this](TObject*, uint16_t e) {
            events.push_back("sent " + std::to_string(e));
        };
        // The unread byte count becomes part of the text, so "closed 0 left 0" proves both a clean
        // close and that nothing was left behind.
        s.OnSessionClosed = [this, &s](TObject*, uint16_t e) {
            events.push_back("closed " + std::to_string(e) + " left " +
                             std::to_string(s.RcvdCount()));
        };
    }
    bool Has(const std::string& e) const {
        return std::find(events.begin(), events.end(), e) != events.end();
    }
};

class AsyncSocketTest : public ::testing::Test {
  protected:
    void SetUp() override { TApplication::Initialize(); }
};

TEST_F(AsyncSocketTest, LooksUpAddressesAndNames) {
    TAsyncSocket s(nullptr);
    Recorder r;
    r.Attach(s);
    s.DnsLookup("127.0.0.1");
    ASSERT_TRUE(RunUntil([&] { return r.Has("dns 0"); }));
    EXPECT_EQ(s.DnsResult(), "127.0.0.1");
    s.DnsLookup("localhost");
    // "dns 0" is already recorded from the first lookup, so the second is recognised by the number
    // of events.
    ASSERT_TRUE(RunUntil([&] { return r.events.size() == 2; }));
    EXPECT_EQ(r.events[1], "dns 0");
    EXPECT_EQ(s.DnsResult(), "127.0.0.1");
    // A malformed name, even an empty one, is reported through the event with 11001, just like an
    // unknown host, and not by an exception from DnsLookup.
    for (const char* bad : {"no-such-host.invalid", "bad host", "", "a\r\nb"}) {
        r.events.clear();
        s.DnsLookup(bad);
        ASSERT_TRUE(RunUntil([&] { return !r.events.empty(); })) << bad;
        EXPECT_EQ(r.events[0], "dns 11001") << bad;
    }
}

TEST_F(AsyncSocketTest, ACancelledLookupReportsNothing) {
    TAsyncSocket s(nullptr);
    Recorder r;
    r.Attach(s);
    s.DnsLookup("localhost");
    s.CancelDnsLookup();
    // Pumps for 200 ms so that a result that was still on its way would have the chance to show
    // up.
    RunUntil([] { return false; }, 200);
    EXPECT_TRUE(r.events.empty());
}

// 20000 bytes at 100 per read need at least 200 data events, so the reply is complete only if the
// socket keeps offering what remains and holds back the close until then.
TEST_F(AsyncSocketTest, DataIsOfferedUntilDrainedAndTheCloseComesLast) {
    const std::string reply(20000, 'x');
    ScriptedServer server({Reply(reply)});
    TAsyncSocket s(nullptr);
    Recorder r;
    r.readSize = 100;  // far less than arrives at once
    r.Attach(s);
    s.Addr = "127.0.0.1";
    s.Port = server.PortText();
    s.Connect();
    ASSERT_TRUE(RunUntil([&] { return r.Has("connected 0"); }));
    EXPECT_EQ(s.State(), wsConnected);
    const std::string request = "GET / HTTP/1.0\r\n\r\n";
    EXPECT_EQ(s.Send(request.data(), static_cast<int>(request.size())),
              static_cast<int>(request.size()));
    ASSERT_TRUE(
        RunUntil([&] { return !r.events.empty() && r.events.back().starts_with("closed"); }));
    EXPECT_EQ(r.received, reply);
    // The exact list also shows that no data came after the close and that neither connect nor
    // close was reported twice.
    EXPECT_EQ(r.events,
              (std::vector<std::string>{"connected 0", "sent 0", "data", "closed 0 left 0"}));
    EXPECT_EQ(s.State(), wsClosed);
    EXPECT_EQ(server.Request(0), request);
}

TEST_F(AsyncSocketTest, ARefusedConnectionIsReportedByTheConnectEvent) {
    TAsyncSocket s(nullptr);
    Recorder r;
    r.Attach(s);
    s.Addr = "127.0.0.1";
    s.Port = std::to_string(UnusedPort());
    s.Connect();
    ASSERT_TRUE(RunUntil([&] { return !r.events.empty(); }));
    EXPECT_EQ(r.events, std::vector<std::string>{"connected 10061"});
    // The error stays readable after the event, under the same number the event carried:
    // WSAECONNREFUSED is 10061.
    EXPECT_EQ(s.LastError(), WSAECONNREFUSED);
    EXPECT_EQ(SocketErrorDesc(WSAECONNREFUSED), "Connection refused");
    RunUntil([] { return false; }, 100);
    EXPECT_EQ(r.events.size(), 1u);  // no close follows a connection that never was
}

// Unlike a refused connection, these fail before any traffic, so Connect throws and no event is
// needed. 99999 is beyond the highest port, 65535. LastError is set before the exception leaves
// and tells the two cases apart.
TEST_F(AsyncSocketTest, AnAddressOrPortThatCannotBeUsedRaisesAtOnce) {
    TAsyncSocket s(nullptr);
    s.Addr = "127.0.0.1";
    s.Port = "99999";
    EXPECT_THROW(s.Connect(), ESocketException);
    EXPECT_EQ(s.LastError(), WSAEINVAL);
    s.Addr = "not an address";
    s.Port = "80";
    EXPECT_THROW(s.Connect(), ESocketException);
    EXPECT_EQ(s.LastError(), WSAEADDRNOTAVAIL);
}

TEST_F(AsyncSocketTest, CloseReportsLaterAndAnOldConnectionStaysSilent) {
    ScriptedReply hold;
    // The server keeps this connection open, so the close seen below comes from the client's own
    // call.
    hold.HoldOpen = true;
    hold.ReadBody = false;
    const ScriptedReply second = Reply("HTTP/1.0 200 OK\r\n\r\nsecond");
    // The connection closed at once may reach the server too: it takes a reply.
    ScriptedServer server({hold, second, second, second});
    TAsyncSocket s(nullptr);
    Recorder r;
    r.Attach(s);
    s.Addr = "127.0.0.1";
    s.Port = server.PortText();
    s.Connect();
    ASSERT_TRUE(RunUntil([&] { return r.Has("connected 0"); }));
    s.Close();
    // Close does not call the handler itself; the report arrives with a later pump.
    EXPECT_EQ(r.events, std::vector<std::string>{"connected 0"});  // not yet
    ASSERT_TRUE(RunUntil([&] { return r.Has("closed 0 left 0"); }));
    // Closed and at once connected again: the first close is not reported twice,
    // and a close of the first connection never reaches the second.
    r.events.clear();
    r.received.clear();
    // No messages are processed between these three calls, so whatever the abandoned connection
    // left pending is still waiting when the second one starts.
    s.Connect();
    s.Close();
    s.Connect();
    ASSERT_TRUE(RunUntil([&] { return r.Has("connected 0"); }));
    const std::string request = "GET / HTTP/1.0\r\n\r\n";
    s.Send(request.data(), static_cast<int>(request.size()));
    ASSERT_TRUE(RunUntil([&] { return r.Has("closed 0 left 0"); }));
    // The one close belongs to the second connection, after its reply; a report from the abandoned
    // one would make it two.
    EXPECT_EQ(std::count(r.events.begin(), r.events.end(), "closed 0 left 0"), 1);
    EXPECT_TRUE(r.received.ends_with("second"));
}

TEST_F(AsyncSocketTest, ErrorTexts) {
    EXPECT_EQ(SocketErrorDesc(WSAHOST_NOT_FOUND), "Host not found");
    EXPECT_EQ(SocketErrorDesc(WSAETIMEDOUT), "Connection timed out");
    EXPECT_EQ(SocketErrorDesc(WSAECONNRESET), "Connection reset by peer");
    EXPECT_EQ(SocketErrorDesc(WSAEINVAL), "Invalid argument");
    // A number without a text of its own gives a fixed answer, not an exception or an empty
    // string.
    EXPECT_EQ(SocketErrorDesc(12345), "Unknown Error");
}

}  // namespace
