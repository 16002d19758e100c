/*
 * Checks when the crosshair is visible, how far it opens and how long the hit marker stays, by
 * driving the shared player rig with simulated input and reading the crosshair after a few frames.
 */
#include "kits/fps/fps_crosshair.h"

#include <gtest/gtest.h>

#include "kits/fps/rig_fixture.h"

namespace {

class CrosshairTest : public test::RigTest {
 protected:
  CrosshairTest() : cross(kit::FpsCrosshair::create(canvas)) {
    cross.player = player;
    // Runs after the player is assigned, so each test starts with a crosshair that has already
    // updated against it.
    frames(2);
  }
  kit::FpsCrosshair& cross;
};

TEST_F(CrosshairTest, ShownOnlyWithAWeaponReadyAtTheHip) {
  EXPECT_FALSE(cross.shown());  // empty-handed
  test::TestWeapon& rifle = add_weapon("Rifle");
  frames(60);
  EXPECT_TRUE(cross.shown());
  EXPECT_NEAR(cross.gap(), cross.restGap, 1e-3f);

  input().press(eng::MouseButton::Right);  // aimed down the sights
  frames(2);
  EXPECT_FALSE(cross.shown());
  // The right button is still down, so this flag alone brings the crosshair back.
  rifle.showZoomedCrosshair = true;
  frames(1);
  EXPECT_TRUE(cross.shown());
  input().release(eng::MouseButton::Right);

  input().press(eng::Key::W);
  frames(40);
  EXPECT_NEAR(cross.gap(), cross.moveGap, 1e-3f);  // walking opens it
  // W stays held: the sprint is tested on a player already walking.
  input().press(eng::Key::LeftShift);
  frames(40);
  EXPECT_FALSE(cross.shown());  // sprinting hides it
}

TEST_F(CrosshairTest, AHitShowsTheMarkerForAMoment) {
  ASSERT_TRUE(cross.hitMarker);
  frames(1);
  EXPECT_FALSE(cross.hitMarker->active_self());
  player->UpdateHitTime();
  frames(1);
  EXPECT_TRUE(cross.hitMarker->active_self());
  frames(15);
  EXPECT_FALSE(cross.hitMarker->active_self());
}

}  // namespace
