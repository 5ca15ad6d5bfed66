// A viewer in a real top-level window on an X server: keys scroll it and the
// pixels on the screen move. The suite runs headless, so the test runs its
// own program again on a display (an Xvfb it starts when none is set) and
// reads the screen with the X tools.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

#include "display_util.h"
#include "platform/windowing/screen_cursors.h"
#include "viewer_test_util.h"

namespace {

constexpr const char* ChildFlag = "LEX_VIEWER_SCREENSHOT_CHILD";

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
    if (!display_test::OnADisplay(ChildFlag)) GTEST_SKIP() << "runs on a display only";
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
    if (display_test::OnADisplay(ChildFlag)) GTEST_SKIP() << "the program on the display";
    if (!display_test::OnPath("import"))
        GTEST_SKIP() << "ImageMagick's import is needed to read the screen";
    display_test::RunOnDisplay(ChildFlag, 97, 80, "viewer",
                               "ScreenshotWindow.KeysScrollTheViewerAndThePixelsOnScreenMove");
}

}  // namespace
