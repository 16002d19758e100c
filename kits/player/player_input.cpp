#include "kits/player/player_input.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/ui/event_system.h"

namespace kit {

namespace {

float stick(float v, float dead) {
  if (!std::isfinite(v)) return 0.0f;
  float a = std::fabs(v);
  if (a <= dead) return 0.0f;
  return std::copysign(std::min(1.0f, (a - dead) / (1.0f - dead)), v);
}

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
  handle_cursor_lock();
  frame();  // takes this frame's touch drags even when nobody reads them
}

void PlayerInput::on_disable() {
  frame_ = Frame{};
}

const PlayerInput::Frame& PlayerInput::frame() const {
  eng::Engine* engine = engine_if_running();
  if (!engine || !is_active_and_enabled()) {
    static const Frame none;
    return none;
  }
  uint64_t now = engine->time().frame_count();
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
  if (in.cursor_locked() || (look_with_right_button && in.mouse_button(eng::MouseButton::Right)))
    look += glm::vec2(in.axis("Mouse X"), in.axis("Mouse Y")) * mouse_sensitivity;
  if (in.pad_connected()) {
    glm::vec2 rs{stick(in.pad_axis(eng::PadAxis::RightX), pad_dead_zone),
                 stick(in.pad_axis(eng::PadAxis::RightY), pad_dead_zone)};
    look += rs * pad_look_speed * e.time().delta_time();
  }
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
}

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
  if (in.cursor_locked() && in.key_down(eng::Key::Escape)) {
    in.set_cursor_locked(false);
    return;
  }
  if (lock_cursor_on_click && !in.cursor_locked() &&
      in.mouse_button_down(eng::MouseButton::Left) && !click_is_for_the_ui())
    in.set_cursor_locked(true);
}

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
