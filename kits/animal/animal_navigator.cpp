/*
 * Walks an animal over the navigation mesh to a point, after a moving object, or to random places
 * near its home. Each update() binds to the Animal and the agent, reports measured motion to the
 * Animal, fits the agent to the body and gait, then steers. A target goes through plan(), which
 * snaps it to the mesh, and ends in arrive() or let_go(); both lead back to the wander timer. A
 * wander leg is stored as an ordinary target, so the same steering serves it. Once the animal is
 * dead, updates only drop the target.
 */
#include "kits/animal/animal_navigator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/navigation.h"

namespace kit {
namespace {

bool finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool accept(const AnimalNavigator& n, const char* what, float v) {
  if (std::isfinite(v) && v >= 0.0f) return true;
  eng::log::error("animal '{}': {} {} refused", n.name(), what, v);
  return false;
}

// Floor for the arrive distance: with a setting of 0 the agent would have to stop exactly on its
// goal to arrive.
constexpr float kMinArrive = 0.1f;

}  // namespace

// A home taken from the start position is not copied, so the copy takes its own in start(); one
// given through set_home() is.
AnimalNavigator::AnimalNavigator(const AnimalNavigator& o)
    : Component(o), wander(o.wander), skip_steering(o.skip_steering), debug(o.debug),
      gait_(o.gait_), home_(o.home_explicit_ ? o.home_ : std::nullopt),
      home_explicit_(o.home_explicit_), wander_radius_(o.wander_radius_),
      wander_pause_min_(o.wander_pause_min_), wander_pause_max_(o.wander_pause_max_),
      arrive_distance_(o.arrive_distance_), repath_distance_(o.repath_distance_),
      reach_(o.reach_) {}

// --- Settings -----------------------------------------------------------------

glm::vec3 AnimalNavigator::home() const { return home_ ? *home_ : transform().position(); }

void AnimalNavigator::set_home(glm::vec3 point) {
  if (!finite(point)) {
    eng::log::error("animal '{}': a home that is not finite refused", name());
    return;
  }
  home_ = point;
  home_explicit_ = true;
}

void AnimalNavigator::set_wander_radius(float v) {
  if (accept(*this, "wander radius", v)) wander_radius_ = v;
}

void AnimalNavigator::set_wander_pause(float lo, float hi) {
  if (!accept(*this, "wander pause", lo) || !accept(*this, "wander pause", hi)) return;
  // The bounds may come in either order: (5, 2) is kept as 2 to 5.
  wander_pause_min_ = std::min(lo, hi);
  wander_pause_max_ = std::max(lo, hi);
}

void AnimalNavigator::set_arrive_distance(float v) {
  if (accept(*this, "arrive distance", v)) arrive_distance_ = v;
}
void AnimalNavigator::set_repath_distance(float v) {
  if (accept(*this, "repath distance", v)) repath_distance_ = v;
}
void AnimalNavigator::set_reach(float v) {
  if (accept(*this, "reach", v)) reach_ = v;
}

eng::GameObject* AnimalNavigator::target() const {
  return has_target_ && target_is_object_ ? target_object_.get() : nullptr;
}

bool AnimalNavigator::on_off_mesh_link() const { return agent_ && agent_->is_on_off_mesh_link(); }

double AnimalNavigator::now() const {
  eng::Engine* e = engine_if_running();
  return e ? e->time().time() : 0.0;
}

// --- Lifecycle ----------------------------------------------------------------

bool AnimalNavigator::bind() {
  // bind() runs from awake(), start(), update() and set_target(), so an Animal added after the
  // navigator is picked up on the next call. Steps already done are skipped.
  if (!animal_) {
    animal_ = game_object().get_component<Animal>();
    // A newly found Animal needs its own subscription; the flag keeps repeated calls from adding
    // the handler twice.
    bound_damage_ = false;
  }
  if (!animal_) return false;
  if (!bound_damage_) {
    animal_->on_damage.add(this, &AnimalNavigator::note_damage);
    bound_damage_ = true;
  }
  if (!agent_) {
    agent_ = game_object().get_component<eng::NavMeshAgent>();
    if (!agent_) agent_ = &game_object().add_component<eng::NavMeshAgent>();
    // Fitted at once, so the agent has the right size and speed before its first path is asked
    // for.
    fit_agent();
  }
  return true;
}

void AnimalNavigator::awake() {
  if (!bind())
    eng::log::error("animal '{}': its navigator has no kit::Animal beside it; it will not move",
                    name());
}

void AnimalNavigator::start() {
  // Unless set_home() came first, home is where the animal stands at start, and it does not move
  // with the animal afterwards.
  if (!home_) home_ = transform().position();
  if (!bind()) return;
  if (wander && !has_target_) schedule_wander();
}

// Runs on each steered frame, so changes to gait, size or speed reach the agent without a separate
// call. Each setter is called only when its value differs. A body 0.6 wide and 1.4 long at scale 1
// gives a radius of 0.25 * 2.0 = 0.5.
void AnimalNavigator::fit_agent() {
  eng::NavMeshAgent& a = *agent_;
  const Animal& an = *animal_;
  const glm::vec3 scale = glm::abs(transform().lossy_scale());
  const glm::vec3 body = an.body_size() * scale;
  // Used when there is no navigation service to give a limit. The clamp below raises any limit
  // under 0.1 to 0.1, since std::clamp needs its bounds in order.
  float max_radius = 2.0f;
  if (eng::Engine* e = engine_if_running())
    if (auto* nav = e->find_service<eng::Navigation>()) max_radius = nav->options().max_agent_radius;
  // Half the mean of width and length: a long animal is not as wide as it is long.
  const float radius = std::clamp(0.25f * (body.x + body.z), 0.1f, std::max(max_radius, 0.1f));
  const float height = std::max(body.y, 0.1f);
  if (std::abs(a.radius() - radius) > 1e-4f) a.set_radius(radius);
  if (std::abs(a.height() - height) > 1e-4f) a.set_height(height);
  const float speed = an.speed_of(gait_);
  if (a.speed() != speed) a.set_speed(speed);
  if (a.angular_speed() != an.turn_speed()) a.set_angular_speed(an.turn_speed());
}

void AnimalNavigator::update() {
  if (!bind()) return;
  // Death has already stopped the agent, so only the navigator's own state is dropped here.
  if (animal_->death()) {
    has_target_ = pending_ = wandering_ = false;
    target_object_ = nullptr;
    return;
  }
  before_steering();
  if (!animal_ || animal_->death() || !agent_) return;  // the hook may have killed it
  // Reported before the skip_steering test, so an animal moved by other code still gets its walk
  // and idle parameters.
  animal_->set_motion(measured_velocity());
  if (skip_steering) return;
  fit_agent();
  steer();
}

glm::vec3 AnimalNavigator::measured_velocity() {
  const glm::vec3 here = transform().position();
  glm::vec3 v(0.0f);
  // The agent's own velocity is trusted only while it does the moving; otherwise speed comes from
  // the change in position since the last frame.
  if (!skip_steering && agent_->is_active_and_enabled() && agent_->is_on_nav_mesh()) {
    v = agent_->velocity();
  } else if (has_last_position_) {
    // Moved by someone else: measure it, but a jump (a warp, a respawn) is
    // not a speed.
    const float dt = engine().time().delta_time();
    if (dt > 0.0f) v = (here - last_position_) / dt;
    // With a run speed of 7 anything above 21 m/s counts as a jump. The floor of 1 keeps the limit
    // at 3 m/s or more for slow animals.
    const float fastest = 3.0f * std::max(animal_->run_speed(), 1.0f);
    if (!finite(v) || glm::length(v) > fastest) v = glm::vec3(0.0f);
  }
  // Stored in both cases, so a switch from agent to outside movement measures one frame and not
  // the whole distance walked since.
  last_position_ = here;
  has_last_position_ = true;
  return v;
}

// --- Steering -----------------------------------------------------------------

void AnimalNavigator::steer() {
  eng::NavMeshAgent& a = *agent_;
  if (!a.is_active_and_enabled() || !a.is_on_nav_mesh()) return;
  if (has_target_) {
    // The reference goes empty when the followed object is gone.
    if (target_is_object_ && !target_object_) return let_go("its target is gone");
    const glm::vec3 p = target_is_object_ ? target_object_->transform().position() : target_point_;
    // The target was accepted before it could be planned. This is its first real attempt, so a
    // failure ends it.
    if (pending_) {
      pending_ = false;
      if (!plan(p, true)) return let_go("its target cannot be walked to");
      return;
    }
    // Compared with the point last planned from, not the goal on the mesh, so the snapping offset
    // is not taken for movement. A failed replan is ignored and the animal keeps to its last goal.
    if (target_is_object_ && glm::distance(p, planned_from_) > repath_distance_) plan(p, false);
    // Until the path is ready, the lack of one does not mean arrival or failure.
    if (a.path_pending()) return;
    const bool path = a.has_path();
    // Without a path the straight distance to the goal decides: close enough is an arrival,
    // farther off the target is let go. A stopped agent keeps its target, so a pause does not lose
    // it.
    const float left = path ? a.remaining_distance() : glm::distance(transform().position(), goal_);
    if (left <= std::max(arrive_distance_, kMinArrive))
      arrive();
    else if (!path && !a.is_stopped())
      let_go("it cannot get any nearer");
    return;
  }
  if (!wander) {
    wander_scheduled_ = false;  // switched on again, it pauses first
    return;
  }
  if (!wander_scheduled_)
    schedule_wander();
  else if (now() >= next_wander_)
    pick_wander();
}

// Snaps the point to the mesh within reach_ and sends the agent there. `first` marks a new target,
// whose failure is logged as an error; a replan while following speaks at most once until a plan
// succeeds, which told_off_mesh_ remembers.
bool AnimalNavigator::plan(glm::vec3 point, bool first) {
  if (!finite(point)) {
    if (first || !told_off_mesh_)
      eng::log::error("animal '{}': target ({}, {}, {}) is not a finite point; it stays", name(),
                      point.x, point.y, point.z);
    told_off_mesh_ = true;
    return false;
  }
  auto* nav = engine().find_service<eng::Navigation>();
  auto hit = nav ? nav->sample_position(point, reach_, agent_->area_mask()) : std::nullopt;
  if (!hit) {
    if (first)
      eng::log::error(
          "animal '{}': target ({:.2f}, {:.2f}, {:.2f}) is off the navigation mesh; it stays",
          name(), point.x, point.y, point.z);
    else if (!told_off_mesh_ && debug)
      eng::log::info("animal '{}': its target left the navigation mesh; it keeps to the last point",
                     name());
    told_off_mesh_ = true;
    return false;
  }
  // The fields below change only on success, so a failed replan leaves the earlier goal in force.
  if (!agent_->set_destination(hit->position)) return false;  // the agent says why
  told_off_mesh_ = false;
  planned_from_ = point;
  // Read back from the agent, so the remaining distance is measured to the destination it holds.
  goal_ = agent_->destination();
  return true;
}

bool AnimalNavigator::set_target(eng::Transform* target) {
  if (!target || target->game_object().destroyed()) {
    eng::log::error("animal '{}': set_target without a target; it stays", name());
    clear_target();
    return false;
  }
  eng::GameObject& object = target->game_object();
  if (!set_target(target->position())) return false;
  // Stored after the call above, because the point overload clears the object. When planning is
  // put off, the first plan then uses the object's position at that time.
  target_object_ = &object;
  target_is_object_ = true;
  if (debug) eng::log::info("animal '{}': following '{}'", name(), object.name());
  return true;
}

bool AnimalNavigator::set_target(eng::GameObject& target) { return set_target(&target.transform()); }

bool AnimalNavigator::set_target(glm::vec3 point) {
  if (!bind()) {
    eng::log::error("animal '{}': its navigator has no kit::Animal beside it; target ignored",
                    name());
    return false;
  }
  if (animal_->death()) {
    if (debug) eng::log::info("animal '{}' is dead; target ignored", name());
    return false;
  }
  if (!finite(point)) {
    eng::log::error("animal '{}': target ({}, {}, {}) is not a finite point; it stays", name(),
                    point.x, point.y, point.z);
    clear_target();
    return false;
  }
  eng::Engine* e = engine_if_running();
  auto* nav = e ? e->find_service<eng::Navigation>() : nullptr;
  // True while planning is not possible or not wanted yet. The target is kept and true returned;
  // steer() plans it later, so true here does not promise a reachable point.
  const bool later =
      !e || skip_steering || !agent_->is_active_and_enabled() || !nav || !nav->has_mesh();
  has_target_ = true;
  target_is_object_ = false;
  target_object_ = nullptr;
  target_point_ = point;
  // A given target replaces a wander leg, and the timer is dropped so that a fresh pause follows
  // once the target ends.
  wandering_ = false;
  wander_scheduled_ = false;
  pending_ = later;
  if (later) return true;
  if (!agent_->is_on_nav_mesh()) {
    eng::log::error("animal '{}' is not on the navigation mesh; target ignored, it stays", name());
    clear_target();
    return false;
  }
  if (!plan(point, true)) {
    clear_target();
    return false;
  }
  if (debug)
    eng::log::info("animal '{}': walking to ({:.1f}, {:.1f}, {:.1f})", name(), goal_.x, goal_.y,
                   goal_.z);
  return true;
}

void AnimalNavigator::clear_target() {
  has_target_ = pending_ = wandering_ = false;
  target_object_ = nullptr;
  if (agent_) agent_->reset_path();
  // The pause needs the running clock, so before that the schedule is left to start() or steer().
  if (engine_if_running()) schedule_wander();
}

void AnimalNavigator::arrive() {
  // Cleared before on_arrived is raised, so a handler may call set_target() and its new target is
  // not wiped afterwards.
  has_target_ = wandering_ = false;
  target_object_ = nullptr;
  agent_->reset_path();
  wander_scheduled_ = false;
  if (debug) eng::log::info("animal '{}': arrived", name());
  on_arrived.raise();
  // A handler may have given it somewhere else to go, or killed it.
  if (!has_target_ && animal_ && !animal_->death()) schedule_wander();
}

void AnimalNavigator::let_go(const char* why) {
  if (debug) eng::log::info("animal '{}': target let go: {}", name(), why);
  clear_target();
}

void AnimalNavigator::schedule_wander() {
  // Random only in a running engine; otherwise the shortest pause is used.
  const float pause = engine_if_running()
                          ? engine().random().range(wander_pause_min_, wander_pause_max_)
                          : wander_pause_min_;
  next_wander_ = now() + pause;
  wander_scheduled_ = true;
}

void AnimalNavigator::pick_wander() {
  wander_scheduled_ = false;
  auto* nav = engine().find_service<eng::Navigation>();
  const glm::vec2 d = engine().random().inside_unit_circle() * wander_radius_;
  // The offset is horizontal, at home's height; the sampling below finds the mesh within reach_ of
  // it.
  const glm::vec3 p = home() + glm::vec3(d.x, 0.0f, d.y);
  auto hit = nav ? nav->sample_position(p, reach_, agent_->area_mask()) : std::nullopt;
  // A bad spot is not retried in the same frame: another pause passes, then a new point is drawn.
  if (!hit || !agent_->set_destination(hit->position)) {
    if (debug)
      eng::log::info("animal '{}': no place to wander to near ({:.1f}, {:.1f})", name(), p.x, p.z);
    schedule_wander();
    return;
  }
  // From here steer() treats the leg like any other target, so its end also raises on_arrived.
  // Only wandering_ tells the two apart.
  has_target_ = true;
  target_is_object_ = false;
  target_point_ = planned_from_ = hit->position;
  goal_ = agent_->destination();
  wandering_ = true;
  told_off_mesh_ = false;
  if (debug) eng::log::info("animal '{}': wandering to ({:.1f}, {:.1f})", name(), goal_.x, goal_.z);
}

// Passes an accepted hit on to the navigator's own listeners, without the amount.
void AnimalNavigator::note_damage(float) { on_damaged_state.raise(); }

}  // namespace kit
