/*
 * Bakes a navigation mesh or loads it from the cache, answers point and path queries on it, and
 * keeps scene objects and a Detour crowd in step. Both bake() and clear() go through set_mesh(),
 * which drops the old mesh, query and crowd together and, given a new mesh, puts the registered
 * agents and obstacles back. Each step first copies outside movement of objects into the crowd,
 * then updates it, then writes agents' results back to their transforms. A component's index_ is
 * its crowd slot, -1 when it has none, and is valid only for the current crowd.
 */
#include "engine/nav/navigation.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/math/math.h"
#include "engine/nav/nav_bake.h"
#include "engine/nav/nav_internal.h"
#include "engine/nav/nav_static_geometry.h"

namespace eng {
namespace {

std::filesystem::path default_cache_dir() {
  // A variable that is set but empty counts as unset, so an empty XDG_CACHE_HOME still falls
  // through to HOME.
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg)
    return std::filesystem::path(xdg) / "longshot" / "navmesh";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".cache" / "longshot" / "navmesh";
  // An empty path turns the cache off: bake() then neither loads nor saves.
  return {};
}

bool finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Length of the polyline from start through n packed xyz points. From (0,0,0) through (3,0,0) and
// (3,0,4) it gives 3 + 4 = 7; with n = 0 it gives 0.
float path_length(const float* start, const float* pts, int n) {
  float len = 0.0f;
  glm::vec3 prev(start[0], start[1], start[2]);
  for (int i = 0; i < n; ++i) {
    glm::vec3 p(pts[i * 3], pts[i * 3 + 1], pts[i * 3 + 2]);
    len += glm::distance(prev, p);
    prev = p;
  }
  return len;
}

// Bounds both the polygons and the corner points of one find_path() call, whose buffers live on
// the stack.
constexpr int kMaxPathPolys = 256;

// The world pose without composing a matrix when the object is a root.
glm::vec3 local_or_world_position(const Transform& t) {
  return t.parent() ? t.position() : t.local_position();
}
glm::quat local_or_world_rotation(const Transform& t) {
  return t.parent() ? t.rotation() : t.local_rotation();
}

}  // namespace

// --- Impl -------------------------------------------------------------------

Navigation::Impl::~Impl() { free_mesh(); }

// Agents and obstacles stay registered; only their slots are forgotten, because a slot means
// nothing in another crowd and add_to_crowd() skips whoever still has one. The crowd and the query
// refer to the mesh, so the mesh is freed last.
void Navigation::Impl::free_mesh() {
  for (auto* a : agents) a->index_ = -1;
  for (auto* o : obstacles) o->index_ = -1;
  dtFreeCrowd(crowd);
  crowd = nullptr;
  dtFreeNavMeshQuery(query);
  query = nullptr;
  dtFreeNavMesh(mesh);
  mesh = nullptr;
  slot_agent.clear();
}

// Takes ownership of new_mesh. Null leaves no mesh, query or crowd, which the other methods read
// as "no navigation".
void Navigation::Impl::set_mesh(dtNavMesh* new_mesh) {
  free_mesh();
  mesh = new_mesh;
  if (!mesh) return;
  query = dtAllocNavMeshQuery();
  // The query may use up to 4096 search nodes. If setup fails, the mesh and crowd remain, but
  // position samples, paths and move requests all come back empty.
  if (!query || dtStatusFailed(query->init(mesh, 4096))) {
    log::error("nav: cannot set up mesh queries");
    dtFreeNavMeshQuery(query);
    query = nullptr;
  }
  rebuild_crowd();
}

