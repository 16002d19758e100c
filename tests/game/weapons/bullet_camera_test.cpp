// The sniper's bullet camera: the kill shot's timeline of time scale and
// physics step from launch to the player's return, the cameras, the player
// and the level's screens along it, a second kill shot during a flight, a
// shot without the follow, the slow-motion climb, and the forward probes.
#include "content/scenes/bullet_camera.h"

#include <gtest/gtest.h>

#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "game/flow/Timer.h"
#include "game/weapons/Gun.h"
#include "game/weapons/TimeManager.h"
#include "game/weapons/bulletRayHit.h"
#include "game/weapons/follow.h"
#include "kits/actioncam/action_camera.h"
#include "kits/actioncam/hit_receiver.h"
#include "kits/player/touch_controls.h"
#include "support/engine_fixture.h"

namespace {

using test::kFrame;

class BulletCamera : public test::EngineTest {
 protected:
  BulletCamera() : world(engine.add_service<eng::PhysicsWorld>(engine)) {
    follow::followChk = false;
    auto& ground = make("Ground");
    ground.transform().set_position({0, -0.5f, 0});
    ground.add_component<eng::BoxCollider>().set_size({400, 1, 400});
    player = &make("FPS Player");
    player->add_component<eng::BoxCollider>().set_size({0.6f, 1.8f, 0.6f});
    player->transform().set_position({0, 0.9f, 0});
    weapons = &make("Weapons");
    eye = &make("Main Camera");
    eye->transform().set_position({0, 1.6f, 0});
    camera = &eye->add_component<eng::Camera>();
    // The level's screens: the controls with a button and the clock, the
    // targets.
    hud = &make("Controls");
    hud->add_component<eng::ui::Canvas>();
    auto& fire = make("Fire");
    fire.set_parent(hud);
    button = &fire.add_component<kit::TouchButton>();
    auto& clock = make("Clock");
    clock.set_parent(hud);
    clock.add_component<eng::ui::Text>();
    timer = &clock.add_component<Timer>();
    targets = &make("Targets");
    targets->add_component<eng::ui::Canvas>();
    auto& templates = make("Templates");
    templates.set_active(false);
    make("Deer").set_parent(&templates);
    deer = &make("Deer(Clone)");
    deer->transform().set_position({0, 1.0f, 40});
    deer->add_component<eng::BoxCollider>().set_size({1.2f, 1.2f, 1.2f});
    deer->add_component<kit::BulletHitReceiver>().bleed = false;
    gun = &content::AddBulletCamera(engine.active_scene(),
                                    {eye, player, weapons, &templates, {hud, targets}});
    follow_cam = gun->followCam.get();
    time = gun->time.get();
    frames(2);  // everything awake and started
  }

  float scale() const { return engine.time().time_scale(); }
  // The screen's canvas is drawn (and takes touches).
  static bool drawn(eng::GameObject* screen) {
    return screen->get_component<eng::ui::Canvas>()->is_active_and_enabled();
  }
  float step() const { return engine.time().physics_step(); }
  void kill_shot() {
    gun->SetFollow(true);
    gun->Shoot(deer->transform().position() - glm::vec3(0, 0, 0.6f));
  }
  // Frames until the bullet is gone; false if it never goes.
  bool until_impact(int limit = 6000) {
    for (int i = 0; i < limit && gun->Bullet; ++i) frames(1);
    return !gun->Bullet;
  }

