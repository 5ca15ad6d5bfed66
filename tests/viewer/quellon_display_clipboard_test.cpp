// A viewer in a real window on an X server: text dragged over with the mouse
// is selected, copied, and read back from the X clipboard by another
// program. The suite runs headless, so the launcher runs its own program
// again on a display (an Xvfb it starts when none is set); scripts/test also
// runs these tests under xvfb-run.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/clipboard.h"
#include "viewer_mouse_util.h"

namespace {

constexpr const char* ChildFlag = "LEX_VIEWER_DISPLAY_CHILD";

bool OnPath(const char* tool) {
    const std::string command = std::string("command -v ") + tool + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

bool OnADisplay() {
    if (std::getenv(ChildFlag) != nullptr) return true;
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    return platform != nullptr && std::string(platform) == "xcb" && std::getenv("DISPLAY");
}

void Pump(int ms) {
    for (int i = 0; i < ms / 10; ++i) {
        Application->ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// The X clipboard as another program reads it. This program owns the
// clipboard and must answer the request, so it keeps handling its messages
// while the reader runs.
bool ReadClipboardWithXclip(const std::string& file, std::string& text) {
    const pid_t reader = fork();
    if (reader == 0) {
        std::freopen(file.c_str(), "w", stdout);
        execlp("xclip", "xclip", "-o", "-selection", "clipboard", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    for (int i = 0; i < 500; ++i) {
        if (waitpid(reader, &status, WNOHANG) == reader) {
            std::ifstream in(file, std::ios::binary);
            text.assign(std::istreambuf_iterator<char>(in), {});
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
        Application->ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(reader, SIGTERM);
    waitpid(reader, nullptr, 0);
    return false;
}

class DisplayWindow : public MouseTest {
  protected:
    void SetUp() override {
        if (!OnADisplay()) GTEST_SKIP() << "runs on a display only";
        MouseTest::SetUp();
    }
};

TEST_F(DisplayWindow, TextDraggedOverIsCopiedToTheXClipboard) {
    host->SetBounds(0, 0, 320, 240);
    viewer->SetBounds(0, 0, 320, 240);
    LoadHtml("<BODY BGCOLOR=WHITE><P>Drag over these words to copy them.");
    ShowHost();
    viewer->SetFocus();
    Pump(200);
    Paint();
    const TPoint from = PointOfChar(IndexOf("these"));
    const TPoint to = PointOfChar(IndexOf("to copy"));
    test_input::MouseDown(viewer->DrawPanel, mbLeft, from.X, from.Y);
    for (int x = from.X; x <= to.X; x += 8)
        test_input::MouseMove(viewer->DrawPanel, x, from.Y, TShiftState{ssLeft});
    test_input::MouseMove(viewer->DrawPanel, to.X, to.Y, TShiftState{ssLeft});
    test_input::MouseUp(viewer->DrawPanel, mbLeft, to.X, to.Y);
    ASSERT_EQ(Selected(), "these words ");
    viewer->CopyToClipboard();
    Pump(100);
    EXPECT_EQ(Clipboard().AsText(), "these words ");
    if (!OnPath("xclip")) GTEST_SKIP() << "xclip is needed to read the clipboard from outside";
    std::string read;
    ASSERT_TRUE(ReadClipboardWithXclip((dir / "clip.txt").string(), read));
    EXPECT_EQ(read, "these words ");
}

// Starts the display when none is set, then the program on it.
TEST(DisplayLauncher, TheClipboardOfARealWindow) {
    if (OnADisplay()) GTEST_SKIP() << "the program on the display";
    std::string display = std::getenv("DISPLAY") != nullptr ? std::getenv("DISPLAY") : "";
    pid_t xvfb = -1;
    if (display.empty()) {
        if (!OnPath("Xvfb")) GTEST_SKIP() << "no display and no Xvfb";
        for (int n = 79; n > 60 && xvfb < 0; --n) {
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
        (std::filesystem::temp_directory_path() / ("display_lsan_" + std::to_string(getpid())))
            .string();
    std::ofstream(suppressions) << "leak:libdbus-1.so\nleak:libfontconfig.so\n";
    const pid_t child = fork();
    if (child == 0) {
        setenv("LSAN_OPTIONS", ("suppressions=" + suppressions).c_str(), 1);
        setenv("DISPLAY", display.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        setenv(ChildFlag, "1", 1);
        execl("/proc/self/exe", "viewer_tests", "--gtest_filter=DisplayWindow.*",
              static_cast<char*>(nullptr));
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

}  // namespace
