// The animal kit: an animal's body, its kit state (hurt, dead), its attack
// and action switches, and the animator parameters that show what it is
// doing. Its legs are kit::AnimalNavigator (animal_navigator.h), on the same
// object.
//
//   auto& root = scene.create("Zebra");
//   root.set_tag("Animal");
//   auto& animal = root.add_component<kit::Animal>();
//   animal.set_body_size({0.7f, 1.4f, 2.2f});
//   root.add_component<kit::AnimalNavigator>();   // adds its NavMeshAgent
//
// The game adds its own rules (health, kind, nature, kill reports) in a
// subclass that overrides damage() and decides when to call set_death(true),
// and hears the death in died():
//
//   class GameAnimal : public kit::Animal {
//    public:
//     using kit::Animal::damage;  // keep the centre-to-centre entry visible
//     bool damage(glm::vec3 direction, float amount) override {
//       if (!kit::Animal::damage(direction, amount)) return false;
//       if ((life -= amount) <= 0) set_death(true);
//       return true;
//     }
//   };
//
// What the animal is doing, for a view that animates or voices it, is told
// through its eng::Animator's parameters (names in AnimalParameterNames):
//   walk / idle   bools, from how fast it actually moves (every frame)
//   speed         float, metres per second over the ground
//   getHit        bool, true through the damage window after a hit
//   attack        bool, the primary attack (attack2: the secondary one,
//                 written only when the controller has that parameter)
//   action        bool, and actionNumber, the action's integer
//   death         trigger, set once when it dies
//   dead          bool, on from its death (for a controller whose death
//                 transition must not consume the trigger others read)
// A parameter the controller lacks is skipped quietly, so one controller
// can serve animals that do less. The animator is the first eng::Animator
// on the object or below it (looked up when the animal wakes and again when
// it starts), unless set_animator() names another.
#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"

namespace eng {
class Animator;
}

namespace kit {

// How fast an animal goes when it moves.
enum class Gait { Walk, Trot, Run };

// The animator parameters an animal writes. Empty names are never written.
struct AnimalParameterNames {
  std::string walk = "walk";
  std::string idle = "idle";
  std::string speed = "speed";
  std::string get_hit = "getHit";
  std::string attack = "attack";
  std::string secondary_attack = "attack2";
  std::string action = "action";
  std::string action_number = "actionNumber";
  std::string death = "death";
  std::string dead = "dead";
};

class Animal : public eng::Component {
 public:
  // The action number the game gives to call off whatever action is playing.
  static constexpr int kCancelAction = -2;

  Animal() = default;
  // Settings only: a copy starts alive and unhurt, with no handlers on its
  // events and no animator until it wakes (one inside the copied object is
  // the copy's own).
  Animal(const Animal& other);
  ~Animal() override;

  // Every animal that has woken in a running scene and has neither died nor
  // been destroyed, in the order they woke. Dying or being destroyed takes an
  // animal out at once: iterate over a copy when the loop may kill.
  static const std::vector<Animal*>& live();

  // --- Movement settings (metres per second; turning in degrees per second).
  // Values that are not finite or are negative are refused with a log line.
  float walk_speed() const { return walk_speed_; }
  void set_walk_speed(float v);
  float trot_speed() const { return trot_speed_; }
  void set_trot_speed(float v);
  float run_speed() const { return run_speed_; }
  void set_run_speed(float v);
  float turn_speed() const { return turn_speed_; }
  void set_turn_speed(float degrees_per_second);
  float speed_of(Gait gait) const;
  // Below this speed (m/s) the animal counts as standing: "idle", not "walk".
  float walk_threshold() const { return walk_threshold_; }
  void set_walk_threshold(float v);

  // --- Body. Width (x), height (y) and length (z) in metres in the object's
  // frame before its scale; each must be positive and finite. The navigator
  // sizes its agent from it.
  glm::vec3 body_size() const { return body_size_; }
  void set_body_size(glm::vec3 size);
  // The middle of the body in the object's frame (by default half the
  // height above the feet).
  glm::vec3 body_centre() const { return body_centre_; }
  void set_body_centre(glm::vec3 local);
  // The body's middle in the world: where a hunter aims.
  glm::vec3 centre() const;

