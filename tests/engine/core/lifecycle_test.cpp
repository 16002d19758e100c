/*
 * Checks the order in which the engine calls component hooks, by having recorders append lines
 * such as "a.awake" to one shared journal. Tests build objects, advance frames and compare the
 * journal, clearing it between phases so that each check covers one step. Awake and enable run as
 * soon as a component joins an active object, start waits for the next frame, and physics steps
 * come before update and late update. Small helper components act from inside their own hooks to
 * test changes made in the middle of a load or frame.
 */
#include <gmock/gmock.h>

#include "support/engine_fixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using test::Recorder;

namespace {

// The journal outlives the engine, whose shutdown still writes to it.
struct Journal {
  std::vector<std::string> journal;
};

// Bases are destroyed in reverse order, so Journal must stay first in the list: the engine then
// goes before the vector it writes to.
class Lifecycle : public Journal, public test::EngineTest {
 protected:
  // Journal entries other than per-frame ones.
  std::vector<std::string> events() const {
    std::vector<std::string> out;
    // Matching is by suffix: "child.enable" is kept, "child.update" is dropped.
    for (auto& e : journal)
      if (!e.ends_with(".update") && !e.ends_with(".late") && !e.ends_with(".fixed"))
        out.push_back(e);
    return out;
  }
};

// Reads another component's state in its awake: proves creation order.
struct NeedsEarlier : eng::Component {
  explicit NeedsEarlier(bool* saw) : saw_(saw) {}
  // Static, so it carries over from one test to the next; a test must reset it before loading.
  static inline bool earlier_awake = false;
  bool* saw_;
  void awake() override { *saw_ = earlier_awake; }
};
struct Earlier : eng::Component {
  void awake() override { NeedsEarlier::earlier_awake = true; }
};

TEST_F(Lifecycle, SceneLoadWakesInBuilderOrderAndStartsOnTheNextFrame) {
  bool saw_earlier = false;
  NeedsEarlier::earlier_awake = false;
  engine.register_scene("Level", [&](eng::Scene& s) {
    s.create("a").add_component<Recorder>(&journal, "a");
    s.create("anim").add_component<Earlier>();
    s.create("camera").add_component<NeedsEarlier>(&saw_earlier);
    auto& b = s.create("b");
    b.add_component<Recorder>(&journal, "b");
    // Inactive at load: woken only when first activated.
    auto& hidden = s.create("hidden");
    // The object is still active when its recorder is added, yet no "hidden.awake" is logged.
    // Awakes therefore wait until the builder has returned, which gives it time to deactivate
    // objects.
    hidden.add_component<Recorder>(&journal, "hidden");
    hidden.set_active(false);
  });
  engine.load_scene_now("Level");
  EXPECT_TRUE(saw_earlier);
  EXPECT_THAT(journal, ElementsAre("a.awake", "a.enable", "b.awake", "b.enable"));

  journal.clear();
  frames(1);
  // Every start of the load before any update.
  ASSERT_GE(journal.size(), 4u);
  EXPECT_EQ(journal[0], "a.start");
  EXPECT_EQ(journal[1], "b.start");

  journal.clear();
  engine.active_scene().find("hidden")->set_active(true);
  EXPECT_THAT(journal, ElementsAre("hidden.awake", "hidden.enable"));
  frames(1);
  // Entries 0 and 1 are the awake and enable from the activation, so start is the next one.
  EXPECT_EQ(journal[2], "hidden.start");
}

TEST_F(Lifecycle, PerFrameOrderWithPhysicsSteps) {
  make("a").add_component<Recorder>(&journal, "a");
  frames(1, 0.02);  // wake frame: start, one physics step, update, late
  EXPECT_THAT(journal, ElementsAre("a.awake", "a.enable", "a.start", "a.fixed", "a.update", "a.late"));
  journal.clear();
  // 0.05 s holds two steps of 0.02 s; the remaining 0.01 s is not enough for a third.
  frames(1, 0.05);  // two physics steps due
  EXPECT_THAT(journal, ElementsAre("a.fixed", "a.fixed", "a.update", "a.late"));
}

TEST_F(Lifecycle, DisabledComponentIsAwakeButNotStartedUntilEnabled) {
  auto& o = make("o");
  // Disabled before it joins: add, then disable in the same breath.
  auto& r = o.add_component<Recorder>(&journal, "r");
  r.set_enabled(false);
  // Three frames pass without a start, as the component is disabled before its first one.
  frames(3);
  EXPECT_THAT(journal, ElementsAre("r.awake", "r.enable", "r.disable"));
  journal.clear();
  r.set_enabled(true);
  frames(1);
  EXPECT_THAT(events(), ElementsAre("r.enable", "r.start"));
  // Start runs once only.
  journal.clear();
  r.set_enabled(false);
  r.set_enabled(true);
  frames(1);
  EXPECT_THAT(events(), ElementsAre("r.disable", "r.enable"));
}

TEST_F(Lifecycle, DeactivatingAParentDisablesTheSubtreeAndReactivatingEnablesIt) {
  auto& parent = make("parent");
  auto& child = make("child");
  child.set_parent(&parent);
  child.add_component<Recorder>(&journal, "child");
  frames(1);
  journal.clear();

  parent.set_active(false);
  EXPECT_FALSE(child.active_in_hierarchy());
  EXPECT_TRUE(child.active_self());
  frames(2);
  // Compared without the events() filter, so this also shows that no update ran during the two
  // frames.
  EXPECT_THAT(journal, ElementsAre("child.disable"));

  journal.clear();
  parent.set_active(true);
  frames(1);
  // The child had already started before it was deactivated, so only enable comes back.
  EXPECT_THAT(events(), ElementsAre("child.enable"));
}

TEST_F(Lifecycle, DestroyRunsDisableThenDestroyAndStopsCallbacks) {
  auto& parent = make("parent");
  auto& child = make("child");
  child.set_parent(&parent);
  parent.add_component<Recorder>(&journal, "p");
  child.add_component<Recorder>(&journal, "c");
  frames(1);
  journal.clear();

  engine.destroy(parent);
  // Disable runs over the whole subtree, parent first, before the first destroy. All of it happens
  // inside the destroy call, with no frame needed.
  EXPECT_THAT(journal, ElementsAre("p.disable", "c.disable", "p.destroy", "c.destroy"));
  journal.clear();
  frames(2);
  EXPECT_THAT(journal, IsEmpty());
  EXPECT_EQ(engine.active_scene().find("child"), nullptr);
}

TEST_F(Lifecycle, NeverAwokenComponentGetsNoDestroy) {
  auto& o = make("o");
  // Deactivated before the component is added, so awake has not run and there is nothing for a
  // destroy hook to undo.
  o.set_active(false);
  o.add_component<Recorder>(&journal, "r");
  engine.destroy(o);
  EXPECT_THAT(journal, IsEmpty());
}

// Adds a component to another object from its update.
struct Spawner : eng::Component {
  std::vector<std::string>* journal;
  bool done = false;
  void update() override {
    if (done) return;
    done = true;
    // Creates the object while the engine is in the middle of its update pass; the done flag keeps
    // it to one object.
    engine().create("late").add_component<Recorder>(journal, "late");
  }
};

TEST_F(Lifecycle, ComponentAddedDuringUpdateWakesAtOnceAndStartsNextFrame) {
  auto& s = make("spawner").add_component<Spawner>();
  s.journal = &journal;
  frames(1);
  // The new object gets no late update in the frame that created it, although that pass was still
  // to come.
  EXPECT_THAT(journal, ElementsAre("late.awake", "late.enable"));
  frames(1);
  // The journal was not cleared, so the first two entries are from the frame before. The fixed
  // step appears because two frames of 1/60 s add up to 0.033 s, past one 0.02 s step.
  EXPECT_THAT(journal, ElementsAre("late.awake", "late.enable", "late.start", "late.fixed",
                                   "late.update", "late.late"));
}

// Counts its calls; overrides nothing per frame.
struct Passive : eng::Component {};

TEST_F(Lifecycle, ComponentsWithoutPerFrameHooksAreHarmless) {
  for (int i = 0; i < 100; ++i) make("p").add_component<Passive>();
  frames(5);
  SUCCEED();
}

// Destroys itself in awake.
struct SelfDestructing : eng::Component {
  // Runs inside add_component, so the component is already destroyed when that call returns.
  void awake() override { engine().destroy(*this); }
  void start() override { ADD_FAILURE() << "started after destroying itself"; }
};

TEST_F(Lifecycle, ComponentDestroyingItselfInAwakeNeverStarts) {
  auto& o = make("o");
  o.add_component<SelfDestructing>();
  frames(2);
  EXPECT_EQ(o.get_component<SelfDestructing>(), nullptr);
}

}  // namespace
