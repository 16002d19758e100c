// Private to engine/nav: the Navigation service's Detour state. Public
// headers never include this one.
#pragma once

#include <recastnavigation/DetourCommon.h>
#include <recastnavigation/DetourCrowd.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include <array>
#include <vector>

#include "engine/core/event.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_obstacle.h"
#include "engine/nav/navigation.h"

namespace eng {

struct Navigation::Impl {
  Engine* engine = nullptr;
  NavigationOptions options;
  std::filesystem::path cache_dir;
  NavBakeInfo last;
  SubscriptionId scene_sub = 0;

  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;  // for sampling and path lengths
  dtCrowd* crowd = nullptr;

  std::vector<NavMeshAgent*> agents;        // every live agent, in or out of the crowd
  std::vector<NavMeshObstacle*> obstacles;  // every live obstacle
  std::vector<NavMeshAgent*> slot_agent;    // crowd slot -> agent (null for obstacles)
  std::array<uint32_t, DT_CROWD_MAX_QUERY_FILTER_TYPE> filter_masks{};
  int filter_count = 0;
  std::array<float, kNavAreaCount> costs{};

  ~Impl();
  void free_mesh();
  // Takes a new mesh (or none) and rebuilds the crowd around it.
  void set_mesh(dtNavMesh* new_mesh);
  void rebuild_crowd();
  int filter_for(uint32_t mask);
  void apply_costs(dtQueryFilter& f) const;
  dtQueryFilter filter(uint32_t mask) const;

  // Crowd membership.
  void add_to_crowd(NavMeshAgent& a);
  void remove_from_crowd(NavMeshAgent& a);
  void add_to_crowd(NavMeshObstacle& o);
  void remove_from_crowd(NavMeshObstacle& o);
  dtCrowdAgentParams params_of(const NavMeshAgent& a);
  // Nearest mesh point within the crowd's placement box, or false.
  bool nearest(const float* pos, uint32_t mask, dtPolyRef& ref, float* out) const;
  // Asks the crowd to walk `a` to its destination.
  bool request(NavMeshAgent& a);

  void step(float dt);
  void after_step(NavMeshAgent& a, float dt);
};

}  // namespace eng
