// An HSV colour picker for touch and mouse: a hue bar beside a
// saturation/value square. Dragging in either moves its marker and raises
// onValueChanged with the new colour; set_color() moves the markers without
// raising anything.
//
// The picker lives on a RectTransform under a canvas; build_color_picker()
// makes one with its parts (the square, the bar, their markers and a swatch
// of the current colour).
//
// Input: the first finger (or the mouse) that goes down on the square or the
// bar owns the picker until it is lifted. While it is held it keeps to the
// part it went down on, clamped to that part's edges however far it slides
// off, and every other finger is ignored. A hidden picker (its object
// inactive) takes no input, and hiding it lets go of a drag in progress.
// Positions are read on screen canvases (overlay, or camera canvases laid out
// over the screen); the picker ignores presses on a world canvas.
//
// Look: the square is a texture of its hue, drawn again only when the hue
// changes; the bar is a shared texture of the whole hue circle, red at the
// bottom, through yellow, green, cyan, blue and magenta to red at the top.
#pragma once

#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/render/texture.h"
#include "engine/ui/color.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"

namespace kit {

class ColorPicker : public eng::Component, public eng::ui::PointerHandler {
 public:
  ColorPicker() = default;
  // A copy (of a template) keeps the colour and its parts but none of the
  // original's listeners, texture or held finger.
  ColorPicker(const ColorPicker& other);

  // Raised with the new colour each time the player moves a marker.
  eng::Event<eng::Color> onValueChanged;
  // Set the first time the player picks a colour on this picker; the game
  // clears it when it wants to know of a new pick.
  bool isColorChanged = false;

  eng::Color CurrentColor() const;
  // Moves the markers to `color` (alpha kept), without raising the event.
  // A grey keeps the hue the bar shows, and black the saturation too: those
  // colours have none of their own.
  void set_color(eng::Color color);

  // Hue 0..360 degrees, saturation and value 0..1.
  float hue() const { return hue_; }
  float saturation() const { return saturation_; }
  float value() const { return value_; }
  // Hue wraps into 0..360 (360 itself is kept, the top of the bar);
  // saturation and value are clamped; NaN reads as 0. Raises nothing.
  void set_hsv(float hue, float saturation, float value);

  // The parts, set by build_color_picker(); any may be missing.
  eng::Ref<eng::ui::Image> square;  // saturation left to right, value bottom to top
  eng::Ref<eng::ui::Image> hue_bar;
  eng::Ref<eng::GameObject> square_marker;
  eng::Ref<eng::GameObject> hue_marker;
  eng::Ref<eng::ui::Image> swatch;

  // The square's picture of the current hue (null until awake).
  std::shared_ptr<const eng::Texture> square_texture() const { return square_texture_; }
  // The finger (or EventSystem::kMousePointer) holding the picker, or kNoPointer.
  int pointer() const { return pointer_; }
  static constexpr int kNoPointer = -1000;

  // Puts the markers, the swatch and the square's picture in line with the
  // colour (the setters do this themselves).
  void refresh();

  void on_pointer_down(const eng::ui::PointerEvent& e) override;
  void on_drag(const eng::ui::PointerEvent& e) override;
  void on_pointer_up(const eng::ui::PointerEvent& e) override;

  static constexpr const char* kHueSprite = "ColorPicker.Hue";
  static constexpr const char* kRingSprite = "ColorPicker.Ring";
  static constexpr const char* kNotchSprite = "ColorPicker.Notch";
  static constexpr const char* kPanelSprite = "ColorPicker.Panel";

 protected:
  void awake() override;
  void start() override;
  void late_update() override;
  void on_disable() override;
  void on_destroy() override;

 private:
  enum class Part { None, Square, Bar };
  // Where the held part was on screen when the finger went down.
  struct Placement {
    glm::mat3 from_screen{1.0f};
    glm::vec2 min{0.0f}, size{0.0f};
  };

  Part part_under(const eng::GameObject* pressed) const;
  bool place(Part part);
  void follow(glm::vec2 screen_point);
  void pick(float hue, float saturation, float value);
  void register_textures();
  void draw_square();

  float hue_ = 0.0f;
  float saturation_ = 0.0f;
  float value_ = 1.0f;
  float alpha_ = 1.0f;

  int pointer_ = kNoPointer;
  Part held_ = Part::None;
  Placement placement_;

  std::string square_sprite_;
  std::shared_ptr<eng::Texture> square_texture_;
  float drawn_hue_ = -1.0f;  // the hue the square's texture shows
  bool textures_registered_ = false;
};

// A picker `size` pixels square (the bar included) under `parent`, which
// must be under a canvas.
ColorPicker& build_color_picker(eng::GameObject& parent, const std::string& name, float size);

// Conversions, hue in degrees. Hue wraps (360 and -360 are red; an
// infinite hue reads as 0); saturation, value, alpha and colour channels are
// clamped to 0..1, and NaN reads as 0 (alpha as 1): the result is always a
// real colour.
eng::Color hsv_to_rgb(float hue, float saturation, float value, float alpha = 1.0f);
// Hue in 0..360 (below 360), 0 for greys; saturation 0 for black.
void rgb_to_hsv(eng::Color color, float& hue, float& saturation, float& value);

}  // namespace kit
