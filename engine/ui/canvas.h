// The root of a piece of UI, and how it scales with the screen.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

namespace eng::ui {

enum class RenderMode {
  Overlay,  // drawn over everything, in screen pixels
  Camera,   // in screen pixels, placed plane_distance in front of a camera
  World,    // a flat object in the scene (a sign, a scope reticle)
};

class Canvas : public Component {
 public:
  RenderMode render_mode = RenderMode::Overlay;
  // Camera mode: the camera it sits plane_distance in front of (with none
  // it draws as an overlay). World mode: the event camera touches are cast
  // from (none: the main camera).
  Ref<GameObject> camera;
  float plane_distance = 100.0f;
  // Higher draws on top of lower.
  int sort_order = 0;
};

enum class ScaleMode {
  ConstantPixelSize,    // scale_factor_constant, whatever the screen
  ScaleWithScreenSize,  // laid out for reference_resolution, scaled to fit
};

enum class ScreenMatchMode {
  MatchWidthOrHeight,  // blend of the width and height ratios (see below)
  Expand,              // the smaller ratio: the whole layout stays on screen
  Shrink,              // the larger ratio: the layout fills the screen
};

class CanvasScaler : public Component {
 public:
  ScaleMode scale_mode = ScaleMode::ScaleWithScreenSize;
  float scale_factor_constant = 1.0f;
  glm::vec2 reference_resolution{800.0f, 600.0f};
  ScreenMatchMode screen_match_mode = ScreenMatchMode::MatchWidthOrHeight;
  // 0 follows the width, 1 the height; in between blends the two ratios in
  // log space, so 0.5 on a screen twice as wide and equally high scales by
  // sqrt(2) rather than 1.5. Read clamped to 0..1.
  float match_width_or_height = 0.0f;

  // How many screen pixels one canvas unit covers on a screen of this size.
  // A degenerate screen or reference resolution gives 1.
  float scale_factor(glm::vec2 screen) const;
};

}  // namespace eng::ui
