// Sun shadows: one depth map drawn from the sun each frame, covering the
// part of the main camera's view nearer than `distance`.
//
// The map is fitted to a sphere around that slice of the view, so turning
// the camera never changes its size, and its centre moves in whole texels,
// so walking never makes the shadow edges crawl. Casters are the renderers
// with ShadowMode::On or ShadowsOnly, MeshInstances with cast_shadows and
// the terrain's trees (not its grass, nor the ground itself); whatever
// camera draws them, receivers (receive_shadows, the ground, the grass) lose
// the sun where the map says something stands in its way, softened over a
// few texels and faded out toward `distance`.
//
// Only a directional light with `shadows` set casts, the brightest one.
#pragma once

#include <glm/glm.hpp>

namespace eng {

struct ShadowSettings {
  bool enabled = true;     // off: no shadow pass at all, whatever the lights say
  // Texels along a side of the map (256..4096). 512 puts a texel on every
  // 16 cm of the 40 m reach, what a trunk or a leg needs, and with the
  // casters drawn at their coarser levels it is far cheaper to fill than 1024.
  int resolution = 512;
  float distance = 40.0f;  // metres from the camera that shadows reach
  // How far beyond the shadowed region, toward the sun, a caster may stand
  // and still throw its shadow into it (a tall tree behind the camera).
  float caster_reach = 40.0f;
  // Edges blended over 3x3 texels instead of 2x2: the lookups cost about
  // half as much again, on every pixel in reach of the shadows.
  bool soft = false;
};

// Where the map lies: world to its clip space (x, y, depth in -1..1).
struct ShadowView {
  glm::mat4 view_proj{1.0f};
  glm::vec3 center{0.0f};  // of the shadowed region
  float radius = 0.0f;     // of the shadowed region, metres
  float texel = 0.0f;      // metres per texel
};

// The map for a camera (its view and projection matrices) and a sun shining
// toward -`to_sun`. The region is the view from the near plane out to
// `settings.distance` (or the far plane, if nearer).
ShadowView fit_shadow_view(const glm::mat4& camera_view, const glm::mat4& camera_projection,
                           glm::vec3 to_sun, const ShadowSettings& settings);

}  // namespace eng
