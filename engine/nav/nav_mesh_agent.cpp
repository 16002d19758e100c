/*
 * Connects agents and obstacles to the Navigation service's crowd: enabling one registers it,
 * disabling takes it out. An agent's calls become crowd requests for its slot, index_, while
 * mode_, stopped_ and destination_ keep what was asked for, so that a path can be requested again
 * after a stop or a warp. The crowd may be read only once nav_ and index_ are known to be valid,
 * which is_on_nav_mesh() checks. Setters refuse bad values, and those the crowd needs are pushed
 * to it at once.
 */
#include "engine/nav/nav_mesh_agent.h"

#include <algorithm>
#include <limits>

#include <glm/gtc/type_ptr.hpp>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/state_hash.h"
#include "engine/nav/nav_internal.h"
#include "engine/nav/nav_mesh_obstacle.h"

namespace eng {
namespace {

bool finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Requested as a velocity, this makes the crowd brake an agent. It also replaces the agent's move
// target, so walking on needs a new request.
constexpr float kZero[3] = {0, 0, 0};

}  // namespace

// Copies settings only. The service pointer, slot, mode and destination keep their defaults, so a
// copy never shares the original's crowd slot.
NavMeshAgent::NavMeshAgent(const NavMeshAgent& o)
    : Component(o), update_position(o.update_position), update_rotation(o.update_rotation),
      speed_(o.speed_), acceleration_(o.acceleration_), angular_speed_(o.angular_speed_),
      stopping_distance_(o.stopping_distance_), auto_braking_(o.auto_braking_), radius_(o.radius_),
      height_(o.height_), area_mask_(o.area_mask_) {}

void NavMeshAgent::on_enable() {
  nav_ = engine().find_service<Navigation>();
  // Without a service nav_ stays null, and the other methods test for that.
  if (!nav_) {
    log::warn("nav: agent '{}': there is no Navigation service; it will not move", name());
    return;
  }
  nav_->impl_->agents.push_back(this);
  nav_->impl_->add_to_crowd(*this);
}

void NavMeshAgent::on_disable() {
  // The destination is given up here, but stopped_ is kept: an agent held before being disabled is
  // still held when enabled again.
  mode_ = Mode::Idle;
  if (!nav_) return;
  auto& impl = *nav_->impl_;
  // Leaves the crowd while nav_ still points at the service; clearing nav_ comes last.
  impl.remove_from_crowd(*this);
  std::erase(impl.agents, this);
  nav_ = nullptr;
}

bool NavMeshAgent::set_destination(glm::vec3 target) {
  if (!finite(target)) {
    log::error("nav: agent '{}': destination ({}, {}, {}) is not a finite point; it stays", name(),
               target.x, target.y, target.z);
    return false;
  }
  // Also proves that nav_ and the slot are valid, so the code below uses both without testing.
  if (!is_on_nav_mesh()) {
    log::error("nav: agent '{}' is not on the navigation mesh; set_destination ignored, it stays",
               name());
    return false;
  }
  auto& impl = *nav_->impl_;
  dtPolyRef ref = 0;
  glm::vec3 snapped;
  if (!impl.nearest(&target.x, area_mask_, ref, &snapped.x)) {
    log::error("nav: agent '{}': destination ({:.2f}, {:.2f}, {:.2f}) is off the navigation mesh; "
               "it stays",
               name(), target.x, target.y, target.z);
    // Unlike the two refusals above, this one also drops the path the agent was following, so it
    // brakes.
    reset_path();
    return false;
  }
  destination_ = snapped;
  mode_ = Mode::Following;
  // A held agent only remembers the destination; set_is_stopped(false) makes the request later.
  if (!stopped_) impl.crowd->requestMoveTarget(index_, ref, &snapped.x);
  return true;
}

void NavMeshAgent::reset_path() {
  mode_ = Mode::Idle;
  if (index_ >= 0 && nav_) nav_->impl_->crowd->requestMoveVelocity(index_, kZero);
}

bool NavMeshAgent::is_on_nav_mesh() const {
  // Having a slot is not enough: Detour marks an agent it could not place on a polygon as invalid.
  return nav_ && index_ >= 0 && nav_->impl_->crowd->getAgent(index_)->state != DT_CROWDAGENT_STATE_INVALID;
}

bool NavMeshAgent::is_on_off_mesh_link() const {
  return nav_ && index_ >= 0 && nav_->impl_->crowd->getAgent(index_)->state == DT_CROWDAGENT_STATE_OFFMESH;
}

bool NavMeshAgent::path_pending() const {
  // A held agent has no path request running in the crowd, so it is never pending.
  if (mode_ != Mode::Following || stopped_ || !is_on_nav_mesh()) return false;
  const int s = nav_->impl_->crowd->getAgent(index_)->targetState;
  return s == DT_CROWDAGENT_TARGET_REQUESTING || s == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
         s == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

bool NavMeshAgent::has_path() const {
  if (!is_on_nav_mesh()) return false;
  if (mode_ == Mode::FinalApproach) return true;
  if (mode_ != Mode::Following) return false;
  // While held, the crowd's target is a zero velocity and not a valid path, so stopped_ has to
  // answer for the path that resume() will ask for.
  return stopped_ || nav_->impl_->crowd->getAgent(index_)->targetState == DT_CROWDAGENT_TARGET_VALID;
}

float NavMeshAgent::remaining_distance() const {
  if (mode_ == Mode::Idle) return 0.0f;
  // Measures from the crowd's position when there is one, as the object may lag behind or not
  // follow it (update_position).
  const glm::vec3 here = is_on_nav_mesh()
                             ? glm::vec3(glm::make_vec3(nav_->impl_->crowd->getAgent(index_)->npos))
                             : transform().position();
  // On the final approach, after arrival or off the mesh there is no corridor to measure, so the
  // straight distance serves.
  if (mode_ != Mode::Following || !is_on_nav_mesh()) return glm::distance(here, destination_);
  if (path_pending()) return std::numeric_limits<float>::infinity();
  auto& impl = *nav_->impl_;
  const dtCrowdAgent* ag = impl.crowd->getAgent(index_);
  constexpr int kMax = 256;
  float pts[kMax * 3];
  int n = 0;
  if (!stopped_ && ag->targetState == DT_CROWDAGENT_TARGET_VALID) {
    // Pulls the crowd's corridor of polygons into a line of corner points. If that fails, the
    // straight distance is the answer.
    if (dtStatusFailed(impl.query->findStraightPath(ag->npos, ag->corridor.getTarget(),
                                                    ag->corridor.getPath(), ag->corridor.getPathCount(),
                                                    pts, nullptr, nullptr, &n, kMax)))
      return glm::distance(here, destination_);
  } else {
    // Held by stop(): plan from here for the answer.
    dtQueryFilter f = impl.filter(area_mask_);
    // Only the destination point was stored, so its polygon is looked up again before planning.
    // Nothing here changes the crowd's own corridor.
    dtPolyRef polys[kMax];
    int np = 0;
    dtPolyRef end = 0;
    float endp[3];
    if (!impl.nearest(&destination_.x, area_mask_, end, endp) ||
        dtStatusFailed(impl.query->findPath(ag->corridor.getFirstPoly(), end, ag->npos, endp, &f, polys,
                                            &np, kMax)) ||
        np == 0 ||
        dtStatusFailed(impl.query->findStraightPath(ag->npos, endp, polys, np, pts, nullptr, nullptr,
                                                    &n, kMax)))
      return glm::distance(here, destination_);
  }
  // Adds up the legs from the agent onwards: from (0,0,0), the points (0,0,0), (3,0,0) and (3,0,4)
  // give 0 + 3 + 4 = 7.
  float len = 0.0f;
  glm::vec3 prev = here;
  for (int i = 0; i < n; ++i) {
    glm::vec3 p(pts[i * 3], pts[i * 3 + 1], pts[i * 3 + 2]);
    len += glm::distance(prev, p);
    prev = p;
  }
  return len;
}

glm::vec3 NavMeshAgent::velocity() const {
  if (!is_on_nav_mesh()) return glm::vec3(0.0f);
  return glm::make_vec3(nav_->impl_->crowd->getAgent(index_)->vel);
}

void NavMeshAgent::set_is_stopped(bool on) {
  if (on == stopped_) return;
  // Set before the mesh test, so an agent off the mesh remembers the hold too.
  stopped_ = on;
  if (!is_on_nav_mesh()) return;
  auto& impl = *nav_->impl_;
  if (on)
    impl.crowd->requestMoveVelocity(index_, kZero);
  else if (mode_ == Mode::Following)
    impl.request(*this);
}

bool NavMeshAgent::warp(glm::vec3 position) {
  if (!finite(position)) {
    log::error("nav: agent '{}': warp to a point that is not finite; it stays", name());
    return false;
  }
  // Asks only for a crowd, not for is_on_nav_mesh(), so that an agent without a valid place can be
  // warped onto the mesh.
  if (!nav_ || !nav_->impl_->crowd) {
    log::error("nav: agent '{}': warp with no navigation mesh; it stays", name());
    return false;
  }
  auto& impl = *nav_->impl_;
  dtPolyRef ref = 0;
  glm::vec3 snapped;
  // Looked up before anything changes, so a failed warp leaves the agent in its slot and the
  // object unmoved.
  if (!impl.nearest(&position.x, area_mask_, ref, &snapped.x)) {
    log::error("nav: agent '{}': warp to ({:.2f}, {:.2f}, {:.2f}), off the navigation mesh; it stays",
               name(), position.x, position.y, position.z);
    return false;
  }
  // The object moves between leaving and rejoining, so it already stands at the new point when the
  // agent is added.
  impl.remove_from_crowd(*this);
  transform().set_position(snapped);
  impl.add_to_crowd(*this);
  // The final approach goes back to following, since the agent may now be far from its
  // destination. Idle and arrived agents keep their mode.
  if (mode_ == Mode::Following || mode_ == Mode::FinalApproach) {
    mode_ = Mode::Following;
    if (!stopped_) impl.request(*this);
  }
  // Rejoining may give no slot, and then the warp reports failure although the object has moved.
  return index_ >= 0;
}

namespace {
bool check(const NavMeshAgent& a, const char* what, float v, bool zero_ok) {
  // NaN and infinity fail isfinite(). Zero passes for speeds and distances but not for radius and
  // height.
  if (std::isfinite(v) && (v > 0.0f || (zero_ok && v == 0.0f))) return true;
  log::error("nav: agent '{}': {} {} refused", a.name(), what, v);
  return false;
}
}  // namespace

void NavMeshAgent::set_speed(float v) {
  // The comma keeps the assignment and the push under one if, so a refused value reaches neither.
  if (check(*this, "speed", v, true)) speed_ = v, push_params();
}
void NavMeshAgent::set_acceleration(float v) {
  if (check(*this, "acceleration", v, true)) acceleration_ = v, push_params();
}
void NavMeshAgent::set_angular_speed(float v) {
  // Kept in the component alone; this setter does not push it to the crowd, and neither does the
  // stopping distance's.
  if (check(*this, "angular speed", v, true)) angular_speed_ = v;
}
void NavMeshAgent::set_stopping_distance(float v) {
  if (check(*this, "stopping distance", v, true)) stopping_distance_ = v;
}
void NavMeshAgent::set_radius(float v) {
  if (check(*this, "radius", v, false)) radius_ = v, push_params();
}
void NavMeshAgent::set_height(float v) {
  if (check(*this, "height", v, false)) height_ = v, push_params();
}
void NavMeshAgent::set_area_mask(uint32_t mask) {
  area_mask_ = mask;
  push_params();
}

void NavMeshAgent::push_params() {
  // Without a slot the new value just stays in its field. Otherwise the full parameter block is
  // rebuilt, because Detour replaces all of it at once.
  if (!nav_ || index_ < 0) return;
  auto& impl = *nav_->impl_;
  dtCrowdAgentParams p = impl.params_of(*this);
  impl.crowd->updateAgentParameters(index_, &p);
}

void NavMeshAgent::hash_state(StateHasher& h) const {
  // Covers the state that changes while walking; settings are not added here. Off the mesh the
  // velocity counts as zero.
  h.add(static_cast<int>(mode_));
  h.add(stopped_);
  h.add(destination_);
  h.add(velocity());
}

// --- Obstacle -----------------------------------------------------------------

float NavMeshObstacle::footprint_radius() const {
  // Mirrored objects have negative scale, hence abs(). A box gets the circle through its XZ
  // corners: 3 by 4 gives 0.5 * 5 = 2.5. Other shapes take the larger of the x and z scales, so
  // the circle covers the stretched side.
  glm::vec3 s = glm::abs(transform().lossy_scale());
  if (shape == Shape::Box) return 0.5f * glm::length(glm::vec2(size.x * s.x, size.z * s.z));
  return radius * std::max(s.x, s.z);
}

void NavMeshObstacle::on_enable() {
  nav_ = engine().find_service<Navigation>();
  if (!nav_) {
    log::warn("nav: obstacle '{}': there is no Navigation service", name());
    return;
  }
  nav_->impl_->obstacles.push_back(this);
  nav_->impl_->add_to_crowd(*this);
}

void NavMeshObstacle::on_disable() {
  if (!nav_) return;
  // Leaves the crowd first, while the service pointer is still set, in the same order as an agent
  // does.
  nav_->impl_->remove_from_crowd(*this);
  std::erase(nav_->impl_->obstacles, this);
  nav_ = nullptr;
}

}  // namespace eng
