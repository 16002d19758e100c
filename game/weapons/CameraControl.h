// The first-person rig's main camera: carries the view with the player's
// body (critically damped, with lean), adds the camera clips' kicks and
// rolls (CameraYawAmt / PitchAmt / RollAmt, animated by the camera's own
// clips), rolls the view with strafing, sprinting, turning and slow motion,
// dips the weapon after a landing, and offers a third-person orbit camera:
// a short press of the camera button switches between the two, holding it
// orbits freely.
//
// It follows the player's eye: the player object's feet raised by the
// movement's eye height (midPos, which follows crouch and prone).
//
// Sits on the "Main Camera" of kit::build_fps_rig(); the weapons read
// `thirdPersonActive`, `rotating`, `zoomDistance`, `playerObj` and
// `weaponObj`. Whatever moves the player abruptly stamps `movingTime`;
// whatever moves the world with him stamps `worldRecentreTime`.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

namespace eng {
class Animation;
}

namespace kit {
class FirstPersonPlayer;
class FpsBody;
class FpsGunSway;
class FpsInput;
class FpsLook;
class FpsMovement;
class FpsSights;
class FpsWeaponSwitcher;
}  // namespace kit

class CameraControl : public eng::Component {
 public:
  CameraControl() = default;
  CameraControl(const CameraControl& other);

  eng::Ref<eng::GameObject> playerObj;  // player root
  eng::Ref<eng::GameObject> weaponObj;  // weapon holder

  // Animated by the camera's clips; back to 0 whenever none plays.
  float CameraYawAmt = 0.0f;
  float CameraPitchAmt = 0.0f;
  float CameraRollAmt = 0.0f;

  glm::vec3 bobAngles{0.0f};  // written by the bob logic, taken off the view
  float returnSpeedAmt = 4.0f;
  float dampOriginX = 0.0f, dampOriginY = 0.0f;
  float camSmoothSpeed = 0.075f;
  float lerpSpeedAmt = 0.0f;
  float movingTime = 0.0f;  // last forced move: no smoothing, no dip for 0.75 s
  // Game time of the last world re-centre: whatever shifts the whole world
  // under the player (moving the origin back to him on a big map) stamps
  // it with WorldRecentred(). For 0.1 s of scaled time after it the view
  // sits on the player instead of smoothing across the jump.
  double worldRecentreTime = -16.0;
  void WorldRecentred();
  glm::vec3 targetPos{1.0f}, tempLerpPos{1.0f}, camPos{0.0f};

  bool allowThirdPerson = true;
  bool thirdPersonActive = false;
  bool rotating = false;
  float horizontal = 0.0f, vertical = 0.0f;
  float verticalMin = -25.0f, verticalMax = 85.0f;
  float horizontalRotateSpeed = 5.0f, verticalRotateSpeed = 5.0f;
  glm::vec2 offset{0.4f, 1.6f};  // third person: x sideways, y height
  float minZoom = 1.45f, maxZoom = 10.0f;
  float zoomDistance = 0.0f;
  float currentDistance = 0.0f, smoothedDistance = 0.0f, targetDistance = 0.0f;
  float sphereSizeTpCol = 0.3f;
  float rayTestPadding = -0.5f;
  uint32_t clipMask = 0xffffffffu;
  float fpZoomHeadHeight = 1.27f;
  float tpModeSwitchZoomDist = 0.65f;
  bool viewUnderwater = false;

  float landTime = 0.35f, landAmt = 20.0f;
  float landValue = 0.0f, landStartTime = 0.0f, landElapsedTime = 0.0f;
  bool landState = false;
  float gunDown = 0.0f;

  float tpPressTime = 0.0f;
  bool tpPressState = true;
  bool tpState = false;
  bool tpSwitching = false;
  bool angleState = false;
  bool idleRotating = false;
  bool rotated = false;

  glm::quat camRotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 direction{0.0f};
  glm::vec2 offsetAmt{0.0f};
  glm::vec3 targetPos2{0.0f};

  // The angle reduced modulo 360 (keeping its sign), then clamped.
  static float ClampAngle(float angle, float min, float max);
  // Negative when something in clipMask lies within zoomDistance of
  // `target` along `direction` (hit distance - zoomDistance + rayTestPadding);
  // 0 when the way is clear.
  float AdjustLineOfSight(glm::vec3 target, glm::vec3 direction) const;
  void hash_state(eng::StateHasher& h) const override;

 protected:
  void start() override;
  void update() override;

 private:
  void camera_button(double now);
  void first_person(float dt, double now);
  void third_person(float dt, float sdt);
  void landing_dip(double now);

  eng::Ref<eng::GameObject> parent_;  // the look object
  eng::Ref<kit::FirstPersonPlayer> player_;
  eng::Ref<kit::FpsMovement> movement_;
  eng::Ref<kit::FpsInput> input_;
  eng::Ref<kit::FpsSights> sights_;
  eng::Ref<kit::FpsLook> look_;
  eng::Ref<kit::FpsGunSway> sway_;
  eng::Ref<kit::FpsBody> body_;
  eng::Ref<kit::FpsWeaponSwitcher> switcher_;
  eng::Ref<eng::Animation> animation_;
  glm::vec3 damp_velocity_{0.0f};
  float distance_velocity_ = 0.0f;
  bool heading_mode_ = false;
  bool have_mode_ = false;
  double last_teleport_ = -16.0;
};
