// The weapon's pose in the view: the weapon holder moves between its hip,
// aimed and sprint places, bobs with the stride, dips with the landing the
// camera reports (jumpAmt), drops for a climb or a melee swing (climbMove)
// and eases the field of view toward the weapon's aiming view while the
// player is zoomed. It sits on the weapon holder's parent (the weapon
// pivot object) and moves the weapon holder.
//
// `reloading` is the rig's shared "a reload runs" flag: the weapon sets and
// clears it, the zoom, the sprint and the camera read it.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

namespace kit {

class FirstPersonPlayer;

class FpsSights : public eng::Component {
 public:
  FpsSights() = default;
  FpsSights(const FpsSights& other);

  // --- Settings ------------------------------------------------------------
  eng::Ref<eng::GameObject> weaponHolder;  // moved; the "Weapons" child when none
  float defaultFov = 60.0f;                // the camera's unzoomed view
  float zoomSpeed = 10.0f;                 // field of view easing per second
  float poseSpeed = 10.0f;                 // holder position easing per second
  float bobSpeed = 9.0f;                   // radians of the bob cycle per second at a walk
  float walkBobAmount = 0.012f;
  float sprintBobAmount = 0.03f;
  float swaySpeed = 6.0f;  // how fast sideMove follows the look
  // Roll settings the camera reads (degrees per unit).
  float strafeRoll = 1.0f;        // walking sideways
  float sprintStrafeRoll = 2.0f;  // sprinting sideways
  float lookRoll = 0.025f;        // turning the view
  float swimLookRoll = 0.015f;
  float slomoLookRoll = 0.03f;   // turning in slow motion
  float rollReturnSpeed = 4.0f;  // back to level, on land
  float rollReturnSpeedSwim = 2.0f;

  // --- Shared state --------------------------------------------------------
  bool reloading = false;
  float climbMove = 0.0f;  // weapon drop for a climb (-0.4) or melee (-1.4)
  float jumpAmt = 0.0f;    // landing dip from the camera
  float side = 0.0f;       // sideways and raise offsets of the weapon (metres)
  float raise_ = 0.0f;
  float sideMove = 0.0f;             // sideways sway from turning the view, -1..1
  float horizontalBobOffset = 0.0f;  // sideways bob now, -1..1
  float verticalBobOffset = 0.0f;

 protected:
  void start() override;
  void update() override;

 private:
  eng::Ref<FirstPersonPlayer> player_;
  glm::vec3 pose_{0.0f};
  float bob_phase_ = 0.0f;
  float bob_weight_ = 0.0f;
  bool fov_owned_ = false;  // the field of view is the aim's until it is back
};

}  // namespace kit