  // --- Animator.
  AnimalParameterNames parameters;
  eng::Animator* animator() const;
  // Null goes back to looking for one on the object and below.
  void set_animator(eng::Animator* animator);
  // Whether the animator has a secondary attack parameter.
  bool has_secondary_attack() const;

  // --- Kit state.
  // True for damage_delay() seconds of game time after an accepted hit;
  // hits inside the window are ignored.
  bool taking_damage() const;
  float damage_delay() const { return damage_delay_; }
  void set_damage_delay(float seconds);
  // Hit at least once (the game may clear it).
  bool damaged() const { return damaged_; }
  void set_damaged(bool on) { damaged_ = on; }
  // Where the last accepted hit pushed: a unit vector from the attacker
  // toward the animal, or zero when the hit gave no direction.
  glm::vec3 hit_direction() const { return hit_direction_; }

  bool death() const { return dead_; }
  // True runs the death sequence, once: the death trigger is set and the
  // motion parameters cleared, the agent is stopped and leaves the crowd,
  // the animal leaves live(), died() runs, and on_death is raised. Death is
  // final: false on a dead animal is refused with a log line; on a live one
  // it does nothing.
  void set_death(bool on);

  // A hit of `amount` pushing along `direction`. The kit only keeps the
  // state (flags, hit direction, getHit) and raises on_damage(amount); it
  // never kills: the game decides. Returns whether the hit was taken:
  // false while dead or inside the damage window, and for input that is not
  // finite or a negative amount (logged).
  virtual bool damage(glm::vec3 direction, float amount);
  // The same from the two bodies' centres: the direction runs from the
  // attacker's centre to the animal's. Calls damage(direction, amount), so
  // a subclass overriding that one sees both entries.
  virtual bool damage(glm::vec3 animal_centre, glm::vec3 attacker_centre, float amount);

  // --- Attacks and actions (written straight to the animator).
  bool attack() const { return attack_; }
  void set_attack(bool on);
  bool secondary_attack() const { return secondary_attack_; }
  // Written only when has_secondary_attack().
  void set_secondary_attack(bool on);
  bool action() const { return action_; }
  void set_action(bool on);
  int action_number() const { return action_number_; }
  void set_action_number(int number);

  // --- Motion. The navigator reports the animal's velocity every frame;
  // something else that moves an animal may too. Writes walk / idle / speed.
  // Ignored once dead; a velocity that is not finite counts as standing.
  void set_motion(glm::vec3 velocity);
  // Ground speed last reported (m/s).
  float motion_speed() const { return motion_speed_; }
  bool walking() const { return walking_; }

  // The game's minimap marker for this animal, if it gave one; the game
  // removes it (the kit only keeps the slot).
  eng::Ref<eng::Component> minimap_marker;

  eng::Event<> on_death;
  eng::Event<float> on_damage;

  void hash_state(eng::StateHasher& h) const override;

 protected:
  void awake() override;
  void start() override;
  void update() override;
  void on_destroy() override;
  // The game's part of the death sequence, before on_death is raised.
  virtual void died() {}

 private:
  void leave_live_list();
  void set_bool(const std::string& name, bool value) const;
  void set_float(const std::string& name, float value) const;
  void set_integer(const std::string& name, int value) const;
  void set_trigger(const std::string& name) const;
  double now() const;

  float walk_speed_ = 1.5f;
  float trot_speed_ = 3.0f;
  float run_speed_ = 7.0f;
  float turn_speed_ = 180.0f;
  float walk_threshold_ = 0.1f;
  glm::vec3 body_size_{0.6f, 1.2f, 1.4f};
  glm::vec3 body_centre_{0.0f, 0.6f, 0.0f};
  float damage_delay_ = 0.75f;

  eng::Ref<eng::Animator> animator_;  // named by set_animator
  mutable eng::Ref<eng::Animator> found_animator_;
  mutable bool looked_for_animator_ = false;

  bool listed_ = false;
  bool dead_ = false;
  bool damaged_ = false;
  bool taking_damage_ = false;
  double damage_until_ = 0.0;
  glm::vec3 hit_direction_{0.0f};
  bool attack_ = false;
  bool secondary_attack_ = false;
  bool action_ = false;
  int action_number_ = 0;
  float motion_speed_ = 0.0f;
  bool walking_ = false;
};

}  // namespace kit
