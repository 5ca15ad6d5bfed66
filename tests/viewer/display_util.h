// Runs a test of this program on a real X server. The suite runs headless,
// so a launcher test starts its own program again on a display: the one set
// in DISPLAY, or an Xvfb it starts on the first free display number.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace display_test {

// This program is the one on a display: started there by a launcher (the
// child flag set, for tests that have a launcher), or run with the X
// platform on one (scripts/test).
inline bool OnADisplay(const char* childFlag = nullptr) {
    if (childFlag != nullptr && std::getenv(childFlag) != nullptr) return true;
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    return platform != nullptr && std::string(platform) == "xcb" && std::getenv("DISPLAY");
}

inline bool OnPath(const char* tool) {
    const std::string command = std::string("command -v ") + tool + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// Where a screenshot called `name` is kept: in LEX_SCREENSHOT_DIR when it
// is set, else in `dir`.
inline std::string ScreenshotPath(const std::string& dir, const std::string& name) {
    const char* keep = std::getenv("LEX_SCREENSHOT_DIR");
    return (keep != nullptr ? std::string(keep) : dir) + "/" + name + ".png";
}

// Runs the tests `filter` picks in this program on a display, with
// `childFlag` set so they know they are the program on it. Xvfb looks for
// a free display from `highest` down to `lowest` (exclusive), so launchers
// that may run at the same time take apart ranges. `name` tells the
// sanitizer's suppression file apart. Call it last in the launcher test: it
// skips or fails the test itself.
inline void RunOnDisplay(const char* childFlag, int highest, int lowest, const std::string& name,
                         const std::string& filter) {
    // scripts/test runs every window test on an X server of its own after
    // the suite: there the launchers leave them to that run.
    if (std::getenv("LEX_WINDOW_TESTS_ON_XVFB_RUN") != nullptr)
        GTEST_SKIP() << "scripts/test runs them under xvfb-run";
    std::string display = std::getenv("DISPLAY") != nullptr ? std::getenv("DISPLAY") : "";
    pid_t xvfb = -1;
    if (display.empty()) {
        if (!OnPath("Xvfb")) GTEST_SKIP() << "no display and no Xvfb";
        for (int n = highest; n > lowest && xvfb < 0; --n) {
            const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
            const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
            struct stat st {};
            if (stat(socket.c_str(), &st) == 0 || stat(lock.c_str(), &st) == 0) continue;
            display = ":" + std::to_string(n);
            xvfb = fork();
            if (xvfb == 0) {
                std::freopen("/dev/null", "w", stderr);
                execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", "800x600x24", "-nolisten",
                       "tcp", static_cast<char*>(nullptr));
                _exit(127);
            }
            bool up = false;
            for (int i = 0; i < 100 && !up; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                up = stat(socket.c_str(), &st) == 0;
            }
            if (!up) {
                kill(xvfb, SIGTERM);
                waitpid(xvfb, nullptr, 0);
                xvfb = -1;
                display.clear();
            }
        }
        ASSERT_GT(xvfb, 0) << "Xvfb did not start";
    }
    // The X platform plugin loads D-Bus, which keeps a buffer to the end of
    // the program; a sanitized build should not count it as ours.
    const std::string suppressions =
        (std::filesystem::temp_directory_path() / (name + "_lsan_" + std::to_string(getpid())))
            .string();
    std::ofstream(suppressions) << "leak:libdbus-1.so\nleak:libfontconfig.so\n";
    const std::string filterFlag = "--gtest_filter=" + filter;
    const pid_t child = fork();
    if (child == 0) {
        setenv("LSAN_OPTIONS", ("suppressions=" + suppressions).c_str(), 1);
        setenv("DISPLAY", display.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        setenv(childFlag, "1", 1);
        execl("/proc/self/exe", "viewer_tests", filterFlag.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    std::remove(suppressions.c_str());
    if (xvfb > 0) {
        kill(xvfb, SIGTERM);
        waitpid(xvfb, nullptr, 0);
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the program on " << display << " failed";
}

}  // namespace display_test
