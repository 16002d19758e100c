// Terrain level of detail: how grass thins out and fades with distance,
// and the ground's patches in coarser grids far away.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "engine/render/terrain.h"

namespace eng {

// The level each of the terrain's patches is drawn at, seen from `eye`
// (terrain-local): the coarsest whose error spans at most t.lod_pixels
// pixels, where a pixel spans `metres_per_pixel` metres a metre away
// (perspective) or everywhere (orthographic).
void choose_patch_levels(const Terrain& t, glm::vec3 eye, float metres_per_pixel, bool perspective,
                         std::vector<int>& levels);
// The index ranges that draw patch `p` at its level: its surface, and its
// skirts toward neighbours drawn at another level.
void patch_ranges(const Terrain& t, int p, const std::vector<int>& levels,
                  std::vector<SubMesh>& out);

// Grass (terrain details) drawn up to `range` metres: all of it near, a
// thinning share further out, the rest sinking into the ground over the
// last part, so that neither the thinning nor the edge pops.
struct DetailFade {
  static constexpr float kThinFrom = 0.35f;   // of the range: thinning starts
  static constexpr float kKeepAtEdge = 0.2f;  // share still drawn at the range
  static constexpr float kSinkFrom = 0.8f;    // of the range: heights start to shrink

  // Each tuft's fixed place in the thinning order, 0..1 (by its index).
  static float rank(uint32_t index);
  // Whether a tuft of that rank shows at `distance`.
  static bool keep(float rank, float distance, float range);
  // Its height then, 0..1 of its own.
  static float height(float distance, float range);
};

}  // namespace eng
