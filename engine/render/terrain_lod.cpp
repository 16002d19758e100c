/*
 * Picks how coarsely each ground patch is drawn from its distance and error, lists the index
 * ranges for that choice, and computes how grass thins and shrinks. patch_ranges() reads the
 * levels that choose_patch_levels() filled, so both calls need the same terrain. The grass
 * functions keep no state: the same index and distance give the same answer.
 */
#include "engine/render/terrain_lod.h"

#include <algorithm>
#include <cmath>

namespace eng {

float DetailFade::rank(uint32_t index) {
  // A bit mixer: neighbours in the list land far apart in the order.
  uint32_t h = index * 0x9e3779b1u;
  h ^= h >> 15;
  h *= 0x85ebca6bu;
  h ^= h >> 13;
  // The top 24 bits fit a float exactly, so the rank stays below 1 and keep() passes it while t is
  // 0.
  return static_cast<float>(h >> 8) / static_cast<float>(1u << 24);
}

bool DetailFade::keep(float rank, float distance, float range) {
  if (!(range > 0.0f)) return true;
  // At half the range t is 0.15 / 0.65, about 0.23, so ranks below about 0.82 stay.
  float t = std::clamp((distance / range - kThinFrom) / (1.0f - kThinFrom), 0.0f, 1.0f);
  return rank < 1.0f - (1.0f - kKeepAtEdge) * t;
}

float DetailFade::height(float distance, float range) {
  if (!(range > 0.0f)) return 1.0f;
  return std::clamp((1.0f - distance / range) / (1.0f - kSinkFrom), 0.0f, 1.0f);
}

void choose_patch_levels(const Terrain& t, glm::vec3 eye, float metres_per_pixel, bool perspective,
                         std::vector<int>& levels) {
  const auto& patches = t.patches();
  levels.assign(patches.size(), 0);
  if (!(t.lod_pixels > 0.0f) || !(metres_per_pixel > 0.0f)) return;
  for (size_t p = 0; p < patches.size(); ++p) {
    const Terrain::Patch& patch = patches[p];
    float distance =
        perspective ? std::max(glm::length(patch.center - eye) - patch.radius, 1.0f) : 1.0f;
    float allowed = t.lod_pixels * metres_per_pixel * distance;
    // Coarsest first; level 0 needs no test because assign() already set it.
    for (int level = Terrain::kPatchLevels - 1; level > 0; --level)
      if (patch.levels[static_cast<size_t>(level)].error <= allowed) {
        levels[p] = level;
        break;
      }
  }
}

void patch_ranges(const Terrain& t, int p, const std::vector<int>& levels,
                  std::vector<SubMesh>& out) {
  const auto& patches = t.patches();
  if (p < 0 || static_cast<size_t>(p) >= patches.size()) return;
  const Terrain::Patch& patch = patches[static_cast<size_t>(p)];
  int level = static_cast<size_t>(p) < levels.size() ? levels[static_cast<size_t>(p)] : 0;
  const Terrain::PatchLevel& drawn = patch.levels[static_cast<size_t>(level)];
  if (drawn.surface.index_count) out.push_back(drawn.surface);
  for (size_t e = 0; e < 4; ++e) {
    int q = patch.neighbours[e];
    if (q < 0) continue;
    int other = static_cast<size_t>(q) < levels.size() ? levels[static_cast<size_t>(q)] : 0;
    if (other != level && drawn.skirts[e].index_count) out.push_back(drawn.skirts[e]);
  }
}

}  // namespace eng
