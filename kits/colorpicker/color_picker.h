// An HSV colour picker for touch and mouse: a hue bar beside a
// saturation/value square. Dragging in either moves its marker and raises
// onValueChanged with the new colour; set_color() moves the markers without
// raising anything.
//
// The picker lives on a RectTransform under a canvas; build_color_picker()
// makes one with its parts (the square, the bar, their markers and a swatch
// of the current colour).
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/ui/color.h"

namespace kit {

class ColorPicker : public eng::Component {
 public:
  // Raised with the new colour each time the player moves a marker.
  eng::Event<eng::Color> onValueChanged;
  // Set the first time the player picks a colour on this picker; the game
  // clears it when it wants to know of a new pick.
  bool isColorChanged = false;

  eng::Color CurrentColor() const;
  // Moves the markers to `color` (alpha kept), without raising the event.
  void set_color(eng::Color color);

  // Hue 0..360 degrees, saturation and value 0..1.
  float hue() const { return hue_; }
  float saturation() const { return saturation_; }
  float value() const { return value_; }
  void set_hsv(float hue, float saturation, float value);

 private:
  float hue_ = 0.0f;
  float saturation_ = 0.0f;
  float value_ = 1.0f;
  float alpha_ = 1.0f;
};

// A picker `size` pixels square (the bar included) under `parent`, which
// must be under a canvas.
ColorPicker& build_color_picker(eng::GameObject& parent, const std::string& name, float size);

// Conversions, hue in degrees.
eng::Color hsv_to_rgb(float hue, float saturation, float value, float alpha = 1.0f);
void rgb_to_hsv(eng::Color color, float& hue, float& saturation, float& value);

}  // namespace kit