// Expects free_mesh() to have run, so that no crowd is held and every index_ is -1.
void Navigation::Impl::rebuild_crowd() {
  crowd = dtAllocCrowd();
  if (!crowd || !crowd->init(options.max_agents, options.max_agent_radius, mesh)) {
    log::error("nav: cannot set up a crowd of {} agents", options.max_agents);
    dtFreeCrowd(crowd);
    crowd = nullptr;
    return;
  }
  // Profile 0 is the one params_of() gives every agent. Starting from a copy keeps the profile's
  // other values at Detour's defaults.
  dtObstacleAvoidanceParams p = *crowd->getObstacleAvoidanceParams(0);
  p.velBias = 0.5f;
  p.adaptiveDivs = 7;
  p.adaptiveRings = 2;
  p.adaptiveDepth = 3;
  crowd->setObstacleAvoidanceParams(0, &p);
  // One entry per possible slot, so any index addAgent() returns can be used directly.
  slot_agent.assign(options.max_agents, nullptr);
  // Filters live in the crowd and went with the old one; the masks are kept here, so each mask
  // gets back the slot number it had.
  for (int i = 0; i < filter_count; ++i) {
    dtQueryFilter* f = crowd->getEditableFilter(i);
    f->setIncludeFlags(static_cast<unsigned short>(filter_masks[i]));
    f->setExcludeFlags(0);
    apply_costs(*f);
  }
  // Obstacles take slots before agents. With 512 slots, 10 obstacles and 510 agents, it is 8
  // agents that are left out.
  for (size_t i = 0; i < obstacles.size(); ++i) add_to_crowd(*obstacles[i]);
  for (size_t i = 0; i < agents.size(); ++i) {
    NavMeshAgent* a = agents[i];
    add_to_crowd(*a);
    // The new crowd knows no targets. An agent on its final approach goes back to following, since
    // its straight line was chosen on the old mesh; a stopped one keeps its mode but asks for no
    // path yet.
    if (a->mode_ == NavMeshAgent::Mode::Following || a->mode_ == NavMeshAgent::Mode::FinalApproach) {
      a->mode_ = NavMeshAgent::Mode::Following;
      if (!a->stopped_) request(*a);
    }
  }
}

void Navigation::Impl::apply_costs(dtQueryFilter& f) const {
  for (int i = 0; i < kNavAreaCount; ++i) f.setAreaCost(i, costs[i]);
}

// A throwaway filter for one query. Detour's polygon flags are 16 bits wide, so higher mask bits
// are dropped.
dtQueryFilter Navigation::Impl::filter(uint32_t mask) const {
  dtQueryFilter f;
  f.setIncludeFlags(static_cast<unsigned short>(mask & 0xffffu));
  f.setExcludeFlags(0);
  apply_costs(f);
  return f;
}

// Finds the crowd filter slot for a mask, or claims the next one; agents with equal masks share a
// slot. Slots are not given back, so the limit counts the different masks seen over the life of
// the Navigation.
int Navigation::Impl::filter_for(uint32_t mask) {
  mask &= 0xffffu;
  for (int i = 0; i < filter_count; ++i)
    if (filter_masks[i] == mask) return i;
  if (filter_count == DT_CROWD_MAX_QUERY_FILTER_TYPE) {
    log::warn("nav: more than {} different agent area masks; mask {:#x} walks every area",
              DT_CROWD_MAX_QUERY_FILTER_TYPE, mask);
    // Slot 0 was set to kNavAllAreas by the constructor.
    return 0;
  }
  int i = filter_count++;
  filter_masks[i] = mask;
  // Without a crowd the mask is only recorded; rebuild_crowd() writes it into the filter later.
  if (crowd) {
    dtQueryFilter* f = crowd->getEditableFilter(i);
    f->setIncludeFlags(static_cast<unsigned short>(mask));
    f->setExcludeFlags(0);
    apply_costs(*f);
  }
  return i;
}

