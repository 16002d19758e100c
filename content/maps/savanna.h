// The savanna hunting ground: 500 m x 500 m of rolling grassland generated
// from a seed. Higher ground rings the edge, wide flatter plains open up
// between the hills, a few steep rocky outcrops (kopjes) stand out, one dirt
// road winds from the south edge to the north edge, and two water holes lie
// in lowered basins. Acacias dot the plains, leafy trees gather on the hills
// and round the water, bushes and grass fill in, rocks lie about.
//
// The map is centred on the world origin: x and z run from -250 to 250 m,
// y is height above sea level (the ground never dips below 0). The same
// seed always gives the same map, byte for byte, so the navigation mesh
// baked from it is found again in the disk cache.
//
//   auto map = content::SavannaMap::generate();
//   content::add_savanna_environment(scene);
//   map.build(scene);             // ground, water, trees, rocks, nav sources
//   float y = map.height_at(x, z);
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "content/art/far_scenery.h"
#include "engine/nav/nav_geometry.h"
#include "engine/nav/navigation.h"

namespace eng {
class Scene;
class GameObject;
}  // namespace eng

namespace content {

struct SavannaWaterHole {
  glm::vec2 center{0.0f};  // world x, z
  float radius = 0.0f;     // of the shoreline
  float level = 0.0f;      // height of the water surface
};

// A rocky outcrop: a plateau of `radius` standing `height` above the plain
// on walls too steep to walk.
struct SavannaKopje {
  glm::vec2 center{0.0f};
  float radius = 0.0f;  // of the plateau
  float wall = 0.0f;    // width of the steep wall round it
  float height = 0.0f;
};

enum class SavannaTreeKind { Acacia = 0, Leafy = 1, Bush = 2 };

struct SavannaTree {
  glm::vec2 position{0.0f};  // world x, z
  float yaw = 0.0f;          // degrees
  float scale = 1.0f;
  SavannaTreeKind kind = SavannaTreeKind::Acacia;
  // Trees block walkers and bullets at the trunk; bushes do not.
  bool blocks() const { return kind != SavannaTreeKind::Bush; }
  float trunk_radius() const;
  float trunk_height() const;
};

struct SavannaRock {
  glm::vec3 position{0.0f};  // world; y is where its base sits
  float yaw = 0.0f;          // degrees
  // Half widths along its own x and z, and its height.
  glm::vec3 size{1.0f};
  bool blocks() const { return size.y >= 0.6f; }
};

class SavannaMap {
 public:
  static constexpr uint32_t kDefaultSeed = 0x5a7a;
  static constexpr float kSize = 500.0f;
  static constexpr float kHalfSize = kSize / 2.0f;
  static constexpr int kResolution = 257;  // height samples a side
  static constexpr float kCell = kSize / (kResolution - 1);
  static constexpr float kMaxHeight = 64.0f;  // the drawn terrain's vertical size
  static constexpr float kRoadHalfWidth = 3.5f;

  static SavannaMap generate(uint32_t seed = kDefaultSeed);

  uint32_t seed() const { return seed_; }
  // Heights in metres, kResolution x kResolution, row by row along +z from
  // the corner at (-kHalfSize, -kHalfSize).
  const std::vector<float>& heights() const { return heights_; }
  // The road's centre line, world x, z, a point every 2 m or so.
  const std::vector<glm::vec2>& road() const { return road_; }
  const std::vector<SavannaWaterHole>& water_holes() const { return water_; }
  const std::vector<SavannaTree>& trees() const { return trees_; }
  const std::vector<SavannaRock>& rocks() const { return rocks_; }
  const std::vector<SavannaKopje>& kopjes() const { return kopjes_; }

  // Ground height at world (x, z): the surface the terrain collider has
  // (each grid cell split into two triangles the way physics splits it).
  // Outside the map, the height at the nearest edge; 0 for NaN.
  float height_at(float x, float z) const;
  glm::vec3 ground(float x, float z) const { return {x, height_at(x, z), z}; }
  // Steepness of the ground in degrees (0 flat).
  float slope_at(float x, float z) const;
  bool inside(float x, float z, float margin = 0.0f) const;
  float distance_to_road(float x, float z) const;
  bool on_road(float x, float z) const { return distance_to_road(x, z) <= kRoadHalfWidth; }
  bool in_water(float x, float z) const;

  // What the navigation mesh is baked from: the ground, trunks and large
  // rocks as obstacles, the water holes as not walkable.
  eng::NavGeometry nav_geometry() const;
  // Bake settings that suit this map (slopes over 38 degrees are too
  // steep to walk; half-metre voxels keep the bake quick).
  static eng::NavBakeSettings nav_settings();

  struct BuildOptions {
    int grass = 24000;           // grass tufts
    bool colliders = true;       // terrain, road, trunks, large rocks
    bool navigation = true;      // the NavStaticGeometry source
    bool scenery = true;         // trees, bushes, rocks and grass drawn
    uint32_t art_seed = 7;       // tree, bush and rock meshes
  };
  // Builds the map into `scene` and returns its root, "Savanna", with the
  // children "Terrain" (Terrain, TerrainCollider, the navigation source),
  // "Road" (a collider just over the road surface, tagged "Road"),
  // "WaterHole1".. (a flat water surface tagged "Water"), "Rocks" and
  // "TreeTrunks". No camera, player or interface.
  eng::GameObject& build(eng::Scene& scene, const BuildOptions& options) const;
  eng::GameObject& build(eng::Scene& scene) const { return build(scene, BuildOptions{}); }

 private:
  float sample(int x, int z) const {
    return heights_[static_cast<size_t>(z) * kResolution + static_cast<size_t>(x)];
  }

  uint32_t seed_ = kDefaultSeed;
  std::vector<float> heights_;
  std::vector<glm::vec2> road_;
  std::vector<SavannaWaterHole> water_;
  std::vector<SavannaTree> trees_;
  std::vector<SavannaRock> rocks_;
  std::vector<SavannaKopje> kopjes_;
};

// The look of the savanna: sky, haze and ambient light on an object
// "World", and the afternoon sun on "Sun". The scene calls it once.
using SavannaEnvironment = art::OutdoorLight;
SavannaEnvironment add_savanna_environment(eng::Scene& scene);

}  // namespace content
