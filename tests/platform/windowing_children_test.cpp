// Child controls that leave their parent, from the front, the back or the
// middle, freed or kept: the ones that stay keep their order and their tab
// order, a kept one can be placed again or shown on its own, and it outlives
// the parent it left.
#include <string>
#include <vector>

#include "platform/form_widgets.h"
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

TEST_F(ChildrenThatLeave, AControlThatLeftAndIsShownIsAWindowOfItsOwn) {
    auto* panel = new TPanel(host);
    panel->SetParent(host);
    panel->SetBounds(0, 0, 60, 40);
    panel->SetColor(clRed);
    panel->SetBevelOuter(bvNone);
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
    auto* child = new TPanel(nullptr);
    child->SetParent(parent);
    child->SetBounds(10, 10, 50, 30);
    child->SetColor(clBlue);
    child->SetBevelOuter(bvNone);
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

}  // namespace
