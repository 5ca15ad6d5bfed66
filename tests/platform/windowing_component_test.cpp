#include "windowing_test_util.h"

#include "platform/component.h"

namespace {

// Records its own destruction.
class Probe : public TComponent {
public:
    Probe(TComponent* owner, std::vector<std::string>& log, std::string name)
        : TComponent(owner), log_(log) {
        SetName(std::move(name));
    }
    ~Probe() override { log_.push_back(Name()); }

private:
    std::vector<std::string>& log_;
};

class ProbePanel : public TPanel {
public:
    ProbePanel(TComponent* owner, bool& gone) : TPanel(owner), gone_(gone) {}
    ~ProbePanel() override { gone_ = true; }

private:
    bool& gone_;
};

TEST(ComponentOwnership, OwnerFreesOwnedLastFirstAndAChildLeavesItsOwner) {
    std::vector<std::string> log;
    auto* owner = new Probe(nullptr, log, "owner");
    new Probe(owner, log, "a");
    auto* b = new Probe(owner, log, "b");
    new Probe(owner, log, "c");
    ASSERT_EQ(owner->ComponentCount(), 3);

    delete b;
    EXPECT_EQ(owner->ComponentCount(), 2);
    EXPECT_EQ(owner->Components(0)->Name(), "a");
    EXPECT_EQ(owner->Components(1)->Name(), "c");

    delete owner;
    EXPECT_EQ(log, (std::vector<std::string>{"b", "owner", "c", "a"}));
}

TEST(ComponentOwnership, InsertComponentMovesBetweenOwners) {
    std::vector<std::string> log;
    Probe first(nullptr, log, "first");
    Probe second(nullptr, log, "second");
    auto* child = new Probe(&first, log, "child");
    second.InsertComponent(child);
    EXPECT_EQ(first.ComponentCount(), 0);
    EXPECT_EQ(child->Owner(), &second);
    second.RemoveComponent(child);
    EXPECT_EQ(child->Owner(), nullptr);
    delete child;
}

TEST(ComponentOwnership, FreeAndNilOfAnIdleComponentDeletesAtOnce) {
    std::vector<std::string> log;
    auto* p = new Probe(nullptr, log, "p");
    FreeAndNil(p);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(log, std::vector<std::string>{"p"});
}

using ComponentRelease = WindowingTest;

TEST_F(ComponentRelease, ControlFreedInItsOwnHandlerGoesAfterTheHandlerReturns) {
    bool gone = false;
    auto* panel = new ProbePanel(nullptr, gone);
    panel->SetParent(host);
    panel->SetBounds(10, 10, 50, 50);
    bool goneInsideHandler = true;
    panel->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) {
        panel->Free();
        goneInsideHandler = gone;
    };
    test_input::MouseDown(panel, mbLeft, 5, 5);
    EXPECT_FALSE(goneInsideHandler);
    EXPECT_TRUE(gone);
    EXPECT_EQ(host->ControlCount(), 0);
}

TEST_F(ComponentRelease, ParentFreedInAChildsHandlerWaitsForTheChild) {
    bool parentGone = false;
    bool childGone = false;
    auto* parent = new ProbePanel(nullptr, parentGone);
    parent->SetParent(host);
    auto* child = new ProbePanel(parent, childGone);
    child->SetParent(parent);
    child->SetBounds(0, 0, 20, 20);
    bool seenInside = true;
    child->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) {
        parent->Free();
        seenInside = parentGone || childGone;
        // The control goes off screen at once even though its release waits.
        EXPECT_TRUE(parent->InState(csDestroying));
    };
    test_input::Click(child, mbLeft, 3, 3);
    EXPECT_FALSE(seenInside);
    EXPECT_TRUE(parentGone);
    EXPECT_TRUE(childGone);
}

TEST_F(ComponentRelease, AControlFreedInItsHandlerGetsNoFurtherEvents) {
    bool gone = false;
    auto* panel = new ProbePanel(nullptr, gone);
    panel->SetParent(host);
    panel->SetBounds(0, 0, 30, 30);
    int ups = 0;
    int clicks = 0;
    panel->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) {
        ++ups;
        panel->Free();
    };
    panel->OnClick = [&](TObject*) { ++clicks; };
    test_input::Click(panel, mbLeft, 4, 4);
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(clicks, 0);  // the click after the release found the control going
    EXPECT_TRUE(gone);
}

TEST_F(ComponentRelease, FreeingTheParentFreesItsChildControls) {
    bool childGone = false;
    auto* parent = new TPanel(nullptr);
    parent->SetParent(host);
    auto* child = new ProbePanel(nullptr, childGone);  // no owner: the parent frees it
    child->SetParent(parent);
    parent->Free();
    EXPECT_TRUE(childGone);
    EXPECT_EQ(host->ControlCount(), 0);
}

}  // namespace
