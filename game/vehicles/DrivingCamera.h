// The jeep's chase camera with the game's view cycle. The change-camera key
// or button steps a counter through the views below; a view whose marker
// the car lacks is skipped at once, so a car without interior rigs cycles
// through the chase, hood and wheel views only.
//
//   0 TPS     the chase view at its own distance
//   1 TPS1    the chase view, farther back by VehicleCameraTPS::distance
//   2 INNER   inside: the interior rig of VehicleCameraInner draws
//   3 FPS     the hood camera
//   4 TH      the second interior rig (VehicleCameraThird)
//   5 WHEEL   the wheel camera
//   6 FIXED   the fixed camera; reached only by setting the counter
//
// Inside views switch the main camera off and hide the car's outside model;
// every outside view shows it again. The view markers are found among the
// car's children when the car is set.
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "kits/vehicle_camera/follow_camera.h"

class VehicleCameraInner : public eng::Component {
 public:
  eng::Ref<eng::GameObject> playerCar;  // the car's outside model
  eng::Ref<eng::GameObject> innerCar;   // the interior rig, with its own camera
};

class VehicleCameraThird : public eng::Component {
 public:
  eng::Ref<eng::GameObject> playerCar;
  eng::Ref<eng::GameObject> innerCar;
};

class VehicleCameraTPS : public eng::Component {
 public:
  float distance = 3.0f;  // extra distance of the second chase view
};

class DrivingCamera : public kit::VehicleFollowCamera {
 public:
  enum class CameraMode { TPS = 0, FPS = 1, WHEEL = 2, FIXED = 3, INNER = 4, TH = 5, TPS1 = 6 };

  int cameraSwitchCount = 0;
  CameraMode cameraMode = CameraMode::TPS;
  eng::Ref<VehicleCameraInner> innerCam;
  eng::Ref<VehicleCameraThird> thCam;
  eng::Ref<VehicleCameraTPS> tps1Cam;
  bool isPlayerDied = false;

  void ChangeCamera();
  void turnOffAllCameras();
  void SetPlayerCar(eng::GameObject* car);
  void playerDied() { isPlayerDied = true; }
  void INNER();
  void TH();

  const eng::MethodTable* methods() const override;

 protected:
  void late_update() override;
  void change_camera_key() override { ChangeCamera(); }

 private:
  // Picks the view of the counter (skipping those the car lacks).
  void SelectView();
  void OutsideView();
  void ShowMarker(const eng::Ref<eng::GameObject>& o, bool shown);
};
