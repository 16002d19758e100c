/*
 * Runs frames of known length and checks the clock against the number of physics steps a counter
 * component received. Game time is real time multiplied by the scale, and physics steps are taken
 * from game time, so scale, step length and the limits on long frames decide how many run.
 */
#include <gmock/gmock.h>

#include "support/engine_fixture.h"

namespace {

struct StepCounter : eng::Component {
  int steps = 0;
  float dt_in_step = 0;
  void fixed_update() override {
    ++steps;
    dt_in_step = engine().time().delta_time();
  }
};

class Clock : public test::EngineTest {
 protected:
  StepCounter& counter = make("c").add_component<StepCounter>();
};

TEST_F(Clock, ScaledAndRealTime) {
  engine.time().set_time_scale(0.5f);
  frames(60);
  EXPECT_NEAR(engine.time().time(), 0.5, 1e-9);
  EXPECT_NEAR(engine.time().unscaled_time(), 1.0, 1e-9);
  EXPECT_NEAR(engine.time().delta_time(), 1.0 / 120, 1e-7);
  EXPECT_NEAR(engine.time().smooth_delta_time(), 1.0 / 120, 1e-6);
  EXPECT_EQ(engine.time().frame_count(), 60u);
  engine.time().set_time_scale(-3);
  // A negative scale is clamped to 0, so time cannot run backwards.
  EXPECT_EQ(engine.time().time_scale(), 0.0f);
}

TEST_F(Clock, PhysicsStepsFollowTheStepAndTheSlowMotion) {
  frames(60);  // one second: 50 steps of 0.02
  EXPECT_EQ(counter.steps, 50);
  EXPECT_FLOAT_EQ(counter.dt_in_step, 0.02f) << "frame time inside a physics step is the step";

  // The kill-shot camera: scale 0.1 and a step of 0.1 x 0.02 keep the
  // number of steps per real second.
  counter.steps = 0;
  engine.time().set_time_scale(0.1f);
  engine.time().set_physics_step(0.1f * 0.02f);
  frames(60);
  // One second at scale 0.1 is 0.1 s of game time, or 50 steps of 0.002 s. The margin of one
  // covers time left over from before and rounding.
  EXPECT_NEAR(counter.steps, 50, 1);
  EXPECT_FLOAT_EQ(counter.dt_in_step, 0.002f);

  // Paused: practically no steps.
  counter.steps = 0;
  engine.time().set_time_scale(0.00001f);
  engine.time().set_physics_step(0.02f);
  // Ten real seconds give only 0.0001 s of game time, far short of one 0.02 s step.
  frames(600);
  EXPECT_EQ(counter.steps, 0);
}

TEST_F(Clock, ALongFrameCountsAsTheMaximumFrameTime) {
  frames(1, 5.0);  // a five-second hitch
  EXPECT_NEAR(engine.time().time(), eng::Time::kDefaultMaxFrameTime, 1e-9);
  EXPECT_EQ(counter.steps, 16);  // 0.333 s at 0.02 s
  counter.steps = 0;
  // The capped 0.333 s would need over 3,000 steps of this length, so the limit on steps takes
  // over.
  engine.time().set_physics_step(0.0001f);
  frames(1, 1.0);
  EXPECT_EQ(counter.steps, eng::Time::kDefaultMaxPhysicsSteps) << "sub-steps are bounded";
}

TEST_F(Clock, TimeSinceLevelLoadRestartsOnLoad) {
  frames(30);
  EXPECT_NEAR(engine.time().time_since_level_load(), 0.5, 1e-9);
  engine.load_scene("Empty");
  // This frame's time still belongs to the old scene; the count restarts with the load.
  frames(1);  // loads at the end of this frame
  EXPECT_NEAR(engine.time().time_since_level_load(), 0.0, 1e-9);
  frames(6);
  EXPECT_NEAR(engine.time().time_since_level_load(), 0.1, 1e-9);
}

}  // namespace
