#include "kits/player/touch_controls.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "kits/player/player_input.h"

namespace kit {

namespace {

bool finite(glm::vec2 v) {
  return std::isfinite(v.x) && std::isfinite(v.y);
}

const eng::ui::Canvas* root_canvas(const eng::GameObject& element) {
  const eng::ui::Canvas* found = nullptr;
  for (const eng::GameObject* o = &element; o; o = o->parent())
    if (auto* c = o->get_component<eng::ui::Canvas>()) found = c;
  return found;
}

eng::GameObject& ui_box(eng::GameObject& parent, std::string name, glm::vec2 anchor,
                        glm::vec2 pivot, glm::vec2 pos, glm::vec2 size) {
  eng::GameObject& o = parent.scene().create(std::move(name), &parent);
  auto& rt = o.add_component<eng::ui::RectTransform>();
  rt.anchor_min = rt.anchor_max = anchor;
  rt.pivot = pivot;
  rt.anchored_position = pos;
  rt.size_delta = size;
  return o;
}

// A button's caption, white in its middle, sized to the button.
void label(eng::GameObject& button, std::string text, float size) {
  for (char& ch : text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  eng::GameObject& o = ui_box(button, "Label", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, glm::vec2(size));
  auto& t = o.add_component<eng::ui::Text>();
  t.set_text(std::move(text));
  t.font_size = std::max(16, static_cast<int>(size * 0.2f));
  t.alignment = eng::ui::TextAnchor::MiddleCenter;
  t.color = eng::Color::white;
  t.raycast_target = false;
}

}  // namespace

// --- ScreenPlacement ---------------------------------------------------------

ScreenPlacement ScreenPlacement::of(const eng::GameObject& element) {
  ScreenPlacement out;
  eng::Engine* engine = element.engine();
  const eng::ui::Canvas* canvas = root_canvas(element);
  if (!engine || !canvas) return out;
  glm::vec2 screen{1280.0f, 720.0f};
  if (auto* events = engine->find_object_of_type<eng::ui::EventSystem>())
    screen = events->screen_size;
  eng::ui::CanvasLayout layout = eng::ui::layout_canvas(*canvas, screen);
  const eng::ui::LayoutNode* node = layout.find(element);
  if (!node || node->rect.empty()) return out;
  out.from_output = node->transformed ? glm::inverse(node->to_canvas) : glm::mat3(1.0f);
  out.center = node->rect.center();
  out.half_size = node->rect.size() * 0.5f;
  out.units_per_pixel = layout.scale > 0.0f ? 1.0f / layout.scale : 1.0f;
  out.valid = true;
  return out;
}

glm::vec2 ScreenPlacement::normalized(glm::vec2 p) const {
  if (!valid || !finite(p)) return {0.0f, 0.0f};
  glm::vec2 local = glm::vec2(from_output * glm::vec3(p, 1.0f));
  return (local - center) / half_size;
}

// --- TouchJoystick -----------------------------------------------------------

void TouchJoystick::on_pointer_down(const eng::ui::PointerEvent& e) {
  if (held()) return;
  placement_ = ScreenPlacement::of(game_object());
  if (!placement_.valid) return;
  finger_ = e.pointer_id;
  follow(e.position);
}

void TouchJoystick::on_drag(const eng::ui::PointerEvent& e) {
  if (e.pointer_id == finger_) follow(e.position);
}

void TouchJoystick::on_pointer_up(const eng::ui::PointerEvent& e) {
  if (e.pointer_id == finger_) release();
}

void TouchJoystick::release() {
  finger_ = kNoFinger;
  raw_ = value_ = {0.0f, 0.0f};
  place_knob();
}

void TouchJoystick::follow(glm::vec2 p) {
  glm::vec2 v = placement_.normalized(p);
  float len = glm::length(v);
  if (!std::isfinite(len)) v = {0.0f, 0.0f}, len = 0.0f;
  if (len > 1.0f) v /= len, len = 1.0f;
  raw_ = v;
  float dz = std::clamp(std::isfinite(dead_zone) ? dead_zone : 0.0f, 0.0f, 0.95f);
  value_ = len <= dz ? glm::vec2(0.0f) : v / len * ((len - dz) / (1.0f - dz));
  place_knob();
}

void TouchJoystick::place_knob() {
  if (!knob) return;
  auto* rt = knob->get_component<eng::ui::RectTransform>();
  if (!rt) return;
  rt->anchored_position = raw_ * placement_.half_size * placement_.units_per_pixel * knob_travel;
}

// --- TouchLookPad ------------------------------------------------------------

void TouchLookPad::on_pointer_down(const eng::ui::PointerEvent& e) {
  if (!held()) finger_ = e.pointer_id;
}

void TouchLookPad::on_drag(const eng::ui::PointerEvent& e) {
  if (e.pointer_id != finger_ || !finite(e.delta)) return;
  // A locked mouse already looks through PlayerInput.
  if (e.pointer_id == eng::ui::EventSystem::kMousePointer)
    if (eng::Engine* engine = engine_if_running(); engine && engine->input().cursor_locked())
      return;
  pending_ += e.delta;
}

void TouchLookPad::on_pointer_up(const eng::ui::PointerEvent& e) {
  if (e.pointer_id != finger_) return;
  if (finite(e.delta)) pending_ += e.delta;  // the last bit of the drag
  finger_ = TouchJoystick::kNoFinger;
}

void TouchLookPad::on_disable() {
  finger_ = TouchJoystick::kNoFinger;
  pending_ = {0.0f, 0.0f};
}

glm::vec2 TouchLookPad::take_look_degrees() {
  float s = std::isfinite(sensitivity) ? sensitivity : 0.0f;
  glm::vec2 out = pending_ * s;
  if (invert_y) out.y = -out.y;
  pending_ = {0.0f, 0.0f};
  return out;
}

// --- TouchButton -------------------------------------------------------------

void TouchButton::on_pointer_down(const eng::ui::PointerEvent& e) {
  if (std::find(fingers_.begin(), fingers_.end(), e.pointer_id) != fingers_.end()) return;
  bool first = fingers_.empty();
  fingers_.push_back(e.pointer_id);
  if (!first) return;
  if (eng::Engine* engine = engine_if_running()) down_frame_ = engine->time().frame_count();
  unread_press_ = true;
  pressed.raise();
}

void TouchButton::on_pointer_up(const eng::ui::PointerEvent& e) {
  std::erase(fingers_, e.pointer_id);
}

void TouchButton::on_disable() {
  fingers_.clear();
  unread_press_ = false;
}

bool TouchButton::pressed_this_frame() const {
  eng::Engine* engine = engine_if_running();
  return engine && down_frame_ == engine->time().frame_count();
}

bool TouchButton::take_press() {
  bool was = unread_press_;
  unread_press_ = false;
  return was;
}

// --- TouchControls -----------------------------------------------------------

void TouchControls::on_enable() {
  for (PlayerInput* in : engine().find_objects_of_type<PlayerInput>(true))
    if (!in->touch) in->touch = this;
}

TouchControls& TouchControls::create(eng::GameObject& canvas, float stick_size, float button_size) {
  if (!(stick_size > 0.0f) || !std::isfinite(stick_size)) stick_size = 220.0f;
  if (!(button_size > 0.0f) || !std::isfinite(button_size)) button_size = 110.0f;
  eng::GameObject& root = canvas.scene().create("Touch Controls", &canvas);
  auto& full = root.add_component<eng::ui::RectTransform>();
  full.anchor_min = {0, 0};
  full.anchor_max = {1, 1};
  full.size_delta = {0, 0};
  auto& controls = root.add_component<TouchControls>();

  // The look pad first, so the stick and buttons sit on top of it.
  eng::GameObject& pad = ui_box(root, "Look Pad", {0.5f, 0.0f}, {0, 0}, {0, 0}, {0, 0});
  auto& pad_rt = *pad.get_component<eng::ui::RectTransform>();
  pad_rt.anchor_max = {1.0f, 1.0f};
  pad.add_component<eng::ui::Image>().color = eng::Color::clear;
  controls.look_pad = &pad.add_component<TouchLookPad>();

  float margin = stick_size * 0.2f;
  eng::GameObject& base =
      ui_box(root, "Joystick", {0, 0}, {0, 0}, {margin, margin}, {stick_size, stick_size});
  base.add_component<eng::ui::Image>().color = eng::Color{1, 1, 1, 0.25f};
  auto& stick = base.add_component<TouchJoystick>();
  eng::GameObject& knob =
      ui_box(base, "Knob", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, glm::vec2(stick_size * 0.4f));
  knob.add_component<eng::ui::Image>().color = eng::Color{1, 1, 1, 0.6f};
  stick.knob = &knob;
  controls.joystick = &stick;

  auto button = [&](std::string name, glm::vec2 pos) -> TouchButton& {
    eng::GameObject& b = ui_box(root, name, {1, 0}, {1, 0}, pos, glm::vec2(button_size));
    b.add_component<eng::ui::Image>().color = eng::Color{1, 1, 1, 0.35f};
    label(b, name, button_size);
    return b.add_component<TouchButton>();
  };
  float m = button_size * 0.3f;
  controls.jump = &button("Jump", {-m, m});
  controls.sprint = &button("Sprint", {-(2 * m + button_size), m});
  return controls;
}

eng::GameObject& TouchControls::add_weapon_buttons(float size) {
  if (!(size > 0.0f) || !std::isfinite(size)) size = 110.0f;
  eng::GameObject& group = ui_box(game_object(), "Weapon Buttons", {0, 0}, {0, 0}, {0, 0}, {0, 0});
  auto& rt = *group.get_component<eng::ui::RectTransform>();
  rt.anchor_max = {1, 1};
  auto button = [&](std::string name, std::string caption, glm::vec2 anchor, glm::vec2 pos,
                    float scale, eng::Color color) -> TouchButton* {
    eng::GameObject& b =
        ui_box(group, std::move(name), anchor, anchor, pos, glm::vec2(size * scale));
    b.add_component<eng::ui::Image>().color = color;
    label(b, std::move(caption), size * scale);
    return &b.add_component<TouchButton>();
  };
  const eng::Color plain{1, 1, 1, 0.3f}, hot{0.9f, 0.3f, 0.2f, 0.55f};
  float m = size * 0.3f;
  // The right thumb's cluster above jump and sprint: fire, aim and the
  // scope in a row, reload and weapon higher up, leaving a band between
  // the two rows clear for the ammo counts at the right edge.
  const float fire_scale = 1.35f, row = m + size + 7.0f, upper = row + size + 110.0f;
  fire = button("Fire", "FIRE", {1, 0}, {-m, row}, fire_scale, hot);
  aim = button("Aim", "AIM", {1, 0}, {-(2 * m + fire_scale * size), row}, 1.0f, plain);
  scope = button("Scope", "SCOPE", {1, 0}, {-(3 * m + (fire_scale + 1) * size), row}, 1.0f, plain);
  reload = button("Reload", "RELOAD", {1, 0}, {-(2 * m + fire_scale * size), upper}, 1.0f, plain);
  next_weapon = button("NextWeapon", "WEAPON", {1, 0}, {-(3 * m + (fire_scale + 1) * size), upper},
                       1.0f, plain);
  crouch = button("Crouch", "CROUCH", {1, 0}, {-(3 * m + 2 * size), m}, 1.0f, plain);
  // Less used ones along the top.
  float top = -(m + size * 1.1f);
  camera = button("Camera", "VIEW", {1, 1}, {-(2 * m + size), top}, 0.7f, plain);
  melee = button("Melee", "MELEE", {1, 1}, {-(3 * m + 1.7f * size), top}, 0.7f, plain);
  grenade = button("Grenade", "GRENADE", {1, 1}, {-(4 * m + 2.4f * size), top}, 0.7f, plain);
  flashlight = button("Flashlight", "LIGHT", {1, 1}, {-(5 * m + 3.1f * size), top}, 0.7f, plain);
  fire_mode = button("FireMode", "MODE", {1, 1}, {-(6 * m + 3.8f * size), top}, 0.7f, plain);
  return group;
}

}  // namespace kit
