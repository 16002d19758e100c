// On-screen controls for phones: a movement joystick, a look pad and
// buttons, as UI components on a screen canvas. Each one hears the
// EventSystem's pointer events for its own finger, so a thumb on the stick
// and another on the look pad work at the same time.
//
//   auto& controls = kit::TouchControls::create(canvas_object);  // the default set
//   glm::vec2 stick = controls.joystick->value();
//
// Pointer events arrive in the EventSystem's update, which may run before or
// after the code reading the controls. So the look pad and the buttons keep
// what happened until it is taken (take_look_degrees(), take_press()): read
// early, a frame's drag is seen on the next frame, but never lost or counted
// twice.
#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/ui/color.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite.h"

namespace kit {

// Where a UI element was on screen when a finger went down on it: enough to
// turn later pointer positions into points of its own rectangle.
struct ScreenPlacement {
  glm::mat3 from_output{1.0f};  // screen pixels to the element's frame
  glm::vec2 center{0.0f};       // of its rectangle, in its frame
  glm::vec2 half_size{0.0f};
  bool valid = false;
  float units_per_pixel = 1.0f;  // canvas units per screen pixel

  // Lays out the element's root canvas for the screen its EventSystem uses.
  static ScreenPlacement of(const eng::GameObject& element);
  // -1..1 across the rectangle on each axis (not clamped).
  glm::vec2 normalized(glm::vec2 screen_point) const;
};

// A thumb stick: press on its base and drag. value() is the offset of the
// finger from the base's centre as a fraction of the base's half size,
// at most 1 long, with a dead zone rescaled so it starts from 0 at its
// edge. Let go (or the joystick disabled) and it snaps back to the centre.
// Only the first finger down on it steers it; others are ignored until it
// is free again.
class TouchJoystick : public eng::Component, public eng::ui::PointerHandler {
 public:
  TouchJoystick() = default;
  TouchJoystick(const TouchJoystick& other)
      : Component(other),
        PointerHandler(other),
        dead_zone(other.dead_zone),
        knob(other.knob),
        knob_travel(other.knob_travel) {}

  // Fraction of the radius (0..0.95) that reads as no push at all.
  float dead_zone = 0.15f;
  // Moved with the finger, at most knob_travel of the base's half size.
  eng::Ref<eng::GameObject> knob;
  float knob_travel = 1.0f;

  glm::vec2 value() const { return value_; }
  bool held() const { return finger_ != kNoFinger; }
  // The finger steering it, or kNoFinger.
  int finger() const { return finger_; }
  static constexpr int kNoFinger = -1000;

  // Lets go as if the finger was lifted.
  void release();

  void on_pointer_down(const eng::ui::PointerEvent& e) override;
  void on_drag(const eng::ui::PointerEvent& e) override;
  void on_pointer_up(const eng::ui::PointerEvent& e) override;

 protected:
  void on_disable() override { release(); }

 private:
  void follow(glm::vec2 screen_point);
  void place_knob();

  int finger_ = kNoFinger;
  ScreenPlacement placement_;
  glm::vec2 raw_{0.0f};  // clamped to the unit circle, before the dead zone
  glm::vec2 value_{0.0f};
};

// A region of the screen that turns drags into look angles: x is yaw
// (positive right), y is pitch (positive up). One finger at a time.
class TouchLookPad : public eng::Component, public eng::ui::PointerHandler {
 public:
  TouchLookPad() = default;
  TouchLookPad(const TouchLookPad& other)
      : Component(other),
        PointerHandler(other),
        sensitivity(other.sensitivity),
        invert_y(other.invert_y) {}

  // Degrees per screen pixel dragged.
  float sensitivity = 0.15f;
  bool invert_y = false;

  bool held() const { return finger_ != TouchJoystick::kNoFinger; }
  int finger() const { return finger_; }
  // The drag since the last take, in degrees; then starts again from zero.
  glm::vec2 take_look_degrees();
  // The same in pixels, without taking it.
  glm::vec2 pending_pixels() const { return pending_; }

  void on_pointer_down(const eng::ui::PointerEvent& e) override;
  void on_drag(const eng::ui::PointerEvent& e) override;
  void on_pointer_up(const eng::ui::PointerEvent& e) override;

