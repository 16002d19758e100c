// The first-person rig: a character capsule that walks, runs and jumps, with
// the camera at eye height. The body turns left and right; only the camera
// looks up and down (at most 85 degrees either way).
//
//   FPS Player            FirstPersonPlayer, CharacterController
//     Main Camera         eng::Camera at eye height (made when none is given)
//
// The object's origin is at the feet. Moving the object (position and Euler
// angles, as the game does when it switches rigs) is a teleport: the capsule
// carries on from there, the fall is forgotten, and the look takes its yaw
// and pitch from the new rotation. A disabled rig does not move or look.
//
// Weapons hang under the camera (later); the fields the game reads keep the
// game's names.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/physics/character_controller.h"
#include "kits/player/player_input.h"

namespace kit {

class FirstPersonPlayer : public eng::Component {
 public:
  FirstPersonPlayer() = default;
  FirstPersonPlayer(const FirstPersonPlayer& other);

  // --- Settings ------------------------------------------------------------
  eng::Ref<PlayerInput> input;        // the scene's when none is set
  eng::Ref<eng::GameObject> camera;   // the eye; a child is made when none is set
  float radius = 0.4f;                // capsule, metres
  float height = 1.8f;
  float slope_limit = 45.0f;          // degrees
  float step_offset = 0.35f;          // metres
  float eye_height = 1.6f;            // camera above the feet
  float walk_speed = 4.0f;            // metres per second
  float sprint_speed = 7.0f;
  float gravity = 20.0f;              // metres per second squared, down
  float jump_height = 1.0f;           // metres
  float max_pitch = 85.0f;            // degrees up and down
  bool head_bob = true;
  float bob_amount = 0.035f;          // metres up and down
  float bob_steps_per_metre = 0.55f;  // bob cycles per metre walked

  // --- State the game reads ------------------------------------------------
  float hitPoints = 100.0f;
  bool grounded = false;
  bool moving = false;
  bool sprintActive = false;
  bool jumping = false;
  float inputX = 0.0f;
  float inputY = 0.0f;

  float yaw() const { return yaw_; }
  // Positive looks down, like the transform's pitch.
  float pitch() const { return pitch_; }
  // Turns the view now (pitch clamped); the body keeps standing upright.
  void set_look(float yaw_degrees, float pitch_degrees);
  // Moves the rig to a pose now, as a teleport.
  void teleport(glm::vec3 position, glm::vec3 euler_degrees);
  eng::CharacterController* controller() const { return controller_.get(); }
  glm::vec3 velocity() const { return velocity_; }

  // Builds the rig: "FPS Player" with its controller, this component and a
  // camera child tagged "MainCamera".
  static FirstPersonPlayer& create(eng::Scene& scene, std::string name = "FPS Player");

 protected:
  void awake() override;
  void update() override;
  void on_enable() override;

 private:
  void apply_capsule();
  void take_outside_moves();
  void write_pose();

  eng::Ref<eng::CharacterController> controller_;
  float yaw_ = 0.0f, pitch_ = 0.0f;
  float vertical_speed_ = 0.0f;
  float bob_phase_ = 0.0f;
  glm::vec3 velocity_{0.0f};
  // What this rig last wrote, to tell the game's moves from its own.
  glm::vec3 written_position_{0.0f};
  glm::quat written_rotation_{1.0f, 0.0f, 0.0f, 0.0f};
  bool written_ = false;
};

}  // namespace kit
