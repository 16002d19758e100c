/*
 * Keeps an animal's state and mirrors it into animator parameters. Hits enter through damage(),
 * which opens a timed window that update() closes again; set_death() is the one-way exit that
 * shuts the switches, stops the agent and tells the game. A shared list of living animals is
 * joined in awake() and left on death or destruction. Each parameter write goes through a small
 * setter that finds the animator lazily and skips names it does not have.
 */
#include "kits/animal/animal.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/state_hash.h"
#include "engine/math/math.h"
#include "engine/nav/nav_mesh_agent.h"

namespace kit {
namespace {

bool finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A static inside the function is built on first use, so the list exists whenever an animal first
// asks for it.
std::vector<Animal*>& live_list() {
  static std::vector<Animal*> list;
  return list;
}

// A speed, delay or threshold: finite and not negative.
bool accept(const Animal& a, const char* what, float v) {
  if (std::isfinite(v) && v >= 0.0f) return true;
  eng::log::error("animal '{}': {} {} refused", a.name(), what, v);
  return false;
}

}  // namespace

// Fields not named here keep their defaults. With listed_ and dead_ false and found_animator_
// empty, the copy enters the live list in its own awake() and searches its own children for an
// animator.
Animal::Animal(const Animal& o)
    : Component(o), parameters(o.parameters), minimap_marker(o.minimap_marker),
      walk_speed_(o.walk_speed_), trot_speed_(o.trot_speed_), run_speed_(o.run_speed_),
      turn_speed_(o.turn_speed_), walk_threshold_(o.walk_threshold_), body_size_(o.body_size_),
      body_centre_(o.body_centre_), damage_delay_(o.damage_delay_), animator_(o.animator_) {}

Animal::~Animal() { leave_live_list(); }

const std::vector<Animal*>& Animal::live() { return live_list(); }

// Death, on_destroy() and the destructor can all come here for one animal; listed_ makes the later
// calls do nothing. Erasing keeps the others in waking order.
void Animal::leave_live_list() {
  if (!listed_) return;
  std::erase(live_list(), this);
  listed_ = false;
}

// --- Settings -----------------------------------------------------------------

void Animal::set_walk_speed(float v) {
  if (accept(*this, "walk speed", v)) walk_speed_ = v;
}
void Animal::set_trot_speed(float v) {
  if (accept(*this, "trot speed", v)) trot_speed_ = v;
}
void Animal::set_run_speed(float v) {
  if (accept(*this, "run speed", v)) run_speed_ = v;
}
void Animal::set_turn_speed(float v) {
  if (accept(*this, "turn speed", v)) turn_speed_ = v;
}
void Animal::set_walk_threshold(float v) {
  if (accept(*this, "walk threshold", v)) walk_threshold_ = v;
}
void Animal::set_damage_delay(float v) {
  if (accept(*this, "damage delay", v)) damage_delay_ = v;
}

float Animal::speed_of(Gait gait) const {
  switch (gait) {
    case Gait::Walk: return walk_speed_;
    case Gait::Trot: return trot_speed_;
    case Gait::Run: return run_speed_;
  }
  // Reached only by a value cast from outside the enum.
  return walk_speed_;
}

void Animal::set_body_size(glm::vec3 size) {
  if (!finite(size) || size.x <= 0.0f || size.y <= 0.0f || size.z <= 0.0f) {
    eng::log::error("animal '{}': body size ({}, {}, {}) refused", name(), size.x, size.y, size.z);
    return;
  }
  body_size_ = size;
}

void Animal::set_body_centre(glm::vec3 local) {
  if (!finite(local)) {
    eng::log::error("animal '{}': a body centre that is not finite refused", name());
    return;
  }
  body_centre_ = local;
}

glm::vec3 Animal::centre() const { return transform().transform_point(body_centre_); }

// --- Lifecycle ----------------------------------------------------------------

void Animal::awake() {
  looked_for_animator_ = false;
  // The listed_ test keeps a second awake() from entering the animal twice.
  if (!dead_ && !listed_) {
    live_list().push_back(this);
    listed_ = true;
  }
}

void Animal::start() { looked_for_animator_ = false; }

void Animal::update() {
  // Closes the window in the animator. taking_damage() checks the clock itself, so a hit that
  // lands after the window ends but before this update is still accepted.
  if (taking_damage_ && now() >= damage_until_) {
    taking_damage_ = false;
    set_bool(parameters.get_hit, false);
  }
}

void Animal::on_destroy() { leave_live_list(); }

double Animal::now() const {
  eng::Engine* e = engine_if_running();
  // With no running engine the clock stands at 0, so a window opened then stays open until a
  // running clock passes its end.
  return e ? e->time().time() : 0.0;
}

// --- Damage and death ---------------------------------------------------------

bool Animal::taking_damage() const { return taking_damage_ && now() < damage_until_; }

bool Animal::damage(glm::vec3 direction, float amount) {
  if (!finite(direction) || !std::isfinite(amount) || amount < 0.0f) {
    eng::log::warn("animal '{}': a hit of {} along ({}, {}, {}) ignored", name(), amount,
                   direction.x, direction.y, direction.z);
    return false;
  }
  // A hit at 10.0 s with a delay of 0.75 s shuts out others until 10.75 s; one at exactly 10.75 s
  // is taken.
  if (dead_ || taking_damage()) return false;
  hit_direction_ = eng::safe_normalize(direction);
  damaged_ = true;
  taking_damage_ = true;
  damage_until_ = now() + damage_delay_;
  set_bool(parameters.get_hit, true);
  // Raised last, so handlers already see the new direction, flags and window.
  on_damage.raise(amount);
  return true;
}

bool Animal::damage(glm::vec3 animal_centre, glm::vec3 attacker_centre, float amount) {
  if (!finite(animal_centre) || !finite(attacker_centre)) {
    eng::log::warn("animal '{}': a hit from a point that is not finite ignored", name());
    return false;
  }
  // Two centres at the same spot give a zero direction, which is still a valid hit.
  return damage(animal_centre - attacker_centre, amount);
}

void Animal::set_death(bool on) {
  if (!on) {
    if (dead_) eng::log::warn("animal '{}' is dead and stays dead", name());
    return;
  }
  if (dead_) return;
  // Set before anything else, so a died() override or a handler that calls set_death(true) again
  // returns at once and the sequence runs a single time.
  dead_ = true;
  leave_live_list();
  attack_ = secondary_attack_ = action_ = false;
  walking_ = false;
  motion_speed_ = 0.0f;
  set_bool(parameters.walk, false);
  // Idle goes off along with walk, leaving the death parameters as the pose to show.
  set_bool(parameters.idle, false);
  set_float(parameters.speed, 0.0f);
  set_bool(parameters.attack, false);
  if (has_secondary_attack()) set_bool(parameters.secondary_attack, false);
  set_bool(parameters.action, false);
  set_trigger(parameters.death);
  set_bool(parameters.dead, true);
  // The agent is optional: an animal without one dies the same way.
  if (auto* agent = game_object().get_component<eng::NavMeshAgent>()) {
    agent->stop();
    agent->set_enabled(false);  // out of the crowd: the living walk through the body
  }
  died();
  on_death.raise();
}

// --- Attacks, actions, motion -------------------------------------------------

void Animal::set_attack(bool on) {
  if (dead_) return;
  attack_ = on;
  set_bool(parameters.attack, on);
}

void Animal::set_secondary_attack(bool on) {
  // Without the parameter the flag stays false too, so secondary_attack() does not report an
  // attack that cannot be shown.
  if (dead_ || !has_secondary_attack()) return;
  secondary_attack_ = on;
  set_bool(parameters.secondary_attack, on);
}

void Animal::set_action(bool on) {
  if (dead_) return;
  action_ = on;
  set_bool(parameters.action, on);
}

void Animal::set_action_number(int number) {
  action_number_ = number;
  set_integer(parameters.action_number, number);
}

void Animal::set_motion(glm::vec3 velocity) {
  if (dead_) return;
  // Height is left out, so climbing does not count as ground speed: (3, 5, 4) gives 5 m/s.
  const float speed = finite(velocity) ? glm::length(glm::vec2(velocity.x, velocity.z)) : 0.0f;
  motion_speed_ = speed;
  // Exactly at the threshold the animal still stands. Walk and idle are written as opposites, so
  // one of them is on while it lives.
  walking_ = speed > walk_threshold_;
  set_bool(parameters.walk, walking_);
  set_bool(parameters.idle, !walking_);
  set_float(parameters.speed, speed);
}

void Animal::hash_state(eng::StateHasher& h) const {
  h.add(dead_);
  h.add(damaged_);
  h.add(taking_damage_);
  h.add(hit_direction_);
  h.add(attack_);
  h.add(action_number_);
}

// --- Animator -----------------------------------------------------------------

eng::Animator* Animal::animator() const {
  // An animator named by set_animator() wins. If its reference goes empty, the search result is
  // used instead.
  if (animator_) return animator_.get();
  if (!looked_for_animator_) {  // once per wake and start, not every frame
    found_animator_ = game_object().get_component_in_children<eng::Animator>(true);
    // Remembered even when nothing was found, so an animator added later is seen only after
    // awake(), start() or set_animator() resets this.
    looked_for_animator_ = true;
  }
  return found_animator_.get();
}

void Animal::set_animator(eng::Animator* a) {
  animator_ = a;
  looked_for_animator_ = false;
}

bool Animal::has_secondary_attack() const {
  eng::Animator* a = animator();
  return a && !parameters.secondary_attack.empty() && a->has_parameter(parameters.secondary_attack);
}

void Animal::set_bool(const std::string& name, bool value) const {
  eng::Animator* a = animator();
  // Asking has_parameter() first is what lets one controller leave out parameters; the other
  // setters follow the same pattern.
  if (a && !name.empty() && a->has_parameter(name)) a->set_bool(name, value);
}
void Animal::set_float(const std::string& name, float value) const {
  eng::Animator* a = animator();
  if (a && !name.empty() && a->has_parameter(name)) a->set_float(name, value);
}
void Animal::set_integer(const std::string& name, int value) const {
  eng::Animator* a = animator();
  if (a && !name.empty() && a->has_parameter(name)) a->set_integer(name, value);
}
void Animal::set_trigger(const std::string& name) const {
  eng::Animator* a = animator();
  if (a && !name.empty() && a->has_parameter(name)) a->set_trigger(name);
}

}  // namespace kit
