#include "platform/system/single_instance.h"

#include <pwd.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <QByteArray>
#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <cstdlib>
#include <memory>

#include "platform/windowing/application.h"

namespace {

constexpr char kCloseRequest[] = "close\n";
constexpr char kCloseAnswer[] = "closing\n";
// A running instance answers from its message loop, which one that is still
// making its window, or is busy, reaches late: a start waits this long for it.
constexpr int kHandOverMilliseconds = 10000;

std::string UserName() {
    if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_name != nullptr)
        return pw->pw_name;
    return std::to_string(getuid());
}

QString InstanceName(const std::string& windowClassName) {
    std::string name = windowClassName + "-" + UserName();
    if (const char* scope = std::getenv("LEXIKON_INSTANCE_SCOPE"); scope != nullptr && *scope)
        name += std::string("-") + scope;
    return QString::fromStdString(name);
}

// Anyone may reach a name in the abstract namespace: a peer of another user
// has no say over this window, nor is its program one to ask.
bool SameUser(qintptr descriptor) {
    ucred cred{};
    socklen_t len = sizeof cred;
    if (getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return false;
    return cred.uid == getuid();
}

enum class Holder { Nobody, Stranger, Asked };

// Asks the program that holds the name to close and waits, until the
// deadline, for its answer (or for its end).
Holder AskToClose(const QString& name, const QDeadlineTimer& deadline) {
    QLocalSocket socket;
    socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
    socket.connectToServer(name);
    if (!socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) return Holder::Nobody;
    if (!SameUser(socket.socketDescriptor())) return Holder::Stranger;
    socket.write(kCloseRequest);
    socket.flush();
    // Only the answer is awaited (the other instance gives up its name first),
    // not the closing of its window.
    while (!socket.canReadLine() && socket.state() == QLocalSocket::ConnectedState &&
           !deadline.hasExpired())
        socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
    socket.disconnectFromServer();
    return Holder::Asked;
}

struct Listener {
    QLocalServer* server = nullptr;
    HWND window = nullptr;
};

Listener& TheListener() {
    static Listener listener;
    return listener;
}

void Answer(QLocalSocket* socket) {
    if (!socket->canReadLine()) return;
    const QByteArray line = socket->readLine();
    if (line != kCloseRequest) {
        socket->disconnectFromServer();
        return;
    }
    Listener& l = TheListener();
    // The name goes to the new instance at once: the server is closed (which
    // frees the name) before the answer tells the new one to take it.
    if (l.server != nullptr) {
        l.server->close();
        l.server->deleteLater();
        l.server = nullptr;
    }
    socket->write(kCloseAnswer);
    socket->flush();
    socket->disconnectFromServer();
    PostMessage(l.window, WM_CLOSE, 0, 0);
}

}  // namespace

bool CloseRunningInstance(const std::string& windowClassName) {
    TApplication::Initialize();
    return AskToClose(InstanceName(windowClassName), QDeadlineTimer(kHandOverMilliseconds)) ==
           Holder::Asked;
}

void ListenAsRunningInstance(const std::string& windowClassName, HWND window) {
    TApplication::Initialize();
    Listener& l = TheListener();
    l.window = window;
    if (l.server != nullptr) return;
    const QString name = InstanceName(windowClassName);
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::AbstractNamespaceOption);
    // Only one program can hold the name. One that took it since this
    // program's start asked (a start at nearly the same moment) is replaced
    // like any running instance; one of another user, or one that does not
    // answer in time, keeps it, and this program runs on without it.
    const QDeadlineTimer deadline(kHandOverMilliseconds);
    while (!server->listen(name)) {
        if (server->serverError() != QAbstractSocket::AddressInUseError || deadline.hasExpired())
            return;
        switch (AskToClose(name, deadline)) {
            case Holder::Stranger:
                return;
            case Holder::Nobody:
                // Bound but not yet listening, or just gone.
                QThread::msleep(10);
                break;
            case Holder::Asked:
                break;
        }
    }
    l.server = server.release();
    QLocalServer* s = l.server;
    QObject::connect(s, &QLocalServer::newConnection, s, [s] {
        while (QLocalSocket* socket = s->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            if (!SameUser(socket->socketDescriptor())) {
                socket->disconnectFromServer();
                continue;
            }
            QObject::connect(socket, &QLocalSocket::readyRead, socket,
                             [socket] { Answer(socket); });
            Answer(socket);
        }
    });
}

bool RunningInstanceListens(const std::string& windowClassName) {
    TApplication::Initialize();
    QLocalSocket socket;
    socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
    socket.connectToServer(InstanceName(windowClassName));
    const bool listens = socket.waitForConnected(kHandOverMilliseconds);
    socket.disconnectFromServer();
    return listens;
}
