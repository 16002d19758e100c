// The hunter's legs: a character capsule that walks, sprints, crouches,
// goes prone, jumps and falls, and leans left and right. It sits on the
// player object (with FirstPersonPlayer and a CharacterController) and
// faces where the look component (the camera's parent) faces.
//
// The object's origin is at the feet. Moving the object from outside (the
// level putting the player at its start) is a teleport: the fall is
// forgotten and `teleportTime` is stamped, so the camera can jump along.
//
// The flags below keep the names the weapon and the camera read.
#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/physics/character_controller.h"

namespace kit {

class FirstPersonPlayer;
class FpsInput;

class FpsMovement : public eng::Component {
 public:
  FpsMovement() = default;
  FpsMovement(const FpsMovement& other);

  // --- Settings ------------------------------------------------------------
  float radius = 0.4f;          // capsule, metres
  float standingHeight = 1.8f;  // capsule height standing
  float crouchHeight = 1.1f;
  float proneHeight = 0.8f;  // as low as the capsule goes (twice the radius)
  float slopeLimit = 45.0f;
  float stepOffset = 0.35f;
  float standingCamHeight = 1.6f;  // eye above the feet, standing
  float crouchCamHeight = 0.95f;
  float proneCamHeight = 0.45f;
  float walkSpeed = 4.0f;  // metres per second
  float sprintSpeed = 7.0f;
  float crouchSpeed = 2.0f;
  float proneSpeed = 0.9f;
  float backwardSpeedMult = 0.75f;
  float gravity = 20.0f;           // metres per second squared
  float jumpHeight = 1.0f;         // metres
  float heightSmoothSpeed = 8.0f;  // how fast the eye follows a stance change (per second)
  float leanDistance = 0.35f;      // sideways eye shift at a full lean
  float leanSpeed = 4.0f;          // lean amount per second
  bool sprintReload = false;       // a reload may run while sprinting
  bool forwardSprintOnly = true;   // sprint only when going forward
  bool allowProne = true;
  // Falls from higher than this hurt (metres), by fallDamageMult per metre.
  float fallDamageHeight = 6.0f;
  float fallDamageMult = 8.0f;
  std::shared_ptr<const eng::AudioClip> jumpSound, landSound;
  std::shared_ptr<const eng::AudioClip> footstepSound;  // played every strideLength
  // Several steps to take in turn (instead of footstepSound), so a walk
  // does not repeat one sound.
  std::vector<std::shared_ptr<const eng::AudioClip>> footstepSounds;
  float strideLength = 1.8f;

  // --- State the weapon and the camera read ----------------------------------
  float inputX = 0.0f, inputY = 0.0f;  // stick or keys, -1..1
  bool canRun = true;                  // nothing stops a sprint
  bool sprintActive = false;           // sprinting now
  bool cancelSprint = false;           // a sprint is being cancelled (a reload asked for)
  bool moving = false;
  bool hideWeapon = false;     // the weapon is lowered (written by the weapon too)
  bool holdingBreath = false;  // under water
  bool lowerGunForSwim = false;
  bool lowerGunForClimb = false;
  bool holdingObject = false;
  bool crouched = false;
  bool prone = false;
  bool proneRisen = false;  // rising from prone, not yet at standing height
  bool grounded = false;
  bool jumping = false;
  // How far it has fallen since it left the ground (0 on the ground).
  float fallingDistance = 0.0f;
  float midPos = 0.9f;           // the eye's height now (follows the stance)
  float playerHeightMod = 0.0f;  // extra height over a standard 1.8 m capsule
  float leanPos = 0.0f;          // sideways eye offset now, metres (right +)
  float leanAmt = 0.0f;          // -1..1 (right +)
  float lastDropTime = -16.0f;   // game time the player last dropped an object
  double teleportTime = -16.0;   // game time of the last outside move

  eng::GameObject* mainObj() const;  // the rig's main object (the player's parent)
  eng::CharacterController* capsule() const { return controller_.get(); }
  float capsuleHeight() const;
  glm::vec3 velocity() const { return velocity_; }
  // Facing yaw (degrees) the legs walk by.
  float yaw() const { return yaw_; }

  // Moves the player to a pose now, as a teleport.
  void teleport(glm::vec3 position, float yaw_degrees);
  void hash_state(eng::StateHasher& h) const override;

 protected:
  void awake() override;
  void on_enable() override;
  void update() override;

 private:
  void apply_capsule(float height);
  bool take_outside_moves();
  void update_stance(FpsInput& in, float dt);
  void update_sprint(FpsInput& in);
  void play(const std::shared_ptr<const eng::AudioClip>& clip, float volume);

  eng::Ref<eng::CharacterController> controller_;
  eng::Ref<FirstPersonPlayer> player_;
  eng::Ref<eng::GameObject> main_obj_;  // the player's parent when it woke
  float yaw_ = 0.0f;
  float vertical_speed_ = 0.0f;
  float airborne_top_ = 0.0f;  // highest point since leaving the ground
  float stride_ = 0.0f;
  size_t step_ = 0;  // the next of footstepSounds
  float capsule_height_ = 1.8f;
  glm::vec3 velocity_{0.0f};
  glm::vec3 written_position_{0.0f};
  bool written_ = false;
  bool was_grounded_ = true;
  bool wants_sprint_ = false;
};

}  // namespace kit
