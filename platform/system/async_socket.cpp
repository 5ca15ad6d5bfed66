#include "platform/system/async_socket.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QObject>
#include <QTcpSocket>
#include <QTimer>

#include "platform/runtime/component_p.h"
#include "platform/windowing/application.h"

namespace {

uint16_t ErrorNumber(QAbstractSocket::SocketError error) {
    switch (error) {
        case QAbstractSocket::ConnectionRefusedError:
            return WSAECONNREFUSED;
        case QAbstractSocket::HostNotFoundError:
            return WSAHOST_NOT_FOUND;
        case QAbstractSocket::SocketTimeoutError:
            return WSAETIMEDOUT;
        case QAbstractSocket::NetworkError:
            return WSAENETUNREACH;
        case QAbstractSocket::SocketAddressNotAvailableError:
            return WSAEADDRNOTAVAIL;
        case QAbstractSocket::RemoteHostClosedError:
            return 0;
        default:
            return WSAECONNABORTED;
    }
}

// How many times in a row OnDataAvailable is raised before the rest waits for
// the next round of the message loop (so a fast peer cannot starve the window).
constexpr int kDataRoundsPerTurn = 64;

}  // namespace

struct TAsyncSocket::Impl {
    explicit Impl(TAsyncSocket* owner) : owner(owner) {}
    ~Impl() { Drop(); }

    TAsyncSocket* owner;
    QObject context;
    QTcpSocket* socket = nullptr;
    // Each connection and each lookup has a number of its own; a signal or a
    // queued event of an older one finds another number and is dropped.
    unsigned session = 0;
    unsigned lookup = 0;
    int lookupId = -1;
    bool peerClosed = false;
    uint16_t closeError = 0;
    bool closeReported = true;
    bool pumping = false;

    void Raise(const TSocketEvent& event, uint16_t error) {
        if (!event) return;
        platform_detail::EnterComponent(owner, [&] { event(owner, error); });
    }

    // The socket goes without a word to anyone: no signal of it arrives later.
    void Drop() {
        if (socket == nullptr) return;
        QObject::disconnect(socket, nullptr, &context, nullptr);
        socket->abort();
        socket->deleteLater();
        socket = nullptr;
    }

    void ReportClosed(uint16_t error) {
        if (closeReported) return;
        closeReported = true;
        owner->state_ = wsClosed;
        Drop();
        Raise(owner->OnSessionClosed, error);
    }

    // Offers the waiting data while the handler takes some, then, once the
    // peer has gone and nothing waits, reports the close.
    void Pump(unsigned forSession) {
        if (pumping || forSession != session) return;
        pumping = true;
        int rounds = 0;
        while (socket != nullptr && forSession == session) {
            const qint64 before = socket->bytesAvailable();
            if (before <= 0) break;
            if (++rounds > kDataRoundsPerTurn) {
                QTimer::singleShot(0, &context, [this, forSession] { Pump(forSession); });
                pumping = false;
                return;
            }
            Raise(owner->OnDataAvailable, 0);
            if (socket == nullptr || forSession != session) break;
            // A handler that took nothing waits for more data to arrive.
            if (socket->bytesAvailable() >= before) break;
        }
        pumping = false;
        if (forSession != session) return;
        if (peerClosed && (socket == nullptr || socket->bytesAvailable() == 0))
            ReportClosed(closeError);
    }

    void PeerClosed(unsigned forSession, uint16_t error) {
        if (forSession != session || peerClosed) return;
        peerClosed = true;
        closeError = error;
        // Reported from the loop, so a close signalled inside a handler
        // arrives after it.
        QTimer::singleShot(0, &context, [this, forSession] { Pump(forSession); });
    }
};

TAsyncSocket::TAsyncSocket(TComponent* AOwner)
    : TComponent(AOwner), impl_(std::make_unique<Impl>(this)) {
    TApplication::Initialize();
}

TAsyncSocket::~TAsyncSocket() {
    Destroying();
    CancelDnsLookup();
}

void TAsyncSocket::DnsLookup(const std::string& HostName) {
    CancelDnsLookup();
    const unsigned serial = ++impl_->lookup;
    const QString name = QString::fromLatin1(HostName.data(), static_cast<int>(HostName.size()));
    auto done = [this, serial](const QHostInfo& info) {
        if (serial != impl_->lookup) return;
        impl_->lookupId = -1;
        uint16_t error = 0;
        dnsResult_.clear();
        if (info.error() != QHostInfo::NoError || info.addresses().isEmpty()) {
            error = info.error() == QHostInfo::HostNotFound || info.addresses().isEmpty()
                        ? WSAHOST_NOT_FOUND
                        : WSANO_DATA;
        } else {
            QHostAddress chosen = info.addresses().first();
            for (const QHostAddress& a : info.addresses()) {
                if (a.protocol() == QAbstractSocket::IPv4Protocol) {
                    chosen = a;
                    break;
                }
            }
            dnsResult_ = chosen.toString().toStdString();
        }
        lastError_ = error;
        impl_->Raise(OnDnsLookupDone, error);
    };
    // A name with a blank or a control character names no host; Qt would
    // hand it on to the resolver as it is.
    bool plain = !HostName.empty();
    for (unsigned char c : HostName)
        if (c <= ' ' || c == 127) plain = false;
    if (!plain) {
        QTimer::singleShot(0, &impl_->context, [done] {
            QHostInfo failed;
            failed.setError(QHostInfo::HostNotFound);
            done(failed);
        });
        return;
    }
    // A numeric address needs no resolver.
    const QHostAddress numeric(name);
    if (!numeric.isNull()) {
        QTimer::singleShot(0, &impl_->context, [done, numeric] {
            QHostInfo found;
            found.setAddresses({numeric});
            done(found);
        });
        return;
    }
    impl_->lookupId = QHostInfo::lookupHost(name, &impl_->context, done);
}

