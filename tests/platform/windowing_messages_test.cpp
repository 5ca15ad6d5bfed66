#include <QGuiApplication>

#include "platform/windowing/messages.h"
#include "platform/windowing/timer.h"
#include "windowing_test_util.h"

namespace {

// WM_USER starts the range that Windows leaves to a window class for its own messages. The test
// that sends WM_USER + 7 relies on that number being neither of these two.
constexpr UINT WM_TEST_A = WM_USER + 100;
constexpr UINT WM_TEST_B = WM_USER + 102;

// A control with private messages of its own, as the viewer has.
class Receiver : public TPanel {
  public:
    using TPanel::TPanel;
    // One entry for each private message in order of arrival, with WParam and LParam for A.
    std::vector<std::string> got;
    std::function<void()> onA;

    // Handles the two private messages itself and passes everything else to the panel, which
    // leaves the result of an unknown message at 0.
    void WndProc(TMessage& m) override {
        if (m.Msg == WM_TEST_A) {
            got.push_back("A " + std::to_string(m.WParam) + " " + std::to_string(m.LParam));
            // A value other than 0, so that an answer from here can be told from an unhandled or
            // dropped message.
            m.Result = 11;
            // Comes last because onA may free this control; no member may be used after the call.
            if (onA) onA();
            return;
        }
        if (m.Msg == WM_TEST_B) {
            // Recorded before the throw, so the test can see that the message did arrive.
            got.push_back("B");
            throw Exception("broken in B");
        }
        TPanel::WndProc(m);
    }
};

using Messages = WindowingTest;

TEST_F(Messages, PostedMessagesArriveLaterInTheOrderPosted) {
    auto* r = new Receiver(host);
    EXPECT_TRUE(PostMessage(r->Handle(), WM_TEST_A, 1, 2));
    // The negative LParam checks that the sign survives the queue.
    EXPECT_TRUE(PostMessage(r->Handle(), WM_TEST_A, 3, -4));
    EXPECT_TRUE(r->got.empty());  // nothing during the posting
    Application->ProcessMessages();
    EXPECT_EQ(r->got, (std::vector<std::string>{"A 1 2", "A 3 -4"}));
}

TEST_F(Messages, SendMessageDeliversAtOnceAndAnswersTheResult) {
    auto* r = new Receiver(host);
    EXPECT_EQ(SendMessage(r->Handle(), WM_TEST_A, 5, 6), 11);
    EXPECT_EQ(r->got, (std::vector<std::string>{"A 5 6"}));
    EXPECT_EQ(SendMessage(r->Handle(), WM_USER + 7, 0, 0), 0);  // not one of its own
}

TEST_F(Messages, AMessageToAControlThatWentIsDropped) {
    auto* r = new Receiver(host);
    // Taken while the control lives, as the test goes on using the handle after the delete.
    HWND h = r->Handle();
    auto* other = new Receiver(host);
    ASSERT_TRUE(PostMessage(h, WM_TEST_A, 0, 0));
    // Queued behind the message to the deleted control, to show that dropping one does not hold up
    // the next.
    PostMessage(other->Handle(), WM_TEST_A, 9, 9);
    delete r;
    EXPECT_FALSE(IsWindow(h));
    Application->ProcessMessages();
    EXPECT_EQ(other->got, (std::vector<std::string>{"A 9 9"}));
    EXPECT_FALSE(PostMessage(h, WM_TEST_A, 0, 0));
    EXPECT_EQ(SendMessage(h, WM_TEST_A, 0, 0), 0);
    // Handles are never reused: a new control does not get the old one's messages.
    auto* fresh = new Receiver(host);
    EXPECT_NE(fresh->Handle(), h);
}

TEST_F(Messages, AControlFreedInItsMessageHandlerGetsNoFurtherMessages) {
    // No owner, so the Free in the handler is what ends it.
    auto* r = new Receiver(nullptr);
    int calls = 0;
    r->onA = [&] {
        ++calls;
        r->Free();
    };
    PostMessage(r->Handle(), WM_TEST_A, 0, 0);
    // Already queued when the first message frees the control, so it has to be dropped at
    // delivery: calls stays at 1.
    PostMessage(r->Handle(), WM_TEST_A, 0, 0);
    Application->ProcessMessages();
    EXPECT_EQ(calls, 1);
}

TEST_F(Messages, AnExceptionInAHandlerGoesToTheApplicationAndTheQueueGoesOn) {
    auto* r = new Receiver(host);
    PostMessage(r->Handle(), WM_TEST_B, 0, 0);
    PostMessage(r->Handle(), WM_TEST_A, 0, 0);
    Application->ProcessMessages();
    // The throw in B must not stop the same ProcessMessages call from delivering A.
    EXPECT_EQ(r->got, (std::vector<std::string>{"B", "A 0 0"}));
    EXPECT_EQ(exceptions, std::vector<std::string>{"broken in B"});
    EXPECT_EQ(exceptionSenders, std::vector<TObject*>{r});
}

// ---- Exceptions from every entry --------------------------------------------------

using Exceptions = WindowingTest;

TEST_F(Exceptions, EveryEntryFromTheToolkitRoutesToTheApplication) {
    ShowHost();
    auto* panel = new TPanel(host);
    panel->SetParent(host);
    panel->SetBounds(0, 0, 50, 50);
    panel->SetTabStop(true);
    panel->OnMouseDown = [](TObject*, TMouseButton, TShiftState, int, int) {
        throw Exception("mouse");
    };
    // The handlers throw three kinds on purpose: the library's Exception, a standard exception and
    // a plain int. The int carries no text, so it is reported as "Unknown exception".
    panel->OnKeyDown = [](TObject*, uint16_t&, TShiftState) { throw std::runtime_error("key"); };
    panel->OnMouseWheel = [](TObject*, TShiftState, int, TPoint, bool&) { throw 42; };
    panel->OnPaint = [](TObject*) { throw Exception("paint"); };
    // Attached after SetBounds, so only the change from 50 to 60 below raises it.
    panel->OnResize = [](TObject*) { throw Exception("resize"); };

    test_input::MouseDown(panel, mbLeft, 1, 1);
    test_input::Key(panel, VK_DOWN);
    test_input::Wheel(panel, 120, 1, 1);
    // Repaint paints before it returns, which puts "paint" ahead of "resize" in the expected
    // order.
    panel->Repaint();
    panel->SetWidth(60);
    EXPECT_EQ(exceptions,
              (std::vector<std::string>{"mouse", "key", "Unknown exception", "paint", "resize"}));
    for (TObject* s : exceptionSenders) EXPECT_EQ(s, panel);
}

TEST_F(Exceptions, AbortIsSilent) {
    auto* panel = new TPanel(host);
    panel->SetParent(host);
    // Abort throws the exception that means a quiet stop, so it must reach neither OnException nor
    // the caller.
    panel->OnMouseDown = [](TObject*, TMouseButton, TShiftState, int, int) { Abort(); };
    test_input::MouseDown(panel, mbLeft, 1, 1);
    EXPECT_TRUE(exceptions.empty());
}

TEST_F(Exceptions, WithoutOnExceptionTheErrorBoxShowsTheMessage) {
    // Takes away the fixture's handler, which would otherwise collect the exception and keep the
    // box from appearing.
    Application->OnException = nullptr;
    std::vector<TMessageBoxRequest> shown;
    SetMessageBoxHook([&](const TMessageBoxRequest& r) {
        shown.push_back(r);
        return mrOk;
    });
    auto* panel = new TPanel(host);
    panel->SetParent(host);
    panel->OnMouseUp = [](TObject*, TMouseButton, TShiftState, int, int) {
        throw EInOutError("Can't locate file: x");
    };
    test_input::Click(panel, mbLeft, 1, 1);
    ASSERT_EQ(shown.size(), 1u);
    // The box adds a full stop to the exception's text.
    EXPECT_EQ(shown[0].Text, "Can't locate file: x.");
    EXPECT_EQ(shown[0].Caption, Application->Title);
    EXPECT_EQ(shown[0].Type, mtError);
    EXPECT_EQ(shown[0].Buttons, TMsgDlgButtons{mbOK});
}

// ---- Message boxes ----------------------------------------------------------------

TEST_F(Messages, MessageBoxesAreAnsweredByTheHook) {
    std::vector<TMessageBoxRequest> asked;
    // The hook captures this by reference, so each assignment below sets the answer to the next
    // box.
    int answer = mrNo;
    SetMessageBoxHook([&](const TMessageBoxRequest& r) {
        asked.push_back(r);
        return answer;
    });
    // The hook's answer comes back as it is, even though No is not among the buttons offered.
    EXPECT_EQ(MessageDlg("Table has too many Columns", mtError, {mbOK}, 0), mrNo);
    answer = mrYes;
    // The Windows-style flags are translated on the way: MB_YESNO to the two buttons,
    // MB_ICONQUESTION to mtConfirmation, and the answer to IDYES.
    EXPECT_EQ(Application->MessageBox("Sure?", "Question", MB_YESNO | MB_ICONQUESTION), IDYES);
    answer = mrOk;
    ShowMessage("Abort on user request");
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0].Caption, "Error");
    EXPECT_EQ(asked[0].Type, mtError);
    EXPECT_EQ(asked[1].Text, "Sure?");
    EXPECT_EQ(asked[1].Caption, "Question");
    EXPECT_EQ(asked[1].Type, mtConfirmation);
    EXPECT_EQ(asked[1].Buttons, (TMsgDlgButtons{mbYes, mbNo}));
    EXPECT_EQ(asked[2].Type, mtCustom);
    EXPECT_EQ(asked[2].Buttons, TMsgDlgButtons{mbOK});
}

