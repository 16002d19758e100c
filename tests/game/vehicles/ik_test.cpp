// The driver's wheel and hands, and the small IK pieces: the steering
// wheel's lock by speed and its smoothing, the hands letting go and taking
// hold round the rim, the reach for the level's object, its zone and the
// spinning body.
#include <gtest/gtest.h>

#include <string>

#include "engine/anim/animation.h"
#include "engine/anim/animator.h"
#include "engine/anim/two_bone_ik.h"
#include "engine/core/log.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/vehicle.h"
#include "engine/prefs/prefs_store.h"
#include "game/flow/PrefsKeys.h"
#include "game/vehicles/BodyRotate.h"
#include "game/vehicles/HandAnimatorControl.h"
#include "game/vehicles/IKActivation.h"
#include "game/vehicles/IKControl.h"
#include "game/vehicles/hands.h"
#include "support/engine_fixture.h"

namespace {

using eng::Vec3;

float PhysicsStep(eng::Engine& engine) {
  return engine.time().physics_step();
}

// A jeep with a body, one tyre and a steering wheel, the last two as its children. The control
// sits on the wheel and is handed the wheel and the tyre but not the body, whose speed it still
// has to report. Gravity is off so that the body keeps the velocity a test gives it.
class SteeringWheel : public test::EngineTest {
 protected:
  SteeringWheel() {
    jeep = &make("Jeep");
    body = &jeep->add_component<eng::Rigidbody>();
    body->set_use_gravity(false);
    wheel = &engine.create("SteeringWheel", jeep);
    // A tilted rest pose, so that a turn about the wrong axis, or one that forgets the rest
    // rotation, shows up in the smoothing test.
    wheel->transform().set_local_euler_angles({-60, 0, 0});
    tyre = &engine.create("Wheel_FL", jeep).add_component<eng::WheelCollider>();
    control = &wheel->add_component<HandAnimatorControl>();
    control->steerWheel = wheel;
    control->tyre = tyre;
  }
  eng::GameObject* jeep;
  eng::GameObject* wheel;
  eng::Rigidbody* body;
  eng::WheelCollider* tyre;
  HandAnimatorControl* control;
};

TEST_F(SteeringWheel, TheTyresLockNarrowsWithSpeed) {
  struct Case {
    float speed, input, lock;
  };
  // The lock falls in a straight line from 32 degrees at rest to 1 at 45 m/s and stays there. Half
  // way, at 22.5 m/s, it is 32 - 31 / 2 = 16.5, and input -1 turns that to -16.5. An input of 3
  // counts as 1.
  const Case cases[] = {
      {0.0f, 1.0f, 32.0f},    {45.0f, 1.0f, 1.0f}, {80.0f, 1.0f, 1.0f},
      {22.5f, -1.0f, -16.5f}, {0.0f, 0.0f, 0.0f},  {0.0f, 3.0f, 32.0f},  // input is -1..1
  };
  for (const Case& c : cases) {
    body->set_velocity({0, 0, c.speed});
    control->steerInput = c.input;
    // Two frames are enough for the exact angle, even from 32 down to 1: the tyre is not eased as
    // the steering wheel is.
    frames(2);
    EXPECT_NEAR(tyre->steer_angle, c.lock, 1e-3f) << c.speed << " m/s, input " << c.input;
    EXPECT_NEAR(control->speed_kmh(), c.speed * 3.6f, 1e-2f);
  }
}

// Ten degrees of wheel to one of tyre, reached by a step's share of the
// way each physics step; the model turns about its column from its rest.
TEST_F(SteeringWheel, TheWheelFollowsTheSteeringSmoothlyAboutItsColumn) {
  const eng::Quat rest = wheel->transform().local_rotation();
  control->steerInput = 1.0f;
  const float dt = PhysicsStep(engine);
  float want = 0.0f;
  for (int step = 0; step < 200; ++step) {
    engine.run_frames(1, dt);  // one physics step a frame
    // The same easing worked out by hand: 320 is ten times the 32 degree lock at rest. With a step
    // of 0.02 s, for example, the first step would give 6.4 degrees and the second 6.4 + 313.6 *
    // 0.02 = 12.672.
    want += (320.0f - want) * dt;
  }
  EXPECT_NEAR(control->steerWheelAngle, want, 0.5f);
  // Agreeing with the sum is not enough; the wheel must also have come close to its 320 degrees.
  EXPECT_GT(control->steerWheelAngle, 300.0f);
  // The turn is multiplied on the right of the rest rotation, which makes it a turn about the
  // wheel's own tilted Y axis. The other order would turn it about the jeep's Y.
  const eng::Quat turned = rest * eng::angle_axis(control->steerWheelAngle, {0, 1, 0});
  const eng::Quat got = wheel->transform().local_rotation();
  EXPECT_TRUE(eng::approximately(got, turned))
      << got.w << " " << got.x << " " << got.y << " " << got.z << " vs " << turned.w << " "
      << turned.x << " " << turned.y << " " << turned.z;
}

// A wheel with the hand targets and grips under it and the driver's body
// beside it; the wheel control is off and its angle set by hand.
class Hands : public SteeringWheel {
 protected:
  Hands() {
    // Left on, the control would ease its angle toward the steering and overwrite what a test
    // sets.
    control->set_enabled(false);
    driver = &make("Driver");
    goals = &driver->add_component<eng::IkGoals>();
    animator = &driver->add_component<eng::Animator>();
    grip = &driver->add_component<hands>();
    grip->Tyre_ = control;
    // Targets and grips are children of the wheel, so their positions are in its space and they
    // move with it.
    auto place = [&](const char* name, Vec3 at) {
      auto& o = engine.create(name, wheel);
      o.transform().set_local_position(at);
      return &o;
    };
    // The points lie about 0.19 from the hub. Target 1 starts on the hand's own side and is the
    // one that moves; 2 to 5 are grips, with 5 straight across from the start. The left hand's
    // points mirror these in X.
    grip->rightIkTarget = place("R1", {0.19f, 0, 0});
    grip->rightIkTarget2 = place("R2", {0, 0, 0.19f});
    grip->rightIkTarget3 = place("R3", {-0.1f, 0, 0.16f});
    grip->rightIkTarget4 = place("R4", {0.1f, 0, -0.16f});
    grip->rightIkTarget5 = place("R5", {-0.19f, 0, 0});
    grip->leftIkTarget = place("L1", {-0.19f, 0, 0});
    grip->leftIkTarget2 = place("L2", {0, 0, 0.19f});
    grip->leftIkTarget3 = place("L3", {0.1f, 0, 0.16f});
    grip->leftIkTarget4 = place("L4", {-0.1f, 0, -0.16f});
    grip->leftIkTarget5 = place("L5", {0.19f, 0, 0});
    grip->hintRight = place("HintR", {0.5f, -0.3f, 0});
    frames(1);
  }
  // Sets the angle the hands read and runs one frame for them to act on it.
  void Wheel(float angle) {
    control->steerWheelAngle = angle;
    frames(1);
  }
  Vec3 At(const eng::Ref<eng::GameObject>& o) const { return o->transform().position(); }
  Vec3 Local(const eng::Ref<eng::GameObject>& o) const { return o->transform().local_position(); }

