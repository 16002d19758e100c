// The third-person character: a capsule walker steered by the player's
// input relative to its camera (up on the stick walks away from the
// camera), turning to face where it goes. It drives its animation with
// "Forward" (0..1 of the run speed), "Turn" (-1..1, how far it still has to
// turn, a quarter turn or more reading as 1) and "Grounded"; die() (the
// "die" trigger) stops it for good.
//
//   ThirdPersonController (Player)   ThirdPersonCharacter, CharacterController,
//                                    Rigidbody (kinematic), NavMeshObstacle
//   Character Camera                 OrbitCamera following it
//
// The pieces the vehicle doors use later: the navigation obstacle (on when
// the scene has navigation), the kinematic body toggle and a trigger
// collider slot. Trigger contacts of the character (its capsule or the
// slot's collider) are passed on through trigger_entered / _stayed / _exited.
#pragma once

#include <glm/glm.hpp>

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/nav/nav_mesh_obstacle.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "kits/player/player_input.h"

namespace kit {

class ThirdPersonCharacter : public eng::Component {
 public:
  ThirdPersonCharacter() = default;
  ThirdPersonCharacter(const ThirdPersonCharacter& other);

  // --- Settings ------------------------------------------------------------
  eng::Ref<PlayerInput> input;       // the scene's when none is set
  eng::Ref<eng::GameObject> camera;  // moves are relative to it; the main camera when none
  float radius = 0.3f;
  float height = 1.8f;
  float slope_limit = 45.0f;
  float step_offset = 0.3f;
  float walk_speed = 2.0f;    // metres per second
  float run_speed = 5.0f;     // with sprint held
  float turn_speed = 540.0f;  // degrees per second
  float gravity = 20.0f;
  // Gets "Forward", "Turn" and "Grounded" every frame and "die"; the first
  // animator on it or below when none is set.
  eng::Ref<eng::Animator> animator;
  // The trigger collider the door sequence uses (none by default).
  eng::Ref<eng::Collider> trigger_collider;

  // --- State ---------------------------------------------------------------
  bool grounded = false;
  bool moving = false;
  float forward_amount() const { return forward_; }  // "Forward"
  float turn_amount() const { return turn_; }        // "Turn"
  bool dead() const { return dead_; }
  // Stops it: no walking or turning from here on. Sets the animator's
  // "die" trigger; a "die" set on the animator by the game stops it too.
  void die();

  eng::CharacterController* controller() const { return controller_.get(); }
  eng::Rigidbody* body() const { return body_.get(); }
  eng::NavMeshObstacle* obstacle() const { return obstacle_.get(); }
  void set_kinematic(bool on);
  bool kinematic() const { return body_ && body_->is_kinematic(); }
  // Adds the obstacle the first time it is switched on.
  void set_obstacle_enabled(bool on);
  bool obstacle_enabled() const { return obstacle_ && obstacle_->enabled(); }

  eng::Event<eng::Collider&> trigger_entered;
  eng::Event<eng::Collider&> trigger_stayed;
  eng::Event<eng::Collider&> trigger_exited;
  void on_trigger_enter(eng::Collider& c) override { trigger_entered.raise(c); }
  void on_trigger_stay(eng::Collider& c) override { trigger_stayed.raise(c); }
  void on_trigger_exit(eng::Collider& c) override { trigger_exited.raise(c); }

  // Builds "ThirdPersonController (Player)" and a "Character Camera" (a
  // camera with an OrbitCamera) following it.
  static ThirdPersonCharacter& create(eng::Scene& scene,
                                      std::string name = "ThirdPersonController (Player)");

 protected:
  void awake() override;
  void update() override;

 private:
  glm::vec3 camera_relative(glm::vec2 move) const;
  void animate();

  eng::Ref<eng::CharacterController> controller_;
  eng::Ref<eng::Rigidbody> body_;
  eng::Ref<eng::NavMeshObstacle> obstacle_;
  float vertical_speed_ = 0.0f;
  float forward_ = 0.0f, turn_ = 0.0f;
  bool dead_ = false;
};

// A camera behind and above a target that the look input turns around it.
// It keeps out of walls and props: a sphere cast from the target's head
// back to where the camera wants to be pulls it in at once, and it eases
// back out when the way is clear again.
class OrbitCamera : public eng::Component {
 public:
  OrbitCamera() = default;
  OrbitCamera(const OrbitCamera& other);

  eng::Ref<eng::GameObject> target;
  eng::Ref<PlayerInput> input;  // the scene's when none is set
  float distance = 4.0f;        // metres from the pivot
  float min_distance = 0.4f;
  float pivot_height = 1.6f;  // above the target's origin
  float min_pitch = -30.0f;   // degrees, positive looks down
  float max_pitch = 70.0f;
  float follow_smooth_time = 0.05f;  // the pivot trailing the target
  float zoom_smooth_time = 0.25f;    // easing back out after a pull-in
  float collision_radius = 0.25f;
  uint32_t collision_mask = 0xffffffffu;

  float yaw() const { return yaw_; }
  float pitch() const { return pitch_; }
  void set_angles(float yaw_degrees, float pitch_degrees);
  // How far the camera is from the pivot now.
  float current_distance() const { return current_distance_; }
  // Jumps to its place at once (after a teleport or a switch of rigs).
  void snap();

 protected:
  void start() override;
  void late_update() override;

 private:
  void place(float dt, bool instant);
  float clear_distance(glm::vec3 pivot, glm::vec3 back) const;

  float yaw_ = 0.0f, pitch_ = 15.0f;
  float current_distance_ = -1.0f;
  float zoom_velocity_ = 0.0f;
  glm::vec3 pivot_{0.0f};
  glm::vec3 pivot_velocity_{0.0f};
  bool placed_ = false;
};

}  // namespace kit