void TAsyncSocket::CancelDnsLookup() {
    // The lookup is left to finish and its answer dropped by its serial:
    // aborting it would leave Qt's callback object behind, never freed.
    ++impl_->lookup;
    impl_->lookupId = -1;
}

void TAsyncSocket::Connect() {
    QHostAddress address;
    if (!address.setAddress(QString::fromStdString(Addr))) {
        lastError_ = WSAEADDRNOTAVAIL;
        throw ESocketException("Invalid address: " + Addr);
    }
    bool ok = false;
    const unsigned port = QString::fromStdString(Port).toUInt(&ok);
    if (!ok || port == 0 || port > 65535) {
        lastError_ = WSAEINVAL;
        throw ESocketException("Invalid port: " + Port);
    }
    Impl& d = *impl_;
    d.Drop();
    const unsigned serial = ++d.session;
    d.peerClosed = false;
    d.closeError = 0;
    d.closeReported = false;
    lastError_ = 0;
    d.socket = new QTcpSocket();
    QTcpSocket* s = d.socket;
    QObject::connect(s, &QTcpSocket::connected, &d.context, [this, serial] {
        if (serial != impl_->session) return;
        state_ = wsConnected;
        impl_->socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        impl_->Raise(OnSessionConnected, 0);
    });
    QObject::connect(s, &QTcpSocket::readyRead, &d.context,
                     [this, serial] { impl_->Pump(serial); });
    QObject::connect(s, &QTcpSocket::bytesWritten, &d.context, [this, serial](qint64) {
        if (serial != impl_->session || impl_->socket == nullptr) return;
        if (impl_->socket->bytesToWrite() == 0) impl_->Raise(OnDataSent, 0);
    });
    QObject::connect(s, &QTcpSocket::disconnected, &d.context,
                     [this, serial] { impl_->PeerClosed(serial, 0); });
    QObject::connect(s, &QTcpSocket::errorOccurred, &d.context,
                     [this, serial](QAbstractSocket::SocketError error) {
                         if (serial != impl_->session) return;
                         const uint16_t n = ErrorNumber(error);
                         if (state_ == wsConnecting) {
                             // A connection that never came reports only that.
                             lastError_ = n != 0 ? n : WSAECONNREFUSED;
                             state_ = wsClosed;
                             impl_->closeReported = true;
                             impl_->Drop();
                             impl_->Raise(OnSessionConnected, lastError_);
                             return;
                         }
                         if (n != 0) lastError_ = n;
                         impl_->PeerClosed(serial, n);
                     });
    state_ = wsConnecting;
    s->connectToHost(address, static_cast<quint16>(port));
}

void TAsyncSocket::Close() {
    Impl& d = *impl_;
    d.Drop();
    if (d.closeReported) {
        state_ = wsClosed;
        return;
    }
    state_ = wsClosed;
    const unsigned serial = d.session;
    QTimer::singleShot(0, &d.context, [this, serial] {
        if (serial != impl_->session) return;
        impl_->ReportClosed(0);
    });
}

int TAsyncSocket::Receive(void* Buffer, int Size) {
    if (impl_->socket == nullptr) return -1;
    if (Size <= 0) return 0;
    return static_cast<int>(impl_->socket->read(static_cast<char*>(Buffer), Size));
}

int TAsyncSocket::Send(const void* Buffer, int Size) {
    if (impl_->socket == nullptr || state_ != wsConnected) return -1;
    if (Size <= 0) return 0;
    return static_cast<int>(impl_->socket->write(static_cast<const char*>(Buffer), Size));
}

int64_t TAsyncSocket::RcvdCount() const {
    return impl_->socket != nullptr ? impl_->socket->bytesAvailable() : 0;
}

void TAsyncSocket::ProcessMessages() {
    Application->HandleMessage();
}

std::string SocketErrorDesc(uint16_t Error) {
    switch (Error) {
        case 0:
            return "No Error";
        case WSAEINVAL:
            return "Invalid argument";
        case WSAEADDRNOTAVAIL:
            return "Cannot assign requested address";
        case WSAENETUNREACH:
            return "Network is unreachable";
        case WSAECONNABORTED:
            return "Software caused connection abort";
        case WSAECONNRESET:
            return "Connection reset by peer";
        case WSAENOTCONN:
            return "Socket is not connected";
        case WSAETIMEDOUT:
            return "Connection timed out";
        case WSAECONNREFUSED:
            return "Connection refused";
        case WSAEHOSTUNREACH:
            return "No route to host";
        case WSAHOST_NOT_FOUND:
            return "Host not found";
        case WSANO_DATA:
            return "Valid name, no data record of requested type";
        default:
            return "Unknown Error";
    }
}
