// Animator states: transitions by conditions, exit time and from any state,
// play / restart, behaviours told in order, clones that go their own way.
#include <gmock/gmock.h>

#include "engine/anim/animation_clip.h"
#include "engine/anim/animator.h"
#include "support/engine_fixture.h"

namespace {

using eng::Animator;
using eng::AnimatorController;
using eng::ParamType;
using eng::StateInfo;
using ::testing::ElementsAre;

// Writes "<tag>.enter/exit <state> L<layer>" to a shared journal.
struct Journal : eng::StateMachineBehaviour {
  // Not owned. It must be set before a state with this behaviour is entered, and the list must
  // outlive every animator that uses it.
  std::vector<std::string>* out = nullptr;
  void on_state_enter(Animator&, const StateInfo& s, int layer) override {
    out->push_back("enter " + std::string(s.name) + " L" + std::to_string(layer));
  }
  void on_state_exit(Animator&, const StateInfo& s, int layer) override {
    out->push_back("exit " + std::string(s.name) + " L" + std::to_string(layer));
  }
};

// An animal-like controller: Idle <-> Walk on a bool, Attack on an int and
// back at its end, Death from anywhere on a trigger.
std::shared_ptr<AnimatorController> animal(std::vector<std::string>* journal = nullptr) {
  // Builds the controller most of these tests share: parameters first, then the states of layer 0,
  // then the transitions that refer to both by name. Without a journal the states carry no
  // behaviours.
  auto c = std::make_shared<AnimatorController>("Animal");
  c->add_parameter("walk", ParamType::Bool);
  c->add_parameter("speed", ParamType::Float);
  c->add_parameter("ActionIndex", ParamType::Int);
  c->add_parameter("death", ParamType::Trigger);
  // Layer 0 is there from the start; add_layer is needed only for further ones. Idle is added
  // first, and it is the state an animator starts in.
  auto& base = c->layer(0);
  // The addresses are collected while later states are still being added, so this relies on
  // add_state not moving the states already there.
  for (auto* s :
       {&base.add_state("Idle", 1.0f), &base.add_state("Walk", 0.5f), &base.add_state("Run", 0.5f),
        &base.add_state("Attack", 1.0f, false), &base.add_state("Death", 2.0f, false)})
    if (journal) s->add_behaviour<Journal>().out = journal;
  base.add_transition("Idle", "Walk").if_true("walk");
  // The only transition here with a duration. The others switch at once, within a single frame.
  base.add_transition("Walk", "Idle").if_false("walk").with_duration(0.1f);
  // Both speed tests are strict, so a speed of exactly 2 keeps the animal in whichever of Walk and
  // Run it is in.
  base.add_transition("Walk", "Run").greater("speed", 2.0f);
  base.add_transition("Run", "Walk").less("speed", 2.0f);
  base.add_transition("Idle", "Attack").equals("ActionIndex", 3);
  // Has no condition, only the exit time: Attack runs through once and then goes back to Idle.
  base.add_transition("Attack", "Idle").with_exit_time(1.0f);
  base.add_any_state_transition("Death").trigger("death");
  return c;
}

class AnimatorStates : public test::EngineTest {
 protected:
  // Declared before anim, whose controller is given its address.
  std::vector<std::string> journal;
  eng::GameObject& zebra = make("Zebra");
  Animator& anim = zebra.add_component<Animator>(animal(&journal));
};

TEST_F(AnimatorStates, ConditionsOfEachKindMoveBetweenStates) {
  EXPECT_EQ(anim.current_state_name(), "Idle");  // the default before any frame
  frames(1);
  EXPECT_EQ(anim.current_state_name(), "Idle");
  anim.set_bool("walk", true);
  frames(1);
  EXPECT_EQ(anim.current_state_name(), "Walk");
  anim.set_float("speed", 2.0f);  // greater is strict
  frames(1);
  EXPECT_EQ(anim.current_state_name(), "Walk");
  anim.set_float("speed", 2.5f);
  frames(1);
  EXPECT_EQ(anim.current_state_name(), "Run");
  anim.set_float("speed", 1.0f);
  frames(1);
  EXPECT_EQ(anim.current_state_name(), "Walk");

  anim.set_bool("walk", false);  // a 0.1 s blend back to Idle
  // While a blend runs, the current state is still the source and next_state is the destination;
  // they change over only when it ends.
  frames(1);
  EXPECT_TRUE(anim.is_in_transition());
  EXPECT_EQ(anim.current_state_name(), "Walk");
  EXPECT_EQ(anim.next_state().name, "Idle");
  // 0.1 s is six frames; the seventh leaves room for rounding.
  frames(7);
  EXPECT_FALSE(anim.is_in_transition());
  EXPECT_EQ(anim.current_state_name(), "Idle");

  // 2 shows that equals needs the exact value, not merely a non-zero one.
  anim.set_integer("ActionIndex", 2);
  frames(1);
  EXPECT_EQ(anim.current_state_name(), "Idle");
  anim.set_integer("ActionIndex", 3);
  frames(1);
  EXPECT_EQ(anim.current_state_name(), "Attack");
}

TEST_F(AnimatorStates, ExitTimeWaitsForTheEndOfANonLoopingState) {
  // Enters Attack directly and leaves ActionIndex at 0, so that Idle does not send the animator
  // straight back to Attack afterwards.
  anim.play("Attack");
  frames(50);  // 0.83 of its 1 s
  EXPECT_EQ(anim.current_state_name(), "Attack");
  EXPECT_NEAR(anim.normalized_time(), 50.0 / 60.0, 1e-3);
  frames(11);
  EXPECT_EQ(anim.current_state_name(), "Idle");
}

TEST_F(AnimatorStates, ExitTimeOnALoopIsMetOncePerLoop) {
  auto c = std::make_shared<AnimatorController>();
  c->add_parameter("go", ParamType::Bool);
  c->layer(0).add_state("Loop", 1.0f);
  c->layer(0).add_state("Next", 1.0f);
  // Both the flag and the exit time have to be met. Loop lasts 1 s, so its normalized time equals
  // the seconds spent in it.
  c->layer(0).add_transition("Loop", "Next").if_true("go").with_exit_time(0.5f);
  anim.set_controller(c);

  frames(20);  // 0.33
  anim.set_bool("go", true);
  frames(5);  // reaches 0.42: not yet
  EXPECT_EQ(anim.current_state_name(), "Loop");
  // 31 frames in all, about 0.52, so the exit point is passed while the flag is set.
  frames(6);  // passes 0.5
  EXPECT_EQ(anim.current_state_name(), "Next");

  // Passing 0.5 while "go" was false waits a whole loop.
  anim.play("Loop");
  anim.set_bool("go", false);
  frames(40);
  anim.set_bool("go", true);
  frames(40);  // 1.33: 1.5 not reached
  EXPECT_EQ(anim.current_state_name(), "Loop");
  EXPECT_GT(anim.normalized_time(), 1.0f);
  // 95 frames since Loop was played, about 1.58, which passes the exit point of the second round.
  frames(15);
  EXPECT_EQ(anim.current_state_name(), "Next");
}

TEST_F(AnimatorStates, TriggerIsConsumedOnceAndAnyStateDoesNotRestartItsTarget) {
  anim.set_bool("walk", true);
  frames(2);
  anim.set_trigger("death");
  // Idle or Walk makes no difference: the transition holds for any state, and taking it clears the
  // trigger.
  frames(1);
  EXPECT_EQ(anim.current_state_name(), "Death");
  EXPECT_FALSE(anim.get_trigger("death"));  // consumed by the transition
  frames(30);
  anim.set_trigger("death");  // Death -> Death is not allowed: stays pending
  frames(1);
  // 31 frames after the entry in a state of 2 s give about 0.26. Had the second trigger restarted
  // Death, this would be near zero.
  EXPECT_NEAR(anim.normalized_time(), 31.0 / 60.0 / 2.0, 1e-3);
  EXPECT_TRUE(anim.get_trigger("death"));
}

TEST_F(AnimatorStates, PlayRestartAndNormalizedTimePastOne) {
  frames(138);  // 2.3 s in the 1 s looping Idle
  // The time counts whole loops and does not wrap, so 2.3 means the third round.
  EXPECT_NEAR(anim.normalized_time(), 2.3, 1e-3);
  anim.set_bool("walk", true);  // so that Walk stays
  // The arguments after the name are the layer and the normalized start time.
  anim.play("Walk", 0, 0.25f);
  EXPECT_EQ(anim.current_state_name(), "Walk");
  EXPECT_FLOAT_EQ(anim.normalized_time(), 0.25f);
  // 15 frames are half of Walk's 0.5 s, so 0.25 grows to 0.75.
  frames(15);  // 0.25 s of a 0.5 s state
  EXPECT_NEAR(anim.normalized_time(), 0.75, 1e-3);
  anim.restart();
  EXPECT_FLOAT_EQ(anim.normalized_time(), 0.0f);
  EXPECT_EQ(anim.current_state_hash(), Animator::hash("Walk"));

  eng::LogCapture log;
  // An unknown state and a layer that does not exist each give a warning and leave the current
  // state as it was.
  anim.play("Fly");
  anim.play("Walk", 4);
  EXPECT_EQ(anim.current_state_name(), "Walk");
  EXPECT_EQ(log.count(eng::LogLevel::Warning), 2);
}

TEST_F(AnimatorStates, BehavioursHearEnterAndExitInOrder) {
  frames(1);
  anim.set_bool("walk", true);
  frames(1);  // instant: exit, then enter
  anim.set_bool("walk", false);
  frames(1);  // blended: enter the destination now, exit the source at the end
  // "exit Walk" is still missing here, because Walk goes on playing until the blend is over.
  EXPECT_THAT(journal,
              ElementsAre("enter Idle L0", "exit Idle L0", "enter Walk L0", "enter Idle L0"));
  frames(7);
  EXPECT_EQ(journal.back(), "exit Walk L0");
  journal.clear();
  // Restarting counts as leaving and entering the same state, so its behaviours hear both.
  anim.restart();
  EXPECT_THAT(journal, ElementsAre("exit Idle L0", "enter Idle L0"));
}

TEST_F(AnimatorStates, EnteredEventLetsAComponentReact) {
  std::vector<std::string> entered;
  anim.state_entered.subscribe(
      [&](const StateInfo& s, int) { entered.push_back(std::string(s.name)); });
  anim.set_trigger("death");
  // The subscription comes after the component was added, yet Idle is still reported. The default
  // state is thus entered during the first frame, not on construction.
  frames(2);
  EXPECT_THAT(entered, ElementsAre("Idle", "Death"));
}

// The copy shares the controller but starts from the original's current state and parameter
// values. After that, a trigger set on one does not reach the other.
TEST_F(AnimatorStates, ClonesKeepTheirOwnParametersStateAndBehaviours) {
  anim.set_bool("walk", true);
  frames(3);
  auto& copy = engine.instantiate(zebra);
  auto* twin = copy.get_component<Animator>();
  ASSERT_NE(twin, nullptr);
  EXPECT_EQ(twin->controller(), anim.controller());
  EXPECT_EQ(twin->current_state_name(), "Walk");
  EXPECT_TRUE(twin->get_bool("walk"));

  journal.clear();
  twin->set_trigger("death");
  frames(1);
  EXPECT_EQ(twin->current_state_name(), "Death");
  EXPECT_EQ(anim.current_state_name(), "Walk");
  EXPECT_FALSE(anim.get_trigger("death"));
  // The copy's behaviours write to the same journal (the pointer was copied).
  EXPECT_THAT(journal, ElementsAre("exit Walk L0", "enter Death L0"));
}

TEST_F(AnimatorStates, ScaledTimeNearlyFreezesUnscaledDoesNot) {
  // Built without a journal, so this second animator needs no list. Its sixty unscaled frames are
  // one full round of the 1 s Idle, while the scaled one hardly moves.
  auto& other = make("Menu").add_component<Animator>(animal());
  other.set_update_mode(eng::AnimatorUpdateMode::Unscaled);
  engine.time().set_time_scale(0.00001f);
  frames(60);
  EXPECT_LT(anim.normalized_time(), 1e-4f);
  EXPECT_NEAR(other.normalized_time(), 1.0, 1e-3);
}

TEST_F(AnimatorStates, DisabledOrSlowedAnimatorAdvancesAccordingly) {
  anim.set_enabled(false);
  // A disabled animator still stores the value but takes no transition and lets no time pass.
  anim.set_bool("walk", true);
  frames(30);
  EXPECT_EQ(anim.current_state_name(), "Idle");
  EXPECT_FLOAT_EQ(anim.normalized_time(), 0.0f);
  anim.set_enabled(true);
  // Has to be undone before the next frame, or Idle would leave for Walk and the time measured
  // would be Walk's.
  anim.set_bool("walk", false);
  anim.set_speed(0.5f);
  // One second at half speed is half of Idle's 1 s.
  frames(60);
  EXPECT_NEAR(anim.normalized_time(), 0.5, 1e-3);
}

TEST_F(AnimatorStates, SecondLayerRunsOnItsOwn) {
  auto c = animal();
  // The new layer has its own states, weight and time. Its first state would be the default, so
  // Sniper is started by hand with the layer's index.
  auto& head = c->add_layer("Head", 0.5f);
  head.add_state("Rest", 1.0f);
  head.add_state("Sniper", 0.5f, false);
  anim.set_controller(c);
  anim.play("Sniper", 1);
  // 0.1 s is a fifth of Sniper's 0.5 s, and layer 0 stays in Idle meanwhile.
  frames(6);
  EXPECT_EQ(anim.current_state_name(1), "Sniper");
  EXPECT_EQ(anim.current_state_name(0), "Idle");
  EXPECT_NEAR(anim.normalized_time(1), 0.2, 1e-3);
  EXPECT_FLOAT_EQ(anim.layer_weight(1), 0.5f);
}

TEST_F(AnimatorStates, StateMotionsDriveTheirClipsAndBlendAcrossATransition) {
  // Makes a clip that holds x at one value, so the position read later depends only on how the two
  // states are weighted, not on their time.
  auto hold_x = [](float x) {
    auto clip = std::make_shared<eng::AnimationClip>();
    clip->add_curve("", eng::ClipChannel::LocalPositionX, eng::AnimationCurve::linear(0, x, 1, x));
    return clip;
  };
  auto c = std::make_shared<AnimatorController>();
  c->add_parameter("DriveCar", ParamType::Bool);
  c->layer(0).add_state("Stand").set_motion(hold_x(0.0f));
  c->layer(0).add_state("Drive Car").set_motion(hold_x(10.0f));
  c->layer(0).add_transition("Stand", "Drive Car").if_true("DriveCar").with_duration(0.5f);
  anim.set_controller(c);
  frames(1);
  anim.set_bool("DriveCar", true);
  // Kept apart from the next line because this frame only begins the blend; the 15 after it are
  // 0.25 s of 0.5 s, half of the way from 0 to 10.
  frames(1);  // the blend starts
  frames(15);
  EXPECT_NEAR(zebra.transform().local_position().x, 5.0f, 1e-2);
  // 31 frames of blending, one more than it needs, so only the Drive Car clip is left to set x.
  frames(16);
  EXPECT_FALSE(anim.is_in_transition());
  EXPECT_NEAR(zebra.transform().local_position().x, 10.0f, 1e-4);
}

}  // namespace
