// The driver figure of a vehicle on show in the garage: asked to, he walks
// to the door handle, opens the door, climbs in and closes it behind him
// (a car), or swings astride (a quad bike), driven by his animation's
// normalised time as the hunt's door sequence is. vehicleReset() stands him
// back where he started, the door shut; a figure that was getting in starts
// again from there on his next frame.
//
// Car:  Idle -> OpenDoor -> inCar -> RollDoor -> Sit
// Bike: Idle -> GettingOn -> Sit
//
// In a car the walking figure cannot look seated at the wheel, so, as in
// the hunt, once he is in the seat `seatedDriver` (the figure that sits,
// hands on the wheel) is shown in his place until the next reset.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "game/vehicles/DriveVehicle.h"

class SitInVehicleGarage : public eng::Component {
 public:
  eng::Ref<eng::GameObject> handleTrigger;  // where he walks to
  eng::Ref<eng::GameObject> door;           // the hinged door (a car's)
  eng::Ref<eng::GameObject> sitPoint;       // the seat
  bool isBike = false;
  eng::Ref<eng::GameObject> characterParentTransform;  // his parent standing
  // Shown in his place once he sits in a car (optional).
  eng::Ref<eng::GameObject> seatedDriver;

  void sitOnCar();
  void sitOnBike();
  void vehicleReset();

  PlayerCarStatus carStatus() const { return playerCarStatus; }
  PlayerBikeStatus bikeStatus() const { return playerBikeStatus; }
  bool seating() const { return gettingOnCar || gettingOnBike; }
  // How far the door stands open, degrees.
  float doorAngle() const { return doorAngle_; }

 protected:
  void awake() override;
  void update() override;

 private:
  void CarStep(float dt);
  void BikeStep(float dt);
  // Parented to the seat, he walks to the handle; true once he stands there.
  bool WalkToHandle(float dt);
  float NormalizedTime() const;
  void Restart();
  void Swing(float angle, float speed, float dt);
  void ShowSeated(bool seated);

  eng::Ref<eng::Animator> m_Animator;
  PlayerCarStatus playerCarStatus = PlayerCarStatus::Idle;
  PlayerBikeStatus playerBikeStatus = PlayerBikeStatus::Idle;
  bool gettingOnCar = false, gettingOnBike = false;
  glm::vec3 originalPlayerPosition{0.0f};
  glm::quat originalPlayerRotation{1.0f, 0.0f, 0.0f, 0.0f};
  float doorAngle_ = 0.0f;
};
