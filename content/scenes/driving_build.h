// Driving in the gameplay scene: getting in and out of the level's vehicle
// through its door, the chase camera and its views, the get-in, get-out
// and change-camera buttons, the notices of a refusal, the first-time
// driving help, and fuel cans along the road of every level.
//
//   GameManager                 GameControl (touch mode: the buttons, F on a keyboard)
//   VehicleCamera               Camera, DrivingCamera (off until the player drives)
//   MAinCanvas/GetInVehicle     shown at a door handle
//   MAinCanvas/DrivingControls  GetOutVehicle, ChangeCamera (shown while driving)
//   GeneralCanvas/DrivingNotice why the player cannot get in or out
//   GeneralCanvas/DrivingHelp   the keys, the first time at a handle
//   Level<n>/FuelCans/FuelCan   tagged "Fuel", FuelPickUp
//
// Each vehicle gets what the door sequence needs of it (CarComponents or
// BikeComponents, a handle trigger tagged "HandleTrigger", its camera
// markers, VehicleEnterExit switched off until the player takes the wheel)
// from the parts it names ("Door", "DoorHandle", "Seat", "HoodCamera",
// "WheelCamera"); a part it lacks is made here.
#pragma once

#include <memory>
#include <vector>

namespace eng {
class AnimatorController;
class GameObject;
class Scene;
}  // namespace eng
namespace kit {
class Minimap;
}
class CharacterSwitcher;
class SafariController;

namespace content {

class SavannaMap;

struct DrivingScene {
  eng::GameObject* mainCanvas = nullptr;
  eng::GameObject* generalCanvas = nullptr;
  eng::GameObject* flow = nullptr;  // where the scene's controllers are
  eng::GameObject* character = nullptr;
  eng::GameObject* characterCamera = nullptr;
  eng::GameObject* switchButton = nullptr;    // first person / character
  eng::GameObject* onFootControls = nullptr;  // hidden while driving
  kit::Minimap* minimap = nullptr;
  CharacterSwitcher* switcher = nullptr;
  SafariController* safari = nullptr;  // its vehicles and levels
  const SavannaMap* map = nullptr;
};

void build_driving(eng::Scene& scene, const DrivingScene& d);

// The character's states: on foot, and the two door sequences ("Drive
// Car", "Drive Bike" with "CarStatus"/"DriveCar", "BikeStatus"/"DriveBike"),
// each step of which plays its state through once (a second a step). The
// garage's driver figures walk in by the same.
std::shared_ptr<const eng::AnimatorController> character_controller();

}  // namespace content
