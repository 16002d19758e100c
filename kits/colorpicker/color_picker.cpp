/*
 * Turns presses and drags on a saturation/value square and a hue bar into an HSV colour, and keeps
 * the markers, swatch and square picture in step with it. A press is matched to a part, that
 * part's screen placement is stored, and each later position is mapped through it to fractions
 * that become the new colour. Player input and the setters both end in refresh(), but only player
 * input raises onValueChanged. Texture registration waits until a renderer exists, so it is tried
 * at several points.
 */
#include "kits/colorpicker/color_picker.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "kits/colorpicker/color_picker_look.h"
#include "kits/player/touch_controls.h"

namespace kit {

namespace {

bool finite(glm::vec2 v) {
  return std::isfinite(v.x) && std::isfinite(v.y);
}

eng::ui::RectTransform* rect_of(const eng::Ref<eng::GameObject>& o) {
  return o ? o->get_component<eng::ui::RectTransform>() : nullptr;
}

}  // namespace

ColorPicker::ColorPicker(const ColorPicker& other)
    : Component(other),
      PointerHandler(other),
      isColorChanged(other.isColorChanged),
      square(other.square),
      hue_bar(other.hue_bar),
      square_marker(other.square_marker),
      hue_marker(other.hue_marker),
      swatch(other.swatch),
      hue_(other.hue_),
      saturation_(other.saturation_),
      value_(other.value_),
      alpha_(other.alpha_) {}

eng::Color ColorPicker::CurrentColor() const {
  return hsv_to_rgb(hue_, saturation_, value_, alpha_);
}

void ColorPicker::set_color(eng::Color color) {
  float h, s, v;
  rgb_to_hsv(color, h, s, v);
  if (v <= 0.0f) s = saturation_;  // black: any saturation is black
  // Tests v as well as s because the line above may have restored a non-zero saturation for black,
  // whose hue still has to be kept.
  if (s <= 0.0f || v <= 0.0f) h = hue_;
  alpha_ = std::isnan(color.a) ? 1.0f : std::clamp(color.a, 0.0f, 1.0f);
  set_hsv(h, s, v);
}

void ColorPicker::set_hsv(float hue, float saturation, float value) {
  auto unit = [](float x) { return std::isnan(x) ? 0.0f : std::clamp(x, 0.0f, 1.0f); };
  if (!std::isfinite(hue)) hue = 0.0f;
  // The top of the bar is 360 and stays there; the rest wraps like a turn.
  if (hue < 0.0f || hue > 360.0f) {
    // fmod keeps the sign: 725 becomes 5, while -30 stays -30 and needs the added turn to reach
    // 330.
    hue = std::fmod(hue, 360.0f);
    if (hue < 0.0f) hue += 360.0f;
    // A tiny negative hue plus 360 can round to exactly 360, which would put the marker at the top
    // instead of the bottom.
    if (hue >= 360.0f) hue = 0.0f;
  }
  hue_ = hue;
  saturation_ = unit(saturation);
  value_ = unit(value);
  refresh();
}

// --- Look --------------------------------------------------------------------

void ColorPicker::awake() {
  square_sprite_ = "ColorPicker.Square." + std::to_string(instance_id());
  square_texture_ = picker_look::square_texture(square_sprite_);
  // No stored hue is negative, so the next refresh() is certain to paint the new texture.
  drawn_hue_ = -1.0f;
  register_textures();
  refresh();
}

void ColorPicker::start() {
  register_textures();
  refresh();
}

void ColorPicker::late_update() {
  // The renderer may come after the picker (a scene built before the window).
  if (!textures_registered_) register_textures();
}

void ColorPicker::register_textures() {
  if (textures_registered_ || !square_texture_) return;
  eng::Engine* engine = engine_if_running();
  auto* renderer = engine ? engine->find_service<eng::Renderer>() : nullptr;
  if (!renderer) return;
  renderer->set_sprite_texture(square_sprite_, square_texture_);
  // Shared by every picker; the same pictures whoever registers them.
  renderer->set_sprite_texture(kHueSprite, picker_look::hue_texture(kHueSprite));
  renderer->set_sprite_texture(kRingSprite, picker_look::ring_texture(kRingSprite));
  renderer->set_sprite_texture(kNotchSprite, picker_look::notch_texture(kNotchSprite));
  renderer->set_sprite_texture(kPanelSprite, picker_look::panel_texture(kPanelSprite));
  textures_registered_ = true;
}

// Drops only the sprite named after this instance; the four shared ones stay registered for other
// pickers.
void ColorPicker::on_destroy() {
  if (!textures_registered_) return;
  if (eng::Engine* engine = engine_if_running())
    if (auto* renderer = engine->find_service<eng::Renderer>())
      renderer->set_sprite_texture(square_sprite_, nullptr);
}

void ColorPicker::refresh() {
  // Moving within the square leaves the hue untouched, so those drags skip the repaint.
  if (square_texture_ && hue_ != drawn_hue_) draw_square();
  if (square && square_texture_ && (!square->sprite || square->sprite->name != square_sprite_))
    square->sprite = std::make_shared<eng::ui::Sprite>(
        eng::ui::Sprite{square_sprite_, square_texture_->width(), square_texture_->height()});
  // Both anchors meet at one point, given as fractions of the parent: saturation 0.25 and value
  // 0.8 sit a quarter across and four fifths up.
  if (auto* rt = rect_of(square_marker)) rt->anchor_min = rt->anchor_max = {saturation_, value_};
  if (auto* rt = rect_of(hue_marker)) rt->anchor_min.y = rt->anchor_max.y = hue_ / 360.0f;
  if (swatch) swatch->color = CurrentColor().with_alpha(1.0f);
}

void ColorPicker::draw_square() {
  picker_look::paint_square(*square_texture_, hue_);
  drawn_hue_ = hue_;
}

// --- Input -------------------------------------------------------------------

ColorPicker::Part ColorPicker::part_under(const eng::GameObject* pressed) const {
  // Climbs from the pressed object, so a press on a child of the square or bar counts as that
  // part.
  for (const eng::GameObject* o = pressed; o && o != &game_object(); o = o->parent()) {
    if (square && o == &square->game_object()) return Part::Square;
    if (hue_bar && o == &hue_bar->game_object()) return Part::Bar;
  }
  return Part::None;
}

bool ColorPicker::place(Part part) {
  const eng::ui::Image* image = part == Part::Square ? square.get() : hue_bar.get();
  if (!image || !engine_if_running()) return false;
  // A world canvas would need the press's ray; the picker lives on the screen.
  for (const eng::GameObject* o = &image->game_object(); o; o = o->parent())
    if (auto* c = o->get_component<eng::ui::Canvas>();
        c && c->render_mode == eng::ui::RenderMode::World)
      return false;
  const ScreenPlacement at = ScreenPlacement::of(image->game_object());
  if (!at.valid) return false;
  placement_.from_screen = at.from_output;
  // With centre 300 and half size 100, min is 200 and size 200, so local 250 maps to 0.25 in
  // follow().
  placement_.min = at.center - at.half_size;
  placement_.size = at.half_size * 2.0f;
  return true;
}

void ColorPicker::follow(glm::vec2 p) {
  if (!finite(p)) return;
  const glm::vec2 local = glm::vec2(placement_.from_screen * glm::vec3(p, 1.0f));
  glm::vec2 t = (local - placement_.min) / placement_.size;
  // A part of zero size divides to infinity or NaN; this must precede the clamp, which would turn
  // infinity into an edge value.
  if (!finite(t)) return;
  t = glm::clamp(t, 0.0f, 1.0f);
  if (held_ == Part::Square) pick(hue_, t.x, t.y);
  if (held_ == Part::Bar) pick(t.y * 360.0f, saturation_, value_);
}

void ColorPicker::pick(float hue, float saturation, float value) {
  // A finger sliding beyond an edge keeps giving the same clamped colour, and listeners hear
  // nothing.
  if (hue == hue_ && saturation == saturation_ && value == value_) return;
  hue_ = hue, saturation_ = saturation, value_ = value;
  refresh();
  isColorChanged = true;
  onValueChanged.raise(CurrentColor());
}

void ColorPicker::on_pointer_down(const eng::ui::PointerEvent& e) {
  if (pointer_ != kNoPointer) return;  // another finger has it
  const Part part = part_under(e.pressed);
  // The pointer is claimed only after place() succeeds, so a refused press leaves the picker free
  // for another finger.
  if (part == Part::None || !place(part)) return;
  pointer_ = e.pointer_id;
  held_ = part;
  follow(e.position);
}

void ColorPicker::on_drag(const eng::ui::PointerEvent& e) {
  if (e.pointer_id == pointer_) follow(e.position);
}

void ColorPicker::on_pointer_up(const eng::ui::PointerEvent& e) {
  if (e.pointer_id != pointer_) return;
  // Must run before held_ is cleared, since follow() picks nothing without a held part; the
  // release itself can therefore raise a last change.
  follow(e.position);
  pointer_ = kNoPointer;
  held_ = Part::None;
}

void ColorPicker::on_disable() {
  pointer_ = kNoPointer;
  held_ = Part::None;
}

}  // namespace kit
