// The first-person rig's input: what the player asks of the hunter this
// frame, under the names the weapon and the camera read. Filled once a
// frame (in its update, which runs before the weapons': the rig makes it
// first) from the scene's PlayerInput, which hears the keys, the mouse, a
// pad and the on-screen buttons together.
//
//   Hold fields are true while the control is held; Press fields only on
//   the frame it went down (an on-screen press is never lost: it counts on
//   the next read).
//
// Desktop: left mouse fires, right mouse aims, R reloads, the wheel or 1-9
// change weapons, B the fire mode, F the flashlight, V melee, G grenade,
// Z the sniper's scope, C crouch, X prone, Space jump, Shift sprint, Q/E lean, T the camera.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "kits/player/player_input.h"

namespace kit {

class FpsInput : public eng::Component {
 public:
  FpsInput() = default;
  FpsInput(const FpsInput& other) : Component(other), devices(other.devices) {}

  eng::Ref<PlayerInput> devices;  // the scene's when none is set

  // --- Read by the weapon ------------------------------------------------------
  bool fireHold = false;
  bool firePress = false;
  bool reloadPress = false;
  bool fireModePress = false;
  bool xboxDpadUpPress = false;
  bool xboxDpadRightPress = false;
  bool meleePress = false;
  bool grenadeHold = false;
  bool flashlightPress = false;
  bool zoomPress = false;
  bool zoomHold = false;
  bool zoomTogglePress = false;  // the on-screen aim button: toggles the aim
  bool scopePress = false;       // Z or the on-screen scope button (sniper overlay)
  // Weapons: the next one, or a slot 0..8 by number key (-1: none).
  bool nextWeaponPress = false;
  int selectWeaponPress = -1;

  // --- Read by the movement and the camera --------------------------------------
  bool toggleCameraPress = false;
  bool toggleCameraHold = false;
  bool crouchPress = false;
  bool pronePress = false;
  bool jumpPress = false;
  bool jumpHold = false;
  bool sprintHold = false;
  bool leanLeftHold = false;
  bool leanRightHold = false;
  float moveX = 0.0f, moveY = 0.0f;  // -1..1, right and forward
  float lookX = 0.0f, lookY = 0.0f;  // degrees this frame: yaw right, pitch up
  float mouseWheel = 0.0f;           // "Mouse Scroll Wheel" this frame

  // Reads this frame's input now (once a frame; later calls keep it).
  void refresh();

 protected:
  void update() override { refresh(); }
  void on_disable() override;

 private:
  uint64_t frame_ = UINT64_MAX;
};

}  // namespace kit