// Not const: an area mask seen for the first time claims a filter slot through filter_for().
dtCrowdAgentParams Navigation::Impl::params_of(const NavMeshAgent& a) {
  dtCrowdAgentParams p{};
  // The crowd was initialised for agents no wider than this.
  p.radius = std::min(a.radius_, options.max_agent_radius);
  p.height = a.height_;
  p.maxAcceleration = a.acceleration_;
  p.maxSpeed = a.speed_;
  // Ranges grow with the radius but have floors for small agents: radius 0.5 gives 6 m and 15 m,
  // while radius 0.1 would give 1.2 m and 3 m and gets 2 m and 10 m.
  p.collisionQueryRange = std::max(p.radius * 12.0f, 2.0f);
  p.pathOptimizationRange = std::max(p.radius * 30.0f, 10.0f);
  // No separation force: it keeps pushing neighbours a few metres apart even
  // at their destinations, so a herd never arrives. Avoidance and the
  // crowd's collision resolution keep agents apart.
  p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                  DT_CROWD_OBSTACLE_AVOIDANCE;
  p.obstacleAvoidanceType = 0;
  p.queryFilterType = static_cast<unsigned char>(filter_for(a.area_mask_));
  return p;
}

// Searches the same box around pos that the crowd uses. Detour reports success even when the box
// holds no polygon, so ref must be checked as well.
bool Navigation::Impl::nearest(const float* pos, uint32_t mask, dtPolyRef& ref, float* out) const {
  if (!query || !crowd) return false;
  dtQueryFilter f = filter(mask);
  ref = 0;
  return dtStatusSucceed(query->findNearestPoly(pos, crowd->getQueryHalfExtents(), &f, &ref, out)) &&
         ref != 0;
}

// Does nothing for an agent that already has a slot, so it may be called again freely. A full
// crowd or a position that is not finite leaves index_ at -1.
void Navigation::Impl::add_to_crowd(NavMeshAgent& a) {
  if (!crowd || a.index_ >= 0) return;
  glm::vec3 pos = a.transform().position();
  if (!finite(pos)) {
    log::error("nav: agent '{}' stands at a point that is not finite; left out of the crowd", a.name());
    return;
  }
  dtCrowdAgentParams p = params_of(a);
  int idx = crowd->addAgent(&pos.x, &p);
  if (idx < 0) {
    log::warn("nav: crowd is full ({} agents); agent '{}' left out", options.max_agents, a.name());
    return;
  }
  a.index_ = idx;
  slot_agent[idx] = &a;
  const dtCrowdAgent* ag = crowd->getAgent(idx);
  a.told_off_mesh_ = false;  // told on the next step, once a scene load has baked its mesh
  if (ag->state == DT_CROWDAGENT_STATE_INVALID) {
    // Off the mesh the agent still holds a slot. Recording the object's own position keeps step()
    // from taking it for moved and adding it again every frame.
    a.written_ = pos;
  } else if (a.update_position) {
    // The crowd put the agent on the nearest polygon; the object follows, so both start from the
    // same point.
    a.written_ = glm::vec3(ag->npos[0], ag->npos[1], ag->npos[2]);
    a.transform().set_position(a.written_);
  }
}

// Forgets the crowd's target too; callers that want the agent to go on must call request() after
// adding it back.
void Navigation::Impl::remove_from_crowd(NavMeshAgent& a) {
  if (!crowd || a.index_ < 0) {
    a.index_ = -1;
    return;
  }
  crowd->removeAgent(a.index_);
  slot_agent[a.index_] = nullptr;
  a.index_ = -1;
}

void Navigation::Impl::add_to_crowd(NavMeshObstacle& o) {
  if (!crowd || o.index_ >= 0) return;
  glm::vec3 pos = o.transform().transform_point(o.center);
  if (!finite(pos)) {
    log::error("nav: obstacle '{}' stands at a point that is not finite; ignored", o.name());
    return;
  }
  // Speed and acceleration stay zero and no update flags are set, so the crowd does not steer it.
  dtCrowdAgentParams p{};
  p.radius = std::min(o.footprint_radius(), options.max_agent_radius);
  p.height = o.shape == NavMeshObstacle::Shape::Box ? o.size.y * o.transform().lossy_scale().y : o.height;
  p.collisionQueryRange = p.radius;
  p.pathOptimizationRange = p.radius;
  p.updateFlags = 0;
  int idx = crowd->addAgent(&pos.x, &p);
  if (idx < 0) {
    log::warn("nav: crowd is full ({} agents); obstacle '{}' ignored", options.max_agents, o.name());
    return;
  }
  o.index_ = idx;
  // The object's own point, not the one snapped to the mesh, because step() compares it with the
  // object's position.
  o.placed_ = pos;
}

