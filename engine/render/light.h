// Lights. A directional light shines along its object's forward axis (the
// sun); point lights reach `range` metres; spot lights are cones of
// `spot_angle` degrees along forward. The renderer takes the brightest
// directional light as the sun and the nearest point and spot lights.
#pragma once

#include "engine/core/component.h"
#include "engine/ui/color.h"

namespace eng {

enum class LightType { Directional, Point, Spot };

class Light : public Component {
 public:
  Light() = default;
  explicit Light(LightType t) : type(t) {}
  LightType type = LightType::Directional;
  Color color{1.0f, 1.0f, 1.0f, 1.0f};
  float intensity = 1.0f;
  float range = 10.0f;
  float spot_angle = 30.0f;
  // A directional light casts shadows (see shadows.h); how much of its
  // light they take away, 0..1.
  bool shadows = false;
  float shadow_strength = 1.0f;
};

}  // namespace eng