TEST_F(Messages, HeadlessWithoutAHookTheFirstButtonAnswers) {
    // On a display the box would wait for a person.
    if (QGuiApplication::platformName() != "offscreen") GTEST_SKIP();
    // The buttons form a set, so the order written here does not count: Yes comes before No, and
    // No before Cancel.
    EXPECT_EQ(MessageDlg("x", mtConfirmation, {mbNo, mbYes, mbCancel}, 0), mrYes);
    EXPECT_EQ(MessageDlg("x", mtConfirmation, {mbNo, mbCancel}, 0), mrNo);
}

// ---- Timers and the clock ---------------------------------------------------------

using Timers = WindowingTest;

TEST_F(Timers, FiresWhileEnabledAndStopsWhenDisabledOrFreedInsideItsHandler) {
    auto* timer = new TTimer(host);
    timer->SetInterval(5);
    int ticks = 0;
    timer->OnTimer = [&](TObject* sender) {
        EXPECT_EQ(sender, timer);
        // Switching off inside the handler must hold at once; a fourth tick would fail the checks
        // below.
        if (++ticks == 3) timer->SetEnabled(false);
    };
    // The 5000 ms limit ends the loop if the timer never fires. The unsigned difference stays
    // right when the counter wraps.
    const uint32_t start = GetTickCount();
    while (ticks < 3 && GetTickCount() - start < 5000) Application->ProcessMessages();
    EXPECT_EQ(ticks, 3);
    // Thirty milliseconds are six intervals of 5, time enough for a timer still running to tick
    // again.
    const uint32_t stopped = GetTickCount();
    while (GetTickCount() - stopped < 30) Application->ProcessMessages();
    EXPECT_EQ(ticks, 3);

    bool freed = false;
    auto* once = new TTimer(nullptr);
    once->SetInterval(1);
    once->OnTimer = [&](TObject*) {
        // Fails if the timer fires again after it was freed; the 50 ms loop below gives an
        // interval of 1 ms many chances.
        EXPECT_FALSE(freed);
        freed = true;
        once->Free();
    };
    const uint32_t again = GetTickCount();
    while (GetTickCount() - again < 50) Application->ProcessMessages();
    EXPECT_TRUE(freed);
}