void Navigation::Impl::remove_from_crowd(NavMeshObstacle& o) {
  if (crowd && o.index_ >= 0) crowd->removeAgent(o.index_);
  o.index_ = -1;
}

// Moves the destination to the nearest polygon the agent may walk and asks the crowd for a path
// there. False when the agent has no slot or no such polygon is near; mode_ is left to the caller.
bool Navigation::Impl::request(NavMeshAgent& a) {
  if (!crowd || a.index_ < 0) return false;
  dtPolyRef ref = 0;
  float p[3];
  if (!nearest(&a.destination_.x, a.area_mask_, ref, p)) return false;
  return crowd->requestMoveTarget(a.index_, ref, p);
}

void Navigation::Impl::step(float dt) {
  if (!crowd) return;
  // Obstacles stand where their objects are; agents moved by hand start from there.
  // By index: a log listener could take an agent out while we go.
  for (size_t i = 0; i < obstacles.size(); ++i) {
    NavMeshObstacle* o = obstacles[i];
    if (o->index_ < 0) continue;
    glm::vec3 pos = o->transform().transform_point(o->center);
    // The obstacle stays at its last good place until its object's position is finite again.
    if (!finite(pos)) continue;
    dtCrowdAgent* ag = crowd->getEditableAgent(o->index_);
    // A jump of over 0.5 m since the last step needs a new polygon, so the obstacle is added
    // afresh. A door sliding 0.1 m per step just has its position overwritten.
    if (glm::distance(pos, o->placed_) > 0.5f || ag->state == DT_CROWDAGENT_STATE_INVALID) {
      // An obstacle off the mesh is tried again only once it has moved; the same point would fail
      // again.
      if (glm::distance(pos, o->placed_) > 1e-3f) {
        remove_from_crowd(*o);
        add_to_crowd(*o);
      }
    } else {
      o->placed_ = pos;
      dtVcopy(ag->npos, &pos.x);
    }
  }
  for (size_t i = 0; i < agents.size(); ++i) {
    NavMeshAgent* a = agents[i];
    if (a->index_ < 0) continue;
    // Warns once per stay in the crowd; add_to_crowd() rearms it.
    if (!a->told_off_mesh_ && crowd->getAgent(a->index_)->state == DT_CROWDAGENT_STATE_INVALID) {
      glm::vec3 p = a->transform().position();
      log::warn("nav: agent '{}' at ({:.2f}, {:.2f}, {:.2f}) is not on the navigation mesh", a->name(),
                p.x, p.y, p.z);
      a->told_off_mesh_ = true;
    }
    if (!a->update_position) continue;
    glm::vec3 pos = local_or_world_position(a->transform());
    // written_ is where the crowd last put the object, so a gap of over 1 mm means other code
    // moved it. The negated test also holds when written_ is NaN.
    if (finite(pos) && !(glm::distance(pos, a->written_) <= 1e-3f)) {
      remove_from_crowd(*a);
      add_to_crowd(*a);
      // Adding the agent back lost its target, so a journey under way is requested anew from the
      // new place. Idle and arrived agents have nowhere to go.
      if (a->mode_ != NavMeshAgent::Mode::Idle && a->mode_ != NavMeshAgent::Mode::Arrived) {
        a->mode_ = NavMeshAgent::Mode::Following;
        if (!a->stopped_) request(*a);
      }
    }
  }
  // A paused frame (dt of 0) ends here, after moved objects have been synced but before the crowd
  // advances.
  if (!(dt > 0.0f) || !std::isfinite(dt)) return;
  crowd->update(dt, nullptr);
  for (size_t i = 0; i < agents.size(); ++i)
    if (agents[i]->index_ >= 0) after_step(*agents[i], dt);
  // Pushes from agents do not move an obstacle.
  for (auto* o : obstacles) {
    if (o->index_ < 0) continue;
    dtCrowdAgent* ag = crowd->getEditableAgent(o->index_);
    if (ag->state == DT_CROWDAGENT_STATE_INVALID) continue;
    // Collision resolution in update() may have shifted it, so position and velocity are put back.
    dtVcopy(ag->npos, &o->placed_.x);
    dtVset(ag->vel, 0, 0, 0);
  }
}

