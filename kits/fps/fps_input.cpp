/*
 * Copies the shared PlayerInput's actions into plain fields, at most once per frame. Whichever
 * caller refreshes first does the read; the stored frame number makes later calls return at once,
 * so callers within a frame share one set of values. Disabling clears the fields and forgets the
 * frame.
 */
#include "kits/fps/fps_input.h"

#include <cmath>

#include "engine/core/engine.h"
#include "kits/fps/fps_look.h"
#include "kits/player/first_person_player.h"

namespace kit {

namespace {
// The wheel as an axis: a tenth per notch, like a desktop engine's
// "Mouse Scroll Wheel".
constexpr float kWheelAxisPerNotch = 0.1f;
}  // namespace

void FpsInput::refresh() {
  eng::Engine* e = engine_if_running();
  // While disabled, the fields stay as on_disable cleared them, even when another component calls
  // refresh directly.
  if (!e || !is_active_and_enabled()) return;
  uint64_t now = e->time().frame_count();
  if (frame_ == now) return;
  frame_ = now;

  PlayerInput& in = find_player_input(*this, devices);
  const PlayerInput::Actions& a = in.actions();
  glm::vec2 move = in.move();
  glm::vec2 look = in.look();
  moveX = move.x;
  moveY = move.y;
  lookX = look.x;
  lookY = look.y;
  sprintHold = in.sprint();
  jumpPress = in.jump_pressed();
  // A press also counts as held, so a tap that is already over still shows as a hold for this
  // frame.
  jumpHold = a.jump_held || jumpPress;

  fireHold = a.fire_held;
  firePress = a.fire_pressed;
  reloadPress = a.reload_pressed;
  fireModePress = a.fire_mode_pressed;
  xboxDpadUpPress = a.dpad_up_pressed;
  xboxDpadRightPress = a.dpad_right_pressed;
  meleePress = a.melee_pressed;
  grenadeHold = a.grenade_held;
  flashlightPress = a.flashlight_pressed;
  zoomPress = a.aim_pressed;
  zoomHold = a.aim_held;
  zoomTogglePress = a.aim_toggle_pressed;
  scopePress = a.scope_pressed;

  // In third person the wheel zooms the camera instead of changing weapons.
  bool third_person = false;
  if (auto* player = game_object().get_component<FirstPersonPlayer>(); player && player->look)
    third_person = player->look->thirdPerson;
  mouseWheel = a.wheel * kWheelAxisPerNotch;
  // One notch up is enough to ask for the next weapon in first person; the button and the pad work
  // in both views.
  nextWeaponPress =
      a.next_weapon_pressed || a.dpad_right_pressed || (a.wheel > 0.0f && !third_person);
  selectWeaponPress = a.weapon_slot_pressed;

  toggleCameraPress = a.camera_pressed;
  toggleCameraHold = a.camera_held;
  crouchPress = a.crouch_pressed;
  pronePress = a.prone_pressed;
  leanLeftHold = a.lean_left_held;
  leanRightHold = a.lean_right_held;
}

void FpsInput::on_disable() {
  fireHold = firePress = reloadPress = fireModePress = xboxDpadUpPress = xboxDpadRightPress = false;
  meleePress = grenadeHold = flashlightPress = zoomPress = zoomHold = zoomTogglePress = scopePress =
      false;
  nextWeaponPress = false;
  selectWeaponPress = -1;
  toggleCameraPress = toggleCameraHold = crouchPress = pronePress = jumpPress = jumpHold = false;
  sprintHold = leanLeftHold = leanRightHold = false;
  moveX = moveY = lookX = lookY = mouseWheel = 0.0f;
  // No real frame has this number, so the first refresh after enabling reads again, even within
  // the same frame.
  frame_ = UINT64_MAX;
}

}  // namespace kit