TEST_F(Timers, AnExceptionInOnTimerGoesToTheApplication) {
    auto* timer = new TTimer(host);
    timer->SetInterval(1);
    timer->OnTimer = [&](TObject*) {
        // Stops the timer before the throw, so that exactly one "tick" is recorded.
        timer->SetEnabled(false);
        throw Exception("tick");
    };
    const uint32_t start = GetTickCount();
    while (exceptions.empty() && GetTickCount() - start < 5000) Application->ProcessMessages();
    EXPECT_EQ(exceptions, std::vector<std::string>{"tick"});
    EXPECT_EQ(exceptionSenders, std::vector<TObject*>{timer});
}

TEST(TickCount, IsMonotonicAndInjectable) {
    const uint32_t a = GetTickCount();
    const uint32_t b = timeGetTime();
    EXPECT_LE(a, b);
    // Sixteen below the 32-bit limit: adding 0x20 wraps to 0x10.
    uint32_t fake = 0xFFFFFFF0u;
    // Both clock functions read this source. It refers to a local, so it has to be removed before
    // the test ends.
    SetTickCountSource([&] { return fake; });
    EXPECT_EQ(GetTickCount(), 0xFFFFFFF0u);
    fake += 0x20;  // wraps as the window system's counter does
    EXPECT_EQ(timeGetTime(), 0x10u);
    SetTickCountSource(nullptr);
    EXPECT_GE(GetTickCount(), a);
}

TEST(CursorPos, IsInjectable) {
    SetCursorPosSource([] { return Point(12, 34); });
    TPoint p;
    EXPECT_TRUE(GetCursorPos(p));
    EXPECT_EQ(p.X, 12);
    EXPECT_EQ(p.Y, 34);
    // The source is global and would outlive this test.
    SetCursorPosSource(nullptr);
}

}  // namespace