// Moves the agent's mode on from what the crowd reports, then writes the transform. Following ends
// in Arrived, in Idle when no path exists, or in FinalApproach; FinalApproach ends in Arrived.
void Navigation::Impl::after_step(NavMeshAgent& a, float dt) {
  using Mode = NavMeshAgent::Mode;
  const dtCrowdAgent* ag = crowd->getAgent(a.index_);
  // Off the mesh there is no useful result, so the object is left where it is.
  if (ag->state == DT_CROWDAGENT_STATE_INVALID) return;
  const glm::vec3 pos(ag->npos[0], ag->npos[1], ag->npos[2]);
  static const float kZero[3] = {0, 0, 0};
  auto arrive = [&] {
    a.mode_ = Mode::Arrived;
    // A zero velocity replaces the path target, so the crowd brakes the agent instead of steering
    // it on to the exact point.
    crowd->requestMoveVelocity(a.index_, kZero);
  };

  // Crossing a link the crowd has no corners: nothing to check until it lands.
  const bool walking = ag->state == DT_CROWDAGENT_STATE_WALKING;
  if (a.mode_ == Mode::Following && !a.stopped_ && walking) {
    if (ag->targetState == DT_CROWDAGENT_TARGET_FAILED) {
      log::warn("nav: agent '{}' found no path to ({:.2f}, {:.2f}, {:.2f}); it stays", a.name(),
                a.destination_.x, a.destination_.y, a.destination_.z);
      a.mode_ = Mode::Idle;
      crowd->requestMoveVelocity(a.index_, kZero);
    } else if (ag->targetState == DT_CROWDAGENT_TARGET_VALID && !ag->targetReplan &&
               (ag->ncorners == 0 || (ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END))) {
      // The end of the path is in sight.
      // No corners also follows a landing from a link: measure to the destination then.
      const float left = ag->ncorners ? path_length(ag->npos, ag->cornerVerts, ag->ncorners)
                                      : glm::distance(pos, a.destination_);
      // Detour slows agents within two radii of the end. Without auto braking the agent leaves
      // path following there: with radius 0.5 and stopping distance 0, it switches at 1 m left and
      // arrives at 0.05 m.
      const float slow = ag->params.radius * 2.0f;
      if (left <= std::max(a.stopping_distance_, 0.05f))
        arrive();
      else if (!a.auto_braking_ && left <= slow + a.stopping_distance_)
        a.mode_ = Mode::FinalApproach;
    }
  }
  // Tested after the block above, so an agent that has just switched gets its straight velocity in
  // the same step.
  if (a.mode_ == Mode::FinalApproach && !a.stopped_ && walking) {
    glm::vec3 to = a.destination_ - pos;
    // Height is ignored: the destination may float above or lie below the mesh.
    to.y = 0.0f;
    const float left = glm::length(to);
    // Counting one step's travel as arrived keeps a fast agent from overshooting and turning back:
    // at 6 m/s and dt 0.05 that is 0.3 m. The 0.05 floor also keeps the division below away from
    // zero.
    if (left <= std::max({a.stopping_distance_, a.speed_ * dt, 0.05f})) {
      arrive();
    } else {
      glm::vec3 v = to / left * a.speed_;
      crowd->requestMoveVelocity(a.index_, &v.x);
    }
  }

  Transform& t = a.transform();
  if (a.update_rotation) {
    glm::vec2 v(ag->vel[0], ag->vel[2]);
    // The limit is squared: below 0.1 m/s the direction is mostly jitter, so the heading holds.
    if (glm::dot(v, v) > 0.01f) {
      // Our own heading, unless something else turned the object since.
      if (local_or_world_rotation(t) != a.rotation_written_) {
        glm::vec3 f = t.forward();
        a.yaw_ = std::atan2(f.x, f.z) * kRad2Deg;
      }
      // Yaw is 0 along +Z and 90 along +X; v.y holds the world z speed. From yaw 0 towards 90 at
      // 120 degrees per second, a dt of 0.1 turns it to 12.
      a.yaw_ = move_towards_angle(a.yaw_, std::atan2(v.x, v.y) * kRad2Deg, a.angular_speed_ * dt);
      a.rotation_written_ = glm::angleAxis(a.yaw_ * kDeg2Rad, glm::vec3(0, 1, 0));
      t.set_rotation(a.rotation_written_);
    }
  }
  if (a.update_position) {
    // Remembered so that the next step can tell this move from one made by other code.
    a.written_ = pos;
    t.set_position(pos);
  }
}