  eng::GameObject* driver;
  eng::IkGoals* goals;
  eng::Animator* animator;
  hands* grip;
};

TEST_F(Hands, AHandLetsGoPastItsTurnAndTakesHoldAgainFurtherRound) {
  struct Case {
    float angle;
    bool right_open, left_open;
  };
  // Turning the positive way the right hand still holds at 60, is open at 61 and holds again by
  // 111, where the left is open; by 200 both hold. Negative angles do the same with the hands
  // swapped. The angle jumps between rows, as from 200 to -60, so the result must not depend on
  // passing through the angles between.
  const Case cases[] = {
      {0, false, false},   {60, false, false},   {61, true, false},   {100, true, false},
      {111, false, true},  {200, false, false},  {-60, false, false}, {-61, false, true},
      {-111, true, false}, {-191, false, false}, {340, false, false}, {-340, false, false},
  };
  for (const Case& c : cases) {
    Wheel(c.angle);
    EXPECT_EQ(grip->right_open(), c.right_open) << c.angle;
    EXPECT_EQ(grip->left_open(), c.left_open) << c.angle;
    // The animator's flags must agree with the hands' own state in the same frame, since the
    // finger poses can follow nothing else here.
    EXPECT_EQ(animator->get_bool("rightOpen"), c.right_open) << c.angle;
    EXPECT_EQ(animator->get_bool("leftOpen"), c.left_open) << c.angle;
  }
}

TEST_F(Hands, TheTargetsRideTheWheelAndGoFromGripToGrip) {
  const float k = grip->shiftScale;
  Wheel(0);  // at rest: where they were laid out
  EXPECT_LT(glm::distance(Local(grip->rightIkTarget), Vec3(0.19f, 0, 0)), 1e-5f);
  EXPECT_LT(glm::distance(Local(grip->leftIkTarget), Vec3(-0.19f, 0, 0)), 1e-5f);

  Wheel(75);  // half way from its place on the rim to grip 2
  // The midpoint of (0.19, 0, 0) and (0, 0, 0.19): the hand crosses in a straight line, not along
  // the rim.
  EXPECT_LT(glm::distance(Local(grip->rightIkTarget), Vec3(0.095f, 0, 0.095f)), 1e-5f);
  Wheel(120);  // hold again at grip 3, a wrist's shift on
  // Read from the component, the scale k keeps this right if its default changes; the shift is
  // along Z alone.
  EXPECT_LT(glm::distance(Local(grip->rightIkTarget), Vec3(-0.1f, 0, 0.16f + 0.078f * k)), 1e-5f);
  Wheel(-250);  // gone over to grip 5
  EXPECT_LT(glm::distance(At(grip->rightIkTarget), At(grip->rightIkTarget5)), 1e-5f);

  // Beyond full lock is full lock (once a grip's wrist shift has settled).
  Wheel(340);
  Wheel(340);
  // Kept from full lock to compare with the pose at 900 degrees, which the hands must cut to 340.
  const Vec3 right = Local(grip->rightIkTarget), left = Local(grip->leftIkTarget);
  Wheel(900);
  EXPECT_FLOAT_EQ(grip->steer_angle(), 340.0f);
  EXPECT_LT(glm::distance(Local(grip->rightIkTarget), right), 1e-6f);
  EXPECT_LT(glm::distance(Local(grip->leftIkTarget), left), 1e-6f);

  // The body's IK pass gets the targets and the hint, at full weight.
  Wheel(10);
  const eng::IkGoal& goal = goals->goal(eng::IkLimb::RightHand);
  EXPECT_LT(glm::distance(goal.position, At(grip->rightIkTarget)), 1e-6f);
  EXPECT_EQ(goal.position_weight, 1.0f);
  EXPECT_LT(glm::distance(goals->hint(eng::IkLimb::RightHand).position, At(grip->hintRight)),
            1e-6f);
  EXPECT_EQ(goals->hint(eng::IkLimb::LeftHand).weight, 0.0f) << "no left hint was given";
}

// A character with three tools to reach for, set at x = 0, 1 and 2, so that a goal's position
// tells which entry was chosen.
class ReachForTheLevelsObject : public test::EngineTest {
 protected:
  ReachForTheLevelsObject() {
    character = &make("Character");
    character->add_component<eng::Animator>();
    ik = &character->add_component<IKControl>();
    button = &make("ReachButton");
    ik->activebutton = button;
    for (int i = 0; i < 3; ++i) {
      auto& tool = make("Tool" + std::to_string(i + 1));
      tool.transform().set_position({static_cast<float>(i), 0.5f, 2});
      ik->lookobj.push_back(&tool);
    }
    frames(1);
    // The fixture never adds the goals itself; they are looked up after the first frame, when the
    // character must have them.
    goals = character->get_component<eng::IkGoals>();
  }
  eng::GameObject* character;
  eng::GameObject* button;
  IKControl* ik;
  eng::IkGoals* goals;
};

TEST_F(ReachForTheLevelsObject, ReachesForTheStoredLevelsEntryOnlyWhileActive) {
  // Stops here if the character got no goals, since the lines below go through the pointer.
  ASSERT_NE(goals, nullptr);
  engine.prefs().set_int(PrefsKeys::Level, 1);
  frames(1);
  EXPECT_EQ(goals->goal(eng::IkLimb::RightHand).position_weight, 0.0f) << "inactive";
  EXPECT_EQ(goals->look_at().weight, 0.0f);

  // Sent by name with its argument, as an outside caller would; further down the method is called
  // directly.
  character->send_message("setIk", true);
  frames(1);
  EXPECT_FALSE(button->active_self());
  for (eng::IkLimb limb : {eng::IkLimb::LeftHand, eng::IkLimb::RightHand}) {
    EXPECT_EQ(goals->goal(limb).position, Vec3(0, 0.5f, 2)) << "level 1: the first entry";
    EXPECT_EQ(goals->goal(limb).position_weight, 1.0f);
  }
  // The level is read again while the reach is active: no new setIk is needed for the goal to move
  // to the third entry.
  engine.prefs().set_int(PrefsKeys::Level, 3);
  frames(1);
  EXPECT_EQ(goals->look_at().position, Vec3(2, 0.5f, 2));
  EXPECT_EQ(goals->look_at().weight, 1.0f);

  ik->setIk(false);
  frames(1);
  for (eng::IkLimb limb : {eng::IkLimb::LeftHand, eng::IkLimb::RightHand})
    EXPECT_EQ(goals->goal(limb).position_weight, 0.0f) << "both hands come back";
  EXPECT_EQ(goals->look_at().weight, 0.0f);
}

// A fresh store reads "Level" as 0, and a store from a longer build may name
// a level past the list: neither is an entry to reach for.
TEST_F(ReachForTheLevelsObject, ALevelWithoutAnEntryReachesForNothing) {
  // Levels count from 1 and there are three entries, so 0, 4 and -2 all fall outside the list.
  for (int level : {0, 4, -2}) {
    engine.prefs().set_int(PrefsKeys::Level, level);
    ik->setIk(true);
    // A new capture for each level, started after setIk: two frames must give one warning, and the
    // next level must warn again.
    eng::LogCapture log;
    frames(2);
    EXPECT_EQ(goals->goal(eng::IkLimb::RightHand).position_weight, 0.0f) << level;
    EXPECT_EQ(ik->level_object(), nullptr);
    EXPECT_EQ(log.count(eng::LogLevel::Warning), 1) << "said once, level " << level;
    ik->setToolPosition();  // nothing to lift
  }
  engine.prefs().set_int(PrefsKeys::Level, 2);
  // Level 2 is the second tool, at (1, 0.5, 2). Lifting it makes it a child of the character and
  // raises it by 1, to y = 1.5, with x and z unchanged.
  eng::GameObject* tool = ik->level_object();
  ik->setToolPosition();
  EXPECT_EQ(tool->parent(), character);
  EXPECT_EQ(tool->transform().position(), Vec3(1, 1.5f, 2));
}

class IkPieces : public test::EngineTest {};

TEST_F(IkPieces, ThePlayerWalkingIntoTheZoneOffersTheReachAndWalkingOutWithdrawsIt) {
  auto& zone = make("IKZone");
  auto& marker = engine.create("Marker", &zone);
  auto& button = make("ReachButton");
  button.set_active(false);
  auto& player = make("Player");
  player.set_tag("Player");
  player.add_component<eng::Animator>();
  auto& reach = player.add_component<IKControl>();
  auto& stranger = make("Zebra");
  auto& activation = zone.add_component<IKActivation>();
  activation.ikButton = &button;
  activation.player = &player;
  frames(1);
  // Switched on beforehand so that leaving the zone has a reach to end.
  reach.setIk(true);

  // The collisions are made by hand and passed straight to the callbacks, so no physics has to
  // run.
  eng::Collision by_player, by_zebra;
  by_player.game_object = &player;
  by_zebra.game_object = &stranger;
  eng::LogCapture log{eng::LogLevel::Info};
  activation.on_collision_enter(by_player);  // not switched on yet
  EXPECT_TRUE(marker.active_self());
  EXPECT_TRUE(log.contains("Activation for IK"));
  activation.activation = true;
  // Even with the zone switched on, another object entering does not bring up the button.
  activation.on_collision_enter(by_zebra);
  EXPECT_FALSE(button.active_self());
  activation.on_collision_enter(by_player);
  EXPECT_FALSE(marker.active_self());
  EXPECT_TRUE(button.active_self());

  // The two exits differ: the stranger's hides the button but leaves the reach active, while the
  // player's also ends the reach and brings the marker back.
  activation.on_collision_exit(by_zebra);  // any leaving hides the button
  EXPECT_FALSE(button.active_self());
  EXPECT_TRUE(reach.ikActive());
  activation.on_collision_exit(by_player);
  EXPECT_FALSE(reach.ikActive());
  EXPECT_TRUE(marker.active_self());
}

TEST_F(IkPieces, ASpinningBodySpinsUntilItLandsInTheWater) {
  auto& body = make("Carcass");
  auto& clip = body.add_component<eng::Animation>();
  auto& spin = body.add_component<BodyRotate>();
  frames(3);
  // Three frames give 15 degrees, so 5 a frame.
  EXPECT_NEAR(body.transform().euler_angles().z, 15.0f, 1e-3f);

  auto& rock = make("Rock");
  auto& water = make("PlaneWaterGround");
  eng::Collision hit;
  eng::LogCapture log{eng::LogLevel::Info};
  hit.game_object = &rock;
  // Landing on anything but the water just logs the other object's name with "collll" after it,
  // and the spin goes on.
  spin.on_collision_enter(hit);
  EXPECT_TRUE(spin.canRotate);
  EXPECT_TRUE(log.contains("Rockcollll"));
  hit.game_object = &water;
  spin.on_collision_enter(hit);
  EXPECT_FALSE(spin.canRotate);
  EXPECT_FALSE(clip.enabled());
  // Three more frames would have brought it to 30 degrees if it were still spinning.
  frames(3);
  EXPECT_NEAR(body.transform().euler_angles().z, 15.0f, 1e-3f);
}

}  // namespace
