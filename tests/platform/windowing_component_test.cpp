#include "platform/runtime/component.h"
#include "windowing_test_util.h"

namespace {

// Records its own destruction.
class Probe : public TComponent {
  public:
    // The log is held by reference and must outlive the probe, so the tests declare it before any
    // probe on the stack.
    Probe(TComponent* owner, std::vector<std::string>& log, std::string name)
        : TComponent(owner), log_(log) {
        SetName(std::move(name));
    }
    // Runs while the base part is still whole, so Name() is valid, and before the base destructor
    // frees what is owned: an owner is logged ahead of its components.
    ~Probe() override { log_.push_back(Name()); }

  private:
    std::vector<std::string>& log_;
};

class ProbePanel : public TPanel {
  public:
    // The flag is only ever set to true, so the caller has to start it as false.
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
    // No owner is left to free the child, so the test does.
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
    // Starts as true so that the test also fails if the handler never runs.
    bool goneInsideHandler = true;
    panel->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) {
        // The panel's own mouse dispatch is still on the stack here, so the release has to wait
        // until that call has unwound.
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
        // The running handler belongs to the child, which goes with its parent, so freeing the
        // parent has to wait as well.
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
        // For a left release OnMouseUp comes before OnClick, so a click is still due when the
        // panel is freed.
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
    // No handler is running, so the child is gone as soon as Free returns.
    parent->Free();
    EXPECT_TRUE(childGone);
    EXPECT_EQ(host->ControlCount(), 0);
}

}  // namespace

namespace {

constexpr UINT WM_STEP = WM_USER + 102;

// A panel that runs a message loop inside its mouse handler, as the viewer's
// auto-scroll does, and whose posted step message frees it.
class LoopingPanel : public ProbePanel {
  public:
    LoopingPanel(TComponent* owner, bool& gone, bool& survived)
        : ProbePanel(owner, gone), goneFlag(gone), survivedLoop(survived) {}
    // A second reference to the caller's flag, because the one in ProbePanel is private.
    bool& goneFlag;
    bool stepped = false;
    bool& survivedLoop;

    void WndProc(TMessage& m) override {
        if (m.Msg == WM_STEP) {
            // Set before Free so that MouseDown, further up the stack, can tell that the message
            // did arrive.
            stepped = true;
            Free();  // the mouse handler below is still running
            return;
        }
        ProbePanel::WndProc(m);
    }

  protected:
    void MouseDown(TMouseButton, TShiftState, int, int) override {
        // Only queued here; it is delivered by the loop below, while this handler is still
        // running.
        PostMessage(Handle(), WM_STEP, 0, 0);
        // Once a pass has delivered the step message, the passes left over give a pending release
        // the chance to come too early.
        for (int i = 0; i < 4; ++i) Application->ProcessMessages();
        // Still here (ASan would object otherwise), marked as going.
        survivedLoop = stepped && InState(csDestroying) && !goneFlag;
    }
};

TEST_F(ComponentRelease, AControlFreedInsideANestedLoopOfItsHandlerWaitsForTheOuterHandler) {
    bool gone = false;
    bool survived = false;
    auto* panel = new LoopingPanel(nullptr, gone, survived);
    panel->SetParent(host);
    // MouseDown runs the loop; the step message frees the panel inside it.
    test_input::MouseDown(panel, mbLeft, 1, 1);
    EXPECT_TRUE(survived);
    EXPECT_TRUE(gone);
}

class TerminatingPanel : public TPanel {
  public:
    using TPanel::TPanel;
    void WndProc(TMessage& m) override {
        // The message still goes on to the base class.
        if (m.Msg == WM_CLOSE) Application->Terminate();
        TPanel::WndProc(m);
    }
};

TEST_F(ComponentRelease, TerminateEndsRun) {
    auto* panel = new TerminatingPanel(host);
    // Posted before Run, which blocks: with nothing in the queue to end it, the test would hang.
    PostMessage(panel->Handle(), WM_CLOSE, 0, 0);
    Application->Run();  // waits for messages until the posted one terminates it
    EXPECT_TRUE(Application->Terminated());
}

}  // namespace