// --- Navigation -------------------------------------------------------------

Navigation::Navigation(Engine& engine, NavigationOptions options) : impl_(std::make_unique<Impl>()) {
  impl_->engine = &engine;
  impl_->options = std::move(options);
  auto& o = impl_->options;
  if (o.max_agents < 1) o.max_agents = 1;
  // Written as a negation so that NaN is replaced too.
  if (!(o.max_agent_radius > 0.0f) || !std::isfinite(o.max_agent_radius)) o.max_agent_radius = 2.0f;
  impl_->costs.fill(1.0f);
  // Slot 0 is also where filter_for() sends masks once the slots run out.
  impl_->filter_masks[0] = kNavAllAreas;
  impl_->filter_count = 1;
  if (o.use_cache) {
    impl_->cache_dir = o.cache_dir ? *o.cache_dir : default_cache_dir();
    if (impl_->cache_dir.empty()) log::warn("nav: no HOME or XDG_CACHE_HOME; baked meshes are not kept");
  }
  Impl* impl = impl_.get();
  engine.add_frame_hook([impl] { impl->step(impl->engine->time().delta_time()); });
  impl_->scene_sub = engine.scene_loaded.subscribe([this](Scene&) {
    if (!impl_->options.bake_on_scene_load) return;
    NavGeometry g = collect_scene();
    // Checked before bake(), which would warn: a scene without navigation geometry is normal here.
    // The previous scene's mesh is still dropped.
    if (g.empty()) {
      log::debug("nav: scene has no static navigation geometry; no mesh");
      clear();
    } else {
      bake(g);
    }
  });
}

Navigation::~Navigation() {
  impl_->engine->scene_loaded.unsubscribe(impl_->scene_sub);
  // Components outlive nothing here (scenes unload first), but be safe.
  for (auto* a : impl_->agents) a->nav_ = nullptr, a->index_ = -1;
  for (auto* o : impl_->obstacles) o->nav_ = nullptr, o->index_ = -1;
}

