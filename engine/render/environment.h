// The look of a scene: sky gradient, ambient light and fog. The renderer
// uses the first active Environment of the scene (none: a plain default
// sky, no fog); the weather looks swap its fields at run time.
#pragma once

#include "engine/core/component.h"
#include "engine/ui/color.h"

namespace eng {

struct SkyLook {
  Color top = Color::from_rgba8(62, 115, 196);
  Color horizon = Color::from_rgba8(182, 208, 230);
  Color ground = Color::from_rgba8(104, 98, 88);
  float exponent = 0.6f;     // how fast the top colour takes over
  float sun_size = 0.9995f;  // cosine of the sun disc's radius
  float sun_glow = 0.35f;
};

enum class FogMode { Linear, Exponential, ExponentialSquared };

struct FogLook {
  bool enabled = false;
  FogMode mode = FogMode::ExponentialSquared;
  Color color = Color::from_rgba8(182, 208, 230);
  float density = 0.01f;
  float start = 0.0f;
  float end = 300.0f;
};

class Environment : public Component {
 public:
  SkyLook sky;
  FogLook fog;
  // Hemisphere ambient: sky colour from above, ground colour from below.
  Color ambient_sky = Color::from_rgba8(120, 136, 160);
  Color ambient_ground = Color::from_rgba8(80, 72, 60);
};

}  // namespace eng
