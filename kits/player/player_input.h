// What the player asks of the walker this frame, from every device at once:
// the on-screen stick and look pad, WASD / the arrows, the mouse while the
// cursor is locked (or the right button held), and a gamepad.
//
//   move()          x right, y forward, at most 1 long
//   look()          degrees this frame: x yaw (positive right), y pitch
//                   (positive up)
//   sprint()        Shift, the pad's left shoulder, the sprint button held
//   jump_pressed()  Space, the pad's A, the jump button: this frame only
//   actions()       the hunter's buttons (fire, aim, reload...), see Actions
//
// One PlayerInput serves every rig in the scene (first person, the
// character and its camera), so it lives on an object of its own. Left
// click on the game (not on a button) locks the cursor, Esc frees it.
//
// The values are worked out once a frame, on the first read or in its own
// update, whichever comes first. While the game is paused (a time scale
// below kPausedTimeScale: the pause sets 0.00001) everything reads as
// released and the cursor is freed for the pause dialog.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "kits/player/touch_controls.h"

namespace eng::ui {
class EventSystem;
}

namespace kit {

class PlayerInput : public eng::Component {
 public:
  PlayerInput() = default;
  PlayerInput(const PlayerInput& other)
      : Component(other),
        touch(other.touch),
        mouse_sensitivity(other.mouse_sensitivity),
        pad_look_speed(other.pad_look_speed),
        pad_dead_zone(other.pad_dead_zone),
        invert_y(other.invert_y),
        lock_cursor_on_click(other.lock_cursor_on_click),
        look_with_right_button(other.look_with_right_button) {}

  // The on-screen controls; the scene's when none is set (whichever of the
  // two comes first, the other finds it).
  eng::Ref<TouchControls> touch;
  static constexpr float kPausedTimeScale = 0.0001f;

  // Degrees per unit of "Mouse X" / "Mouse Y" (0.1 per pixel).
  float mouse_sensitivity = 2.0f;
  // Degrees per second with the right stick pushed all the way.
  float pad_look_speed = 160.0f;
  float pad_dead_zone = 0.19f;
  bool invert_y = false;
  bool lock_cursor_on_click = true;
  // The mouse also looks while the right button is held (cursor free).
  bool look_with_right_button = true;

  // The hunter's buttons this frame. `*_held` while held, `*_pressed` on
  // the frame it went down (an on-screen press counts once, on the next
  // read). Desktop keys: left mouse fire (while the cursor is locked; the
  // click that locks it does not fire), right mouse aim, R reload, B fire
  // mode, V melee, G grenade, F flashlight, Z the sniper's scope, C crouch,
  // X prone, Q/E lean, T camera, Tab next weapon (the wheel is in `wheel`), 1-9 a weapon by slot.
  // Pad: right trigger fire, left trigger aim, X reload, Y next weapon, B
  // crouch, the right shoulder melee; the d-pad up and right as such.
  struct Actions {
    bool fire_held = false, fire_pressed = false;
    bool aim_held = false, aim_pressed = false;
    bool aim_toggle_pressed = false;  // the on-screen aim button toggles
    bool reload_pressed = false;
    bool fire_mode_pressed = false;
    bool melee_pressed = false;
    bool grenade_held = false;
    bool flashlight_pressed = false;
    bool next_weapon_pressed = false;
    int weapon_slot_pressed = -1;  // 0..8 from the keys 1-9
    bool camera_held = false, camera_pressed = false;
    bool crouch_pressed = false;
    bool prone_pressed = false;
    bool lean_left_held = false, lean_right_held = false;
    bool dpad_up_pressed = false, dpad_right_pressed = false;
    bool jump_held = false;
    bool scope_pressed = false;  // Z or the on-screen scope button
    float wheel = 0.0f;          // notches this frame, forward positive
  };

  glm::vec2 move() const { return frame().move; }
  glm::vec2 look() const { return frame().look; }
  bool sprint() const { return frame().sprint; }
  bool jump_pressed() const { return frame().jump; }
  const Actions& actions() const { return frame().actions; }

 protected:
  void start() override;
  void update() override;
  void on_disable() override;

 private:
  struct Frame {
    uint64_t number = UINT64_MAX;
    glm::vec2 move{0.0f};
    glm::vec2 look{0.0f};
    bool sprint = false;
    bool jump = false;
    Actions actions;
  };
  const Frame& frame() const;
  void read(Frame& f) const;
  void handle_cursor_lock();
  bool click_is_for_the_ui() const;

  void read_actions(Frame& f) const;

  mutable Frame frame_;
  // The left button fires only from a press made while the cursor was
  // already locked; the frame this input locked it is remembered.
  mutable bool mouse_fire_armed_ = false;
  uint64_t lock_frame_ = UINT64_MAX;
  mutable bool pad_fire_was_ = false, pad_aim_was_ = false;
};

// The PlayerInput a rig should read: `preferred` when set, else the first
// in the scene, else a new one on `owner`.
PlayerInput& find_player_input(eng::Component& owner, eng::Ref<PlayerInput>& preferred);

}  // namespace kit
