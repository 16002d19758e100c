#include "kits/colorpicker/color_picker.h"

#include "engine/core/scene.h"

namespace kit {

// Placeholder until the picker's parts are built.
eng::Color ColorPicker::CurrentColor() const {
  return hsv_to_rgb(hue_, saturation_, value_, alpha_);
}

void ColorPicker::set_color(eng::Color color) {
  rgb_to_hsv(color, hue_, saturation_, value_);
  alpha_ = color.a;
}

void ColorPicker::set_hsv(float hue, float saturation, float value) {
  hue_ = hue, saturation_ = saturation, value_ = value;
}

ColorPicker& build_color_picker(eng::GameObject& parent, const std::string& name, float) {
  return parent.scene().create(name, &parent).add_component<ColorPicker>();
}

eng::Color hsv_to_rgb(float, float, float value, float alpha) {
  return {value, value, value, alpha};
}

void rgb_to_hsv(eng::Color color, float& hue, float& saturation, float& value) {
  hue = 0.0f, saturation = 0.0f, value = color.r;
}

}  // namespace kit
