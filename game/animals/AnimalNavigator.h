// The hunt's legs for its kit animals: the kit's navigator steered by the
// animal's nature (Animal::animalNature), with the scene's
// NavMeshTargetPointHandler telling where the player is and where to flee.
//
//   calm      stays where it stands (the kit does not steer it); never
//             chases nor flees, not even when hit
//   harmful   roams round its home until the player is within 30 m, then
//             runs at him, stops at striking distance and attacks (facing
//             him) while he stays in reach; when he gets beyond 30 m it
//             stops where it is and stands there until he comes near again
//   fearful   runs to a flee point away from the player when it is hit, or
//             when it arrives somewhere while he is within 10 m; otherwise
//             it roams round its home
//   very fearful (Animal::veryFearFullAnimal) bolts the moment the player
//             comes within 10 m, and runs a quarter faster
//
// Targets follow the handler's player, so a switch of body (first person,
// character, the jeep) is followed from the next frame.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/object.h"
#include "kits/animal/animal_navigator.h"

class Animal;
class NavMeshTargetPointHandler;
namespace eng {
class Animator;
}

class AnimalNavigator : public kit::AnimalNavigator {
 public:
  // A very fearful animal runs this much faster than its kind.
  static constexpr float kVeryFearfulSpeedUp = 1.25f;

  // Set on arrival and by the very fearful rule; cleared by every new target.
  bool isReachedToDestination = false;
  bool isInQueueForLookAt = false;
  // From the animal at start: a harmful one turns to the player it targets.
  bool shouldLookAtPlayer = false;
  eng::Ref<eng::Animator> animalAnimator;
  // Seconds from taking the player as a target to the look at him.
  float lookAtDelay = 8.0f;
  // Off: the scene's handler (NavMeshTargetPointHandler::Instance).
  eng::Ref<NavMeshTargetPointHandler> handler;

  // Takes a new target by the animal's nature.
  void retarget();
  // Turns the animal to face the player, keeping only its yaw.
  void lookAtPlayer();

  // Chasing the player (harmful) or running from him (fearful).
  bool chasing() const { return chasing_; }
  bool fleeing() const { return fleeing_; }

 protected:
  void awake() override;
  void start() override;
  void before_steering() override;

 private:
  Animal* GameAnimal() const;
  NavMeshTargetPointHandler* Handler() const;
  void Arrived();
  void DamagedState();
  void Attack(float dt);
  void StopAttack();
  void LoseThePlayer();
  bool Reachable(glm::vec3 point) const;
  eng::Routine LookAtLater();

  mutable eng::Ref<Animal> gameAnimal_;
  bool bound_ = false;
  bool chasing_ = false;
  bool fleeing_ = false;
  bool speededUp_ = false;
  bool wanderWhenFree_ = true;
  float walkArrive_ = 0.5f;
};
