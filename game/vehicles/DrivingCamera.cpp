/*
 * Cycles the driving camera through the views a vehicle offers. ChangeCamera, called by key or by
 * name, just advances cameraSwitchCount; late_update then has SelectView turn the count into a
 * mode, toggle main_camera and swap the car's outer and inner models before place runs.
 * SetPlayerCar looks up the markers on the vehicle that decide which views exist, so it has to run
 * for each new car.
 */
#include "game/vehicles/DrivingCamera.h"

#include "engine/core/engine.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"

namespace {
// Cycling wraps after 5. View 6, the fixed one, is reached only when something sets the count
// directly, and the next ChangeCamera leads from there back to 0.
constexpr int kLastCycledView = 5;
}

// These names are what callers by name have to use, so renaming a method means keeping its string
// here. The table is built once and shared by all instances.
const eng::MethodTable* DrivingCamera::methods() const {
  static const eng::MethodTable table{
      {"ChangeCamera", &DrivingCamera::ChangeCamera},
      {"turnOffAllCameras", &DrivingCamera::turnOffAllCameras},
      {"SetPlayerCar", &DrivingCamera::SetPlayerCar},
      {"playerDied", &DrivingCamera::playerDied},
  };
  return &table;
}

void DrivingCamera::ShowMarker(const eng::Ref<eng::GameObject>& o, bool shown) {
  if (o) o->set_active(shown);
}

void DrivingCamera::ChangeCamera() {
  ++cameraSwitchCount;
  if (cameraSwitchCount > kLastCycledView) cameraSwitchCount = 0;
  fixed_tracking = false;
}

void DrivingCamera::turnOffAllCameras() {
  // Every switch of body comes here, on foot too, with this camera off: the
  // car's outside model must be left in sight, or the jeep stays invisible
  // to a hunter who got out and went on in first person.
  if (innerCam) {
    ShowMarker(innerCam->playerCar, true);
    ShowMarker(innerCam->innerCar, false);
  }
  cameraMode = CameraMode::TPS;
  // SelectView goes by the count and not by cameraMode, so without this reset the next drive would
  // open in the last view used.
  cameraSwitchCount = 0;
  if (thCam) {
    ShowMarker(thCam->playerCar, true);
    ShowMarker(thCam->innerCar, false);
  }
  if (main_camera) main_camera->set_enabled(true);
  mode = kit::FollowMode::Follow;
  extra_distance = 0.0f;
}

// A null car clears all three markers as well, so no view goes on using the models of the previous
// vehicle.
void DrivingCamera::SetPlayerCar(eng::GameObject* car) {
  set_target(car);
  innerCam = car ? car->get_component_in_children<VehicleCameraInner>(true) : nullptr;
  thCam = car ? car->get_component_in_children<VehicleCameraThird>(true) : nullptr;
  tps1Cam = car ? car->get_component_in_children<VehicleCameraTPS>(true) : nullptr;
}

// After the player's death the models and main_camera stay as they were, though SelectView has
// already set the mode.
void DrivingCamera::INNER() {
  if (isPlayerDied) return;
  if (main_camera) main_camera->set_enabled(false);
  if (innerCam) {
    ShowMarker(innerCam->playerCar, false);
    ShowMarker(innerCam->innerCar, true);
  }
  if (thCam) ShowMarker(thCam->innerCar, false);
}

void DrivingCamera::TH() {
  if (main_camera) main_camera->set_enabled(false);
  if (thCam) {
    ShowMarker(thCam->playerCar, false);
    ShowMarker(thCam->innerCar, true);
  }
  if (innerCam) ShowMarker(innerCam->innerCar, false);
}

void DrivingCamera::OutsideView() {
  if (main_camera) main_camera->set_enabled(true);
  // Either marker may be missing; its entry is then a null pointer, which the loop skips.
  for (auto* marker :
       {innerCam ? &innerCam->playerCar : nullptr, thCam ? &thCam->playerCar : nullptr})
    if (marker) ShowMarker(*marker, true);
  for (auto* marker :
       {innerCam ? &innerCam->innerCar : nullptr, thCam ? &thCam->innerCar : nullptr})
    if (marker) ShowMarker(*marker, false);
}

void DrivingCamera::SelectView() {
  // Every view but the chase one needs a marker; at most one round of skips.
  for (int tries = 0; tries <= kLastCycledView + 1; ++tries) {
    switch (cameraSwitchCount) {
      case 0:
        cameraMode = CameraMode::TPS, mode = kit::FollowMode::Follow, extra_distance = 0.0f;
        return OutsideView();
      case 1:
        if (!tps1Cam) break;
        cameraMode = CameraMode::TPS1, mode = kit::FollowMode::Follow;
        extra_distance = tps1Cam->distance;
        return OutsideView();
      case 2:
        if (!innerCam) break;
        cameraMode = CameraMode::INNER, mode = kit::FollowMode::Inside;
        return INNER();
      case 3:
        if (!hood_camera) break;
        cameraMode = CameraMode::FPS, mode = kit::FollowMode::Hood;
        return OutsideView();
      case 4:
        if (!thCam) break;
        cameraMode = CameraMode::TH, mode = kit::FollowMode::Inside;
        return TH();
      case 5:
        if (!wheel_camera) break;
        cameraMode = CameraMode::WHEEL, mode = kit::FollowMode::Wheel;
        return OutsideView();
      case 6:
        if (!fixed_camera) break;
        cameraMode = CameraMode::FIXED, mode = kit::FollowMode::Fixed;
        return OutsideView();
      default:
        break;
    }
    ChangeCamera();
  }
}

void DrivingCamera::late_update() {
  if (!target) return;
  // Read before SelectView, so the new view shows in the same frame. Without a target the key does
  // nothing.
  if (engine().input().key_down(kChangeCameraKey)) ChangeCamera();
  if (target_body && target->active_in_hierarchy()) SelectView();
  place(engine().time().delta_time(), !placed_);
}
