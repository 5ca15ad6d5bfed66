#pragma once

// A scripted HTTP peer on loopback, on a thread of its own: each accepted
// connection gets the next reply of the script (given raw bytes, split into
// chunks, with delays, closed early, reset or never answered) and every request is
// recorded exactly as it arrived.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "loopback_listen.h"

struct ScriptedReply {
    // Sent one after another, each after DelayMs.
    std::vector<std::string> Chunks;
    int DelayMs = 0;
    // Keep the connection open after the chunks (until the client closes it
    // or the server stops).
    bool HoldOpen = false;
    // Read the request body of its Content-Length before answering.
    bool ReadBody = true;
    // End the connection with a reset instead of a close.
    bool Reset = false;
};

// A reply sent in pieces of Size bytes, each after DelayMs.
inline ScriptedReply Trickle(const std::string& bytes, size_t size, int delayMs) {
    ScriptedReply r;
    for (size_t i = 0; i < bytes.size(); i += size) r.Chunks.push_back(bytes.substr(i, size));
    r.DelayMs = delayMs;
    return r;
}

inline ScriptedReply Reply(std::string bytes) {
    ScriptedReply r;
    r.Chunks.push_back(std::move(bytes));
    return r;
}

class ScriptedServer {
  public:
    explicit ScriptedServer(std::vector<ScriptedReply> script, const char* address = "127.0.0.1")
        : script_(std::move(script)) {
        listen_ = ListenOnFreePort(address, 16, port_);
        if (listen_ < 0) return;
        thread_ = std::thread([this] { Run(); });
    }

    ~ScriptedServer() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (listen_ >= 0) ::close(listen_);
    }

    bool Ok() const { return listen_ >= 0; }
    int Port() const { return port_; }
    std::string PortText() const { return std::to_string(port_); }

    std::vector<std::string> Requests() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }
    std::string Request(size_t i) const {
        auto r = Requests();
        return i < r.size() ? r[i] : std::string();
    }
    int Connections() const { return connections_; }

  private:
    // Reads until the header's empty line and the body its Content-Length
    // announces; gives up after a second of silence.
    std::string ReadRequest(int fd, bool readBody) {
        std::string got;
        size_t need = std::string::npos;
        char buf[4096];
        while (!stop_) {
            if (need != std::string::npos && got.size() >= need) break;
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 1000) <= 0) break;
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            got.append(buf, static_cast<size_t>(n));
            const size_t end = got.find("\r\n\r\n");
            if (end != std::string::npos && need == std::string::npos) {
                size_t length = 0;
                std::string lower = got.substr(0, end);
                for (char& c : lower) c = static_cast<char>(std::tolower(c));
                const size_t cl = lower.find("\r\ncontent-length: ");
                if (cl != std::string::npos && readBody)
                    length =
                        std::stoul(lower.substr(cl + 18, lower.find("\r\n", cl + 2) - cl - 18));
                need = end + 4 + length;
            }
        }
        return got;
    }

    void Sleep(int ms) {
        for (int i = 0; i < ms && !stop_; i += 5)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    void Run() {
        size_t next = 0;
        while (!stop_) {
            pollfd p{listen_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            const int fd = ::accept(listen_, nullptr, nullptr);
            if (fd < 0) continue;
            ++connections_;
            const ScriptedReply reply = next < script_.size() ? script_[next] : ScriptedReply{};
            ++next;
            std::string request = ReadRequest(fd, reply.ReadBody);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                requests_.push_back(request);
            }
            for (const std::string& chunk : reply.Chunks) {
                Sleep(reply.DelayMs);
                if (::send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL) < 0) break;
            }
            if (reply.HoldOpen) {
                char b[256];
                while (!stop_) {
                    pollfd q{fd, POLLIN, 0};
                    if (::poll(&q, 1, 20) > 0 && ::recv(fd, b, sizeof b, 0) <= 0) break;
                }
            }
            if (reply.Reset) {
                linger l{1, 0};
                ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
            } else {
                ::shutdown(fd, SHUT_WR);
            }
            ::close(fd);
        }
    }

    std::vector<ScriptedReply> script_;
    int listen_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
    std::thread thread_;
};

// A loopback port that nothing listens on (bound and released again).
inline int UnusedPort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(s);
    return ntohs(a.sin_port);
}
