// Navigation: a tiled navigation mesh baked with Recast from static scene
// geometry, cached on disk, and a DetourCrowd that moves the scene's
// NavMeshAgents over it.
//
//   auto& nav = engine.add_service<eng::Navigation>(engine, options);
//   nav.bake_scene();                        // or on every scene load
//   auto hit = nav.sample_position(p, 5.0f, eng::nav_area_mask("Default"));
//
// The crowd steps once per frame from the service's own frame hook (after
// late_update, with the scaled frame time, so slow motion slows the agents
// too); agents' objects are moved there. A service added before the renderer
// has its agents drawn where they are this frame.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/engine.h"
#include "engine/nav/nav_geometry.h"

namespace eng {

class NavMeshAgent;
class NavMeshObstacle;

// How the mesh is baked. Lengths in metres, the slope in degrees.
struct NavBakeSettings {
  float agent_radius = 0.5f;
  float agent_height = 2.0f;
  float agent_max_climb = 0.4f;
  float agent_max_slope = 45.0f;
  float cell_size = 0.25f;    // voxel width
  float cell_height = 0.2f;   // voxel height
  int tile_size = 128;        // cells per tile side
  float min_region_area = 2.0f;    // m²: smaller islands are dropped
  float merge_region_area = 20.0f; // m²: smaller regions merge into neighbours
  float max_edge_length = 12.0f;
  float max_edge_error = 1.3f;     // cells
  float detail_sample_distance = 6.0f;   // cells
  float detail_sample_max_error = 1.0f;  // cell heights
};

struct NavigationOptions {
  NavBakeSettings bake;
  // Where baked meshes are kept. None: $XDG_CACHE_HOME/longshot/navmesh,
  // else ~/.cache/longshot/navmesh.
  std::optional<std::filesystem::path> cache_dir;
  bool use_cache = true;
  // Bake from the NavStaticGeometry of every scene that loads.
  bool bake_on_scene_load = true;
  int bake_threads = 0;  // 0: one per hardware thread
  int max_agents = 512;  // agents and obstacles together
  float max_agent_radius = 2.0f;
};

struct NavHit {
  glm::vec3 position{0.0f};
  float distance = 0.0f;
  int area = kNavAreaDefault;
};

struct NavBakeInfo {
  bool ok = false;
  bool from_cache = false;
  double seconds = 0.0;
  int tiles = 0;
  int polygons = 0;
  uint64_t key = 0;
  std::filesystem::path cache_file;  // empty without a cache
};

class Navigation : public Service {
 public:
  explicit Navigation(Engine& engine, NavigationOptions options = {});
  ~Navigation() override;
  Navigation(const Navigation&) = delete;
  Navigation& operator=(const Navigation&) = delete;

  // Bakes (or loads from the cache) and replaces the mesh; agents are put
  // back on the new mesh where they stand. Empty geometry is refused with a
  // warning and leaves no mesh. Returns whether a mesh is in place.
  bool bake(const NavGeometry& geometry);
  // Bakes from the NavStaticGeometry components of the live scenes.
  bool bake_scene();
  // Collects what bake_scene() would bake.
  NavGeometry collect_scene() const;
  void clear();
  bool has_mesh() const;
  const NavBakeInfo& last_bake() const;
  const std::filesystem::path& cache_dir() const;  // empty: no cache
  const NavigationOptions& options() const;

  // The nearest point of the mesh within `max_distance` of `point` on a
  // polygon whose area is in `area_mask`; none when there is none (or the
  // point is not finite, which is logged).
  std::optional<NavHit> sample_position(glm::vec3 point, float max_distance,
                                        uint32_t area_mask = kNavAllAreas) const;
  // The corner points of the shortest path (empty when there is none).
  std::vector<glm::vec3> find_path(glm::vec3 from, glm::vec3 to,
                                   uint32_t area_mask = kNavAllAreas) const;
  // Cost per metre of walking an area (1 by default); agents prefer cheap areas.
  void set_area_cost(int area, float cost);
  float area_cost(int area) const;

  // Steps the crowd by `dt` game seconds and moves the agents' objects. The
  // frame hook calls it; tests and tools may call it directly.
  void update(float dt);
  int crowd_size() const;  // agents and obstacles in the crowd

 private:
  friend class NavMeshAgent;
  friend class NavMeshObstacle;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace eng
