#include <gtest/gtest.h>

#include "frame_host.h"

// Loads that start while another load runs (a host that pumps messages, a
// refresh that fires meanwhile). Run this program under AddressSanitizer to
// see that nothing still on the call stack is freed.
namespace {

class NestedLoads : public BrowserTest {
  protected:
    void SetUp() override {
        BrowserTest::SetUp();
        host.Serve("proto://h/two.htm",
                   "<FRAMESET COLS=\"*,*\"><FRAME SRC=\"a.htm\"><FRAME "
                   "SRC=\"b.htm\"></FRAMESET>");
        host.Serve("proto://h/a.htm", Coloured("#FF0000"));
        host.Serve("proto://h/b.htm", Coloured("#00FF00"));
        host.Serve("proto://h/other.htm", Page("Other", "<P>other"));
    }
};

TEST_F(NestedLoads, APageLoadDuringAFrameRequestWaitsUntilThePageIsBuilt) {
    browser->LoadURL("proto://h/two.htm");
    bool once = false;
    host.OnRequest = [&](const std::string& url) {
        if (url == "proto://h/b.htm" && !once) {
            once = true;
            // The frame asking, its set and the whole page are on the stack here.
            browser->LoadURLInternal("proto://h/other.htm", "", true, false);
        }
    };
    browser->Reload();
    EXPECT_EQ(browser->QueuedLoads, 1);
    EXPECT_EQ(browser->GetCurrentFile(), "proto://h/two.htm");
    // Once the messages are handled, the queued page comes.
    Application->ProcessMessages();
    EXPECT_EQ(browser->GetCurrentFile(), "proto://h/other.htm");
    EXPECT_EQ(browser->GetTitle(), "Other");
    host.OnRequest = nullptr;
}

TEST_F(NestedLoads, ANewPageDuringTheFirstLoadOfItsFramesIsQueued) {
    host.OnRequest = [&](const std::string& url) {
        if (url == "proto://h/a.htm")
            browser->LoadURLInternal("proto://h/other.htm", "", true, false);
    };
    browser->LoadURL("proto://h/two.htm");
    host.OnRequest = nullptr;
    EXPECT_EQ(browser->GetCurrentFile(), "proto://h/two.htm");
    EXPECT_EQ(browser->GetViewerCount(), 2);
    Application->ProcessMessages();
    EXPECT_EQ(browser->GetCurrentFile(), "proto://h/other.htm");
}

TEST_F(NestedLoads, AFrameLoadDuringARequestOfThatFrameIsRefused) {
    browser->LoadURL("proto://h/two.htm");
    TcvFrame* frame = Frames()[0];
    TQuellon* viewer = frame->ContentViewer;
    host.Serve("proto://h/inner.htm",
               "<FRAMESET ROWS=\"*,*\"><FRAME SRC=\"b.htm\"><FRAME "
               "SRC=\"b.htm\"></FRAMESET>");
    host.OnRequest = [&](const std::string& url) {
        // The frame would swap its viewer for a nested set under the running request.
        if (url == "proto://h/b.htm")
            frame->LoadURL("proto://h/inner.htm", "", "", true, true, false);
    };
    frame->LoadURL("proto://h/b.htm", "", "", true, true, false);
    host.OnRequest = nullptr;
    EXPECT_EQ(frame->ContentViewer, viewer);
    EXPECT_EQ(frame->NestedSet, nullptr);
    EXPECT_EQ(frame->SourceURL, "proto://h/b.htm");
}

TEST_F(NestedLoads, APageReplacedWhileItsOwnLoadRunsIsFreedAfterwards) {
    // The host asks for the same page again from inside the frame requests:
    // the page's frames would be cleared while one of them is requesting.
    host.OnRequest = [&](const std::string& url) {
        if (url == "proto://h/b.htm")
            browser->LoadURLInternal("proto://h/two.htm", "", true, false);
    };
    browser->LoadURL("proto://h/two.htm");
    host.OnRequest = nullptr;
    Application->ProcessMessages();
    EXPECT_EQ(browser->GetViewerCount(), 2);
    auto bitmap = Paint();
    EXPECT_EQ(bitmap->Pixel(100, 150), RGB(255, 0, 0));
    EXPECT_EQ(bitmap->Pixel(300, 150), RGB(0, 255, 0));
}

}  // namespace
