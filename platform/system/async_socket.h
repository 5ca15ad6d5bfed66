#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/runtime/component.h"
#include "platform/runtime/exceptions.h"

// The asynchronous TCP socket component: host-name lookup, connection,
// receiving and sending, each reported by an event on the GUI thread, from the
// message loop. Events carry an error number, 0 for success; the numbers are
// the socket error numbers of the window system (10061 a refused connection,
// 11001 an unknown host ...), and SocketErrorDesc gives their texts.
//
// Receiving is pulled: OnDataAvailable says that data waits, and Receive takes
// some of it. While data remains after a handler took some, the event is raised
// again. When the peer closes, the data still waiting is offered first;
// OnSessionClosed follows once it is drained. Close ends the connection from
// this side; its OnSessionClosed follows later, from the message loop.

using TSocketEvent = std::function<void(TObject* Sender, uint16_t Error)>;

enum TSocketState {
    wsInvalidState,
    wsOpened,
    wsBound,
    wsConnecting,
    wsConnected,
    wsAccepting,
    wsListening,
    wsClosed
};

// Socket error numbers the component reports.
constexpr uint16_t WSAEINVAL = 10022;
constexpr uint16_t WSAEADDRNOTAVAIL = 10049;
constexpr uint16_t WSAENETUNREACH = 10051;
constexpr uint16_t WSAECONNABORTED = 10053;
constexpr uint16_t WSAECONNRESET = 10054;
constexpr uint16_t WSAENOTCONN = 10057;
constexpr uint16_t WSAETIMEDOUT = 10060;
constexpr uint16_t WSAECONNREFUSED = 10061;
constexpr uint16_t WSAEHOSTUNREACH = 10065;
constexpr uint16_t WSAHOST_NOT_FOUND = 11001;
constexpr uint16_t WSANO_DATA = 11004;

// Raised by Connect when a connection cannot even be started (the socket's
// LastError tells why).
class ESocketException : public Exception {
  public:
    using Exception::Exception;
};

class TAsyncSocket : public TComponent {
  public:
    explicit TAsyncSocket(TComponent* AOwner);
    ~TAsyncSocket() override;

    // Looks the host name up; OnDnsLookupDone reports the end, and DnsResult
    // holds the address found (IPv4 preferred). An address is "looked up" too.
    void DnsLookup(const std::string& HostName);
    // Forgets the running lookup: its result never arrives.
    void CancelDnsLookup();
    const std::string& DnsResult() const { return dnsResult_; }

    // Where Connect goes: a numeric address, a port number and "tcp".
    std::string Addr;
    std::string Port;
    std::string Proto = "tcp";

    // Starts connecting to Addr:Port; OnSessionConnected reports the outcome.
    // Raises ESocketException for an address or port that cannot be used.
    void Connect();
    // Ends the connection (or the connecting) at once, dropping data not yet
    // received or sent. OnSessionClosed follows from the message loop when
    // there was a connection or one was being made.
    void Close();

    // Copies up to Size waiting bytes into Buffer; answers the count (0 when
    // nothing waits, -1 without a connection).
    int Receive(void* Buffer, int Size);
    // Queues the bytes for sending; answers the count taken, or -1 without a
    // connection. OnDataSent follows once everything queued has gone out.
    int Send(const void* Buffer, int Size);
    // Bytes received and not yet taken.
    int64_t RcvdCount() const;

    TSocketState State() const { return state_; }
    uint16_t LastError() const { return lastError_; }

    // Handles the messages that wait, waiting for one when there are none:
    // the loop a caller runs while it waits for this socket's events.
    void ProcessMessages();
    bool MultiThreaded = false;

    TSocketEvent OnDnsLookupDone;
    TSocketEvent OnSessionConnected;
    TSocketEvent OnDataAvailable;
    TSocketEvent OnDataSent;
    TSocketEvent OnSessionClosed;

    struct Impl;

  private:
    friend struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string dnsResult_;
    TSocketState state_ = wsClosed;
    uint16_t lastError_ = 0;
};

// The text for a socket error number, e.g. "Connection refused" for 10061.
std::string SocketErrorDesc(uint16_t Error);