// Tries the cache, bakes if that gives no mesh, then swaps the result in. Any failure to get a
// mesh also removes the one in place, so agents never walk on a mesh of older geometry.
bool Navigation::bake(const NavGeometry& geometry) {
  using clock = std::chrono::steady_clock;
  const auto t0 = clock::now();
  Impl& m = *impl_;
  // Cleared first, so a bake that fails leaves ok false rather than the previous result.
  m.last = {};
  if (geometry.empty()) {
    log::warn("nav: nothing to bake (no triangles); no navigation mesh");
    m.set_mesh(nullptr);
    return false;
  }
  // The key comes from geometry and settings together and names the file, so a change to either
  // looks for a different file.
  const uint64_t key = nav_detail::bake_key(geometry, m.options.bake);
  std::filesystem::path file;
  if (!m.cache_dir.empty()) file = m.cache_dir / fmt::format("{:016x}.navmesh", key);

  nav_detail::BakedMesh baked;
  std::string error;
  dtNavMesh* mesh = nullptr;
  bool from_cache = false;
  if (!file.empty()) {
    if (nav_detail::load_cache(file, key, baked, error)) {
      mesh = nav_detail::make_nav_mesh(baked, error);
      from_cache = mesh != nullptr;
    }
    // A load that fails without an error text is passed over quietly.
    if (!from_cache && !error.empty())
      log::warn("nav: cached mesh {} ignored ({}); baking again", file.string(), error);
  }
  if (!from_cache) {
    if (!nav_detail::bake_tiles(geometry, m.options.bake, m.options.bake_threads, baked, error) ||
        !(mesh = nav_detail::make_nav_mesh(baked, error))) {
      log::warn("nav: bake failed: {}; no navigation mesh", error);
      m.set_mesh(nullptr);
      return false;
    }
    // Failing to save costs only a new bake next time; the mesh is still used.
    if (!file.empty() && !nav_detail::save_cache(file, key, baked, error))
      log::warn("nav: baked mesh not cached: {}", error);
  }
  // Ownership of the mesh passes to Impl here. The time recorded below includes this crowd rebuild
  // and the cache write.
  m.set_mesh(mesh);
  m.last.ok = true;
  m.last.from_cache = from_cache;
  m.last.seconds = std::chrono::duration<double>(clock::now() - t0).count();
  m.last.tiles = static_cast<int>(baked.tiles.size());
  m.last.polygons = baked.polygons;
  m.last.key = key;
  m.last.cache_file = file;
  log::info("nav: mesh of {} tiles, {} polygons {} in {:.3f} s", m.last.tiles, m.last.polygons,
            from_cache ? "loaded from the cache" : "baked", m.last.seconds);
  return true;
}

NavGeometry Navigation::collect_scene() const {
  NavGeometry g;
  for (auto* source : impl_->engine->find_objects_of_type<NavStaticGeometry>())
    if (source->is_active_and_enabled()) source->collect(g);
  return g;
}

bool Navigation::bake_scene() { return bake(collect_scene()); }

void Navigation::clear() {
  impl_->set_mesh(nullptr);
  impl_->last = {};
}

bool Navigation::has_mesh() const { return impl_->mesh != nullptr; }
const NavBakeInfo& Navigation::last_bake() const { return impl_->last; }
const std::filesystem::path& Navigation::cache_dir() const { return impl_->cache_dir; }
const NavigationOptions& Navigation::options() const { return impl_->options; }

std::optional<NavHit> Navigation::sample_position(glm::vec3 point, float max_distance,
                                                  uint32_t area_mask) const {
  if (!finite(point) || std::isnan(max_distance) || max_distance < 0.0f) {
    log::error("nav: sample_position at ({}, {}, {}) within {}: not a finite point and distance",
               point.x, point.y, point.z, max_distance);
    return std::nullopt;
  }
  const Impl& m = *impl_;
  if (!m.query || (area_mask & 0xffffu) == 0) return std::nullopt;
  // An infinite max_distance is accepted and searches a box reaching 100 km each way.
  const float r = std::min(max_distance, 1e5f);
  const float half[3] = {r, r, r};
  dtQueryFilter f = m.filter(area_mask);
  dtPolyRef ref = 0;
  glm::vec3 nearest;
  if (dtStatusFailed(m.query->findNearestPoly(&point.x, half, &f, &ref, &nearest.x)) || !ref)
    return std::nullopt;
  const float d = glm::distance(point, nearest);
  // The search box has corners beyond the radius: with max_distance 1, a hit offset by (0.8, 0.8,
  // 0) is in the box but 1.13 away, so it is refused.
  if (d > max_distance) return std::nullopt;
  unsigned char area = 0;
  m.mesh->getPolyArea(ref, &area);
  return NavHit{nearest, d, area};
}

