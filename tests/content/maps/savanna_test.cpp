// The savanna: the same map from the same seed, ground heights that match
// what physics stands on, a road and water holes the queries know about,
// and a navigation mesh that keeps walkers out of the water.
#include <gtest/gtest.h>

#include <cmath>

#include "content/maps/savanna.h"
#include "engine/math/random.h"
#include "engine/physics/collider.h"
#include "engine/render/environment.h"
#include "engine/render/light.h"
#include "engine/render/terrain.h"
#include "savanna_world.h"

namespace {

using content::SavannaMap;

TEST(Savanna, SameSeedSameMapOtherSeedOtherMap) {
  const SavannaMap& a = test::SavannaWorld::get().map;
  SavannaMap b = SavannaMap::generate();
  EXPECT_EQ(a.heights(), b.heights());
  ASSERT_EQ(a.road().size(), b.road().size());
  for (size_t i = 0; i < a.road().size(); ++i) EXPECT_EQ(a.road()[i], b.road()[i]);
  ASSERT_EQ(a.trees().size(), b.trees().size());
  for (size_t i = 0; i < a.trees().size(); ++i) EXPECT_EQ(a.trees()[i].position, b.trees()[i].position);
  ASSERT_EQ(a.rocks().size(), b.rocks().size());
  ASSERT_EQ(a.water_holes().size(), b.water_holes().size());

  SavannaMap c = SavannaMap::generate(SavannaMap::kDefaultSeed + 1);
  EXPECT_NE(a.heights(), c.heights());
}

// Every seed gives a playable ground: both water holes, a road right across,
// heights the drawn terrain can hold, no tree on the road or in the water.
TEST(Savanna, FeaturesHoldForSeveralSeeds) {
  for (uint32_t seed : {SavannaMap::kDefaultSeed, 1u, 99u, 123456u}) {
    SCOPED_TRACE(seed);
    SavannaMap m = SavannaMap::generate(seed);
    ASSERT_EQ(m.heights().size(), size_t(SavannaMap::kResolution) * SavannaMap::kResolution);
    for (float h : m.heights()) ASSERT_TRUE(h >= 0.0f && h <= SavannaMap::kMaxHeight);
    ASSERT_GE(m.road().size(), 2u);
    EXPECT_LT(m.road().front().y, -SavannaMap::kHalfSize);
    EXPECT_GT(m.road().back().y, SavannaMap::kHalfSize);
    EXPECT_EQ(m.water_holes().size(), 2u);
    for (const auto& w : m.water_holes()) {
      EXPECT_TRUE(m.in_water(w.center.x, w.center.y));
      EXPECT_FALSE(m.on_road(w.center.x, w.center.y));
      EXPECT_LT(m.height_at(w.center.x, w.center.y), w.level - 1.0f);
      // Dry land just beyond the shore, all the way round.
      for (int a = 0; a < 16; ++a) {
        float ang = a * eng::kPi / 8, r = w.radius + 3.0f;
        float x = w.center.x + std::cos(ang) * r, z = w.center.y + std::sin(ang) * r;
        EXPECT_FALSE(m.in_water(x, z));
        EXPECT_GT(m.height_at(x, z), w.level);
      }
    }
    EXPECT_GE(m.kopjes().size(), 2u);
    EXPECT_GE(m.trees().size(), 1500u);
    EXPECT_LE(m.trees().size(), 2000u);
    for (const auto& t : m.trees()) {
      ASSERT_FALSE(m.on_road(t.position.x, t.position.y));
      ASSERT_FALSE(m.in_water(t.position.x, t.position.y));
    }
    // The road is level from side to side.
    for (size_t i = 5; i + 5 < m.road().size(); i += 13) {
      glm::vec2 p = m.road()[i], along = glm::normalize(m.road()[i + 1] - m.road()[i - 1]);
      glm::vec2 side{along.y, -along.x};
      if (!m.inside(p.x, p.y, 10)) continue;
      glm::vec2 l = p + side * 3.0f, r = p - side * 3.0f;
      EXPECT_TRUE(m.on_road(l.x, l.y) && m.on_road(r.x, r.y));
      EXPECT_NEAR(m.height_at(l.x, l.y), m.height_at(r.x, r.y), 0.15f) << p.x << ", " << p.y;
    }
  }
}

TEST(Savanna, QueriesTakeAnyInput) {
  const SavannaMap& m = test::SavannaWorld::get().map;
  const float nan = std::nanf("");
  EXPECT_EQ(m.height_at(nan, 0), 0.0f);
  EXPECT_FALSE(m.on_road(nan, nan));
  EXPECT_FALSE(m.in_water(nan, 3));
  EXPECT_FALSE(m.inside(nan, 0));
  // Outside the map: the edge's height, and not inside.
  EXPECT_EQ(m.height_at(1e9f, 0), m.height_at(SavannaMap::kHalfSize, 0));
  EXPECT_FALSE(m.inside(260, 0));
  EXPECT_TRUE(m.inside(249, -249));
}

TEST(Savanna, BuildsTheGroundWaterRoadAndLook) {
  auto& w = test::SavannaWorld::get();
  ASSERT_NE(w.root, nullptr);
  auto* terrain = w.root->get_component_in_children<eng::Terrain>();
  ASSERT_NE(terrain, nullptr);
  EXPECT_GE(terrain->layers().size(), 4u);
  EXPECT_EQ(terrain->trees().size(), w.map.trees().size());
  EXPECT_GT(terrain->details().size(), 15000u);
  EXPECT_LE(terrain->details().size(), 24000u);
  EXPECT_EQ(w.engine.find_all_with_tag("Water").size(), w.map.water_holes().size());
  ASSERT_NE(w.engine.find_with_tag("Road"), nullptr);
  EXPECT_NE(w.engine.find_object_of_type<eng::Environment>(), nullptr);
  EXPECT_NE(w.engine.find_object_of_type<eng::Light>(), nullptr);
}

// What the map says, what physics hits and what is drawn agree.
TEST(Savanna, HeightMatchesTheColliderAndTheDrawnTerrain) {
  auto& w = test::SavannaWorld::get();
  auto* ground = w.root->get_component_in_children<eng::TerrainCollider>();
  auto* terrain = w.root->get_component_in_children<eng::Terrain>();
  ASSERT_TRUE(ground && terrain);
  eng::Random r(3);
  int checked = 0;
  for (int i = 0; i < 300; ++i) {
    float x = r.range(-249.0f, 249.0f), z = r.range(-249.0f, 249.0f);
    float y = w.map.height_at(x, z);
    // The drawn terrain blends the four corners of a cell where physics
    // splits it in two: they part a little where the ground is steep.
    if (w.map.slope_at(x, z) < 20.0f) {
      EXPECT_NEAR(terrain->world_height({x, 0, z}), y, 0.1f);
    }
    for (const auto& hit : w.physics.raycast_all({x, 200, z}, {0, -1, 0})) {
      if (hit.collider != ground) continue;
      EXPECT_NEAR(hit.point.y, y, 0.01f) << x << ", " << z;
      ++checked;
    }
  }
  EXPECT_EQ(checked, 300);
  // On the road a ray from above meets the road surface first.
  glm::vec2 p = w.map.road()[w.map.road().size() / 2];
  auto hit = w.physics.raycast({p.x, 200, p.y}, {0, -1, 0});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->game_object->tag(), "Road");
  EXPECT_NEAR(hit->point.y, w.map.height_at(p.x, p.y), 0.1f);
}

