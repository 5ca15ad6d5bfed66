// A viewer in a real top-level window on an X server: keys scroll it and the
// pixels on the screen move. The suite runs headless, so the test runs its
// own program again on a display (an Xvfb it starts when none is set) and
// reads the screen with the X tools.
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

#include "platform/screen_cursors.h"
#include "viewer_test_util.h"

namespace {

constexpr const char* ChildFlag = "LEX_VIEWER_SCREENSHOT_CHILD";

bool OnPath(const char* tool) {
    const std::string command = std::string("command -v ") + tool + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// The screen's pixels of a rectangle as RGB triples, read with ImageMagick's
// import from the root window.
std::vector<unsigned char> GrabScreen(int x, int y, int w, int h, const std::string& file) {
    const std::string command = "import -window root -crop " + std::to_string(w) + "x" +
                                std::to_string(h) + "+" + std::to_string(x) + "+" +
                                std::to_string(y) + " -depth 8 rgb:" + file;
    if (std::system(command.c_str()) != 0) return {};
    std::ifstream in(file, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

// Runs in the program started on the display.
class ScreenshotWindow : public ViewerTest {};

TEST_F(ScreenshotWindow, KeysScrollTheViewerAndThePixelsOnScreenMove) {
    if (std::getenv(ChildFlag) == nullptr) GTEST_SKIP() << "runs on a display only";
    host->SetBounds(0, 0, 320, 240);
    viewer->SetBounds(0, 0, 320, 240);
    LoadHtml(Paragraphs(80, "<BODY BGCOLOR=WHITE>"));
    ShowHost();
    viewer->SetFocus();
    for (int i = 0; i < 20; ++i) {
        Application->ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const TPoint origin = viewer->DrawPanel->ClientToScreen(TPoint{0, 0});
    const int w = 200, h = 160;
    const std::string file = (dir / "shot.rgb").string();
    const std::vector<unsigned char> before = GrabScreen(origin.X, origin.Y, w, h, file);
    ASSERT_EQ(before.size(), static_cast<size_t>(w * h * 3));
    // The page shows: not all of it is the background.
    bool ink = false;
    for (unsigned char c : before) ink = ink || c < 128;
    ASSERT_TRUE(ink);

    test_input::Key(viewer, VK_DOWN);
    test_input::Key(viewer, VK_DOWN);
    for (int i = 0; i < 20; ++i) {
        Application->ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(viewer->GetScrollPos(), 32);
    const std::vector<unsigned char> after = GrabScreen(origin.X, origin.Y, w, h, file);
    ASSERT_EQ(after.size(), before.size());
    EXPECT_NE(after, before);
    // Row y now shows what row y + 32 showed.
    const size_t row = static_cast<size_t>(w) * 3;
    for (int y = 0; y < h - 32; ++y) {
        SCOPED_TRACE(y);
        ASSERT_TRUE(std::equal(after.begin() + static_cast<long>(y * row),
                               after.begin() + static_cast<long>((y + 1) * row),
                               before.begin() + static_cast<long>((y + 32) * row)));
    }
}

// Starts the display when none is set, then the program on it.
TEST(Screenshot, AViewerInARealWindowScrollsOnScreen) {
    if (std::getenv(ChildFlag) != nullptr) GTEST_SKIP() << "the program on the display";
    if (!OnPath("import")) GTEST_SKIP() << "ImageMagick's import is needed to read the screen";
    std::string display = std::getenv("DISPLAY") != nullptr ? std::getenv("DISPLAY") : "";
    pid_t xvfb = -1;
    if (display.empty()) {
        if (!OnPath("Xvfb")) GTEST_SKIP() << "no display and no Xvfb";
        for (int n = 97; n > 80 && xvfb < 0; --n) {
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
        (std::filesystem::temp_directory_path() / ("viewer_lsan_" + std::to_string(getpid())))
            .string();
    std::ofstream(suppressions) << "leak:libdbus-1.so\nleak:libfontconfig.so\n";
    const pid_t child = fork();
    if (child == 0) {
        setenv("LSAN_OPTIONS", ("suppressions=" + suppressions).c_str(), 1);
        setenv("DISPLAY", display.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        setenv(ChildFlag, "1", 1);
        execl("/proc/self/exe", "viewer_tests",
              "--gtest_filter=ScreenshotWindow.KeysScrollTheViewerAndThePixelsOnScreenMove",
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
