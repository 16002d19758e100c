#include "game/weapons/CameraControl.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/anim/animation.h"
#include "engine/math/math.h"
#include "engine/physics/collider.h"
#include "kits/fps/fps_sights.h"
#include "kits/fps/rig_fixture.h"

namespace {

class CameraControlTest : public test::RigTest {
 protected:
  CameraControlTest() : cam(rig.camera->add_component<CameraControl>()) {
    cam.playerObj = rig.player;
    cam.weaponObj = rig.weapons;
    frames(60);  // past the forced-move window of the fixture's placing
  }
  glm::vec3 eye() const { return rig.camera->transform().position(); }
  // Holds T for `seconds`, then lets go.
  void hold_camera_button(double seconds) {
    input().press(eng::Key::T);
    frames(std::max(1, static_cast<int>(seconds / test::kFrame + 0.5)));
    input().release(eng::Key::T);
    frames(1);
  }
  CameraControl& cam;
};

TEST(CameraControlMath, ClampAngleReducesThenClamps) {
  struct Case {
    float angle, min, max, want;
  };
  const Case cases[] = {
      {370, -360, 360, 10}, {100, -25, 85, 85},        {-370, -360, 360, -10},
      {-30, -25, 85, -25},  {720.5f, -360, 360, 0.5f}, {45, -25, 85, 45},
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(CameraControl::ClampAngle(c.angle, c.min, c.max), c.want)
        << c.angle << " in " << c.min << ".." << c.max;
}

TEST_F(CameraControlTest, FollowsTheEyeAndJumpsWithATeleport) {
  EXPECT_NEAR(glm::length(eye() - (pos() + glm::vec3(0, move->standingCamHeight, 0))), 0.0f, 0.02f);
  EXPECT_FALSE(cam.thirdPersonActive);
  rig.main->transform().set_position({40, 0, 0});
  frames(2);
  EXPECT_NEAR(eye().x, 40.0f, 0.05f);  // no smoothing right after a forced move
  EXPECT_GT(cam.movingTime, 0.0f);
}

TEST_F(CameraControlTest, TheAnimatedAmountsAreZeroWithoutAClip) {
  cam.CameraYawAmt = 3.0f;
  cam.CameraPitchAmt = -2.0f;
  cam.CameraRollAmt = 1.0f;
  frames(1);
  EXPECT_EQ(cam.CameraYawAmt, 0.0f);
  EXPECT_EQ(cam.CameraPitchAmt, 0.0f);
  EXPECT_EQ(cam.CameraRollAmt, 0.0f);
}

TEST_F(CameraControlTest, TheCameraClipsKickTheViewAndLetItSettle) {
  auto& clips = *player->cameraAnimation;
  for (const char* name :
       {"CameraReloadMP5", "CameraReloadAK47", "CameraReloadPistol", "CameraReloadSingle", "Reload",
        "CameraSwitch", "CameraMeleeSwingLeft", "CameraMeleeSwingRight"})
    EXPECT_TRUE(clips.has_clip(name)) << name;
  ASSERT_TRUE(clips.cross_fade("CameraReloadMP5", 0.0f));
  frames(15);  // a quarter second in: tipped down to the weapon
  EXPECT_GT(cam.CameraPitchAmt, 0.1f);
  float pitch = eng::delta_angle(0.0f, rig.camera->transform().local_euler_angles().x);
  EXPECT_GT(pitch, 1.0f);  // positive: down
  frames(150);             // past its end, and the view comes back level
  EXPECT_FALSE(clips.is_playing());
  EXPECT_EQ(cam.CameraPitchAmt, 0.0f);
  EXPECT_NEAR(eng::delta_angle(0.0f, rig.camera->transform().local_euler_angles().x), 0.0f, 0.1f);
}

TEST_F(CameraControlTest, AShortPressTogglesTheViewAndAHoldOrbits) {
  // From first person a press switches at once; letting go does not switch back.
  input().press(eng::Key::T);
  frames(1);
  EXPECT_TRUE(cam.thirdPersonActive);
  input().release(eng::Key::T);
  frames(60);
  EXPECT_TRUE(cam.thirdPersonActive);
  EXPECT_FALSE(cam.rotating);
  EXPECT_TRUE(look->thirdPerson);
  EXPECT_GT(glm::length(eye() - (pos() + glm::vec3(0, move->midPos, 0))),
            2.0f);  // behind the player

  // Held past 0.2 s it orbits, and letting go keeps third person.
  input().press(eng::Key::T);
  frames(6);  // 0.1 s
  EXPECT_FALSE(cam.rotating);
  frames(12);  // 0.3 s
  EXPECT_TRUE(cam.rotating);
  input().release(eng::Key::T);
  frames(1);
  EXPECT_FALSE(cam.rotating);
  EXPECT_TRUE(cam.thirdPersonActive);
  EXPECT_FALSE(cam.tpSwitching);

  // A short press in third person returns to first person.
  hold_camera_button(0.1);
  EXPECT_TRUE(cam.tpSwitching || !cam.thirdPersonActive);
  frames(90);
  EXPECT_FALSE(cam.thirdPersonActive);
  EXPECT_FALSE(cam.tpSwitching);
  EXPECT_FALSE(look->thirdPerson);
  EXPECT_NEAR(glm::length(eye() - (pos() + glm::vec3(0, move->midPos, 0))), 0.0f, 0.05f);

  // Not allowed: the button does nothing.
  cam.allowThirdPerson = false;
  hold_camera_button(0.05);
  EXPECT_FALSE(cam.thirdPersonActive);
}

TEST_F(CameraControlTest, TheWheelZoomsTheThirdPersonCameraWithinItsLimits) {
  hold_camera_button(0.05);
  frames(30);
  ASSERT_TRUE(cam.thirdPersonActive);
  EXPECT_FLOAT_EQ(cam.zoomDistance, cam.maxZoom * 0.5f);
  input().scroll(-30.0f);  // pulled back hard
  frames(1);
  EXPECT_FLOAT_EQ(cam.zoomDistance, cam.maxZoom);
  input().scroll(60.0f);
  frames(1);
  EXPECT_FLOAT_EQ(cam.zoomDistance, cam.minZoom);
}

TEST_F(CameraControlTest, AdjustLineOfSightPullsInFrontOfWhatBlocks) {
  cam.zoomDistance = 5.0f;
  const glm::vec3 from{0, 10, 0}, back{0, 0, -1};
  struct Case {
    const char* what;
    float wall_z;  // face toward the probe; 0: no wall
    bool trigger;
    int layer;
    float want;
  };
  // Sphere radius 0.3: a face at 3 m stops it after 2.7 m.
  const Case cases[] = {
      {"clear", 0, false, 0, 0.0f},
      {"a wall at 3 m", 3, false, 0, 2.7f - 5.0f - 0.5f},
      {"a wall past the distance", 7, false, 0, 0.0f},
      {"a trigger does not block", 3, true, 0, 0.0f},
      {"a layer outside the mask", 3, false, 9, 0.0f},
  };
  cam.clipMask = ~(1u << 9);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    eng::GameObject* wall = nullptr;
    if (c.wall_z > 0) {
      wall = &box("Wall", {0, 10, -(c.wall_z + 0.5f)}, {4, 4, 1});
      wall->get_component<eng::BoxCollider>()->set_is_trigger(c.trigger);
      wall->set_layer(c.layer);
    }
    frames(1);
    EXPECT_NEAR(cam.AdjustLineOfSight(from, back), c.want, 0.02f);
    if (wall) engine.destroy(*wall);
    frames(1);
  }
}

TEST_F(CameraControlTest, AWallBehindPullsTheThirdPersonCameraIn) {
  hold_camera_button(0.05);
  box("Wall", pos() + glm::vec3(0, 1.5f, -2.5f), {6, 4, 0.4f});  // 2.3 m behind
  frames(120);
  float behind = pos().z - eye().z;
  EXPECT_GT(behind, 0.5f);
  EXPECT_LT(behind, 2.3f - 0.3f);  // in front of the wall, probe and all
}

TEST_F(CameraControlTest, TheOrbitKeepsItsRealTimeSpeedInSlowMotion) {
  hold_camera_button(0.05);
  frames(60);
  auto turn_after = [&](float scale) {
    engine.time().set_time_scale(scale);
    frames(120);  // the smoothed frame time settles
    float start = look->rotationX;
    look->rotationX = start + 90.0f;  // the view asked to turn a quarter
    glm::quat target = eng::quat_from_euler({-cam.vertical, look->rotationX, 0});
    float before = eng::angle(cam.camRotation, target);
    frames(5);
    float after = eng::angle(cam.camRotation, target);
    engine.time().set_time_scale(1.0f);
    frames(60);
    return before - after;
  };
  float normal = turn_after(1.0f);
  float slow = turn_after(0.1f);
  EXPECT_GT(normal, 10.0f);
  EXPECT_NEAR(slow, normal, normal * 0.1f);
}

TEST_F(CameraControlTest, ALandingDipsTheWeaponOnceAndComesBack) {
  auto* sights = player->sights.get();
  input().tap(eng::Key::Space);
  frames(2);
  ASSERT_TRUE(move->jumping);
  float lowest = 0.0f, lowest_gun = 0.0f;
  for (int i = 0; i < 90; ++i) {
    frames(1);
    lowest = std::min(lowest, cam.landValue);
    lowest_gun = std::min(lowest_gun, sights->jumpAmt);
  }
  // 20 per second for half of 0.35 s: about -3.5, then back to 0.
  EXPECT_NEAR(lowest, -3.5f, 0.25f);
  EXPECT_NEAR(lowest_gun, lowest / 96.0f, 0.002f);
  EXPECT_EQ(cam.landValue, 0.0f);
  EXPECT_EQ(sights->jumpAmt, 0.0f);
  EXPECT_TRUE(cam.landState);

  // Zoomed, half as deep; no dip at all right after a forced move.
  add_weapon("Rifle");
  frames(30);  // drawn
  input().press(eng::MouseButton::Right);
  frames(1);
  ASSERT_TRUE(player->zoomed);
  cam.landStartTime = static_cast<float>(engine.time().time());
  frames(1);
  EXPECT_LT(cam.landValue, 0.0f);
  EXPECT_NEAR(sights->jumpAmt, cam.landValue / 192.0f, 1e-5f);
  rig.main->transform().set_position({5, 0, 0});
  frames(1);
  EXPECT_EQ(sights->jumpAmt, 0.0f);
}

}  // namespace
