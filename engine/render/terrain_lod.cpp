#include "engine/render/terrain_lod.h"

#include <algorithm>

namespace eng {

float DetailFade::rank(uint32_t index) {
  // A bit mixer: neighbours in the list land far apart in the order.
  uint32_t h = index * 0x9e3779b1u;
  h ^= h >> 15;
  h *= 0x85ebca6bu;
  h ^= h >> 13;
  return static_cast<float>(h >> 8) / static_cast<float>(1u << 24);
}

bool DetailFade::keep(float rank, float distance, float range) {
  if (!(range > 0.0f)) return true;
  float t = std::clamp((distance / range - kThinFrom) / (1.0f - kThinFrom), 0.0f, 1.0f);
  return rank < 1.0f - (1.0f - kKeepAtEdge) * t;
}

float DetailFade::height(float distance, float range) {
  if (!(range > 0.0f)) return 1.0f;
  return std::clamp((1.0f - distance / range) / (1.0f - kSinkFrom), 0.0f, 1.0f);
}

}  // namespace eng
