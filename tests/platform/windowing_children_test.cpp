// Child controls that leave their parent, from the front, the back or the
// middle, freed or kept: the ones that stay keep their order and their tab
// order, a kept one can be placed again or shown on its own, and it outlives
// the parent it left.
#include <string>
#include <vector>

#include "platform/windowing/form_widgets.h"
#include "windowing_test_util.h"

namespace {

class ChildrenThatLeave : public WindowingTest {
  protected:
    // A row of edit fields in the host, named by their number.
    void MakeFields(int count) {
        for (int i = 0; i < count; ++i) {
            auto* edit = new TEdit(host);
            edit->SetParent(host);
            edit->SetBounds(10 + 40 * i, 10, 35, 20);
            edit->SetName("e" + std::to_string(i));
            fields.push_back(edit);
        }
    }

    // A plain coloured panel placed in a parent.
    static TPanel* ColouredPanel(TComponent* owner, TWinControl* parent, TRect r, TColor color) {
        auto* panel = new TPanel(owner);
        panel->SetParent(parent);
        panel->SetBounds(r.Left, r.Top, r.Width(), r.Height());
        panel->SetColor(color);
        panel->SetBevelOuter(bvNone);
        return panel;
    }

    std::vector<std::string> ChildNames() const {
        std::vector<std::string> names;
        for (int i = 0; i < host->ControlCount(); ++i) names.push_back(host->Controls(i)->Name());
        return names;
    }

    // The fields the focus visits with Tab, starting at first (which is included).
    std::vector<std::string> TabOrderFrom(TEdit* first, int steps) {
        first->SetFocus();
        Application->ProcessMessages();
        std::vector<std::string> visited;
        for (int i = 0; i < steps; ++i) {
            TWinControl* focused = nullptr;
            for (TEdit* e : fields)
                if (e != nullptr && e->Focused()) focused = e;
            if (focused == nullptr) break;
            visited.push_back(focused->Name());
            test_input::Key(focused, VK_TAB);
            Application->ProcessMessages();
        }
        return visited;
    }

    void Free(int index) {
        delete fields[static_cast<size_t>(index)];
        fields[static_cast<size_t>(index)] = nullptr;
    }

