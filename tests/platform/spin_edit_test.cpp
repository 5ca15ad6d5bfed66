#include "platform/windowing/spin_edit.h"

#include "windowing_test_util.h"

namespace {

class SpinEditTest : public WindowingTest {
  protected:
    void SetUp() override {
        WindowingTest::SetUp();
        spin = new TSpinEdit(host);
        spin->SetParent(host);
        spin->SetBounds(10, 10, 120, 24);
        spin->OnKeyDown = [this](TObject*, uint16_t& key, TShiftState) {
            // The key is noted before it may be set to 0, so a key that is taken away still
            // appears in the list.
            keys.push_back(key);
            if (key == swallow) key = 0;
        };
    }
    // Focus in the box and its text selected, as a user who tabbed there.
    void Focus() {
        // The window is shown before the focus is set, and pending messages are handled before the
        // selection is made.
        ShowHost();
        spin->SetFocus();
        Application->ProcessMessages();
        spin->SelectAll();
    }
    void Type(const std::string& text) {
        for (char c : text) {
            // Key codes of digits and letters equal their upper-case ASCII codes, so 'x' is sent
            // as 'X'. Another character, such as '-', goes with key 0 and is known by its
            // character alone.
            uint16_t key = 0;
            if (c >= '0' && c <= '9') key = static_cast<uint16_t>(c);
            if (c >= 'a' && c <= 'z') key = static_cast<uint16_t>(c - 'a' + 'A');
            test_input::Key(spin, key, {}, c);
        }
    }

    TSpinEdit* spin = nullptr;
    std::vector<uint16_t> keys;
    // Zero takes nothing away: it could match just a key that is 0 already.
    uint16_t swallow = 0;
};

TEST_F(SpinEditTest, StartsAtZeroInZeroToHundredAndKeepsSetValuesInside) {
    EXPECT_EQ(spin->MinValue(), 0);
    EXPECT_EQ(spin->MaxValue(), 100);
    EXPECT_EQ(spin->Value(), 0);
    EXPECT_EQ(spin->Text(), "0");
    EXPECT_TRUE(spin->TabStop());
    spin->SetMinValue(1);
    spin->SetMaxValue(7);
    struct Case {
        int set, value;
    } cases[] = {{5, 5}, {7, 7}, {8, 7}, {1000000, 7}, {1, 1}, {0, 1}, {-3, 1}};
    for (const Case& c : cases) {
        spin->SetValue(c.set);
        EXPECT_EQ(spin->Value(), c.value) << c.set;
        EXPECT_EQ(spin->Text(), std::to_string(c.value));
    }
    // A maximum below the minimum counts as the minimum.
    spin->SetMaxValue(0);
    // With minimum 1 and maximum 0 the range shrinks to the single value 1.
    spin->SetValue(5);
    EXPECT_EQ(spin->Value(), 1);
}

TEST_F(SpinEditTest, TypedDigitsAreTheValueBroughtIntoTheRange) {
    spin->SetMinValue(1);
    spin->SetMaxValue(20);
    Focus();
    struct Case {
        const char* typed;
        const char* text;
        int value;
    } cases[] = {
        {"12", "12", 12},
        {"99", "99", 20},  // beyond the range: taken as the greatest
        {"0", "0", 1},     // below it: the least
        {"4x-", "4", 4},   // what is no digit does not enter
        {"99999999999", "9999999999", 20},
    };
    // The text keeps what was typed while the value is limited: "0" stays visible and counts as 1.
    // In the last case one digit is refused, and the 9999999999 that remains is still more than a
    // 32-bit int holds, yet must count as 20.
    for (const Case& c : cases) {
        spin->SetValue(1);
        // With the text selected, the first typed digit replaces the 1 instead of following it.
        spin->SelectAll();
        Type(c.typed);
        EXPECT_EQ(spin->Text(), c.text) << c.typed;
        EXPECT_EQ(spin->Value(), c.value) << c.typed;
    }
    // An emptied box holds no number: the least value.
    spin->SelectAll();
    test_input::Key(spin, VK_BACK);
    EXPECT_EQ(spin->Text(), "");
    EXPECT_EQ(spin->Value(), 1);
}

TEST_F(SpinEditTest, SelectAllLetsTheNextDigitReplaceTheText) {
    spin->SetValue(3);
    Focus();
    EXPECT_EQ(spin->SelText(), "3");
    Type("5");
    EXPECT_EQ(spin->Value(), 5);
    // Without a selection a digit goes after the caret.
    Type("1");
    EXPECT_EQ(spin->Value(), 51);
}

TEST_F(SpinEditTest, KeysReachOnKeyDownFirstAndAHandlerMayTakeThem) {
    spin->SetValue(10);
    Focus();
    test_input::Key(spin, VK_UP);
    EXPECT_EQ(spin->Value(), 11);
    test_input::Key(spin, VK_DOWN);
    test_input::Key(spin, VK_DOWN);
    EXPECT_EQ(spin->Value(), 9);
    EXPECT_EQ(keys, (std::vector<uint16_t>{VK_UP, VK_DOWN, VK_DOWN}));
    swallow = VK_UP;
    test_input::Key(spin, VK_UP);
    // The handler set the key to 0, so the box did not count up.
    EXPECT_EQ(spin->Value(), 9);
    swallow = VK_RETURN;
    test_input::Key(spin, VK_RETURN);
    EXPECT_EQ(keys.back(), VK_RETURN);
    EXPECT_EQ(spin->Value(), 9);
}

TEST_F(SpinEditTest, FocusRaisesOnEnterAndOnExit) {
    auto* other = new TSpinEdit(host);
    other->SetParent(host);
    other->SetBounds(10, 50, 120, 24);
    std::vector<std::string> log;
    spin->OnEnter = [&](TObject*) { log.push_back("enter"); };
    spin->OnExit = [&](TObject*) { log.push_back("exit"); };
    ShowHost();
    spin->SetFocus();
    Application->ProcessMessages();
    // OnEnter and OnExit are checked once the messages of each focus change have been handled; the
    // second box is there to take the focus away.
    EXPECT_TRUE(spin->Focused());
    other->SetFocus();
    Application->ProcessMessages();
    EXPECT_EQ(log, (std::vector<std::string>{"enter", "exit"}));
}

}  // namespace