 protected:
  void on_disable() override;

 private:
  int finger_ = TouchJoystick::kNoFinger;
  glm::vec2 pending_{0.0f};
};

// A button for held actions (sprint, fire) and presses (jump): held while
// any finger is on it.
class TouchButton : public eng::Component, public eng::ui::PointerHandler {
 public:
  TouchButton() = default;
  TouchButton(const TouchButton& other)
      : Component(other),
        PointerHandler(other),
        face(other.face),
        idle_color(other.idle_color),
        pressed_color(other.pressed_color) {}

  // Raised when the first finger goes down on it.
  eng::Event<> pressed;
  // Tinted pressed_color while held, idle_color otherwise (none: no change).
  eng::Ref<eng::ui::Image> face;
  eng::Color idle_color = eng::Color::white;
  eng::Color pressed_color = eng::Color::white;

  bool held() const { return !fingers_.empty(); }
  // A finger went down on it in this frame's pointer pass.
  bool pressed_this_frame() const;
  // True once for each press since the last take.
  bool take_press();

  void on_pointer_down(const eng::ui::PointerEvent& e) override;
  void on_pointer_up(const eng::ui::PointerEvent& e) override;

 protected:
  void on_disable() override;

 private:
  void show_state();

  std::vector<int> fingers_;
  uint64_t down_frame_ = UINT64_MAX;
  bool unread_press_ = false;
};

// The set of on-screen player controls, found by PlayerInput.
//
// They are shown while the player plays by touch and hidden once they play
// with the keyboard, the mouse or a pad: a key press, looking with the mouse
// or a pad button hides them, the next finger on the screen shows them
// again. They start shown. The look pad, which draws nothing, stays.
class TouchControls : public eng::Component {
 public:
  eng::Ref<TouchJoystick> joystick;
  eng::Ref<TouchLookPad> look_pad;
  eng::Ref<TouchButton> jump;
  eng::Ref<TouchButton> sprint;
  // The hunter's buttons (none until add_weapon_buttons()).
  eng::Ref<TouchButton> fire;
  eng::Ref<TouchButton> aim;
  eng::Ref<TouchButton> reload;
  eng::Ref<TouchButton> crouch;
  eng::Ref<TouchButton> next_weapon;
  eng::Ref<TouchButton> camera;
  eng::Ref<TouchButton> melee;
  eng::Ref<TouchButton> grenade;
  eng::Ref<TouchButton> flashlight;
  eng::Ref<TouchButton> fire_mode;
  eng::Ref<TouchButton> scope;
  // Holds everything drawn (the stick and every button), shown and hidden
  // as a whole.
  eng::Ref<eng::GameObject> buttons;
  // The mouse stands in for a finger (trying the phone controls on a
  // desktop): shown whatever the keyboard and mouse do.
  bool keep_shown = false;

  bool shown() const;
  void set_shown(bool shown);

  // Builds the default layout under `canvas` (an object with a Canvas):
  // a round stick at the bottom left, the look pad over the right half,
  // jump and sprint at the bottom right, left of where the fire button
  // goes. Sizes are in canvas units; every place scales with them.
  static TouchControls& create(eng::GameObject& canvas, float stick_size = 200.0f,
                               float button_size = 76.0f);
  // Adds the hunter's buttons in a group object of their own ("Weapon
  // Buttons", returned) so the game can show them only in first person: a
  // big fire button in the bottom right corner, aim, scope, reload and next
  // weapon in an arc round it, crouch between jump and sprint, and the view,
  // melee, grenade, flashlight and fire mode smaller in a row along the top
  // edge, left of the corner where the pause button sits. The right thumb's
  // buttons stay below 300 units up, where the hunt's ammo counter starts.
  eng::GameObject& add_weapon_buttons(float button_size = 76.0f);

  // Textures of the round buttons, for the renderer.
  static constexpr const char* kDiscSprite = "touch_disc";
  static constexpr const char* kRingSprite = "touch_ring";

 protected:
  // Offers itself to the scene's PlayerInputs that have no controls yet.
  void on_enable() override;
  void start() override;
  void update() override;

 private:
  void register_textures();
  bool textures_registered_ = false;
};

}  // namespace kit
