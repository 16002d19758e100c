/*
 * Checks how aiming moves the camera's field of view and the weapon holder, and what blocks or
 * ends an aim. The fixture adds a rifle and waits until it is drawn, so readings taken at the
 * start of a test are the resting pose. Tests hold the right mouse button or set fields on the
 * sights, let the easing run, then compare with the weapon's own zoom values.
 */
#include "kits/fps/fps_sights.h"

#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "kits/fps/rig_fixture.h"

namespace {

class SightsTest : public test::RigTest {
 protected:
  SightsTest() : rifle(add_weapon("Rifle")), eye(*rig.camera->get_component<eng::Camera>()) {
    frames(90);  // drawn and settled
  }
  glm::vec3 holder() const { return rig.weapons->transform().local_position(); }
  test::TestWeapon& rifle;
  eng::Camera& eye;
};

TEST_F(SightsTest, AimingEasesToTheWeaponsViewAndPoseAndBack) {
  float fov = eye.field_of_view;
  input().press(eng::MouseButton::Right);
  frames(60);
  EXPECT_TRUE(player->zoomed);
  EXPECT_NEAR(eye.field_of_view, rifle.zoomFOV, 0.1f);
  EXPECT_NEAR(holder().x, rifle.weaponZoomXPosition, 0.002f);
  EXPECT_NEAR(holder().y, rifle.weaponZoomYPosition, 0.002f);
  input().release(eng::MouseButton::Right);
  frames(60);
  EXPECT_FALSE(player->zoomed);
  EXPECT_FLOAT_EQ(eye.field_of_view, fov);
  EXPECT_NEAR(holder().x, rifle.weaponUnzoomXPosition, 0.002f);

  // A scope that sets the view itself is left alone between aims.
  eye.field_of_view = 20.0f;
  // The aim has fully eased out by now. If the sights still wrote the resting view each frame, the
  // 20 set here would be lost.
  frames(30);
  EXPECT_FLOAT_EQ(eye.field_of_view, 20.0f);
}

TEST_F(SightsTest, NoAimWhileReloadingSprintingOrWithAWeaponThatCannot) {
  struct Case {
    const char* what;
    std::function<void()> set, undo;
  };
  const Case cases[] = {
      {"reloading", [&] { player->sights->reloading = true; },
       [&] { player->sights->reloading = false; }},
      {"a weapon that cannot aim", [&] { rifle.canZoom = false; }, [&] { rifle.canZoom = true; }},
      {"empty hands", [&] { rifle.unarmed = true; }, [&] { rifle.unarmed = false; }},
  };
  // Each blocker is undone and given two frames to clear, so the next case tests its own blocker
  // alone.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.set();
    input().press(eng::MouseButton::Right);
    frames(2);
    EXPECT_FALSE(player->zoomed);
    input().release(eng::MouseButton::Right);
    c.undo();
    frames(2);
  }
  input().press(eng::Key::W);
  input().press(eng::Key::LeftShift);
  frames(40);
  ASSERT_TRUE(move->sprintActive);
  input().press(eng::MouseButton::Right);  // aiming stops the sprint instead
  frames(2);
  EXPECT_FALSE(move->sprintActive);
}

TEST_F(SightsTest, TheHolderDropsWhileSwitchingAndWithTheLandingDip) {
  float rest = holder().y;
  player->sights->jumpAmt = -0.03f;
  frames(60);
  EXPECT_NEAR(holder().y, rest - 0.03f, 0.002f);
  player->sights->jumpAmt = 0.0f;
  add_weapon("Knife");
  frames(30);
  input().tap(eng::Key::Tab);
  // Eight frames land in the middle of the switch, while the holder is still down; 60 more let it
  // come back up.
  frames(8);
  EXPECT_LT(holder().y, rest - 0.1f);  // put away
  frames(60);
  // The knife is in hand now, but it has the same default pose as the rifle, so the rifle's rest
  // height still applies.
  EXPECT_NEAR(holder().y, rest, 0.005f);
}

}  // namespace
