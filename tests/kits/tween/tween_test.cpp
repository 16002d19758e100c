/*
 * Runs tween routines on a host component and steps the engine to see where the target is midway
 * and at the end. Progress follows game time, so the time scale stretches a tween, and a finished
 * or orphaned one must stop running on its host. The easing curves are checked directly, without
 * an engine.
 */
#include <gtest/gtest.h>

#include "engine/math/math.h"
#include "kits/tween/tween.h"
#include "support/engine_fixture.h"

namespace {

// Empty on purpose: it exists to own the routines, apart from the camera they move.
struct Host : eng::Component {};

class Tween : public test::EngineTest {
 protected:
  Host& host = make("host").add_component<Host>();
  eng::GameObject& camera = make("camera");
};

TEST_F(Tween, LookAtEndsFacingThePointAfterItsDurationInGameTime) {
  glm::vec3 point{10, 0, 0};
  auto h = host.start_routine(kit::tween::look_at(camera, point, 0.5f));
  EXPECT_TRUE(eng::approximately(camera.transform().forward(), {0, 0, 1}));
  frames(15);  // halfway: turned about 45 degrees
  float yaw = camera.transform().euler_angles().y;
  EXPECT_NEAR(yaw, 45.0f, 4.0f);
  frames(15);
  EXPECT_FALSE(host.is_running(h));
  EXPECT_TRUE(eng::approximately(camera.transform().forward(), {1, 0, 0}));
}

TEST_F(Tween, DurationsFollowTheTimeScale) {
  engine.time().set_time_scale(0.1f);
  auto h = host.start_routine(kit::tween::move_to(camera, {0, 0, 10}, 0.5f));
  frames(60);  // one real second, 0.1 s of game time
  EXPECT_TRUE(host.is_running(h));
  // 0.1 s of a 0.5 s tween is a fifth of the way, so z is 2 out of 10, as linear motion gives.
  EXPECT_NEAR(camera.transform().position().z, 2.0f, 0.2f);
  // 300 frames in all make 5 real seconds, or 0.5 s of game time.
  frames(240);
  EXPECT_FALSE(host.is_running(h));
  EXPECT_FLOAT_EQ(camera.transform().position().z, 10.0f);
}

TEST_F(Tween, TinyAndZeroDurationsLandOnTheTarget) {
  for (float duration : {0.0f, 0.0001f, -1.0f}) {
    camera.transform().set_position({0, 0, 0});
    host.start_routine(kit::tween::move_to(camera, {3, 0, 0}, duration));
    frames(1);
    EXPECT_FLOAT_EQ(camera.transform().position().x, 3.0f) << duration;
  }
}

TEST_F(Tween, ATargetDestroyedMidwayEndsTheTween) {
  auto h = host.start_routine(kit::tween::look_at(camera, {0, 5, 5}, 1.0f));
  frames(10);
  // The host outlives the target, so the routine has to notice the loss by itself.
  engine.destroy(camera);
  frames(2);
  EXPECT_FALSE(host.is_running(h));
}

TEST(TweenEase, CurvesStartAtZeroAndEndAtOne) {
  for (auto ease : {kit::tween::Ease::Linear, kit::tween::Ease::InOutSine}) {
    EXPECT_FLOAT_EQ(kit::tween::apply(ease, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(kit::tween::apply(ease, 1.0f), 1.0f);
    EXPECT_NEAR(kit::tween::apply(ease, 0.5f), 0.5f, 1e-6f);
    // Input beyond 1 is clamped, so overshooting the duration cannot pass the target.
    EXPECT_FLOAT_EQ(kit::tween::apply(ease, 7.0f), 1.0f);
  }
}

}  // namespace
