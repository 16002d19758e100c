// Rays against a terrain answer where its triangles are: checked against a
// brute-force reference that meets every triangle of the grid, for rays
// from above, from below, grazing and straight down, on rough ground where
// the skipping of blocks and tiles the ray passes above matters.
#include <gmock/gmock.h>

#include <optional>

#include "physics_fixture.h"

namespace {

using eng::Vec3;

struct Ground {
  int n;       // samples a side
  float size;  // metres a side
  Vec3 corner;
  std::vector<float> h;
  float at(int x, int z) const { return h[static_cast<size_t>(z) * n + x]; }
};

// Ray / triangle in doubles, both sides.
std::optional<double> meet(glm::dvec3 o, glm::dvec3 d, glm::dvec3 a, glm::dvec3 b, glm::dvec3 c) {
  glm::dvec3 e1 = b - a, e2 = c - a, p = glm::cross(d, e2);
  double det = glm::dot(e1, p);
  if (std::abs(det) < 1e-15) return std::nullopt;
  glm::dvec3 s = o - a, q = glm::cross(s, e1);
  double u = glm::dot(s, p) / det, v = glm::dot(d, q) / det;
  if (u < -1e-9 || v < -1e-9 || u + v > 1.0 + 1e-9) return std::nullopt;
  return glm::dot(e2, q) / det;
}

// The nearest crossing within `reach` over every cell, split along the
// diagonal from (1, 0) to (0, 1) as the physics shape is.
std::optional<double> reference_hit(const Ground& g, Vec3 from, Vec3 dir, float reach) {
  const double c = g.size / (g.n - 1);
  glm::dvec3 o = glm::dvec3(from - g.corner), d = glm::dvec3(dir);
  std::optional<double> best;
  for (int z = 0; z + 1 < g.n; ++z)
    for (int x = 0; x + 1 < g.n; ++x) {
      glm::dvec3 p00{x * c, g.at(x, z), z * c}, p10{(x + 1) * c, g.at(x + 1, z), z * c},
          p01{x * c, g.at(x, z + 1), (z + 1) * c},
          p11{(x + 1) * c, g.at(x + 1, z + 1), (z + 1) * c};
      for (auto t : {meet(o, d, p00, p01, p10), meet(o, d, p10, p01, p11)})
        if (t && *t >= 0.0 && *t <= reach && (!best || *t < *best)) best = t;
    }
  return best;
}

class TerrainRays : public test::PhysicsTest {};

TEST_F(TerrainRays, RaysMeetTheGroundWhereItsTrianglesAre) {
  Ground g{49, 72.0f, {-40.0f, -3.0f, -50.0f}, {}};
  eng::Random& rng = engine.random();
  // Rolling hills with sharp steps and spikes, some cells far above the rest.
  auto& t = terrain(g.corner, g.n, g.size, [&](float x, float z) {
    float y = 4.0f * std::sin(x * 0.11f) * std::cos(z * 0.07f) + 0.3f * std::sin(x * 1.3f + z);
    if (static_cast<int>(x / 9.0f + z / 13.0f) % 5 == 0) y += 3.0f;
    if (rng.range(0.0f, 1.0f) < 0.01f) y += rng.range(4.0f, 12.0f);
    return y;
  });
  g.h.resize(static_cast<size_t>(g.n) * g.n);
  for (int z = 0; z < g.n; ++z)
    for (int x = 0; x < g.n; ++x)
      g.h[static_cast<size_t>(z) * g.n + x] =
          t.height_at_local(x * g.size / (g.n - 1), z * g.size / (g.n - 1));

  int hits = 0, misses = 0;
  for (int i = 0; i < 2400; ++i) {
    const int kind = i % 4;
    Vec3 from{g.corner.x + rng.range(-10.0f, g.size + 10.0f), 0.0f,
              g.corner.z + rng.range(-10.0f, g.size + 10.0f)};
    float yaw = rng.range(0.0f, 2.0f * eng::kPi), pitch = 0.0f;
    switch (kind) {
      case 0:  // a shot over the ground, a little up or down
        from.y = rng.range(2.0f, 8.0f), pitch = rng.range(-0.2f, 0.08f);
        break;
      case 1:  // grazing: level, near the ground
        from.y = rng.range(-2.0f, 3.0f), pitch = rng.range(-0.01f, 0.01f);
        break;
      case 2:  // from below, upward
        from.y = -14.0f, pitch = rng.range(0.2f, 1.2f);
        break;
      default:  // steep, from high up
        from.y = 30.0f, pitch = -rng.range(1.0f, 1.5707f);
    }
    Vec3 dir{std::cos(pitch) * std::cos(yaw), std::sin(pitch), std::cos(pitch) * std::sin(yaw)};
    dir = glm::normalize(dir);
    const float reach = i % 3 == 0 ? 30.0f : 200.0f;
    std::optional<double> want = reference_hit(g, from, dir, reach);
    float distance = 0.0f;
    Vec3 normal{0.0f};
    bool hit = t.raycast_grid(g.corner, from, dir, reach, distance, normal);
    // A ray that ends within a hair of the ground may fall either side.
    if (want && std::abs(*want - reach) < 1e-3) continue;
    ASSERT_EQ(hit, want.has_value()) << "ray " << i << " kind " << kind;
    if (!hit) {
      ++misses;
      continue;
    }
    ++hits;
    ASSERT_NEAR(distance, *want, 2e-3) << "ray " << i << " kind " << kind;
    EXPECT_LE(glm::dot(normal, dir), 1e-6f) << "ray " << i;  // faces the ray
    EXPECT_NEAR(glm::length(normal), 1.0f, 1e-4f);
  }
  EXPECT_GT(hits, 600);
  EXPECT_GT(misses, 200);
}

}  // namespace
