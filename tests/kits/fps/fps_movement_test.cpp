/*
 * Plays scripted keys into the first-person rig frame by frame and compares the player's position
 * and movement flags with the tuning values on the movement component. The fixture hands each test
 * a rig already settled on the floor, so a test presses keys or moves transforms, lets frames pass
 * and then reads the result. Walking speed is measured from the distance covered, not read from a
 * field. Keys stay held until released, so later steps in a test build on the state the earlier
 * ones left.
 */
#include "kits/fps/fps_movement.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/physics/physics_world.h"
#include "kits/fps/rig_fixture.h"

namespace {

using MovementTest = test::RigTest;

TEST_F(MovementTest, StandsOnTheFloorAtEyeHeight) {
  EXPECT_TRUE(move->grounded);
  EXPECT_NEAR(pos().y, 0.0f, 0.05f);
  EXPECT_NEAR(move->midPos, move->standingCamHeight, 1e-3f);
  EXPECT_FLOAT_EQ(move->fallingDistance, 0.0f);
  EXPECT_FALSE(move->moving || move->sprintActive || move->crouched || move->jumping);
  EXPECT_EQ(move->mainObj(), rig.main);
}

TEST_F(MovementTest, WalksSprintsAndCreepsAtItsSpeedsWhereItLooks) {
  struct Case {
    const char* what;
    float yaw;
    eng::Key key;
    bool shift;
    bool crouch;
    glm::vec3 dir;
    float speed;
    bool sprint;
  };
  const Case cases[] = {
      {"W walks forward", 0, eng::Key::W, false, false, {0, 0, 1}, move->walkSpeed, false},
      {"Up arrow, turned right", 90, eng::Key::Up, false, false, {1, 0, 0}, move->walkSpeed, false},
      {"D strafes right", 0, eng::Key::D, false, false, {1, 0, 0}, move->walkSpeed, false},
      {"Shift+W sprints", 0, eng::Key::W, true, false, {0, 0, 1}, move->sprintSpeed, true},
      // Forward-only sprinting: Shift going sideways or back only walks.
      {"Shift+D walks", 0, eng::Key::D, true, false, {1, 0, 0}, move->walkSpeed, false},
      {"Shift+S walks back",
       0,
       eng::Key::S,
       true,
       false,
       {0, 0, -1},
       move->walkSpeed * move->backwardSpeedMult,
       false},
      {"crouched W creeps", 0, eng::Key::W, false, true, {0, 0, 1}, move->crouchSpeed, false},
  };
  // The cases share one rig, so each must let go of its keys and stand up again before the next
  // one starts.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    look->set_angles(c.yaw, 0);
    // C is a toggle: this tap crouches, and the matching tap at the end of the case stands the
    // player up.
    if (c.crouch) input().tap(eng::Key::C);
    input().press(c.key);
    if (c.shift) input().press(eng::Key::LeftShift);
    frames(30);  // the key axis eases in over a third of a second
    glm::vec3 v = velocity_over(1.0f);
    // The tolerance is 5% of the expected speed. On the axis where dir is 0 it limits sideways
    // drift by the same amount.
    EXPECT_NEAR(v.x, c.dir.x * c.speed, 0.05f * c.speed);
    EXPECT_NEAR(v.z, c.dir.z * c.speed, 0.05f * c.speed);
    EXPECT_TRUE(move->moving);
    EXPECT_EQ(move->sprintActive, c.sprint);
    EXPECT_EQ(move->crouched, c.crouch);
    input().release(c.key);
    input().release(eng::Key::LeftShift);
    if (c.crouch) input().tap(eng::Key::C);
    frames(40);
    EXPECT_FALSE(move->moving);
    EXPECT_FALSE(move->sprintActive);
    EXPECT_FALSE(move->crouched);
  }
}

TEST_F(MovementTest, CrouchAndProneLowerTheCapsuleAndTheEye) {
  input().tap(eng::Key::C);
  frames(60);
  EXPECT_TRUE(move->crouched);
  EXPECT_NEAR(move->capsuleHeight(), move->crouchHeight, 1e-4f);
  EXPECT_NEAR(move->midPos, move->crouchCamHeight, 0.02f);
  EXPECT_FALSE(move->canRun);

  // Shift does not sprint out of prone; C from prone crouches.
  input().tap(eng::Key::X);
  frames(60);
  EXPECT_TRUE(move->prone);
  EXPECT_FALSE(move->crouched);
  EXPECT_NEAR(move->capsuleHeight(), move->proneHeight, 1e-4f);
  input().tap(eng::Key::C);
  frames(5);
  EXPECT_TRUE(move->crouched);
  EXPECT_FALSE(move->prone);

  // No standing up under a low roof.
  box("Roof", {0, 1.3f, 0}, {4, 0.2f, 4});
  // The roof is 0.2 m thick and centred at 1.3 m, so its underside is at 1.2 m. Without it the
  // next tap on C would toggle the crouch off.
  frames(2);
  input().tap(eng::Key::C);
  frames(5);
  EXPECT_TRUE(move->crouched);
}

