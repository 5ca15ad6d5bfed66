#include <QApplication>
#include <QWidget>

#include "platform/windowing/controls_p.h"
#include "platform/windowing/screen_cursors.h"
#include "windowing_test_util.h"

namespace {

// Writes the set in enum order, whatever order it was filled in: {ssCtrl, ssAlt} becomes
// "Alt+Ctrl", and an empty set becomes "-".
std::string ShiftText(TShiftState s) {
    std::string t;
    // Indexed by the enum value, so the order must match TShiftStateItem from ssShift, as 0, to
    // ssDouble.
    const char* names[] = {"Shift", "Alt", "Ctrl", "Left", "Right", "Middle", "Double"};
    for (int i = ssShift; i <= ssDouble; ++i)
        if (s.Contains(static_cast<TShiftStateItem>(i)))
            t += std::string(t.empty() ? "" : "+") + names[i];
    return t.empty() ? "-" : t;
}

const char* ButtonText(TMouseButton b) {
    return b == mbLeft ? "L" : b == mbRight ? "R" : "M";
}

// A panel that writes every mouse and key event it gets into a log.
class MouseInput : public WindowingTest {
  protected:
    void SetUp() override {
        WindowingTest::SetUp();
        panel = new TPanel(host);
        panel->SetParent(host);
        // The capture test works out its expected position from this corner, 20,30.
        panel->SetBounds(20, 30, 100, 80);
        panel->OnMouseDown = [this](TObject*, TMouseButton b, TShiftState s, int x, int y) {
            log.push_back("down " + std::string(ButtonText(b)) + " " + ShiftText(s) + " " +
                          std::to_string(x) + "," + std::to_string(y));
        };
        panel->OnMouseUp = [this](TObject*, TMouseButton b, TShiftState s, int x, int y) {
            log.push_back("up " + std::string(ButtonText(b)) + " " + ShiftText(s) + " " +
                          std::to_string(x) + "," + std::to_string(y));
        };
        panel->OnMouseMove = [this](TObject*, TShiftState s, int x, int y) {
            log.push_back("move " + ShiftText(s) + " " + std::to_string(x) + "," +
                          std::to_string(y));
        };
        panel->OnClick = [this](TObject*) { log.push_back("click"); };
        panel->OnDblClick = [this](TObject*) { log.push_back("dblclick"); };
    }
    TPanel* panel = nullptr;
    std::vector<std::string> log;
};

using Log = std::vector<std::string>;

TEST_F(MouseInput, PressMoveReleaseCarryButtonModifiersAndPanelCoordinates) {
    struct Case {
        TMouseButton button;
        TShiftState modifiers;
        Log expected;
    };
    // A press already counts its own button in the shift state and a release no longer does: right
    // with Shift reads Shift+Right going down and Shift coming up. Only the left button's row ends
    // in a click.
    const Case cases[] = {
        {mbLeft, {}, {"down L Left 5,6", "move Left 9,10", "up L - 9,10", "click"}},
        {mbRight,
         {ssShift},
         {"down R Shift+Right 5,6", "move Shift+Right 9,10", "up R Shift 9,10"}},
        {mbMiddle,
         {ssCtrl, ssAlt},
         {"down M Alt+Ctrl+Middle 5,6", "move Alt+Ctrl+Middle 9,10", "up M Alt+Ctrl 9,10"}},
    };
    for (const Case& c : cases) {
        log.clear();
        // A move has no button argument, so the held button must be added to the modifiers; the
        // press and the release get it separately.
        TShiftState held = c.modifiers;
        held.Include(c.button == mbLeft ? ssLeft : c.button == mbRight ? ssRight : ssMiddle);
        test_input::MouseDown(panel, c.button, 5, 6, c.modifiers);
        test_input::MouseMove(panel, 9, 10, held);
        test_input::MouseUp(panel, c.button, 9, 10, c.modifiers);
        EXPECT_EQ(log, c.expected) << ButtonText(c.button);
    }
}

TEST_F(MouseInput, ReleaseOutsideThePanelIsNoClick) {
    test_input::MouseDown(panel, mbLeft, 5, 5);
    // The panel is 100 wide, so x = 500 lies outside. The release still reaches the panel that
    // took the press, in that panel's coordinates.
    test_input::MouseUp(panel, mbLeft, 500, 5);
    EXPECT_EQ(log, (Log{"down L Left 5,5", "up L - 500,5"}));
}

TEST_F(MouseInput, DoubleClickIsDblClickAndAPressWithDoubleNotAnExtraPlainPress) {
    test_input::DoubleClick(panel, mbLeft, 7, 8);
    // The second press is announced by dblclick and then arrives as a down marked Double; its
    // release gives a second click.
    EXPECT_EQ(log, (Log{"down L Left 7,8", "up L - 7,8", "click", "dblclick",
                        "down L Left+Double 7,8", "up L - 7,8", "click"}));
}

TEST_F(MouseInput, RightDoubleClickHasNoDblClickEvent) {
    // The second press still carries Double, so a handler can recognise it from the shift state.
    test_input::DoubleClick(panel, mbRight, 1, 2);
    EXPECT_EQ(log,
              (Log{"down R Right 1,2", "up R - 1,2", "down R Right+Double 1,2", "up R - 1,2"}));
}

TEST_F(MouseInput, WheelGivesDeltaAndScreenPositionAndGoesToTheParentWhenUnhandled) {
    ShowHost();
    int panelDelta = 0;
    int hostDelta = 0;
    TPoint where;
    // Captured by reference, so the test can change the panel's answer between two wheel turns
    // without setting a new handler.
    bool handle = true;
    panel->OnMouseWheel = [&](TObject*, TShiftState, int delta, TPoint pos, bool& handled) {
        panelDelta = delta;
        where = pos;
        handled = handle;
    };
    host->OnMouseWheel = [&](TObject*, TShiftState, int delta, TPoint, bool& handled) {
        hostDelta = delta;
        handled = true;
    };
    test_input::Wheel(panel, -120, 10, 10);
    EXPECT_EQ(panelDelta, -120);
    EXPECT_EQ(hostDelta, 0);
    // The wheel handler gets screen coordinates, unlike the other mouse events, so the panel point
    // 10,10 has to be converted first.
    const TPoint expected = panel->ClientToScreen(Point(10, 10));
    EXPECT_EQ(where.X, expected.X);
    EXPECT_EQ(where.Y, expected.Y);
    handle = false;
    // Differs from the first delta, so the value found in hostDelta can only come from this turn.
    test_input::Wheel(panel, 240, 10, 10);
    EXPECT_EQ(hostDelta, 240);
}

TEST_F(MouseInput, APressCapturedByAControlGoesToItWhereverTheMouseMovesInItsWindow) {
    ShowHost();
    auto* other = new TPanel(host);
    other->SetParent(host);
    other->SetBounds(200, 30, 50, 50);
    Log otherLog;
    other->OnMouseMove = [&](TObject*, TShiftState, int x, int y) {
        otherLog.push_back("move " + std::to_string(x) + "," + std::to_string(y));
    };
    // Pressed on the other panel, which hands the capture to the logging one.
    other->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) {
        SetCapture(panel->Handle());
    };
    test_input::MouseDown(other, mbLeft, 5, 5);
    EXPECT_EQ(GetCapture(), panel->Handle());
    EXPECT_TRUE(panel->MouseCapture());
    test_input::MouseMove(other, 6, 5, TShiftState{ssLeft});
    test_input::MouseUp(other, mbLeft, 6, 5);
    // 200 + 6 - 20 and 30 + 5 - 30, in the capturing panel's coordinates; no click.
    EXPECT_EQ(log, (Log{"move Left 186,5", "up L - 186,5"}));
    EXPECT_TRUE(otherLog.empty());
    ReleaseCapture();
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(MouseInput, ACaptureWithoutAButtonDownTakesNoMouseFromOtherControls) {
    ShowHost();
    auto* other = new TPanel(host);
    other->SetParent(host);
    other->SetBounds(200, 30, 50, 50);
    int otherMoves = 0, otherUps = 0;
    other->OnMouseMove = [&](TObject*, TShiftState, int, int) { ++otherMoves; };
    other->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { ++otherUps; };
    // Taken with no button down, as the viewer does over a link.
    SetCapture(panel->Handle());
    EXPECT_TRUE(panel->MouseCapture());
    test_input::MouseMove(other, 5, 5);
    test_input::Click(other, mbLeft, 5, 5);
    test_input::MouseMove(other, 6, 5, TShiftState{ssLeft});
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(otherMoves, 2);
    EXPECT_EQ(otherUps, 1);
    ReleaseCapture();
}

TEST_F(MouseInput, ADisabledControlGetsNoInput) {
    ShowHost();
    panel->SetEnabled(false);
    test_input::Click(panel, mbLeft, 5, 5);
    // Gives input that was only queued the chance to show up before the log is checked.
    Application->ProcessMessages();
    EXPECT_TRUE(log.empty());
}

// ---- Keys ---------------------------------------------------------------------

class KeyInput : public WindowingTest {
  protected:
    void SetUp() override {
        WindowingTest::SetUp();
        first = new TPanel(host);
        first->SetParent(host);
        // Both panels are made tab stops so that Tab has somewhere to go from the first one.
        first->SetTabStop(true);
        second = new TPanel(host);
        second->SetParent(host);
        second->SetTabStop(true);
        second->SetLeft(200);
        for (TPanel* p : {first, second}) {
            // One handler serves both panels and tells them apart by the sender. The key comes by
            // reference, so that the handler can change it.
            p->OnKeyDown = [this](TObject* s, uint16_t& key, TShiftState shift) {
                log.push_back(std::string(s == first ? "1" : "2") + " down " + std::to_string(key) +
                              " " + ShiftText(shift));
                // A key of 0 tells the caller that the key is used up, which keeps Tab from moving
                // the focus.
                if (swallow) key = 0;
            };
            p->OnKeyPress = [this](TObject*, char& ch) {
                // to_string takes the char as a number, so 'a' is logged as 97.
                log.push_back("press " + std::to_string(ch));
            };
            p->OnKeyUp = [this](TObject*, uint16_t& key, TShiftState) {
                log.push_back("up " + std::to_string(key));
            };
            p->OnEnter = [this](TObject* s) { log.push_back(s == first ? "enter 1" : "enter 2"); };
            p->OnExit = [this](TObject* s) { log.push_back(s == first ? "exit 1" : "exit 2"); };
        }
    }
    TPanel* first = nullptr;
    TPanel* second = nullptr;
    bool swallow = false;
    std::vector<std::string> log;
};

TEST_F(KeyInput, VirtualKeyCodesAndTheirCharacters) {
    struct Case {
        uint16_t key;
        TShiftState shift;
        Log expected;
    };
    // Arrow, paging and function keys give no press line. A letter's key code stays that of the
    // capital while its character follows Shift: 'A' is 65 going down, then 97 without Shift and
    // 65 with it. VK_F1 + 2 is 112 + 2 = 114.
    const Case cases[] = {
        {VK_PRIOR, {}, {"1 down 33 -", "up 33"}},
        {VK_NEXT, {}, {"1 down 34 -", "up 34"}},
        {VK_END, {}, {"1 down 35 -", "up 35"}},
        {VK_HOME, {}, {"1 down 36 -", "up 36"}},
        {VK_LEFT, {}, {"1 down 37 -", "up 37"}},
        {VK_UP, {}, {"1 down 38 -", "up 38"}},
        {VK_RIGHT, {}, {"1 down 39 -", "up 39"}},
        {VK_DOWN, {ssShift}, {"1 down 40 Shift", "up 40"}},
        {VK_SPACE, {}, {"1 down 32 -", "press 32", "up 32"}},
        {VK_RETURN, {}, {"1 down 13 -", "press 13", "up 13"}},
        {VK_ESCAPE, {}, {"1 down 27 -", "press 27", "up 27"}},
        {'A', {}, {"1 down 65 -", "press 97", "up 65"}},
        {'A', {ssShift}, {"1 down 65 Shift", "press 65", "up 65"}},
        {'C', {ssCtrl}, {"1 down 67 Ctrl", "press 99", "up 67"}},
        {'7', {}, {"1 down 55 -", "press 55", "up 55"}},
        {VK_F1 + 2, {ssAlt}, {"1 down 114 Alt", "up 114"}},
    };
    for (const Case& c : cases) {
        log.clear();
        test_input::Key(first, c.key, c.shift);
        EXPECT_EQ(log, c.expected) << "key " << c.key;
    }
}

TEST_F(KeyInput, ACharacterOutsideAsciiArrivesInTheAnsiCodePage) {
    test_input::Key(first, 0, {}, '\xE4');  // a-umlaut in 1252
    // Both sides pass a char through to_string, so they agree whether char is signed (-28) or
    // unsigned (228).
    EXPECT_EQ(log, (Log{"press " + std::to_string('\xE4')}));
}

TEST_F(KeyInput, FocusMovesWithSetFocusAndRaisesEnterAndExit) {
    ShowHost();
    first->SetFocus();
    Application->ProcessMessages();
    EXPECT_TRUE(first->Focused());
    EXPECT_EQ(Screen->ActiveControl(), first);
    second->SetFocus();
    Application->ProcessMessages();
    EXPECT_TRUE(second->Focused());
    EXPECT_FALSE(first->Focused());
    // The control that loses the focus is told before the one that gains it.
    EXPECT_EQ(log, (Log{"enter 1", "exit 1", "enter 2"}));
}

TEST_F(KeyInput, AnUnhandledTabMovesTheFocusAHandledOneDoesNot) {
    ShowHost();
    first->SetFocus();
    Application->ProcessMessages();
    log.clear();
    // The same Tab is sent twice: first OnKeyDown zeroes it and the focus stays, then it passes
    // through and reaches the second panel.
    swallow = true;
    test_input::Key(first, VK_TAB);
    EXPECT_TRUE(first->Focused());
    swallow = false;
    test_input::Key(first, VK_TAB);
    Application->ProcessMessages();
    EXPECT_TRUE(second->Focused());
}

TEST_F(KeyInput, CanFocusNeedsVisibleAndEnabledParents) {
    // True although ShowHost was not called: being on screen is not required.
    EXPECT_TRUE(first->CanFocus());
    host->SetEnabled(false);
    EXPECT_FALSE(first->CanFocus());
    // Enabled again so that hiding alone accounts for the next refusal.
    host->SetEnabled(true);
    host->Hide();
    EXPECT_FALSE(first->CanFocus());
}

// ---- Cursors ------------------------------------------------------------------

using Cursors = WindowingTest;

TEST_F(Cursors, ControlsShowStandardAndRegisteredCustomCursors) {
    auto* panel = new TPanel(host);
    panel->SetParent(host);
    QWidget* w = panel->Window()->widget;
    panel->SetCursor(crHandPoint);
    EXPECT_EQ(w->cursor().shape(), Qt::PointingHandCursor);
    panel->SetCursor(crDefault);
    // Without this attribute a Qt widget has no cursor of its own and takes its parent's.
    EXPECT_FALSE(w->testAttribute(Qt::WA_SetCursor));

    // A 32 x 32 cursor: all transparent but a black square at the top left.
    std::vector<unsigned char> andPlane(32 * 4, 0xFF), xorPlane(32 * 4, 0x00);
    // Each row is 32 pixels in 4 bytes, so clearing byte y * 4 clears the 8 leftmost pixels of row
    // y. AND 1 with XOR 0 leaves the screen as it is, and AND 0 with XOR 0 paints black.
    for (int y = 0; y < 8; ++y) andPlane[y * 4] = 0x00;
    HCURSOR c = CreateCursor(3, 4, 32, 32, andPlane.data(), xorPlane.data());
    ASSERT_NE(c, nullptr);
    // Screen holds the cursor from here on and frees it when the slot is emptied, so the test must
    // not destroy it as well.
    Screen->SetCursors(7, c);
    EXPECT_EQ(Screen->Cursors(7), c);
    panel->SetCursor(7);
    EXPECT_EQ(w->cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(w->cursor().hotSpot(), QPoint(3, 4));
    const QImage mask = w->cursor().mask().toImage();
    // In the mask 1 is opaque: pixel 0,0 is in the 8 x 8 square and pixel 20,20 is outside it.
    EXPECT_EQ(mask.pixelIndex(0, 0), 1);
    EXPECT_EQ(mask.pixelIndex(20, 20), 0);
    Screen->SetCursors(7, nullptr);  // frees it
    panel->SetCursor(8);             // never registered: the arrow
    EXPECT_EQ(w->cursor().shape(), Qt::ArrowCursor);
}

// A control may take a custom number before the cursor is registered; the
// shape is looked up again whenever its window is shown.
TEST_F(Cursors, ACursorRegisteredLaterShowsOnceTheWindowIsShown) {
    auto* panel = new TPanel(host);
    panel->SetParent(host);
    QWidget* w = panel->Window()->widget;
    panel->SetCursor(9);
    EXPECT_EQ(w->cursor().shape(), Qt::ArrowCursor);
    // All zeros make a solid black block; only the kind of shape and the hot spot are checked.
    std::vector<unsigned char> andPlane(32 * 4, 0x00), xorPlane(32 * 4, 0x00);
    Screen->SetCursors(9, CreateCursor(1, 2, 32, 32, andPlane.data(), xorPlane.data()));
    ShowHost();
    EXPECT_EQ(w->cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(w->cursor().hotSpot(), QPoint(1, 2));
    // Screen is shared with the other tests, so the slot is emptied again.
    Screen->SetCursors(9, nullptr);
}

TEST_F(Cursors, ScreenCursorOverridesEveryWindowUntilDefault) {
    Screen->SetCursor(crHourGlass);
    // An assertion that stops the test, because the next line follows the pointer.
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // The override holds for the whole application, so leaving it set would also reach later
    // tests.
    Screen->SetCursor(crDefault);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(Screen->PixelsPerInch(), 96);
    EXPECT_GT(Screen->Width(), 0);
}

}  // namespace

namespace {

TEST_F(MouseInput, TheHintOfTheControlUnderTheMouseBecomesTheApplicationsHint) {
    int changes = 0;
    // The handler refers to a local variable while Application lives on, so it has to be removed
    // before the test ends.
    Application->OnHint = [&](TObject*) { ++changes; };
    host->SetHint("host hint");
    test_input::MouseMove(panel, 1, 1);
    EXPECT_EQ(Application->Hint(), "host hint");  // the panel has none of its own
    // The text before the bar is the short hint; the part after it is what Application->Hint()
    // gives.
    panel->SetHint("Zoom|Zoom the page in or out");
    test_input::MouseMove(panel, 2, 2);
    test_input::MouseMove(panel, 3, 3);
    EXPECT_EQ(Application->Hint(), "Zoom the page in or out");
    // One change for the host's hint and one for the panel's; the move from 2,2 to 3,3 finds the
    // same hint and raises none.
    EXPECT_EQ(changes, 2);
    // Both have to be emptied, since a panel without a hint falls back on its parent's.
    host->SetHint("");
    panel->SetHint("");
    test_input::MouseMove(panel, 1, 1);
    EXPECT_EQ(Application->Hint(), "");
    Application->OnHint = nullptr;
}

}  // namespace
