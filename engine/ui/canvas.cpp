/*
 * Computes the canvas scale from the screen size, either fixed or from the ratios to the reference
 * resolution.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

namespace eng::ui {

float CanvasScaler::scale_factor(glm::vec2 screen) const {
  if (scale_mode == ScaleMode::ConstantPixelSize) return scale_factor_constant;
  glm::vec2 ref = reference_resolution;
  // Written as a negated test so that NaN sizes also give 1.
  if (!(screen.x > 0 && screen.y > 0 && ref.x > 0 && ref.y > 0)) return 1.0f;

  float wide = screen.x / ref.x;
  float high = screen.y / ref.y;
  switch (screen_match_mode) {
    case ScreenMatchMode::Expand:
      return std::min(wide, high);
    case ScreenMatchMode::Shrink:
      return std::max(wide, high);
    case ScreenMatchMode::MatchWidthOrHeight:
      break;
  }
  float t = std::clamp(match_width_or_height, 0.0f, 1.0f);
  if (t != t) t = 0.0f;  // NaN
  float log_w = std::log2(wide);
  float log_h = std::log2(high);
  // Ratios 4 and 1 at t 0.5 give exp2(1), so 2.
  return std::exp2(log_w + (log_h - log_w) * t);
}

}  // namespace eng::ui
