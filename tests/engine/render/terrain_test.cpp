// The ground as drawn, as asked (height_at) and as physics has it must be
// one surface: a foot set on height_at() must touch what the player sees,
// and a bullet must stop there too.
#include "engine/render/terrain.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <random>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "support/engine_fixture.h"

namespace {

// Height of the drawn mesh at terrain-local (x, z): the full-detail
// triangle (the patches' submeshes) that holds the point, interpolated;
// none when no triangle does.
std::optional<float> drawn_height(const eng::Mesh& mesh, float x, float z) {
  const eng::MeshData& d = mesh.data();
  for (int s = 0; s < mesh.submesh_count(); ++s) {
    eng::SubMesh sub = mesh.submesh(s);
    for (uint32_t i = sub.first_index; i + 2 < sub.first_index + sub.index_count; i += 3) {
      glm::vec3 a = d.vertices[d.indices[i]].position, b = d.vertices[d.indices[i + 1]].position,
                c = d.vertices[d.indices[i + 2]].position;
      float det = (b.x - a.x) * (c.z - a.z) - (c.x - a.x) * (b.z - a.z);
      if (std::abs(det) < 1e-9f) continue;
      float u = ((x - a.x) * (c.z - a.z) - (c.x - a.x) * (z - a.z)) / det;
      float v = ((b.x - a.x) * (z - a.z) - (x - a.x) * (b.z - a.z)) / det;
      const float eps = 1e-5f;
      if (u >= -eps && v >= -eps && u + v <= 1.0f + eps)
        return a.y + u * (b.y - a.y) + v * (c.y - a.y);
    }
  }
  return std::nullopt;
}

class TerrainSurface : public test::EngineTest {
 protected:
  static constexpr int kN = 33;
  static constexpr float kSize = 64.0f, kRelief = 20.0f;
  const glm::vec3 kCorner{-30.0f, 2.0f, -20.0f};

  TerrainSurface() : world(engine.add_service<eng::PhysicsWorld>(engine)) {
    // Rough ground: neighbouring samples far apart, so each cell is a warped
    // quad whose two ways of splitting differ by metres.
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<float> unit_heights(kN * kN), metres(kN * kN);
    for (size_t i = 0; i < unit_heights.size(); ++i) {
      unit_heights[i] = unit(rng);
      metres[i] = unit_heights[i] * kRelief;
    }
    auto& o = make("Terrain");
    o.transform().set_position(kCorner);
    terrain = &o.add_component<eng::Terrain>();
    terrain->set_heights(kN, {kSize, kRelief, kSize}, unit_heights);
    collider = &o.add_component<eng::TerrainCollider>();
    collider->set_heights(kN, kN, metres, kSize, kSize);
    frames(1);
  }

  eng::PhysicsWorld& world;
  eng::Terrain* terrain = nullptr;
  eng::TerrainCollider* collider = nullptr;
};

TEST_F(TerrainSurface, DrawnGroundHeightQueryAndPhysicsAgreeEverywhere) {
  const eng::Mesh& mesh = *terrain->mesh();
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> along(0.0f, kSize);
  std::vector<glm::vec2> points;
  for (int i = 0; i < 400; ++i) points.emplace_back(along(rng), along(rng));
  // Corners, edges, a sample, a cell's diagonal and points just either side of it.
  const float cell = kSize / (kN - 1);
  for (glm::vec2 p : std::array<glm::vec2, 8>{{{0, 0},
                                               {kSize, kSize},
                                               {kSize, 0},
                                               {0, kSize},
                                               {3 * cell, 5 * cell},
                                               {3.5f * cell, 5.5f * cell},
                                               {3.49f * cell, 5.49f * cell},
                                               {3.51f * cell, 5.51f * cell}}})
    points.push_back(p);

  // The largest disagreement of each with the drawn ground, and where.
  struct Worst {
    const char* what;
    float off = 0.0f;
    glm::vec2 at{0.0f};
  };
  std::array<Worst, 3> worst{{{"height_at"}, {"the collider's height"}, {"a ray cast"}}};
  for (glm::vec2 p : points) {
    std::optional<float> drawn = drawn_height(mesh, p.x, p.y);
    ASSERT_TRUE(drawn) << "no drawn triangle over " << p.x << ", " << p.y;
    glm::vec3 top = kCorner + glm::vec3(p.x, kRelief + 10.0f, p.y);
    auto hit = world.raycast(top, {0, -1, 0}, 100.0f);
    ASSERT_TRUE(hit) << "the ray misses the ground at " << p.x << ", " << p.y;
    const float heights[3] = {terrain->height_at(p.x, p.y), collider->height_at_local(p.x, p.y),
                              hit->point.y - kCorner.y};
    for (size_t k = 0; k < 3; ++k)
      if (float off = std::abs(heights[k] - *drawn); off > worst[k].off)
        worst[k].off = off, worst[k].at = p;
  }
  for (const Worst& w : worst)
    EXPECT_LT(w.off, 2e-3f) << w.what << " is off the drawn ground by " << w.off << " m at "
                            << w.at.x << ", " << w.at.y;
  // The world height adds the terrain's own position.
  EXPECT_NEAR(terrain->world_height(kCorner + glm::vec3(10, 0, 20)),
              kCorner.y + terrain->height_at(10, 20), 1e-4f);
}

}  // namespace
