// The animal kit's legs: walks a kit::Animal over the navigation mesh with
// an eng::NavMeshAgent (on the same object; one is added when there is
// none), toward a target the game gives or, when nobody commands it, to
// points it picks itself around its home (wandering).
//
//   auto& legs = zebra.get_component<kit::AnimalNavigator>();
//   legs->set_running(true);
//   legs->set_target(player.transform());   // follows it as it moves
//   legs->on_arrived.subscribe([&] { ... });  // within arrive_distance()
//
// Each frame (update): before_steering() runs first (a subclass hook, also
// while steering is skipped); then the animal's motion parameters are
// written from how it actually moves (kit::Animal::set_motion); then,
// unless skip_steering is on, the kit steers: the agent's speed follows the
// gait (the animal's walk / trot / run speed), its turning the animal's turn
// speed, its radius and height the animal's body, and it plans again
// whenever the target has moved by repath_distance().
//
// Arrival: the target is let go and on_arrived is raised; a handler may
// give a new target at once. If none does and wandering is on, the animal
// stands for a pause (wander_pause_min/max seconds of game time), then
// walks to a random point of the mesh within wander_radius() of its home,
// and so on. A target it cannot reach (no path, or it stopped short) is let
// go the same way, without on_arrived. clear_target() stops the animal;
// a wandering animal then roams again after the pause.
//
// A dead animal does nothing; set_target() on it is refused.
#pragma once

#include <optional>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "kits/animal/animal.h"

namespace eng {
class GameObject;
class NavMeshAgent;
class Transform;
}  // namespace eng

namespace kit {

class AnimalNavigator : public eng::Component {
 public:
  AnimalNavigator() = default;
  // Settings only (gait, wandering, distances, switches; an explicit home):
  // a copy starts with no target and no handlers on its events.
  AnimalNavigator(const AnimalNavigator& other);
  ~AnimalNavigator() override = default;

  // Walks toward an object (followed as it moves) or a fixed point, within
  // reach() of the mesh. False, logged, and the animal stays where it is,
  // for a null or destroyed target, a point that is not finite or far from
  // the mesh, a dead animal, or one not on the mesh. An object target that
  // is destroyed on the way is let go. Before the scene runs, while the agent
  // is out of the crowd or steering is skipped, the target is kept and tried
  // on the first frame the kit steers again.
  bool set_target(eng::Transform* target);
  bool set_target(eng::Transform& target) { return set_target(&target); }
  bool set_target(eng::GameObject& target);
  bool set_target(glm::vec3 point);
  // Stops the animal where it is and forgets the target.
  void clear_target();
  bool has_target() const { return has_target_; }
  // The object followed; null for a point target or none.
  eng::GameObject* target() const;
  // Where it is headed on the mesh (the last point planned to).
  glm::vec3 destination() const { return goal_; }
  // Headed for a point it picked itself.
  bool wandering() const { return has_target_ && wandering_; }

  Gait gait() const { return gait_; }
  void set_gait(Gait gait) { gait_ = gait; }
  bool running() const { return gait_ == Gait::Run; }
  // Run or walk.
  void set_running(bool run) { gait_ = run ? Gait::Run : Gait::Walk; }

  // --- Wandering.
  bool wander = true;
  // Where it roams around: its position when it starts, unless set.
  glm::vec3 home() const;
  void set_home(glm::vec3 point);  // a point that is not finite is refused
  float wander_radius() const { return wander_radius_; }
  void set_wander_radius(float metres);
  float wander_pause_min() const { return wander_pause_min_; }
  float wander_pause_max() const { return wander_pause_max_; }
  // Seconds of game time it stands between wanders, drawn from [min, max].
  void set_wander_pause(float min_seconds, float max_seconds);

  // --- Distances (metres; not finite or negative is refused, logged).
  // Within this much of the target it has arrived (never below 0.1).
  float arrive_distance() const { return arrive_distance_; }
  void set_arrive_distance(float metres);
  // A followed object that moves this far from where it was planned to is
  // planned to again.
  float repath_distance() const { return repath_distance_; }
  void set_repath_distance(float metres);
  // How far from the mesh a target may be and still be walked to (its
  // nearest point on the mesh is used).
  float reach() const { return reach_; }
  void set_reach(float metres);

  // Calm animals skip agent steering: the game moves them itself (on the
  // agent or by hand). Targets and wandering wait while it is on; the
  // motion parameters are still written.
  bool skip_steering = false;
  // Development log lines (info level) about targets, arrivals, wanders.
  bool debug = false;

  // The agent is being carried over an off-mesh link (a jump).
  bool on_off_mesh_link() const;

  Animal* animal() const { return animal_.get(); }
  eng::NavMeshAgent* agent() const { return agent_.get(); }

  // Raised when it comes within arrive_distance() of its target.
  eng::Event<> on_arrived;
  // Raised when the animal takes a hit (its damaged state begins).
  eng::Event<> on_damaged_state;

 protected:
  void awake() override;
  void start() override;
  void update() override;

  // Called every frame before the kit's own steering, while the animal is
  // alive, also when skip_steering is on.
  virtual void before_steering() {}

 private:
  bool bind();
  void fit_agent();
  glm::vec3 measured_velocity();
  void steer();
  bool plan(glm::vec3 point, bool first);
  void arrive();
  void let_go(const char* why);
  void schedule_wander();
  void pick_wander();
  void note_damage(float amount);
  double now() const;

  eng::Ref<Animal> animal_;
  eng::Ref<eng::NavMeshAgent> agent_;
  bool bound_damage_ = false;

  Gait gait_ = Gait::Walk;
  std::optional<glm::vec3> home_;
  bool home_explicit_ = false;  // set_home(), kept by copies; else taken at start
  float wander_radius_ = 15.0f;
  float wander_pause_min_ = 2.0f;
  float wander_pause_max_ = 6.0f;
  float arrive_distance_ = 0.5f;
  float repath_distance_ = 0.5f;
  float reach_ = 3.0f;

  bool has_target_ = false;
  bool target_is_object_ = false;
  bool pending_ = false;  // kept until the agent stands on a mesh
  eng::Ref<eng::GameObject> target_object_;
  glm::vec3 target_point_{0.0f};
  glm::vec3 planned_from_{0.0f};  // where the target was when last planned to
  glm::vec3 goal_{0.0f};
  bool told_off_mesh_ = false;
  bool wandering_ = false;  // the current target is a wander point
  double next_wander_ = 0.0;
  bool wander_scheduled_ = false;
  glm::vec3 last_position_{0.0f};
  bool has_last_position_ = false;
};

}  // namespace kit
