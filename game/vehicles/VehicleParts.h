// What a vehicle that can be entered names for the door sequences: the
// door-handle trigger the character walks to, the door, the seat, and the
// follow camera's settings while it is driven. DrivingVehicle on a handle
// trigger says whose handle it is (a handle without one is a jeep's).
#pragma once

#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "kits/vehicle_camera/follow_camera.h"

class DrivingVehicle : public eng::Component {
 public:
  enum class Vehicle { QuadBike = 0, Jeep = 1 };
  Vehicle vehicle = Vehicle::Jeep;
};

// On the root of a car. A driver figure already seated (`driver`) is
// thrown out as a loose body the moment the player's character reaches
// the inside (`driving` cleared), with a cry, and is gone 10 s later.
class CarComponents : public eng::Component {
 public:
  eng::Ref<eng::GameObject> handleTrigger;   // tagged "HandleTrigger"
  eng::Ref<eng::GameObject> door;            // swings about its own up axis
  eng::Ref<eng::GameObject> sitPoint;        // the driver's seat
  eng::Ref<eng::GameObject> driver;          // optional
  eng::Ref<eng::GameObject> originalDriver;  // optional: shown while the player drives
  eng::Ref<eng::GameObject> thirdPersonPlayer;
  std::vector<std::shared_ptr<const eng::AudioClip>> deathSoundClips;
  kit::CameraViewSetting cameraViewSetting;
  bool driving = false;

  // Shows the driver model and hides the player's character while driving,
  // the reverse after (nothing without a driver model).
  void switchPlayer(bool isDriving);

 protected:
  void start() override;
  void update() override;

 private:
  void ThrowOutDriver();
};

class BikeComponents : public eng::Component {
 public:
  eng::Ref<eng::GameObject> handleTrigger;
  eng::Ref<eng::GameObject> sitPoint;
  eng::Ref<eng::GameObject> driver;
  std::vector<std::shared_ptr<const eng::AudioClip>> deathSoundClips;
  kit::CameraViewSetting cameraViewSetting;
  bool driving = false;

 protected:
  void update() override;
};