TEST(Savanna, NavigationKeepsOutOfWaterTrunksAndCliffs) {
  auto& w = test::SavannaWorld::get();
  ASSERT_TRUE(w.baked);
  EXPECT_GT(w.nav.last_bake().polygons, 1000);
  for (const auto& hole : w.map.water_holes()) {
    glm::vec3 mid = w.map.ground(hole.center.x, hole.center.y);
    EXPECT_FALSE(w.nav.sample_position(mid, 3.0f)) << "water hole at " << hole.center.x;
    // The shore, a few metres out, is walkable.
    glm::vec3 shore = w.map.ground(hole.center.x + hole.radius + 4.0f, hole.center.y);
    EXPECT_TRUE(w.nav.sample_position(shore, 1.0f));
  }
  int trunks = 0;
  for (const auto& t : w.map.trees()) {
    if (!t.blocks() || ++trunks > 50) continue;
    auto hit = w.nav.sample_position(w.map.ground(t.position.x, t.position.y), 2.0f);
    if (hit) {
      EXPECT_GT(glm::distance(glm::vec2(hit->position.x, hit->position.z), t.position), t.trunk_radius());
    }
  }
  // The walls of a kopje are too steep: no walkable point on the steepest part.
  for (const auto& k : w.map.kopjes()) {
    glm::vec2 best = k.center;
    float steepest = 0;
    for (int a = 0; a < 32; ++a)
      for (float d = k.radius; d < k.radius + k.wall; d += 0.5f) {
        glm::vec2 p = k.center + glm::vec2(std::cos(a * eng::kPi / 16), std::sin(a * eng::kPi / 16)) * d;
        float s = w.map.slope_at(p.x, p.y);
        if (s > steepest) steepest = s, best = p;
      }
    ASSERT_GT(steepest, 45.0f);
    auto hit = w.nav.sample_position(w.map.ground(best.x, best.y), 0.3f);
    EXPECT_FALSE(hit) << "kopje wall at " << best.x << ", " << best.y;
  }
}

TEST(Savanna, SecondBakeComesFromTheCache) {
  auto& w = test::SavannaWorld::get();
  ASSERT_TRUE(w.nav.bake_scene());
  EXPECT_TRUE(w.nav.last_bake().from_cache);
  // The geometry the scene hands over is the map's own.
  eng::NavGeometry g = w.map.nav_geometry();
  EXPECT_EQ(w.nav.collect_scene().hash(), g.hash());
}

}  // namespace
