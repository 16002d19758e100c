// The hub of driving's on-screen controls: the get-in and get-out buttons,
// and the touch inputs the vehicle kit's own car and bike controllers read
// (its statics, so a controller needs no link to the scene's hub).
//
// Both buttons ignore presses for 3 s after either was used: a second tap
// while the door still swings must not turn the sequence round. Get-out
// switches the views back to the character at once; the switch button and
// the door marker come back 3 s later, once the character stands outside.
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "kits/vehicle/vehicle_touch.h"

namespace kit {
class Minimap;
class VehicleFollowCamera;
}  // namespace kit

// How the player drives: the keyboard (F at the door) or the on-screen buttons.
enum class ControlMode { simple = 1, touch = 2 };

// Its statics accelFwd, accelBack, steerAmount, shift, brake and jump are
// the vehicle kit's touch inputs (kit::VehicleTouchInputs): the values the
// kit's car and bike controllers read in touch mode.
class GameControl : public eng::Component, public kit::VehicleTouchInputs {
 public:
  static inline GameControl* manager = nullptr;
  // The player has asked to drive (touch mode); cleared before the first frame.
  static inline bool driving = false;

  ControlMode controlMode = ControlMode::simple;
  eng::Ref<eng::GameObject> getInVehicle;          // shown while at a door handle
  eng::Ref<eng::GameObject> Fps_Switching_On_Off;  // hidden while driving
  eng::Ref<eng::GameObject> Fps_Target_Quest;      // set up per scene; unused here
  // The selected vehicle's child tagged "DoorHelper", found before the first frame.
  eng::Ref<eng::GameObject> Helper_Obj;
  eng::Ref<kit::Minimap> minimap;
  eng::Ref<kit::VehicleFollowCamera> vehicleCamera;
  // Seconds before the get-in or get-out button works again.
  float drivingTimer = 0.0f;

  static constexpr float kButtonRest = 3.0f;

  void VehicleAccelForward(float amount) { accelFwd = amount; }
  void VehicleAccelBack(float amount) { accelBack = amount; }
  void VehicleSteer(float amount) { steerAmount = amount; }
  void VehicleHandBrake(bool HBrakeing) { brake = HBrakeing; }
  void VehicleShift(bool Shifting) { shift = Shifting; }
  void Jumping() { jump = true; }
  void GetInVehicle();
  void GetOutVehicle();
  void CameraSwitch();
  void hideDrivingButton();
  // Undoes a get-in the vehicle refused (a door that cannot open): the
  // player is on foot again and may try at once.
  void CancelGetIn();
  // Hides a notice to the player `seconds` from now .
  void HideNoticeLater(eng::GameObject& notice, float seconds);
  static constexpr float kNoticeSeconds = 3.0f;

  const eng::MethodTable* methods() const override;

 protected:
  void awake() override;
  void start() override;
  void update() override;
  void on_destroy() override;

 private:
  eng::Routine ShowOnFootControlsLater();
  eng::Routine HideNotice(eng::Ref<eng::GameObject> notice, float seconds);
  void ShowHelper(bool shown);
};
