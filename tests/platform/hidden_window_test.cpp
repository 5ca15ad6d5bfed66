// Windows that only receive messages, for components that are no controls,
// and the wait for the next message.

#include <gtest/gtest.h>

#include "platform/windowing/application.h"
#include "platform/windowing/messages.h"
#include "platform/windowing/timer.h"

namespace {

TEST(HiddenWindow, ReceivesPostedAndSentMessagesUntilDeallocated) {
    TApplication::Initialize();
    TComponent owner(nullptr);
    std::vector<UINT> got;
    HWND w = AllocateHWnd(&owner, [&](TMessage& m) {
        got.push_back(m.Msg);
        m.Result = static_cast<LRESULT>(m.WParam * 2);
    });
    EXPECT_TRUE(IsWindow(w));
    EXPECT_EQ(SendMessage(w, WM_USER + 9, 21, 0), 42);
    EXPECT_TRUE(PostMessage(w, WM_USER + 1, 0, 0));
    EXPECT_TRUE(PostMessage(w, WM_USER + 2, 0, 0));
    EXPECT_EQ(got, std::vector<UINT>{WM_USER + 9});
    Application->ProcessMessages();
    EXPECT_EQ(got, (std::vector<UINT>{WM_USER + 9, WM_USER + 1, WM_USER + 2}));
    // A message still queued when the window goes finds no one.
    EXPECT_TRUE(PostMessage(w, WM_USER + 3, 0, 0));
    DeallocateHWnd(w);
    EXPECT_FALSE(IsWindow(w));
    EXPECT_FALSE(PostMessage(w, WM_USER + 4, 0, 0));
    Application->ProcessMessages();
    EXPECT_EQ(got.size(), 3u);
}

TEST(HiddenWindow, HandleMessageWaitsForTheNextMessage) {
    TApplication::Initialize();
    TTimer timer(nullptr);
    bool fired = false;
    timer.SetInterval(50);
    timer.OnTimer = [&](TObject*) {
        fired = true;
        timer.SetEnabled(false);
    };
    timer.SetEnabled(true);
    int rounds = 0;
    while (!fired && rounds < 1000) {
        Application->HandleMessage();
        ++rounds;
    }
    EXPECT_TRUE(fired);
    // Each round slept until something came: no spinning.
    EXPECT_LT(rounds, 20);
}

}  // namespace
