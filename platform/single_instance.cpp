#include "single_instance.h"

#include <pwd.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <cstdlib>

#include "application.h"

namespace {

constexpr char kCloseRequest[] = "close\n";
constexpr char kCloseAnswer[] = "closing\n";

std::string UserName() {
    if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_name != nullptr)
        return pw->pw_name;
    return std::to_string(getuid());
}

// A peer of another user has no say over this window.
bool SameUser(QLocalSocket* socket) {
    ucred cred{};
    socklen_t len = sizeof cred;
    if (getsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred,
                   &len) != 0)
        return false;
    return cred.uid == getuid();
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
    // The name goes to the new instance at once: the server is closed (and its
    // socket file removed) before the answer tells the new one to take it.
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

std::string RunningInstanceName(const std::string& windowClassName) {
    std::string name = windowClassName + "-" + UserName();
    if (const char* scope = std::getenv("LEXIKON_INSTANCE_SCOPE"); scope != nullptr && *scope)
        name += std::string("-") + scope;
    // The user's runtime folder is private to the user; the temporary folder
    // is the fallback, where the socket itself is made for the user only.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string folder = runtime != nullptr && *runtime && QDir(runtime).exists()
                                   ? std::string(runtime)
                                   : QDir::tempPath().toStdString();
    return folder + "/" + name;
}

bool CloseRunningInstance(const std::string& windowClassName) {
    TApplication::Initialize();
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(RunningInstanceName(windowClassName)));
    if (!socket.waitForConnected(500)) return false;
    socket.write(kCloseRequest);
    socket.flush();
    socket.waitForBytesWritten(500);
    // Only the answer is awaited (the other instance gives up its name first),
    // not the closing of its window.
    while (!socket.canReadLine() && socket.waitForReadyRead(1000)) {
    }
    socket.disconnectFromServer();
    return true;
}

void ListenAsRunningInstance(const std::string& windowClassName, HWND window) {
    TApplication::Initialize();
    Listener& l = TheListener();
    l.window = window;
    if (l.server != nullptr) return;
    const QString name = QString::fromStdString(RunningInstanceName(windowClassName));
    // A socket file left by an instance that ended without closing it.
    QLocalServer::removeServer(name);
    auto* server = new QLocalServer();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(name)) {
        delete server;
        return;
    }
    l.server = server;
    QObject::connect(server, &QLocalServer::newConnection, server, [server] {
        while (QLocalSocket* socket = server->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            if (!SameUser(socket)) {
                socket->disconnectFromServer();
                continue;
            }
            QObject::connect(socket, &QLocalSocket::readyRead, socket,
                             [socket] { Answer(socket); });
            Answer(socket);
        }
    });
}
