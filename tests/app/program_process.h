/*
 * Starts the built program as a child process, waits for it and ends it. A caller keeps the pid
 * from StartProgram, polls with WaitForExit or WaitUntil and finishes with StopProgram.
 * WaitForExit reaps a child that has ended, so its exit status can be collected only once.
 */
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

// The built program, beside the test program's folder: build/app/lexikon.
inline std::string LexikonProgram() {
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    return (self.parent_path().parent_path() / "app" / "lexikon").string();
}

// Starts the program with the arguments (and the test's environment).
inline pid_t StartProgram(const std::vector<std::string>& arguments,
                          const std::string& errorLog = "") {
    std::vector<std::string> all{LexikonProgram()};
    all.insert(all.end(), arguments.begin(), arguments.end());
    // These pointers lead into the strings of all, which must stay unchanged until the spawn is
    // done. The list has to end with a null pointer.
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!errorLog.empty())
        posix_spawn_file_actions_addopen(&actions, 2, errorLog.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Waits up to timeout for the process to end; answers its exit status, or -1
// when it still runs (or ended by a signal).
inline int WaitForExit(pid_t pid, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    // The check comes before the clock, so a timeout of 0 still looks once and serves as an
    // instant probe.
    do {
        int status = 0;
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        // There is no such child to wait for, for example because it was already reaped.
        if (r < 0) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < end);
    return -1;
}

inline void StopProgram(pid_t pid) {
    // A failed start leaves -1, and kill() with 0 or a negative pid would reach whole groups of
    // processes.
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    if (WaitForExit(pid, std::chrono::seconds(5)) == -1) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

template <typename Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}