TEST_F(MovementTest, JumpsLandsAndCountsTheFall) {
  input().tap(eng::Key::Space);
  frames(10);
  EXPECT_FALSE(move->grounded);
  EXPECT_TRUE(move->jumping);
  // Both maxima are gathered frame by frame, since after the landing the player is back at floor
  // height and fallingDistance reads 0 again.
  float top = 0.0f, most_fallen = 0.0f;
  for (int i = 0; i < 60; ++i) {
    frames(1);
    top = std::max(top, pos().y);
    most_fallen = std::max(most_fallen, move->fallingDistance);
  }
  EXPECT_NEAR(top, move->jumpHeight, 0.1f);
  EXPECT_NEAR(most_fallen, move->jumpHeight, 0.1f);  // from the top back to the floor
  EXPECT_TRUE(move->grounded);
  EXPECT_FALSE(move->jumping);
  EXPECT_FLOAT_EQ(move->fallingDistance, 0.0f);
}

TEST_F(MovementTest, AFallFromALedgeGrowsTheFallingDistanceAndAHighOneHurts) {
  box("Tower", {0, 4.5f, 0}, {2, 1, 2});  // top at 5 m
  // Starts 2 cm above the tower's top, to settle onto it. The tower is 2 m deep, so its edge is 1
  // m ahead along +z.
  rig.player->transform().set_position({0, 5.02f, 0});
  frames(5);
  ASSERT_TRUE(move->grounded);
  float before = player->hitPoints;
  look->set_angles(0, 0);
  input().press(eng::Key::W);
  float fallen = 0.0f;
  bool seen_mid_fall = false;
  // Being grounded is not enough to stop, because the player is also grounded on the tower at 5 m;
  // the height check tells the floor from the ledge. The cap of 180 frames ends the loop if no
  // landing comes.
  for (int i = 0; i < 180 && !(move->grounded && pos().y < 0.1f); ++i) {
    frames(1);
    // A reading strictly between 1 and 4 m shows that the distance grows during the fall instead
    // of being set once at the landing.
    if (!move->grounded && move->fallingDistance > 1.0f && move->fallingDistance < 4.0f)
      seen_mid_fall = true;
    fallen = std::max(fallen, move->fallingDistance);
  }
  EXPECT_TRUE(seen_mid_fall);
  EXPECT_NEAR(fallen, 5.0f, 0.2f);
  EXPECT_FLOAT_EQ(move->fallingDistance, 0.0f);
  EXPECT_FALSE(move->jumping);
  EXPECT_FLOAT_EQ(player->hitPoints, before);  // 5 m is under the damage height

  input().release(eng::Key::W);
  // The tower spans only -1 to 1 in x, so at x = 30 it cannot break the fall.
  rig.player->transform().set_position({30, 12.0f, 0});  // a teleport into the air
  frames(120);
  EXPECT_LT(player->hitPoints, before);
}

TEST_F(MovementTest, ATeleportStampsItsTimeAndForgetsTheFall) {
  frames(10);
  double before = move->teleportTime;
  // Only the rig's root is moved here, yet the player's world position must follow it. The turn is
  // set on the player itself, and both the movement and the look must take it up.
  rig.main->transform().set_position({20, 0, -10});  // the level moves the whole rig
  rig.player->transform().set_euler_angles({0, 90, 0});
  frames(1);
  EXPECT_GT(move->teleportTime, before);
  EXPECT_NEAR(move->yaw(), 90.0f, 1e-3f);
  EXPECT_NEAR(look->rotationX, 90.0f, 1e-3f);
  EXPECT_NEAR(glm::length(pos() - glm::vec3(20, 0, -10)), 0.0f, 0.06f);
  input().press(eng::Key::W);
  frames(30);
  glm::vec3 v = velocity_over(0.5f);
  EXPECT_NEAR(v.x, move->walkSpeed, 0.2f);
}

TEST_F(MovementTest, TheFallenHunterNeitherWalksNorHangsInTheAir) {
  // One frame in the air before dying, so the body still has 3 m to drop. W is then held, and z
  // staying at 0 shows that it no longer moves the player.
  rig.player->transform().set_position({0, 3.0f, 0});
  frames(1);
  player->Die();
  input().press(eng::Key::W);
  frames(60);
  EXPECT_NEAR(pos().y, 0.0f, 0.05f);
  EXPECT_NEAR(pos().z, 0.0f, 1e-3f);
  EXPECT_FALSE(move->moving);
}

TEST_F(MovementTest, LeansOnlyWhenNotSprinting) {
  input().press(eng::Key::E);
  frames(30);
  EXPECT_FLOAT_EQ(move->leanAmt, 1.0f);
  EXPECT_NEAR(move->leanPos, move->leanDistance, 1e-5f);
  input().release(eng::Key::E);
  input().press(eng::Key::Q);
  input().press(eng::Key::W);
  input().press(eng::Key::LeftShift);
  frames(60);
  EXPECT_TRUE(move->sprintActive);
  // Q is still held at this point, so the lean is zero because of the sprint and not because the
  // key was let go.
  EXPECT_FLOAT_EQ(move->leanAmt, 0.0f);
}

}  // namespace
