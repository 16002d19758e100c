#include "kits/fps/fps_look.h"

#include <gtest/gtest.h>

#include "kits/fps/rig_fixture.h"

namespace {

using LookTest = test::RigTest;

TEST_F(LookTest, MouseTurnsTheBodyAndPitchesOnlyTheView) {
  engine.input().set_cursor_locked(true);
  input().move_mouse({150, 0});  // 15 units of Mouse X: 30 degrees right
  frames(2);                     // the legs take the look's yaw on their next update
  EXPECT_NEAR(look->rotationX, 30.0f, 1e-3f);
  EXPECT_NEAR(rig.player->transform().euler_angles().y, 30.0f, 1e-2f);

  // Far up, then far down: the view stops at 85 degrees, the body stays upright.
  input().move_mouse({0, 5000});  // Mouse Y up looks up
  frames(1);
  EXPECT_FLOAT_EQ(look->rotationY, 85.0f);
  EXPECT_NEAR(rig.look->transform().forward().y, std::sin(glm::radians(85.0f)), 1e-3f);
  input().move_mouse({0, -10000});
  frames(1);
  EXPECT_FLOAT_EQ(look->rotationY, -85.0f);
  EXPECT_NEAR(rig.player->transform().up().y, 1.0f, 1e-5f);
}

TEST_F(LookTest, TheViewClimbRaisesTheViewAndSettles) {
  look->recoilY = 4.0f;
  frames(1);
  float raised = look->pitch_with_recoil();
  EXPECT_GT(raised, 3.0f);
  EXPECT_NEAR(rig.look->transform().forward().y, std::sin(glm::radians(raised)), 1e-3f);
  frames(120);
  EXPECT_NEAR(look->recoilY, 0.0f, 0.01f);
  EXPECT_NEAR(look->rotationY, 0.0f, 1e-5f);  // the aim itself did not move
}

TEST_F(LookTest, InThirdPersonItKeepsTheAnglesButLeavesTheObjectAlone) {
  look->thirdPerson = true;
  glm::quat before = rig.look->transform().rotation();
  engine.input().set_cursor_locked(true);
  input().move_mouse({100, 0});
  frames(1);
  EXPECT_NEAR(look->rotationX, 20.0f, 1e-3f);
  EXPECT_NEAR(look->horizontalDelta, 20.0f, 1e-3f);
  EXPECT_EQ(rig.look->transform().rotation(), before);
}

}  // namespace
