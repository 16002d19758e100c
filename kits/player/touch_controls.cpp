/*
 * Turns finger events into stick, look and button values, and builds the widgets those events land
 * on. create() lays out the basic set and add_weapon_buttons() extends it; the joystick, look pad
 * and button components in it each track fingers by pointer id. The stick's value is a level that
 * can be read at any time, while look drags and presses wait until a reader takes them.
 * ScreenPlacement links the two coordinate systems, screen pixels and a widget's own rectangle.
 * TouchControls attaches itself to player inputs when enabled and then shows or hides the drawn
 * part according to the input it sees.
 */
#include "kits/player/touch_controls.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/style.h"
#include "engine/ui/text.h"
#include "kits/player/player_input.h"

namespace kit {

namespace {

bool finite(glm::vec2 v) {
  return std::isfinite(v.x) && std::isfinite(v.y);
}

// Keeps overwriting the result while climbing, so the outermost canvas wins over nested ones. Null
// when neither the element nor a parent has one.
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
  // With both anchors on one point, size_delta is the full size. Callers that want a stretched box
  // move anchor_max afterwards, and a size of zero then means an exact fill.
  rt.anchor_min = rt.anchor_max = anchor;
  rt.pivot = pivot;
  rt.anchored_position = pos;
  rt.size_delta = size;
  return o;
}

constexpr int kDiscTexture = 128;

// Coverage of a disc of radius 1 at distance r from its centre, with an
// edge a texel or so soft.
float disc(float r) {
  // A texel is 1/64 of the radius, so coverage is full up to r = 63/64 and falls to zero at 1.
  return std::clamp((1.0f - r) * kDiscTexture * 0.5f, 0.0f, 1.0f);
}

std::shared_ptr<eng::Texture> round_texture(bool ring, const char* name) {
  return eng::Texture::generate(
      kDiscTexture, kDiscTexture,
      [ring](int x, int y) {
        // Samples at pixel centres so the picture is symmetric: x = 0 gives -63.5/64 and x = 127
        // gives +63.5/64.
        float h = kDiscTexture * 0.5f;
        float r = glm::length(glm::vec2{(x + 0.5f - h) / h, (y + 0.5f - h) / h});
        // The ring is the outer 7% of the disc.
        float a = ring ? disc(r) * (1.0f - disc(r / 0.93f)) : disc(r);
        // White with the shape in alpha only, so each Image can tint it with its own colour.
        return eng::Color{1, 1, 1, a};
      },
      name);
}

// Refers to the picture by name only; register_textures() hands the renderer the pixels under the
// same name.
std::shared_ptr<const eng::ui::Sprite> sprite(const char* name) {
  return std::make_shared<eng::ui::Sprite>(eng::ui::Sprite{name, kDiscTexture, kDiscTexture});
}

// A round face of `color` with a thin light rim, filling `o`.
eng::ui::Image& round_face(eng::GameObject& o, eng::Color color, float rim_alpha) {
  auto& face = o.add_component<eng::ui::Image>();
  face.sprite = sprite(TouchControls::kDiscSprite);
  face.color = color;
  eng::GameObject& rim = ui_box(o, "Rim", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  auto& rim_rt = *rim.get_component<eng::ui::RectTransform>();
  rim_rt.anchor_min = {0, 0};
  rim_rt.anchor_max = {1, 1};
  auto& ring = rim.add_component<eng::ui::Image>();
  ring.sprite = sprite(TouchControls::kRingSprite);
  ring.color = eng::Color{1, 1, 1, rim_alpha};
  // The rim covers the face, so it is left out of hit tests and presses land on the face, whose
  // object carries the handler.
  ring.raycast_target = false;
  return face;
}

// A button's caption, white in its middle.
void label(eng::GameObject& button, std::string text, float size, int font_size) {
  eng::GameObject& o = ui_box(button, "Label", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, glm::vec2(size));
  auto& t = o.add_component<eng::ui::Text>();
  t.set_text(std::move(text));
  t.font_size = font_size;
  t.alignment = eng::ui::TextAnchor::MiddleCenter;
  t.color = eng::ui::style::kButtonText;
  t.raycast_target = false;
}

// The controls' colours: a dark see-through face like the panels', the fire
// button in the sliders' orange; a held button lights up.
constexpr eng::Color kFace{0.09f, 0.11f, 0.09f, 0.42f};
constexpr eng::Color kFacePressed{0.55f, 0.6f, 0.52f, 0.6f};
constexpr eng::Color kFire{0.84f, 0.49f, 0.14f, 0.72f};
constexpr eng::Color kFirePressed{1.0f, 0.68f, 0.3f, 0.85f};

// A round labelled button of diameter `size` anchored (and pivoted) at
// `anchor` of `parent`, its centre `centre` from the anchor.
TouchButton& round_button(eng::GameObject& parent, std::string name, std::string caption,
                          glm::vec2 anchor, glm::vec2 centre, float size, int font_size,
                          eng::Color color = kFace, eng::Color pressed = kFacePressed) {
  eng::GameObject& b =
      ui_box(parent, std::move(name), anchor, {0.5f, 0.5f}, centre, glm::vec2(size));
  auto& face = round_face(b, color, 0.5f);
  label(b, std::move(caption), size, font_size);
  auto& button = b.add_component<TouchButton>();
  // show_state() tints only this image; the rim and the caption keep their colours.
  button.face = &face;
  button.idle_color = color;
  button.pressed_color = pressed;
  return button;
}

// Where the right thumb's buttons sit, from the bottom right corner, for
// buttons 76 across (the fire button twice that): the fire button in the
// corner, an arc of four round it, then jump, crouch and sprint further
// out. Rectangles stay apart, and below 300 up (the ammo counter).
constexpr float kReferenceButton = 76.0f;
// At 150 across it spans 60 to 210 from the right edge and 55 to 205 up.
constexpr glm::vec2 kFireAt{-135, 130};
constexpr float kFireScale = 150.0f / kReferenceButton;
// Aim spans 218 to 294 up, which clears the fire button's top at 205 and stays under 300. Check
// the edges like this when moving any of these.
constexpr glm::vec2 kAimAt{-140, 256}, kScopeAt{-238, 252}, kReloadAt{-272, 160},
    kWeaponAt{-268, 72};
constexpr glm::vec2 kJumpAt{-372, 232}, kCrouchAt{-380, 141}, kSprintAt{-372, 50};
// The small ones along the top, from the top right corner: left of the
// pause button (84 across, 24 in), level with its middle.
constexpr float kTopScale = 64.0f / kReferenceButton;
// Buttons 64 across at steps of 74 leave gaps of 10. The first one's right edge is at 152 - 32 =
// 120 from the corner, and the pause button reaches 24 + 84 = 108.
constexpr float kTopFirst = -152.0f, kTopStep = -74.0f, kTopY = -66.0f;

}  // namespace

// --- ScreenPlacement ---------------------------------------------------------

ScreenPlacement ScreenPlacement::of(const eng::GameObject& element) {
  // Every early return leaves valid false, which normalized() answers with zero. It lays out the
  // whole canvas, so the joystick calls it once per press and not on each drag.
  ScreenPlacement out;
  eng::Engine* engine = element.engine();
  const eng::ui::Canvas* canvas = root_canvas(element);
  if (!engine || !canvas) return out;
  // The size used when the scene has no EventSystem to ask.
  glm::vec2 screen{1280.0f, 720.0f};
  if (auto* events = engine->find_object_of_type<eng::ui::EventSystem>())
    screen = events->screen_size;
  eng::ui::CanvasLayout layout = eng::ui::layout_canvas(*canvas, screen);
  const eng::ui::LayoutNode* node = layout.find(element);
  // An empty rectangle has a zero half size, which normalized() would divide by.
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
  // With the centre at 100 and a half size of 80, a point at 140 gives 0.5.
  return (local - center) / half_size;
}

// --- TouchJoystick -----------------------------------------------------------

void TouchJoystick::on_pointer_down(const eng::ui::PointerEvent& e) {
  if (held()) return;
  // Measured at the press and kept for the whole drag, so layout changes under a held finger are
  // not followed. If it fails, the stick stays free for another press.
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
  // raw_ has to be zero before place_knob() reads it, or the knob would stay where the finger left
  // it.
  raw_ = value_ = {0.0f, 0.0f};
  place_knob();
}

void TouchJoystick::follow(glm::vec2 p) {
  glm::vec2 v = placement_.normalized(p);
  float len = glm::length(v);
  // Very large coordinates can overflow the length to infinity, and dividing by that would spoil
  // the value.
  if (!std::isfinite(len)) v = {0.0f, 0.0f}, len = 0.0f;
  // Scales by the length instead of clamping each axis, so the direction survives and diagonals
  // are no faster.
  if (len > 1.0f) v /= len, len = 1.0f;
  raw_ = v;
  // The upper limit of 0.95 keeps 1 - dz in the next line away from zero.
  float dz = std::clamp(std::isfinite(dead_zone) ? dead_zone : 0.0f, 0.0f, 0.95f);
  // With a dead zone of 0.15, a length of 0.575 gives 0.425 / 0.85 = 0.5. The first case also
  // covers length zero, which the division couldn't take.
  value_ = len <= dz ? glm::vec2(0.0f) : v / len * ((len - dz) / (1.0f - dz));
  place_knob();
}

void TouchJoystick::place_knob() {
  if (!knob) return;
  auto* rt = knob->get_component<eng::ui::RectTransform>();
  if (!rt) return;
  // Uses raw_ and not value_, so the knob follows the finger inside the dead zone too. A full push
  // on a half size of 200 pixels at canvas scale 2 is 100 units, times knob_travel.
  rt->anchored_position = raw_ * placement_.half_size * placement_.units_per_pixel * knob_travel;
}

// --- TouchLookPad ------------------------------------------------------------

void TouchLookPad::on_pointer_down(const eng::ui::PointerEvent& e) {
  // Leaves pending_ alone, so a drag nobody has taken yet survives into the next touch.
  if (!held()) finger_ = e.pointer_id;
}

void TouchLookPad::on_drag(const eng::ui::PointerEvent& e) {
  // A single non-finite delta would spoil the whole sum until the next take.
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

// Unlike lifting the finger, this throws away the untaken drag, so the view doesn't jump when the
// pad comes back.
void TouchLookPad::on_disable() {
  finger_ = TouchJoystick::kNoFinger;
  pending_ = {0.0f, 0.0f};
}

// Empties the sum for whoever calls first, so one reader per pad should take it. A drag of 100
// pixels at 0.15 gives 15 degrees; a non-finite sensitivity gives zero and still clears the drag.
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
  // Further fingers keep the button held but don't count as new presses.
  if (!first) return;
  show_state();
  if (eng::Engine* engine = engine_if_running()) down_frame_ = engine->time().frame_count();
  // A flag and not a counter: several presses between two takes read as one.
  unread_press_ = true;
  // Raised last, so handlers already see the button held and the press waiting.
  pressed.raise();
}

void TouchButton::on_pointer_up(const eng::ui::PointerEvent& e) {
  // Erasing an id that isn't in the list does nothing, which covers a finger lifted after
  // on_disable() emptied it.
  std::erase(fingers_, e.pointer_id);
  show_state();
}

void TouchButton::on_disable() {
  fingers_.clear();
  // Drops a press nobody took, so it can't trigger an action once the button is enabled again.
  unread_press_ = false;
  show_state();
}

void TouchButton::show_state() {
  if (face) face->color = held() ? pressed_color : idle_color;
}

bool TouchButton::pressed_this_frame() const {
  eng::Engine* engine = engine_if_running();
  // down_frame_ starts at the largest value, so no real frame matches before the first press.
  return engine && down_frame_ == engine->time().frame_count();
}

bool TouchButton::take_press() {
  bool was = unread_press_;
  unread_press_ = false;
  return was;
}

// --- TouchControls -----------------------------------------------------------

void TouchControls::on_enable() {
  // Inputs that already have controls keep them, and inputs created after this call are not
  // reached by it.
  for (PlayerInput* in : engine().find_objects_of_type<PlayerInput>(true))
    if (!in->touch) in->touch = this;
}

void TouchControls::start() {
  register_textures();
}

void TouchControls::register_textures() {
  if (textures_registered_) return;
  auto* renderer = engine().find_service<eng::Renderer>();
  // The flag stays false here, so a later call can still register the textures.
  if (!renderer) return;
  // Shared by every set of controls; the same pictures whoever registers them.
  renderer->set_sprite_texture(kDiscSprite, round_texture(false, kDiscSprite));
  renderer->set_sprite_texture(kRingSprite, round_texture(true, kRingSprite));
  textures_registered_ = true;
}

bool TouchControls::shown() const {
  return buttons && buttons->active_self();
}

void TouchControls::set_shown(bool show) {
  // Switches only the drawn group. The look pad is outside it and keeps taking drags, and this
  // component's own object stays active, so update() can notice the next touch.
  if (buttons && buttons->active_self() != show) buttons->set_active(show);
}

void TouchControls::update() {
  if (keep_shown) {
    set_shown(true);
    return;
  }
  const eng::Input& in = engine().input();
  // Checked first and returns at once, so a new finger wins over a key or pad button in the same
  // frame.
  for (const eng::Touch& t : in.touches())
    if (t.phase == eng::TouchPhase::Began) {
      set_shown(true);
      return;
    }
  bool typed = false;
  for (std::size_t k = 0; k < eng::kKeyCount && !typed; ++k)
    typed = in.key_down(static_cast<eng::Key>(k));
  // Moving the mouse alone doesn't hide them; it has to be locked or have the right button down.
  // Requiring no touches keeps mouse movement that accompanies a finger from counting.
  bool mouse_look = in.touch_count() == 0 && in.mouse_delta() != glm::vec2(0.0f) &&
                    (in.cursor_locked() || in.mouse_button(eng::MouseButton::Right));
  bool pad = false;
  for (std::size_t b = 0; b < eng::kPadButtonCount && !pad; ++b)
    pad = in.pad_button_down(static_cast<eng::PadButton>(b));
  if (typed || mouse_look || pad) set_shown(false);
}

TouchControls& TouchControls::create(eng::GameObject& canvas, float stick_size, float button_size) {
  // The negated comparison also catches NaN, for which every comparison is false; infinity needs
  // the second test.
  if (!(stick_size > 0.0f) || !std::isfinite(stick_size)) stick_size = 200.0f;
  if (!(button_size > 0.0f) || !std::isfinite(button_size)) button_size = kReferenceButton;
  // Scales positions as well as sizes: buttons of 114 give 1.5, which moves jump from (-372, 232)
  // to (-558, 348).
  const float s = button_size / kReferenceButton;
  eng::GameObject& root = canvas.scene().create("Touch Controls", &canvas);
  auto& full = root.add_component<eng::ui::RectTransform>();
  full.anchor_min = {0, 0};
  full.anchor_max = {1, 1};
  full.size_delta = {0, 0};
  auto& controls = root.add_component<TouchControls>();

  // The look pad first, so the stick and buttons sit on top of it.
  eng::GameObject& pad = ui_box(root, "Look Pad", {0.5f, 0.0f}, {0, 0}, {0, 0}, {0, 0});
  auto& pad_rt = *pad.get_component<eng::ui::RectTransform>();
  // Anchors from (0.5, 0) to (1, 1) cover the right half at full height.
  pad_rt.anchor_max = {1.0f, 1.0f};
  // Draws nothing, but gives pointer hits something to land on.
  pad.add_component<eng::ui::Image>().color = eng::Color::clear;
  controls.look_pad = &pad.add_component<TouchLookPad>();

  eng::GameObject& shown = ui_box(root, "Buttons", {0, 0}, {0, 0}, {0, 0}, {0, 0});
  // Stretched over the whole root, so the corner anchors of its children mean the corners of the
  // full area.
  shown.get_component<eng::ui::RectTransform>()->anchor_max = {1, 1};
  controls.buttons = &shown;

  // The stick: a round base and a round knob that keeps inside it.
  float margin = stick_size * 0.25f;
  eng::GameObject& base =
      ui_box(shown, "Joystick", {0, 0}, {0, 0}, {margin, margin}, {stick_size, stick_size});
  round_face(base, eng::Color{0.09f, 0.11f, 0.09f, 0.35f}, 0.45f);
  auto& stick = base.add_component<TouchJoystick>();
  const float knob_size = stick_size * 0.42f;
  eng::GameObject& knob =
      ui_box(base, "Knob", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, glm::vec2(knob_size));
  auto& knob_face = round_face(knob, eng::Color{0.92f, 0.92f, 0.88f, 0.55f}, 0.7f);
  knob_face.raycast_target = false;
  stick.knob = &knob;
  // With the knob at 0.42 of the base this is 0.58. On a base of half size 100 a full push moves
  // the knob's centre by 58, and its radius of 42 then just reaches the rim.
  stick.knob_travel = 1.0f - knob_size / stick_size;
  controls.joystick = &stick;

  // The floor of 10 keeps captions legible: at half scale 7.5 rounds to 8 and is raised to 10.
  const int font = std::max(10, static_cast<int>(std::lround(15.0f * s)));
  controls.jump = &round_button(shown, "Jump", "JUMP", {1, 0}, kJumpAt * s, button_size, font);
  controls.sprint =
      &round_button(shown, "Sprint", "SPRINT", {1, 0}, kSprintAt * s, button_size, font);
  return controls;
}

// Meant to be called once: each call builds another group and points the references at it, leaving
// the earlier group in place. Without a buttons object the group goes directly under this one.
eng::GameObject& TouchControls::add_weapon_buttons(float size) {
  if (!(size > 0.0f) || !std::isfinite(size)) size = kReferenceButton;
  const float s = size / kReferenceButton;
  eng::GameObject& parent = buttons ? *buttons : game_object();
  eng::GameObject& group = ui_box(parent, "Weapon Buttons", {0, 0}, {0, 0}, {0, 0}, {0, 0});
  auto& rt = *group.get_component<eng::ui::RectTransform>();
  rt.anchor_max = {1, 1};
  const int font = std::max(10, static_cast<int>(std::lround(15.0f * s)));
  auto thumb = [&](std::string name, std::string caption, glm::vec2 at) {
    return &round_button(group, std::move(name), std::move(caption), {1, 0}, at * s, size, font);
  };
  fire = &round_button(group, "Fire", "FIRE", {1, 0}, kFireAt * s, size * kFireScale,
                       static_cast<int>(std::lround(30.0f * s)), kFire, kFirePressed);
  aim = thumb("Aim", "AIM", kAimAt);
  scope = thumb("Scope", "SCOPE", kScopeAt);
  reload = thumb("Reload", "RELOAD", kReloadAt);
  next_weapon = thumb("NextWeapon", "WEAPON", kWeaponAt);
  crouch = thumb("Crouch", "CROUCH", kCrouchAt);

  // Less used ones along the top, right to left.
  const int small_font = std::max(9, static_cast<int>(std::lround(12.0f * s)));
  const std::pair<const char*, const char*> row[] = {{"Camera", "VIEW"},
                                                     {"Melee", "MELEE"},
                                                     {"Grenade", "GRENADE"},
                                                     {"Flashlight", "LIGHT"},
                                                     {"FireMode", "MODE"}};
  // Runs parallel to row: entry i here receives the button named by entry i there. A new button
  // needs an entry in both, at the same place, and a higher loop limit.
  eng::Ref<TouchButton>* refs[] = {&camera, &melee, &grenade, &flashlight, &fire_mode};
  for (int i = 0; i < 5; ++i)
    *refs[i] = &round_button(group, row[i].first, row[i].second, {1, 1},
                             glm::vec2(kTopFirst + kTopStep * static_cast<float>(i), kTopY) * s,
                             size * kTopScale, small_font);
  return group;
}

}  // namespace kit