    std::vector<TEdit*> fields;
};

TEST_F(ChildrenThatLeave, TheOnesThatStayKeepTheirOrderAndTheirTabOrder) {
    MakeFields(8);
    ShowHost();
    // From the front and the back, as a page and a window free theirs, and
    // from the middle; one of them leaves but lives on.
    fields[0]->SetParent(nullptr);
    Free(0);
    Free(7);
    fields[3]->SetParent(nullptr);
    Free(5);
    EXPECT_EQ(ChildNames(), (std::vector<std::string>{"e1", "e2", "e4", "e6"}));
    EXPECT_FALSE(fields[3]->Showing());
    EXPECT_EQ(TabOrderFrom(fields[1], 5), (std::vector<std::string>{"e1", "e2", "e4", "e6", "e1"}));
}

TEST_F(ChildrenThatLeave, AControlPlacedAgainComesLastInTheTabOrder) {
    MakeFields(3);
    ShowHost();
    fields[1]->SetParent(nullptr);
    fields[1]->SetParent(host);
    EXPECT_TRUE(fields[1]->Showing());
    EXPECT_EQ(ChildNames(), (std::vector<std::string>{"e0", "e2", "e1"}));
    EXPECT_EQ(TabOrderFrom(fields[0], 4), (std::vector<std::string>{"e0", "e2", "e1", "e0"}));
}

TEST_F(ChildrenThatLeave, AControlMadeLaterTakesItsTurnAfterTheOneItFollows) {
    MakeFields(3);
    ShowHost();
    auto* late = new TEdit(host);
    late->SetParent(host);
    late->SetBounds(10, 40, 35, 20);
    late->SetName("late");
    fields.push_back(late);
    late->FollowInTabOrder(*fields[0]);
    EXPECT_EQ(TabOrderFrom(fields[0], 5),
              (std::vector<std::string>{"e0", "late", "e1", "e2", "e0"}));
    // After the last one it comes last; one of another window stays apart.
    late->FollowInTabOrder(*fields[2]);
    TEdit elsewhere(nullptr);
    late->FollowInTabOrder(elsewhere);
    EXPECT_EQ(TabOrderFrom(fields[0], 5),
              (std::vector<std::string>{"e0", "e1", "e2", "late", "e0"}));
}

TEST_F(ChildrenThatLeave, AControlThatLeftAndIsShownIsAWindowOfItsOwn) {
    auto* panel = ColouredPanel(host, host, Rect(0, 0, 60, 40), clRed);
    panel->SetParent(nullptr);
    EXPECT_FALSE(panel->Showing());
    panel->Show();
    Application->ProcessMessages();
    // The host was never shown: what shows now is the panel alone.
    EXPECT_TRUE(panel->Showing());
    EXPECT_FALSE(host->Showing());
    EXPECT_EQ(test_input::ShownPixel(panel, 30, 20), clRed);
    delete panel;
}

TEST_F(ChildrenThatLeave, AControlThatLeftOutlivesItsOldParent) {
    auto* parent = new TPanel(nullptr);
    parent->SetParent(host);
    parent->SetBounds(0, 0, 200, 100);
    auto* child = ColouredPanel(nullptr, parent, Rect(10, 10, 60, 40), clBlue);
    child->SetParent(nullptr);
    delete parent;
    // Still whole: it goes into another parent and paints there.
    child->SetParent(host);
    child->SetBounds(100, 100, 50, 30);
    ShowHost();
    EXPECT_TRUE(child->Showing());
    EXPECT_EQ(test_input::ShownPixel(host, 120, 110), clBlue);
    delete child;
}

TEST_F(ChildrenThatLeave, FieldsFreedBeforeTheEventLoopRanOrInsideAHandlerGoWithoutATrace) {
    // Made and freed before any event is handled, as when a page is left at
    // once; then freed inside a click on another control, whose widgets wait
    // for the event loop while their parent may go first.
    auto* button = new TPanel(host);
    button->SetParent(host);
    button->SetBounds(300, 200, 40, 40);
    MakeFields(50);
    for (int i = 0; i < 25; ++i) {
        fields[static_cast<size_t>(i)]->SetParent(nullptr);
        Free(i);
    }
    EXPECT_EQ(host->ControlCount(), 26);
    ShowHost();
    button->OnClick = [&](TObject*) {
        for (int i = 25; i < 50; ++i) {
            fields[static_cast<size_t>(i)]->SetParent(nullptr);
            Free(i);
        }
    };
    test_input::Click(button, mbLeft, 5, 5);
    EXPECT_EQ(host->ControlCount(), 1);
    // A new field takes the focus and types as the old ones did.
    auto* edit = new TEdit(host);
    edit->SetParent(host);
    edit->SetBounds(10, 10, 80, 20);
    edit->SetFocus();
    Application->ProcessMessages();
    test_input::Key(edit, 'A');
    EXPECT_EQ(edit->Text(), "a");
}

TEST_F(ChildrenThatLeave, AFocusedFieldThatLeavesTakesTheFocusWithItInsteadOfHandingItOn) {
    MakeFields(3);
    std::vector<std::string> entered;
    for (TEdit* e : fields) e->OnEnter = [&entered, e](TObject*) { entered.push_back(e->Name()); };
    ShowHost();
    fields[0]->SetFocus();
    Application->ProcessMessages();
    ASSERT_TRUE(fields[0]->Focused());
    entered.clear();
    fields[0]->SetParent(nullptr);
    Free(0);
    Application->ProcessMessages();
    EXPECT_TRUE(entered.empty());
    EXPECT_FALSE(fields[1]->Focused());
    // Freed while focused, the same.
    fields[1]->SetFocus();
    Application->ProcessMessages();
    entered.clear();
    Free(1);
    Application->ProcessMessages();
    EXPECT_TRUE(entered.empty());
    EXPECT_FALSE(fields[2]->Focused());
}

// Children without area or wholly outside their parent are kept off the
// screen, and still take their turn in the tab order.
using ChildrenOutsideTheirParent = ChildrenThatLeave;

TEST_F(ChildrenOutsideTheirParent, ShowWhenTheyOrTheParentMoveSoThatTheyMeet) {
    MakeFields(3);
    ShowHost();
    fields[1]->SetTop(-100);
    fields[2]->SetLeft(400);
    EXPECT_TRUE(fields[0]->Showing());
    for (int i : {1, 2}) {
        EXPECT_TRUE(fields[static_cast<size_t>(i)]->Visible()) << i;
        EXPECT_FALSE(fields[static_cast<size_t>(i)]->Showing()) << i;
    }
    fields[1]->SetTop(10);
    EXPECT_TRUE(fields[1]->Showing());
    // The parent grows over the second.
    host->SetWidth(500);
    EXPECT_TRUE(fields[2]->Showing());
    // Without area, nothing shows (the first field may hold the window's focus).
    fields[2]->SetWidth(0);
    EXPECT_FALSE(fields[2]->Showing());
    // Hidden by the program, a field stays hidden wherever it goes.
    fields[1]->Hide();
    fields[1]->SetTop(20);
    EXPECT_FALSE(fields[1]->Showing());
}

TEST_F(ChildrenOutsideTheirParent, TabAndSetFocusReachThemAndTheFocusedOneStays) {
    MakeFields(4);
    ShowHost();
    fields[1]->SetLeft(-4000);
    fields[2]->SetLeft(-4000);
    EXPECT_EQ(TabOrderFrom(fields[0], 5), (std::vector<std::string>{"e0", "e1", "e2", "e3", "e0"}));
    // Backwards too.
    fields[3]->SetFocus();
    Application->ProcessMessages();
    test_input::Key(fields[3], VK_TAB, TShiftState{ssShift});
    Application->ProcessMessages();
    EXPECT_TRUE(fields[2]->Focused());
    // The focused field stays on while it moves outside; the others go off.
    fields[2]->SetTop(-500);
    EXPECT_TRUE(fields[2]->Focused());
    EXPECT_TRUE(fields[2]->Showing());
    fields[0]->SetTop(-500);
    EXPECT_FALSE(fields[0]->Showing());
    fields[0]->SetFocus();
    Application->ProcessMessages();
    EXPECT_TRUE(fields[0]->Focused());
}

}  // namespace
