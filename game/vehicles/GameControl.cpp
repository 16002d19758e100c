/*
 * Moves the player between walking and driving through one shared flag, driving, and one shared
 * countdown, drivingTimer. Getting in and getting out each test the countdown, set the flag,
 * restart the countdown and then bring the minimap and the on-foot controls into line. update runs
 * the countdown down and turns the F key into whichever of the two presses applies.
 */
#include "game/vehicles/GameControl.h"

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "game/common/UtilityFunctions.h"
#include "game/flow/SafariController.h"
#include "game/vehicles/CharacterSwitcher.h"
#include "game/vehicles/DriveVehicle.h"
#include "kits/minimap/minimap.h"
#include "kits/vehicle_camera/follow_camera.h"

const eng::MethodTable* GameControl::methods() const {
  static const eng::MethodTable table{
      {"VehicleAccelForward", &GameControl::VehicleAccelForward},
      {"VehicleAccelBack", &GameControl::VehicleAccelBack},
      {"VehicleSteer", &GameControl::VehicleSteer},
      {"VehicleHandBrake", &GameControl::VehicleHandBrake},
      {"VehicleShift", &GameControl::VehicleShift},
      {"Jumping", &GameControl::Jumping},
      {"GetInVehicle", &GameControl::GetInVehicle},
      {"GetOutVehicle", &GameControl::GetOutVehicle},
      {"CameraSwitch", &GameControl::CameraSwitch},
      {"hideDrivingButton", &GameControl::hideDrivingButton},
  };
  return &table;
}

void GameControl::awake() {
  manager = this;
}

// Clears the pointer only if it is still this hub's, so a hub destroyed late does not wipe out its
// successor.
void GameControl::on_destroy() {
  if (manager == this) manager = nullptr;
}

void GameControl::start() {
  if (SafariController::Instance && SafariController::Instance->currentSelectedVehicle)
    Helper_Obj = UtilityFunctions::FindChildWithTag(
        *SafariController::Instance->currentSelectedVehicle, "DoorHelper");
  driving = false;
  Reset();  // a new hunt starts with the pedals up
}

void GameControl::update() {
  // The floor makes the countdown end at exactly zero, which the != 0.0f tests in GetInVehicle and
  // GetOutVehicle rely on.
  drivingTimer = std::max(0.0f, drivingTimer - engine().time().delta_time());
  // On a keyboard, F presses whichever of the two buttons the player has.
  if (controlMode != ControlMode::touch || !engine().input().key_down(eng::Key::F)) return;
  if (getInVehicle && getInVehicle->active_in_hierarchy())
    GetInVehicle();
  else if (driving)
    GetOutVehicle();
}

// The marker is hidden before its object is switched off and shown only after it is switched on,
// so neither call follows a deactivation made here.
void GameControl::ShowHelper(bool shown) {
  if (!Helper_Obj) return;
  auto* marker = Helper_Obj->get_component<kit::MinimapMarker>();
  if (marker && !shown) marker->hide();
  Helper_Obj->set_active(shown);
  if (marker && shown) marker->show();
}

void GameControl::GetInVehicle() {
  if (drivingTimer != 0.0f) return;
  driving = true;
  drivingTimer = kButtonRest;
  if (Fps_Switching_On_Off) Fps_Switching_On_Off->set_active(false);
  ShowHelper(false);
  if (minimap) minimap->UpdatePlayer_Transform("jeep");
}

void GameControl::CancelGetIn() {
  driving = false;
  drivingTimer = 0.0f;
  if (Fps_Switching_On_Off) Fps_Switching_On_Off->set_active(true);
  ShowHelper(true);
  if (minimap) minimap->UpdatePlayer_Transform("chrt");
}

void GameControl::GetOutVehicle() {
  if (drivingTimer != 0.0f) return;
  // Nowhere to stand (a slope, a bush, trees all round): stay at the wheel.
  if (auto* walker = engine().find_object_of_type<DriveVehicle>())
    if (!walker->CanGetOut()) return;
  driving = false;
  drivingTimer = kButtonRest;
  if (minimap) minimap->UpdatePlayer_Transform("chrt");
  if (CharacterSwitcher::Instance)
    CharacterSwitcher::Instance->characterChanged(PlayerControl::TPS, false);
  start_routine(ShowOnFootControlsLater());
}

eng::Routine GameControl::ShowOnFootControlsLater() {
  // Waits as long as the buttons rest, so the on-foot controls return at about the time a press
  // counts again.
  co_await eng::wait_seconds(kButtonRest);
  if (Fps_Switching_On_Off) Fps_Switching_On_Off->set_active(true);
  ShowHelper(true);
}

void GameControl::CameraSwitch() {
  if (!vehicleCamera) return;
  ++vehicleCamera->view_index;
  if (vehicleCamera->view_index > static_cast<int>(vehicleCamera->views.size()))
    vehicleCamera->view_index = 0;
}

void GameControl::hideDrivingButton() {
  if (getInVehicle) getInVehicle->set_active(false);
}

void GameControl::HideNoticeLater(eng::GameObject& notice, float seconds) {
  start_routine(HideNotice(&notice, seconds));
}

// Holds a Ref of its own through the wait and tests it again afterwards, because the notice may be
// gone by then.
eng::Routine GameControl::HideNotice(eng::Ref<eng::GameObject> notice, float seconds) {
  co_await eng::wait_seconds(seconds);
  if (notice) notice->set_active(false);
}
