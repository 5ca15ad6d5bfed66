#pragma once

// Helpers of the HTTP tests: waiting in the message loop, and real servers
// from the system (lighttpd, tinyproxy) started on loopback ports of their own
// with generated configurations, and stopped again by the test.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "fetch/scripted_server.h"
#include "platform/windowing/application.h"
#include "test_temp.h"

extern char** environ;

// Runs the message loop until Done() holds or the time is up.
inline bool WaitUntil(const std::function<bool()>& Done, int ms = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!Done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        Application->ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

inline std::string FindProgram(const std::string& name) {
    for (const char* dir :
         {"/usr/sbin", "/usr/bin", "/sbin", "/bin", "/usr/local/sbin", "/usr/local/bin"}) {
        const std::string p = std::string(dir) + "/" + name;
        if (access(p.c_str(), X_OK) == 0) return p;
    }
    return {};
}

inline bool PortAnswers(const char* address, int port) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    ::inet_pton(AF_INET, address, &a.sin_addr);
    a.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}

// Waits until a server just started answers on the port: a loaded machine
// may take seconds to start one, so the deadline is generous.
inline bool WaitForPort(int port) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!PortAnswers("127.0.0.1", port)) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// A program started for a test, stopped (by its own process id) when it goes.
class ChildProcess {
  public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess() { Stop(); }

    bool Start(const std::vector<std::string>& args) {
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        return posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) == 0;
    }
    void Stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        int status = 0;
        for (int i = 0; i < 200; ++i) {
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }

  private:
    pid_t pid_ = -1;
};

inline void WriteFile(const std::filesystem::path& p, const std::string& bytes) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// A 1x1 GIF image.
inline std::string TinyGif() {
    static const unsigned char gif[] = {'G', 'I', 'F',  '8',  '9',  'a',  1,    0, 1,    0,    0x80,
                                        0,   0,   0xFF, 0xFF, 0xFF, 0,    0,    0, 0x21, 0xF9, 4,
                                        1,   0,   0,    0,    0,    0x2C, 0,    0, 0,    0,    1,
                                        0,   1,   0,    0,    2,    2,    0x44, 1, 0,    0x3B};
    return std::string(reinterpret_cast<const char*>(gif), sizeof gif);
}

// A page of about Size bytes.
inline std::string PageOfSize(size_t size) {
    std::string page = "<html><head><title>Big</title></head><body>\n";
    for (int i = 0; page.size() + 40 < size; ++i)
        page += "<p>Paragraph " + std::to_string(i) + " of the page.</p>\n";
    page += "</body></html>\n";
    return page;
}

