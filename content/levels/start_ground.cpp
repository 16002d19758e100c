#include "content/levels/start_ground.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "content/maps/savanna.h"
#include "engine/core/log.h"
#include "engine/math/math.h"

namespace content::levels {

namespace {

// What stands on the ground, as footprints a walker must keep out of.
struct Footprints {
  struct Disc {
    glm::vec2 centre;
    float radius;
  };
  struct Box {
    glm::vec2 centre;
    float cos_yaw, sin_yaw;
    glm::vec2 half;
  };
  std::vector<Disc> discs;
  std::vector<Box> boxes;

  // The map's obstacles within `near` metres of `around` (all of them when
  // `near` is infinite).
  Footprints(const SavannaMap& map, glm::vec2 around, float near) {
    auto close = [&](glm::vec2 c, float r) { return glm::distance(c, around) <= near + r; };
    for (const auto& w : map.water_holes())
      if (close(w.center, w.radius + 0.75f)) discs.push_back({w.center, w.radius + 0.75f});
    for (const auto& k : map.kopjes())
      if (close(k.center, k.radius + k.wall)) discs.push_back({k.center, k.radius + k.wall});
    // The navigation mesh keeps walkers 0.3 m wide of the bark; so does this.
    for (const auto& t : map.trees())
      if (t.blocks() && close(t.position, t.trunk_radius() + 0.3f))
        discs.push_back({t.position, t.trunk_radius() + 0.3f});
    for (const auto& r : map.rocks()) {
      const glm::vec2 c{r.position.x, r.position.z};
      if (!r.blocks() || !close(c, glm::length(glm::vec2(r.size.x, r.size.z)))) continue;
      const float yaw = r.yaw * eng::kDeg2Rad;
      boxes.push_back({c, std::cos(yaw), std::sin(yaw), {r.size.x, r.size.z}});
    }
  }

  bool clear(const SavannaMap& map, glm::vec2 at, float clearance) const {
    if (!std::isfinite(at.x) || !std::isfinite(at.y)) return false;
    if (!map.inside(at.x, at.y, clearance + 1.0f)) return false;
    if (map.slope_at(at.x, at.y) > kStartMaxSlope) return false;
    for (const Disc& d : discs)
      if (glm::distance(at, d.centre) < d.radius + clearance) return false;
    for (const Box& b : boxes) {
      // In the rock's own frame its footprint is a box of its half widths.
      const glm::vec2 d = at - b.centre;
      const glm::vec2 local{b.cos_yaw * d.x - b.sin_yaw * d.y, b.sin_yaw * d.x + b.cos_yaw * d.y};
      if (std::abs(local.x) < b.half.x + clearance && std::abs(local.y) < b.half.y + clearance)
        return false;
    }
    return true;
  }
};

}  // namespace

bool clear_ground(const SavannaMap& map, glm::vec2 at, float clearance) {
  return Footprints(map, at, clearance).clear(map, at, clearance);
}

glm::vec2 nearest_clear_ground(const SavannaMap& map, glm::vec2 at, float clearance, float reach) {
  const Footprints near(map, at, reach + clearance);
  if (near.clear(map, at, clearance)) return at;
  // Rings outward, 5 cm apart, sampled every 5 cm round: the first clear
  // point met is the nearest to that precision.
  constexpr float kStep = 0.05f;
  for (float r = kStep; r <= reach; r += kStep) {
    const int samples = std::max(8, static_cast<int>(std::ceil(2.0f * eng::kPi * r / kStep)));
    for (int i = 0; i < samples; ++i) {
      const float a = 2.0f * eng::kPi * static_cast<float>(i) / static_cast<float>(samples);
      const glm::vec2 p = at + r * glm::vec2(std::cos(a), std::sin(a));
      if (near.clear(map, p, clearance)) return p;
    }
  }
  return at;
}

Placement clear_start(const SavannaMap& map, const Placement& start) {
  const glm::vec2 at{start.x, start.z};
  const glm::vec2 free = nearest_clear_ground(map, at);
  if (free == at) return start;
  eng::log::info(
      "levels: the start at ({:.1f}, {:.1f}) is blocked; moved {:.2f} m to ({:.2f}, {:.2f})", at.x,
      at.y, glm::distance(at, free), free.x, free.y);
  return {free.x, free.y, start.yaw};
}

}  // namespace content::levels
