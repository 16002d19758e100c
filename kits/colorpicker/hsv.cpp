/*
 * Converts between HSV, with hue in degrees, and RGB. Both directions first clean their input, so
 * out-of-range or NaN channels still give usable results. Greys come back with hue 0, so a round
 * trip through RGB loses their hue.
 */
#include <algorithm>
#include <cmath>

#include "kits/colorpicker/color_picker.h"

namespace kit {

namespace {

float unit(float v, float if_nan = 0.0f) {
  // NaN is tested first because clamp would pass it through.
  return std::isnan(v) ? if_nan : std::clamp(v, 0.0f, 1.0f);
}

// Into 0..360, below 360.
float wrap_degrees(float hue) {
  if (!std::isfinite(hue)) return 0.0f;
  // fmod keeps the sign: -30 stays -30 and becomes 330 below.
  float h = std::fmod(hue, 360.0f);
  if (h < 0.0f) h += 360.0f;
  // -1e-7 wraps to 360 - 1e-7, which rounds to 360 in a float.
  return h >= 360.0f ? 0.0f : h;
}

}  // namespace

eng::Color hsv_to_rgb(float hue, float saturation, float value, float alpha) {
  const float h = wrap_degrees(hue) / 60.0f;  // 0..6, the sextant and where in it
  const float s = unit(saturation), v = unit(value), a = unit(alpha, 1.0f);
  const float c = v * s;  // chroma: the spread between the largest and smallest channel
  // The middle channel: hue 90 gives h 1.5 and x = c / 2, so full saturation and value yield (0.5,
  // 1, 0).
  const float x = c * (1.0f - std::abs(std::fmod(h, 2.0f) - 1.0f));
  const float m = v - c;
  float r = 0, g = 0, b = 0;
  switch (static_cast<int>(h)) {
    case 0:
      r = c, g = x;
      break;
    case 1:
      r = x, g = c;
      break;
    case 2:
      g = c, b = x;
      break;
    case 3:
      g = x, b = c;
      break;
    case 4:
      r = x, b = c;
      break;
    default:
      r = c, b = x;
      break;
  }
  return {r + m, g + m, b + m, a};
}

void rgb_to_hsv(eng::Color color, float& hue, float& saturation, float& value) {
  const float r = unit(color.r), g = unit(color.g), b = unit(color.b);
  const float hi = std::max({r, g, b}), lo = std::min({r, g, b});
  const float c = hi - lo;
  value = hi;
  saturation = hi > 0.0f ? c / hi : 0.0f;
  if (c <= 0.0f) {
    hue = 0.0f;
    return;
  }
  float h;
  // Ties agree: yellow (1, 1, 0) gives 1 by the red or the green formula.
  if (hi == r)
    h = (g - b) / c;  // -1..1 about red
  else if (hi == g)
    h = (b - r) / c + 2.0f;
  else
    h = (r - g) / c + 4.0f;
  hue = wrap_degrees(h * 60.0f);
}

}  // namespace kit