// lighttpd serving a generated folder on 127.0.0.1, 127.0.0.2 and 127.0.0.3
// (one port), with redirections:
//   /old.html   -> /index.html            (same host, from the root)
//   /dir/rel    -> page.html              (relative: /dir/page.html)
//   /away       -> http://127.0.0.2:PORT/index.html   (another host)
class LighttpdServer {
  public:
    LighttpdServer() {
        const std::string exe = FindProgram("lighttpd");
        if (exe.empty()) return;
        dir_ = UniqueTempPath("lighttpd-" + std::to_string(reinterpret_cast<uintptr_t>(this)));
        std::filesystem::remove_all(dir_);
        root_ = dir_ / "www";
        WriteFile(root_ / "index.html",
                  "<html><head><title>Index</title></head><body>Hello</body></html>\n");
        WriteFile(root_ / "dir" / "page.html", "<html><body>Page in dir</body></html>\n");
        WriteFile(root_ / "pic.gif", TinyGif());
        WriteFile(root_ / "notes.txt", "plain text\n");
        WriteFile(root_ / "big.html", PageOfSize(100 * 1024));
        port_ = UnusedPort();
        const std::string p = std::to_string(port_);
        std::ofstream conf(dir_ / "lighttpd.conf");
        conf << "server.document-root = \"" << root_.string() << "\"\n"
             << "server.bind = \"127.0.0.1\"\n"
             << "server.port = " << p << "\n"
             << "$SERVER[\"socket\"] == \"127.0.0.2:" << p << "\" { }\n"
             << "$SERVER[\"socket\"] == \"127.0.0.3:" << p << "\" { }\n"
             << "server.errorlog = \"" << (dir_ / "error.log").string() << "\"\n"
             << "server.modules = (\"mod_redirect\", \"mod_accesslog\")\n"
             << "accesslog.filename = \"" << (dir_ / "access.log").string() << "\"\n"
             << "index-file.names = (\"index.html\")\n"
             << "url.redirect = (\"^/old\\.html$\" => \"/index.html\", \"^/dir/rel$\" => "
                "\"page.html\", \"^/away$\" => \"http://127.0.0.2:"
             << p << "/index.html\")\n"
             << "mimetype.assign = (\".html\" => \"text/html\", \".gif\" => \"image/gif\", "
                "\".txt\" => \"text/plain\", \".bmp\" => \"image/bmp\")\n";
        if (getuid() == 0) conf << "server.username = \"nobody\"\nserver.groupname = \"nogroup\"\n";
        conf.close();
        // The folder must be readable by the user the server drops to.
        std::filesystem::permissions(dir_, std::filesystem::perms::all);
        process_.Start({exe, "-D", "-f", (dir_ / "lighttpd.conf").string()});
        running_ = WaitForPort(port_);
    }
    ~LighttpdServer() {
        process_.Stop();
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }
    bool Running() const { return running_; }
    int Port() const { return port_; }
    std::string URL(const std::string& path, const std::string& host = "127.0.0.1") const {
        return "http://" + host + ":" + std::to_string(port_) + path;
    }
    // Puts a file into the served folder (the server reads it on request).
    void AddFile(const std::string& name, const std::string& bytes) const {
        WriteFile(root_ / name, bytes);
        std::filesystem::permissions(root_ / name, std::filesystem::perms::all);
    }
    // Requests answered so far: one line each in the access log (every
    // request of the HTTP/1.0 client is a connection of its own).
    int RequestsLogged() const {
        std::ifstream in(dir_ / "access.log");
        int lines = 0;
        for (std::string line; std::getline(in, line);) ++lines;
        return lines;
    }
    // The folder it serves: tests put files of their own there.
    const std::filesystem::path& Root() const { return root_; }
    std::string FileBytes(const std::string& name) const {
        std::ifstream in(root_ / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

  private:
    std::filesystem::path dir_;
    std::filesystem::path root_;
    int port_ = 0;
    bool running_ = false;
    ChildProcess process_;
};

// tinyproxy forwarding from a loopback port of its own.
class TinyproxyServer {
  public:
    TinyproxyServer() {
        const std::string exe = FindProgram("tinyproxy");
        if (exe.empty()) return;
        dir_ = UniqueTempPath("tinyproxy-" + std::to_string(reinterpret_cast<uintptr_t>(this)));
        std::filesystem::create_directories(dir_);
        port_ = UnusedPort();
        std::ofstream conf(dir_ / "tinyproxy.conf");
        conf << "Port " << port_ << "\nListen 127.0.0.1\nTimeout 30\nMaxClients 20\n"
             << "Allow 127.0.0.1\nLogLevel Critical\nDisableViaHeader Yes\n";
        if (getuid() == 0) conf << "User nobody\nGroup nogroup\n";
        conf.close();
        process_.Start({exe, "-d", "-c", (dir_ / "tinyproxy.conf").string()});
        running_ = WaitForPort(port_);
    }
    ~TinyproxyServer() {
        process_.Stop();
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }
    bool Running() const { return running_; }
    int Port() const { return port_; }

  private:
    std::filesystem::path dir_;
    int port_ = 0;
    bool running_ = false;
    ChildProcess process_;
};