std::vector<glm::vec3> Navigation::find_path(glm::vec3 from, glm::vec3 to, uint32_t area_mask) const {
  const Impl& m = *impl_;
  std::vector<glm::vec3> out;
  if (!finite(from) || !finite(to)) {
    log::error("nav: find_path between points that are not finite");
    return out;
  }
  if (!m.query) return out;
  dtQueryFilter f = m.filter(area_mask);
  // Each end may lie up to 2 m sideways and 4 m up or down from the mesh; beyond that the result
  // is empty.
  const float half[3] = {2.0f, 4.0f, 2.0f};
  dtPolyRef a = 0, b = 0;
  float pa[3], pb[3];
  if (dtStatusFailed(m.query->findNearestPoly(&from.x, half, &f, &a, pa)) || !a ||
      dtStatusFailed(m.query->findNearestPoly(&to.x, half, &f, &b, pb)) || !b)
    return out;
  dtPolyRef polys[kMaxPathPolys];
  int n = 0;
  if (dtStatusFailed(m.query->findPath(a, b, pa, pb, &f, polys, &n, kMaxPathPolys)) || n == 0) return out;
  float pts[kMaxPathPolys * 3];
  int count = 0;
  if (dtStatusFailed(m.query->findStraightPath(pa, pb, polys, n, pts, nullptr, nullptr, &count,
                                               kMaxPathPolys)))
    return out;
  // The points include both ends as snapped to the mesh, so an unobstructed straight walk gives
  // two.
  for (int i = 0; i < count; ++i) out.emplace_back(pts[i * 3], pts[i * 3 + 1], pts[i * 3 + 2]);
  return out;
}

// Costs below 1 are refused because Detour's search estimates the remaining way by straight
// distance, which must not exceed the real cost.
void Navigation::set_area_cost(int area, float cost) {
  if (area < 0 || area >= kNavAreaCount || !std::isfinite(cost) || cost < 1.0f) {
    log::error("nav: area {} cannot cost {} (areas 0 to {}, costs from 1)", area, cost, kNavAreaCount - 1);
    return;
  }
  impl_->costs[area] = cost;
  // The crowd's filters hold their own copies of the costs. Queries build a filter on each call
  // and need no update.
  if (impl_->crowd)
    for (int i = 0; i < impl_->filter_count; ++i) impl_->apply_costs(*impl_->crowd->getEditableFilter(i));
}

float Navigation::area_cost(int area) const {
  // 0 marks an unknown area; set_area_cost() never stores it.
  return area >= 0 && area < kNavAreaCount ? impl_->costs[area] : 0.0f;
}

void Navigation::update(float dt) { impl_->step(dt); }

// Counts held slots, so members off the mesh are included and those turned away from a full crowd
// are not.
int Navigation::crowd_size() const {
  int n = 0;
  for (auto* a : impl_->agents) n += a->index_ >= 0;
  for (auto* o : impl_->obstacles) n += o->index_ >= 0;
  return n;
}

// --- Static geometry sources -------------------------------------------------

void NavBoxSource::collect(NavGeometry& out) const {
  const Transform& t = transform();
  // Half extents, made positive for mirrored objects: size (2, 4, 2) at scale (1, -1, 3) gives (1,
  // 2, 3).
  glm::vec3 scaled = glm::abs(size * t.lossy_scale()) * 0.5f;
  out.add_box(t.transform_point(center), scaled, t.rotation(), area);
}

void NavHeightfieldSource::collect(NavGeometry& out) const {
  NavGeometry local;
  // Built in a scratch geometry first, so a grid that is refused adds nothing to out.
  if (!local.add_heightfield(heights, columns, rows, cell_size, glm::vec3(0.0f), area)) return;
  const glm::mat4& m = transform().local_to_world();
  // Local indices start at 0 and must be shifted past the vertices already there: with 100
  // present, triangle (0, 1, 2) becomes (100, 101, 102). Read it before appending.
  const auto base = static_cast<uint32_t>(out.vertices.size());
  for (auto& v : local.vertices) out.vertices.push_back(glm::vec3(m * glm::vec4(v, 1.0f)));
  for (auto& tri : local.triangles) out.triangles.push_back(tri + glm::uvec3(base));
  out.areas.insert(out.areas.end(), local.areas.begin(), local.areas.end());
}

void NavMeshSource::collect(NavGeometry& out) const {
  if (!mesh) {
    log::warn("nav: '{}' has a mesh source without a mesh", name());
    return;
  }
  out.add_mesh(*mesh, transform().local_to_world(), area);
}

}  // namespace eng