  eng::PhysicsWorld& world;
  eng::GameObject *player, *weapons, *eye, *hud, *targets, *deer;
  kit::TouchButton* button = nullptr;
  Timer* timer = nullptr;
  eng::Camera* camera = nullptr;
  eng::Camera* follow_cam = nullptr;
  Gun* gun = nullptr;
  TimeManager* time = nullptr;
};

TEST_F(BulletCamera, AKillShotRunsTheWholeTimeline) {
  kill_shot();
  // Launch: almost stopped, the player and the screens gone, the follow
  // camera on.
  EXPECT_FLOAT_EQ(scale(), 0.001f);
  EXPECT_NEAR(step(), 0.00002f, 1e-9f);
  EXPECT_FALSE(camera->enabled());
  EXPECT_TRUE(follow_cam->enabled());
  EXPECT_FALSE(player->active_self());
  EXPECT_FALSE(weapons->active_self());
  EXPECT_FALSE(drawn(hud));
  EXPECT_FALSE(drawn(targets));
  ASSERT_TRUE(gun->Bullet);
  eng::GameObject* bullet = gun->Bullet.get();

  // Two frames on the bullet flies, at a hundredth, climbing by 1/400 a second.
  frames(2);
  EXPECT_FLOAT_EQ(scale(), 0.01f);
  EXPECT_NEAR(step(), 0.0002f, 1e-9f);
  frames(60);
  EXPECT_NEAR(scale(), 0.01f + 1.0 / 400.0, 1e-5);
  EXPECT_NEAR(step(), 0.0002f, 1e-9f);
  EXPECT_TRUE(bullet->get_component<kit::ActionBullet>()->flying());
  EXPECT_FALSE(bullet->child(0)->active_self());
  EXPECT_FALSE(bullet->child(1)->active_self());
  EXPECT_EQ(follow_cam->game_object().parent(), bullet);

  // The impact: reset, then a tenth and climbing; the cameras swap back on
  // that frame, the player returns at its end.
  ASSERT_TRUE(until_impact());
  EXPECT_NEAR(scale(), 0.1f, 1e-6);
  EXPECT_NEAR(step(), 0.002f, 1e-8f);
  EXPECT_TRUE(camera->enabled());
  EXPECT_FALSE(follow_cam->enabled());
  EXPECT_TRUE(player->active_self());
  EXPECT_TRUE(weapons->active_self());
  EXPECT_TRUE(drawn(hud));
  EXPECT_TRUE(drawn(targets));
  EXPECT_EQ(deer->get_component<kit::BulletHitReceiver>()->hits(), 1);
  EXPECT_EQ(follow_cam->game_object().parent(), eye) << "the follow camera waits behind the eye";
  EXPECT_FALSE(follow::followChk);
  EXPECT_TRUE(gun->freetoshoot);

  // 3 s of game time on that climb: about 6.8 s of real time. The step holds
  // until then; afterwards everything is whole again.
  frames(static_cast<int>(6.5 / kFrame));
  EXPECT_GT(scale(), 0.7f);
  EXPECT_NEAR(step(), 0.002f, 1e-8f);
  frames(static_cast<int>(0.6 / kFrame));
  EXPECT_FLOAT_EQ(scale(), 1.0f);
  EXPECT_FLOAT_EQ(step(), 0.02f);
}

TEST_F(BulletCamera, ASecondKillShotDuringAFlightChangesNothingAndBothEnd) {
  kill_shot();
  frames(30);
  const float during = scale();
  const float step_during = step();
  eng::Ref<eng::GameObject> first = gun->Bullet;
  kill_shot();
  EXPECT_FLOAT_EQ(scale(), during) << "no second slow-down";
  EXPECT_FLOAT_EQ(step(), step_during);
  EXPECT_FALSE(player->active_self());
  EXPECT_FALSE(camera->enabled());
  EXPECT_NE(gun->Bullet.get(), first.get());
  // The second bullet flies too: the first one's end leaves the view (and
  // the screens) to it; once both are gone the player's view is back.
  for (int i = 0; i < 6000 && first; ++i) frames(1);
  ASSERT_FALSE(first);
  ASSERT_TRUE(gun->Bullet) << "the second one still flies";
  EXPECT_FALSE(camera->enabled());
  EXPECT_FALSE(drawn(hud));
  ASSERT_TRUE(until_impact());
  frames(1);
  EXPECT_TRUE(camera->enabled());
  EXPECT_FALSE(follow_cam->enabled());
  EXPECT_TRUE(player->active_self());
  EXPECT_TRUE(drawn(hud));
  EXPECT_TRUE(drawn(targets));
}

TEST_F(BulletCamera, TheScreensComeBackAsTheLevelLeftThemWithTheirTapsAndClock) {
  timer->startTimer(1.0f);
  frames(1);
  // A finger goes down on a button in the frame of the kill shot.
  eng::ui::PointerEvent press{3, {10, 10}, {0, 0}, {10, 10}, &button->game_object(), nullptr};
  button->on_pointer_down(press);
  kill_shot();
  frames(30);
  // Only the drawing stops: the clock counts on, the button stays held.
  EXPECT_FALSE(drawn(hud));
  EXPECT_TRUE(hud->active_self());
  EXPECT_TRUE(timer->is_active_and_enabled());
  EXPECT_TRUE(timer->running());
  EXPECT_TRUE(button->held());
  // An ending takes the targets off the screen meanwhile.
  targets->set_active(false);

  ASSERT_TRUE(until_impact());
  EXPECT_TRUE(drawn(hud));
  EXPECT_FALSE(targets->active_self()) << "the level's own hiding stands";
  EXPECT_TRUE(targets->get_component<eng::ui::Canvas>()->enabled());
  EXPECT_TRUE(button->held());
  EXPECT_TRUE(button->take_press()) << "the press made before the flight is still there to read";
  button->on_pointer_up(press);
  EXPECT_FALSE(button->held());
  EXPECT_TRUE(timer->running());
}

TEST_F(BulletCamera, WithoutTheFollowTheBulletFliesUnshownAtFullSpeed) {
  gun->SetFollow(false);
  gun->Shoot(deer->transform().position() - glm::vec3(0, 0, 0.6f));
  EXPECT_FLOAT_EQ(scale(), 1.0f);
  EXPECT_TRUE(camera->enabled());
  EXPECT_FALSE(follow_cam->enabled());
  EXPECT_TRUE(player->active_self());
  ASSERT_TRUE(until_impact(60)) << "0.04 s of flight after a 0.01 s wait";
  EXPECT_EQ(deer->get_component<kit::BulletHitReceiver>()->hits(), 1);
  EXPECT_FLOAT_EQ(scale(), 1.0f);
  EXPECT_FLOAT_EQ(step(), 0.02f);
  EXPECT_TRUE(camera->enabled());
}

TEST_F(BulletCamera, TheSlowMotionClimbsOnRealTime) {
  struct Case {
    float value, length, seconds, expected;
  } cases[] = {
      {0.01f, 400.0f, 2.0f, 0.015f},  // the flight's slow motion, 2 s later
      {0.1f, 10.0f, 1.0f, 0.2f},      // after the impact
      {0.5f, 1.0f, 1.0f, 1.0f},       // no further than 1
      {0.3f, 0.0f, 0.1f, 1.0f},       // no length: straight back
  };
  for (const Case& c : cases) {
    time->DoSlowotion(c.value, c.length);
    EXPECT_FLOAT_EQ(step(), c.value * 0.02f);
    frames(static_cast<int>(c.seconds / kFrame + 0.5));
    EXPECT_NEAR(scale(), c.expected, 1e-4) << c.value << " over " << c.length;
    EXPECT_FLOAT_EQ(step(), c.value * 0.02f) << "the climb leaves the step alone";
  }
  // The pause takes the clock: the climb leaves it be, and a slow motion or
  // a reset asked for meanwhile waits for the pause to end.
  time->DoSlowotion(0.1f, 10.0f);
  engine.time().set_time_scale(0.00001f);
  frames(60);
  EXPECT_FLOAT_EQ(scale(), 0.00001f);
  time->DoSlowotion(0.01f, 400.0f);
  frames(10);
  EXPECT_FLOAT_EQ(scale(), 0.00001f) << "still paused";
  engine.time().set_time_scale(1.0f);  // resumed
  frames(1);
  EXPECT_NEAR(scale(), 0.01f, 1e-4);
  EXPECT_NEAR(step(), 0.0002f, 1e-9f);
  engine.time().set_time_scale(0.00001f);
  time->Resettime();
  frames(1);
  EXPECT_FLOAT_EQ(scale(), 0.00001f);
  engine.time().set_time_scale(1.0f);
  frames(1);
  EXPECT_FLOAT_EQ(scale(), 1.0f);
  EXPECT_FLOAT_EQ(step(), 0.02f);
}

TEST_F(BulletCamera, LeavingTheHuntMidFlightLeavesNoSlowClockBehind) {
  engine.register_scene("Next", [](eng::Scene&) {});
  kill_shot();
  frames(10);
  ASSERT_LT(scale(), 0.05f);
  engine.load_scene_now("Next");
  EXPECT_FLOAT_EQ(scale(), 1.0f);
  EXPECT_FLOAT_EQ(step(), 0.02f);
  EXPECT_EQ(Gun::instance, nullptr);
  frames(2);
}

TEST_F(BulletCamera, TheProbesFindAnAnimalAhead) {
  // A plain prober 35 m before the deer, looking at it.
  auto& prober = make("Prober");
  prober.transform().set_position({0, 1.0f, 5});
  auto& probes = prober.add_component<bulletRayHit>();
  eng::Ref<eng::GameObject> handle = &prober;
  frames(1);
  follow::followChk = true;
  frames(2);
  EXPECT_TRUE(probes.firstDetecte) << "the long probe sees it";
  EXPECT_FALSE(probes.runningDetect) << "35 m is past the middle probe";
  EXPECT_TRUE(follow::followChk);
  prober.transform().set_position({0, 1.0f, 20});
  frames(2);
  EXPECT_FALSE(handle) << "within 30 m the prober goes";

  // Turned toward open ground the follow drops.
  auto& other = make("Other");
  other.transform().set_pose({0, 1.0f, 0}, eng::angle_axis(180.0f, {0, 1, 0}));
  other.transform().rotate({1, 0, 0}, 20.0f);  // down at the ground
  auto& p2 = other.add_component<bulletRayHit>();
  frames(1);
  follow::followChk = true;
  frames(2);
  EXPECT_FALSE(p2.firstDetecte);
  EXPECT_FALSE(follow::followChk);

  // The director keeps itself with a target close ahead.
  gun->transform().set_position({0, 1.0f, 30});
  follow::followChk = true;
  frames(4);
  EXPECT_TRUE(gun->runningDetect);
  EXPECT_EQ(Gun::instance, gun);
  EXPECT_TRUE(gun->game_object().active_in_hierarchy());
}

}  // namespace
