/*
 * Plays a first-person rig through scripted frames and checks its wiring, sprint clips, damage,
 * death and slow motion. Damage goes in through ApplyDamage or a "Die" message and comes out in
 * two places: the player's own fields and the health bar calls, which a listener in the scene
 * records. Timed effects are stepped with frames(), so each wait is a frame count at 60 per
 * second, chosen a little longer than the effect where its end is checked.
 */
#include "kits/player/first_person_player.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/anim/animation.h"
#include "engine/core/scene.h"
#include "engine/math/math.h"
#include "engine/render/camera.h"
#include "kits/fps/fps_health.h"
#include "kits/fps/rig_fixture.h"

namespace {

// Writes down what the player tells the health bar.
class HealthLog : public eng::Component, public kit::FpsHealthListener {
 public:
  void DecreaseHealth(float hp) override { shown.push_back(hp); }
  void SendFailInfo() override { ++failed; }
  std::vector<float> shown;
  int failed = 0;
};

class PlayerTest : public test::RigTest {
 protected:
  // The base fixture is constructed first, so make() already works when the listener is added.
  PlayerTest() : log(make("Health").add_component<HealthLog>()) {}
  HealthLog& log;
};

TEST_F(PlayerTest, TheRigFindsItsPartsAndItsCamera) {
  EXPECT_EQ(player->movement.get(), move);
  EXPECT_EQ(player->input.get(), in);
  EXPECT_EQ(player->look.get(), look);
  EXPECT_TRUE(player->sights && player->weapons && player->pivot && player->gunSway &&
              player->body && player->effects && player->pool);
  EXPECT_EQ(player->weaponObj.get(), rig.weapons);
  EXPECT_EQ(eng::Camera::main(engine), rig.camera->get_component<eng::Camera>());
  EXPECT_FLOAT_EQ(player->hitPoints, 100.0f);
}

TEST_F(PlayerTest, TheSprintClipsSwingTheWeaponAwayAndBack) {
  ASSERT_TRUE(player->rigAnimation);
  eng::Animation& clips = *player->rigAnimation;
  ASSERT_TRUE(clips.has_clip("PistolSprinting"));
  eng::Transform& pivot = rig.pivot->transform();
  clips.state("RifleSprinting")->speed = 2.0f;
  clips.cross_fade("RifleSprinting", 0.0f);
  // 30 frames are 0.5 s, which at speed 2 advances the clip by 1 s.
  frames(30);  // 0.5 s at double speed: there, and held
  // Euler angles may come back as 330 rather than -30; delta_angle gives the signed turn, so the
  // comparison holds either way.
  float yaw = eng::delta_angle(0.0f, pivot.local_euler_angles().y);
  EXPECT_LT(yaw, -20.0f);
  EXPECT_LT(pivot.local_position().y, -0.03f);
  clips.state("RifleSprinting")->speed = -2.0f;  // back out of the sprint
  frames(30);
  EXPECT_NEAR(eng::delta_angle(0.0f, pivot.local_euler_angles().y), 0.0f, 0.5f);
  EXPECT_NEAR(pivot.local_position().y, 0.0f, 0.005f);
}

TEST_F(PlayerTest, HitsLowerTheHitPointsAndTellTheHealthBar) {
  eng::GameObject& lion = make("Lion");
  lion.transform().set_position({3, 0, 4});
  player->ApplyDamage(30.0f, &lion.transform(), true);
  player->ApplyDamage(-5.0f, nullptr, false);  // not a hit
  player->ApplyDamage(std::nanf(""), nullptr, false);
  EXPECT_FLOAT_EQ(player->hitPoints, 70.0f);
  // Comparing the whole vector also proves that the negative and NaN hits sent no call.
  EXPECT_EQ(log.shown, std::vector<float>{70.0f});
  // The two rejected hits carried no attacker and must leave the remembered position alone.
  EXPECT_EQ(player->lastAttackerPosition(), glm::vec3(3, 0, 4));
  EXPECT_FALSE(player->dead);
}

TEST_F(PlayerTest, BelowOneHitPointItDiesOnceAndReportsAfterTheFade) {
  player->deathFadeTime = 0.5f;
  // 100 - 99.5 leaves 0.5, above zero but below one, which already counts as dead.
  player->ApplyDamage(99.5f, nullptr, false);
  EXPECT_TRUE(player->dead);
  EXPECT_EQ(log.failed, 0);  // the fade runs first
  player->ApplyDamage(10.0f, nullptr, false);
  rig.player->send_message("Die");
  // 40 frames are about 0.67 s, enough for the 0.5 s fade; a second death from the message would
  // show up as a second report.
  frames(40);
  EXPECT_EQ(log.failed, 1);
  EXPECT_EQ(log.shown.size(), 1u);  // the dead take no more hits

  // Dead, it neither walks nor aims.
  glm::vec3 at = pos();
  input().press(eng::Key::W);
  input().press(eng::MouseButton::Right);
  frames(30);
  EXPECT_NEAR(glm::length(pos() - at), 0.0f, 1e-3f);
  EXPECT_FALSE(player->zoomed);
}

TEST_F(PlayerTest, TheDieMessageKillsAtOnce) {
  rig.player->send_message("Die");
  EXPECT_TRUE(player->dead);
  EXPECT_LE(player->hitPoints, 0.0f);
}

TEST_F(PlayerTest, SlowMotionLastsItsRealTimeAndGivesWayToSlowerOnes) {
  player->StartSlowMotion(0.5f);
  EXPECT_FLOAT_EQ(engine.time().time_scale(), player->slowMoTimeScale);
  // 35 frames are about 0.58 s of real time, just past the 0.5 s asked for.
  frames(35);
  EXPECT_FLOAT_EQ(engine.time().time_scale(), 1.0f);
  EXPECT_FALSE(player->sloMoActive);

  // Somebody else slows time further meanwhile: it is left to them.
  player->StartSlowMotion(0.5f);
  engine.time().set_time_scale(0.1f);
  frames(35);
  EXPECT_FLOAT_EQ(engine.time().time_scale(), 0.1f);
  // And a slow motion asked for while the game is already slower does nothing.
  player->StartSlowMotion(0.5f);
  EXPECT_FLOAT_EQ(engine.time().time_scale(), 0.1f);
}

}  // namespace
