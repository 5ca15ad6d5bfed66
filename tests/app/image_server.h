#pragma once

// An HTTP peer on loopback that answers many connections at once, each on a
// thread of its own, and counts them: how many were accepted, how many are
// open now and the most that were open at one time. A reply waits until the
// test releases its path (or all paths), so that a test decides when each
// download ends and in which order.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "loopback_listen.h"

class ImageServer {
  public:
    ImageServer() {
        listen_ = ListenOnFreePort("127.0.0.1", 64, port_);
        if (listen_ < 0) return;
        acceptor_ = std::thread([this] { Accept(); });
    }
    ~ImageServer() {
        stop_ = true;
        if (acceptor_.joinable()) acceptor_.join();
        std::vector<std::thread> threads;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            threads.swap(threads_);
        }
        for (auto& t : threads) t.join();
        if (listen_ >= 0) ::close(listen_);
    }
    bool Ok() const { return listen_ >= 0; }
    std::string URL(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

    // The bytes a path is answered with (a GIF by default).
    void SetReply(const std::string& path, const std::string& bytes) {
        std::lock_guard<std::mutex> lock(mutex_);
        replies_[path] = bytes;
    }
    void SetDefaultReply(const std::string& bytes) {
        std::lock_guard<std::mutex> lock(mutex_);
        defaultReply_ = bytes;
    }
    void Release(const std::string& path) {
        std::lock_guard<std::mutex> lock(mutex_);
        released_.insert(path);
    }
    void ReleaseAll() { releaseAll_ = true; }

    int Accepted() const { return accepted_; }
    int Open() const { return open_; }
    int MostOpen() const { return mostOpen_; }
    // Paths whose reply was sent, in that order.
    std::vector<std::string> Answered() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return answered_;
    }

  private:
    void Accept() {
        while (!stop_) {
            pollfd p{listen_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            const int fd = ::accept(listen_, nullptr, nullptr);
            if (fd < 0) continue;
            ++accepted_;
            const int now = ++open_;
            int most = mostOpen_;
            while (now > most && !mostOpen_.compare_exchange_weak(most, now)) {
            }
            std::lock_guard<std::mutex> lock(mutex_);
            threads_.emplace_back([this, fd] { Serve(fd); });
        }
    }

    bool Released(const std::string& path) {
        if (releaseAll_) return true;
        std::lock_guard<std::mutex> lock(mutex_);
        return released_.count(path) > 0;
    }

    // True when the client closed its end meanwhile.
    static bool PeerClosed(int fd) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0) return false;
        char c;
        return ::recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
    }

    void Serve(int fd) {
        std::string got;
        char buf[4096];
        while (!stop_ && got.find("\r\n\r\n") == std::string::npos) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            got.append(buf, static_cast<size_t>(n));
        }
        const size_t sp = got.find(' ');
        const std::string path = sp == std::string::npos
                                     ? std::string()
                                     : got.substr(sp + 1, got.find(' ', sp + 1) - sp - 1);
        bool closed = false;
        while (!stop_ && !Released(path)) {
            if (PeerClosed(fd)) {
                closed = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (!closed && !stop_) {
            std::string reply;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                auto at = replies_.find(path);
                reply = at != replies_.end() ? at->second : defaultReply_;
                answered_.push_back(path);
            }
            ::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
        }
        ::close(fd);
        --open_;
    }

    int listen_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<bool> releaseAll_{false};
    std::atomic<int> accepted_{0};
    std::atomic<int> open_{0};
    std::atomic<int> mostOpen_{0};
    std::thread acceptor_;
    mutable std::mutex mutex_;
    std::vector<std::thread> threads_;
    std::map<std::string, std::string> replies_;
    std::string defaultReply_;
    std::set<std::string> released_;
    std::vector<std::string> answered_;
};
