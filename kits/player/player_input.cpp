/*
 * Merges keyboard, mouse, gamepad and on-screen controls into one cached record of player input
 * per frame. Whoever asks first in a frame triggers the read through frame(), and later callers
 * get the same record, so presses that are consumed on reading reach all of them. update() settles
 * the cursor lock and then forces a read. While paused, disabled or without a running engine,
 * callers get an empty record instead. Trigger edges and the armed mouse shot are remembered from
 * one read to the next, so read() must run at most once a frame.
 */
#include "kits/player/player_input.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/ui/event_system.h"

namespace kit {

namespace {

// Rescales what lies beyond the dead zone so the output starts from 0 at its edge instead of
// jumping. With a dead zone of 0.19, an input of -0.595 gives (0.595 - 0.19) / 0.81 = 0.5, and
// copysign restores the minus. NaN and infinity read as centred.
float stick(float v, float dead) {
  if (!std::isfinite(v)) return 0.0f;
  float a = std::fabs(v);
  if (a <= dead) return 0.0f;
  return std::copysign(std::min(1.0f, (a - dead) / (1.0f - dead)), v);
}

// Shortens only vectors longer than 1, so a half-pushed stick keeps its half speed. Two keys
// giving (1, 1) come out as about (0.71, 0.71), which keeps diagonals no faster than straight
// lines.
glm::vec2 clamp_length(glm::vec2 v) {
  float len = glm::length(v);
  if (!std::isfinite(len)) return {0.0f, 0.0f};
  return len > 1.0f ? v / len : v;
}

}  // namespace

void PlayerInput::start() {
  if (!touch) touch = engine().find_object_of_type<TouchControls>(true);
}

void PlayerInput::update() {
  // Goes before the read so that, unless another component has already read this frame, the record
  // is built with the new lock state.
  handle_cursor_lock();
  frame();  // takes this frame's touch drags even when nobody reads them
}

void PlayerInput::on_disable() {
  // Puts the frame number back to UINT64_MAX, so a read after re-enabling in the same frame is
  // made afresh.
  frame_ = Frame{};
}

const PlayerInput::Frame& PlayerInput::frame() const {
  eng::Engine* engine = engine_if_running();
  if (!engine || !is_active_and_enabled()) {
    // Static because the function returns a reference, which must outlive the call.
    static const Frame none;
    return none;
  }
  // The pause (a time scale of next to nothing) hears no player input.
  if (engine->time().time_scale() < kPausedTimeScale) {
    static const Frame none;
    return none;
  }
  uint64_t now = engine->time().frame_count();
  // Reading has side effects (touch presses and drags are taken, trigger edges move on), so a
  // second read in one frame would lose them. The members involved are mutable because the getters
  // are const.
  if (frame_.number != now) {
    Frame f;
    f.number = now;
    read(f);
    frame_ = f;
  }
  return frame_;
}

void PlayerInput::read(Frame& f) const {
  eng::Engine& e = engine();
  const eng::Input& in = e.input();
  TouchControls* controls = touch.get();

  // Movement: keys (and the left stick through the named axes), the touch stick.
  glm::vec2 move{in.axis("Horizontal"), in.axis("Vertical")};
  if (controls && controls->joystick && controls->joystick->is_active_and_enabled())
    move += controls->joystick->value();
  f.move = clamp_length(move);

  // Looking.
  glm::vec2 look{0.0f};
  // Mouse axes are already a movement for this frame, so they are not multiplied by the frame time
  // as the stick's rate is below.
  if (in.cursor_locked() || (look_with_right_button && in.mouse_button(eng::MouseButton::Right)))
    look += glm::vec2(in.axis("Mouse X"), in.axis("Mouse Y")) * mouse_sensitivity;
  if (in.pad_connected()) {
    glm::vec2 rs{stick(in.pad_axis(eng::PadAxis::RightX), pad_dead_zone),
                 stick(in.pad_axis(eng::PadAxis::RightY), pad_dead_zone)};
    look += rs * pad_look_speed * e.time().delta_time();
  }
  // Flips the mouse and stick only. It comes before the look pad is added because the pad has its
  // own invert_y.
  if (invert_y) look.y = -look.y;
  if (controls && controls->look_pad && controls->look_pad->is_active_and_enabled())
    look += controls->look_pad->take_look_degrees();
  f.look = std::isfinite(look.x) && std::isfinite(look.y) ? look : glm::vec2(0.0f);

  // Buttons.
  auto button_held = [](const eng::Ref<TouchButton>& b) {
    return b && b->is_active_and_enabled() && b->held();
  };
  auto button_press = [](const eng::Ref<TouchButton>& b) {
    return b && b->is_active_and_enabled() && b->take_press();
  };
  f.sprint = in.key(eng::Key::LeftShift) || in.key(eng::Key::RightShift) ||
             in.pad_button(eng::PadButton::LeftShoulder) ||
             (controls && button_held(controls->sprint));
  f.jump = in.key_down(eng::Key::Space) || in.pad_button_down(eng::PadButton::A) ||
           (controls && button_press(controls->jump));
  read_actions(f);
}

void PlayerInput::read_actions(Frame& f) const {
  const eng::Input& in = engine().input();
  TouchControls* c = touch.get();
  auto held = [](const eng::Ref<TouchButton>& b) {
    return b && b->is_active_and_enabled() && b->held();
  };
  auto press = [](const eng::Ref<TouchButton>& b) {
    return b && b->is_active_and_enabled() && b->take_press();
  };
  auto key = [&](eng::Key k) { return in.key(k); };
  auto down = [&](eng::Key k) { return in.key_down(k); };
  bool pad = in.pad_connected();
  Actions& a = f.actions;

  // The mouse fires only while the cursor is locked, from a press made
  // after it was locked (the locking click itself does not shoot).
  uint64_t now = engine().time().frame_count();
  // Decided once, on the press, and kept until release. If this read ran before the click locked
  // the cursor, the unlocked cursor rejects it; if after, lock_frame_ equals now and rejects it.
  // With lock_cursor_on_click off, a free cursor may fire too, except on UI.
  if (in.mouse_button_down(eng::MouseButton::Left))
    mouse_fire_armed_ = (in.cursor_locked() || !lock_cursor_on_click) && lock_frame_ != now &&
                        (in.cursor_locked() || !click_is_for_the_ui());
  if (!in.mouse_button(eng::MouseButton::Left)) mouse_fire_armed_ = false;
  bool mouse_fire = mouse_fire_armed_ && in.mouse_button(eng::MouseButton::Left);
  bool mouse_fire_down = mouse_fire && in.mouse_button_down(eng::MouseButton::Left);
  bool pad_fire = pad && in.pad_axis(eng::PadAxis::RightTrigger) > 0.5f;
  bool pad_aim = pad && in.pad_axis(eng::PadAxis::LeftTrigger) > 0.5f;
  // Taken once into a variable because two fields need it and a second take would return false.
  // Adding it to fire_held lets a tap already lifted before this read still count as held for one
  // frame.
  bool touch_fire_down = c && press(c->fire);
  a.fire_held = mouse_fire || pad_fire || (c && held(c->fire)) || touch_fire_down;
  // The trigger is an axis with no press event of its own, so its press is found by comparing with
  // the previous read.
  a.fire_pressed = mouse_fire_down || touch_fire_down || (pad_fire && !pad_fire_was_);
  pad_fire_was_ = pad_fire;

  bool touch_aim_down = c && press(c->aim);
  // The on-screen aim button is left out here; it reports through aim_toggle_pressed and
  // aim_pressed.
  a.aim_held = in.mouse_button(eng::MouseButton::Right) || pad_aim;
  a.aim_toggle_pressed = touch_aim_down;
  a.aim_pressed =
      in.mouse_button_down(eng::MouseButton::Right) || touch_aim_down || (pad_aim && !pad_aim_was_);
  pad_aim_was_ = pad_aim;

  a.reload_pressed = down(eng::Key::R) || (pad && in.pad_button_down(eng::PadButton::X)) ||
                     (c && press(c->reload));
  a.fire_mode_pressed = down(eng::Key::B) || (c && press(c->fire_mode));
  a.melee_pressed = down(eng::Key::V) ||
                    (pad && in.pad_button_down(eng::PadButton::RightShoulder)) ||
                    (c && press(c->melee));
  bool touch_grenade_down = c && press(c->grenade);
  a.grenade_held = key(eng::Key::G) || (c && held(c->grenade)) || touch_grenade_down;
  a.flashlight_pressed = down(eng::Key::F) || (c && press(c->flashlight));
  a.wheel = std::isfinite(in.scroll_delta()) ? in.scroll_delta() : 0.0f;
  a.next_weapon_pressed = down(eng::Key::Tab) || (pad && in.pad_button_down(eng::PadButton::Y)) ||
                          (c && press(c->next_weapon));
  // Relies on Digit1 to Digit9 being consecutive in the enum. Key 3 gives slot 2, and the lowest
  // digit wins when several go down together.
  a.weapon_slot_pressed = -1;
  for (int i = 0; i < 9; ++i)
    if (down(static_cast<eng::Key>(static_cast<int>(eng::Key::Digit1) + i))) {
      a.weapon_slot_pressed = i;
      break;
    }
  bool touch_camera_down = c && press(c->camera);
  a.camera_held = key(eng::Key::T) || (c && held(c->camera)) || touch_camera_down;
  a.camera_pressed = down(eng::Key::T) || touch_camera_down;
  a.crouch_pressed = down(eng::Key::C) || (pad && in.pad_button_down(eng::PadButton::B)) ||
                     (c && press(c->crouch));
  a.prone_pressed = down(eng::Key::X);
  a.lean_left_held = key(eng::Key::Q);
  a.lean_right_held = key(eng::Key::E);
  a.dpad_up_pressed = pad && in.pad_button_down(eng::PadButton::DpadUp);
  a.dpad_right_pressed = pad && in.pad_button_down(eng::PadButton::DpadRight);
  a.jump_held =
      key(eng::Key::Space) || (pad && in.pad_button(eng::PadButton::A)) || (c && held(c->jump));
  bool touch_scope_down = c && press(c->scope);
  a.scope_pressed = down(eng::Key::Z) || touch_scope_down;
}

// Tests what lies under the mouse pointer, climbing from the hit object through its parents so
// that a child of the look pad counts as the pad. Without an EventSystem or a hit, the click
// belongs to the game.
bool PlayerInput::click_is_for_the_ui() const {
  auto* events = engine().find_object_of_type<eng::ui::EventSystem>();
  if (!events) return false;
  eng::GameObject* hit = events->raycast(engine().input().mouse_position());
  if (!hit) return false;
  // The look pad is the game, not a button.
  for (eng::GameObject* o = hit; o; o = o->parent())
    if (o->get_component<TouchLookPad>()) return false;
  return true;
}

void PlayerInput::handle_cursor_lock() {
  eng::Input& in = engine().input();
  // Paused, the mouse is free for the pause dialog's buttons.
  if (engine().time().time_scale() < kPausedTimeScale) {
    if (in.cursor_locked()) in.set_cursor_locked(false);
    return;
  }
  if (in.cursor_locked() && in.key_down(eng::Key::Escape)) {
    in.set_cursor_locked(false);
    return;
  }
  if (lock_cursor_on_click && !in.cursor_locked() && in.mouse_button_down(eng::MouseButton::Left) &&
      !click_is_for_the_ui()) {
    in.set_cursor_locked(true);
    lock_frame_ = engine().time().frame_count();
  }
}

// Stores what it finds or makes in `preferred`, so the scene search is not repeated while that
// reference stays valid.
PlayerInput& find_player_input(eng::Component& owner, eng::Ref<PlayerInput>& preferred) {
  if (preferred) return *preferred;
  if (auto* found = owner.engine().find_object_of_type<PlayerInput>(true)) {
    preferred = found;
    return *found;
  }
  PlayerInput& made = owner.game_object().add_component<PlayerInput>();
  preferred = &made;
  return made;
}

}  // namespace kit
