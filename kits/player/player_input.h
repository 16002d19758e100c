// What the player asks of the walker this frame, from every device at once:
// the on-screen stick and look pad, WASD / the arrows, the mouse while the
// cursor is locked (or the right button held), and a gamepad.
//
//   move()          x right, y forward, at most 1 long
//   look()          degrees this frame: x yaw (positive right), y pitch
//                   (positive up)
//   sprint()        Shift, the pad's left shoulder, the sprint button held
//   jump_pressed()  Space, the pad's A, the jump button: this frame only
//
// One PlayerInput serves every rig in the scene (first person, the
// character and its camera), so it lives on an object of its own. Left
// click on the game (not on a button) locks the cursor, Esc frees it.
//
// The values are worked out once a frame, on the first read or in its own
// update, whichever comes first.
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
      : Component(other), touch(other.touch), mouse_sensitivity(other.mouse_sensitivity),
        pad_look_speed(other.pad_look_speed), pad_dead_zone(other.pad_dead_zone),
        invert_y(other.invert_y), lock_cursor_on_click(other.lock_cursor_on_click),
        look_with_right_button(other.look_with_right_button) {}

  // The on-screen controls; the scene's when none is set (whichever of the
  // two comes first, the other finds it).
  eng::Ref<TouchControls> touch;
  // Degrees per unit of "Mouse X" / "Mouse Y" (0.1 per pixel).
  float mouse_sensitivity = 2.0f;
  // Degrees per second with the right stick pushed all the way.
  float pad_look_speed = 160.0f;
  float pad_dead_zone = 0.19f;
  bool invert_y = false;
  bool lock_cursor_on_click = true;
  // The mouse also looks while the right button is held (cursor free).
  bool look_with_right_button = true;

  glm::vec2 move() const { return frame().move; }
  glm::vec2 look() const { return frame().look; }
  bool sprint() const { return frame().sprint; }
  bool jump_pressed() const { return frame().jump; }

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
  };
  const Frame& frame() const;
  void read(Frame& f) const;
  void handle_cursor_lock();
  bool click_is_for_the_ui() const;

  mutable Frame frame_;
};

// The PlayerInput a rig should read: `preferred` when set, else the first
// in the scene, else a new one on `owner`.
PlayerInput& find_player_input(eng::Component& owner, eng::Ref<PlayerInput>& preferred);

}  // namespace kit
