// Mouse, stick and touch look for the first-person rig, on the camera's
// parent. It keeps yaw (`rotationX`) and pitch (`rotationY`, positive up),
// adds the weapon's view climb (`recoilX`, `recoilY`) and, in first person,
// turns its object to them; the legs walk by its object's yaw. In third
// person (`thirdPerson`) the camera control turns the object instead and
// only reads the angles.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace kit {

class FirstPersonPlayer;
class FpsInput;

class FpsLook : public eng::Component {
 public:
  FpsLook() = default;
  FpsLook(const FpsLook& other);

  // --- Settings ------------------------------------------------------------
  eng::Ref<FpsInput> input;                   // the player's when none is set
  eng::Ref<FirstPersonPlayer> player;         // set by the player at its awake
  float sensitivity = 1.0f;                   // times the input's degrees
  float zoomSensitivity = 0.5f;               // times that while zoomed
  float minimumY = -85.0f, maximumY = 85.0f;  // pitch limits, degrees
  float recoilRecovery = 6.0f;                // recoil eased out per second (fraction)
  bool dzAiming = false;                      // aiming with the weapon in its dead zone

  // --- State ---------------------------------------------------------------
  float rotationX = 0.0f;                // yaw, degrees
  float rotationY = 0.0f;                // pitch, degrees, positive up
  float inputY = 0.0f;                   // this frame's vertical look input
  float horizontalDelta = 0.0f;          // this frame's yaw change
  float recoilX = 0.0f, recoilY = 0.0f;  // view climb, degrees
  bool thirdPerson = false;              // the camera control places and turns this object
  bool thirdPersonIdle = false;          // idle orbit: the body keeps still while the view turns

  // Sets the angles (pitch clamped) and turns the object to them.
  void set_angles(float yaw_degrees, float pitch_degrees);
  // Takes the base of the angles from the object's rotation as it is now.
  void reset_rotation_bases();
  void clear_recoil() { recoilX = recoilY = 0.0f; }
  // The view's pitch with the climb, positive up.
  float pitch_with_recoil() const { return rotationY + recoilY; }

 protected:
  void awake() override;
  void update() override;

 private:
  void write_rotation();
};

}  // namespace kit
