// A viewer in a real window on an X server: text dragged over with the mouse
// is selected, copied, and read back from the X clipboard by another
// program. The suite runs headless, so the launcher runs its own program
// again on a display (an Xvfb it starts when none is set); scripts/test also
// runs these tests under xvfb-run.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

#include "display_util.h"
#include "platform/system/clipboard.h"
#include "viewer_mouse_util.h"

namespace {

constexpr const char* ChildFlag = "LEX_VIEWER_DISPLAY_CHILD";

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
        if (!display_test::OnADisplay(ChildFlag)) GTEST_SKIP() << "runs on a display only";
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
    if (!display_test::OnPath("xclip"))
        GTEST_SKIP() << "xclip is needed to read the clipboard from outside";
    std::string read;
    ASSERT_TRUE(ReadClipboardWithXclip((dir / "clip.txt").string(), read));
    EXPECT_EQ(read, "these words ");
}

// Starts the display when none is set, then the program on it.
TEST(DisplayLauncher, TheClipboardOfARealWindow) {
    if (display_test::OnADisplay(ChildFlag)) GTEST_SKIP() << "the program on the display";
    display_test::RunOnDisplay(ChildFlag, 79, 60, "display", "DisplayWindow.*");
}

}  // namespace
