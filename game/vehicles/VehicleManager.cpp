/*
 * Passes input values, unscaled and unclamped, to one car and toggles between two cameras. The
 * method table makes the handlers callable by name.
 */
#include "game/vehicles/VehicleManager.h"

#include "kits/vehicle/car_controller.h"

const eng::MethodTable* VehicleManager::methods() const {
  static const eng::MethodTable table{
      {"Acc_Input", &VehicleManager::Acc_Input},
      {"Steer_Input", &VehicleManager::Steer_Input},
      {"Brake_Input", &VehicleManager::Brake_Input},
      {"ChangeCam", &VehicleManager::ChangeCam},
  };
  return &table;
}

// The choice is made once, here; a car activated later is not picked up, and the earlier one goes
// on receiving the input.
void VehicleManager::awake() {
  for (const auto& car : car_Controller)
    if (car && car->game_object().active_in_hierarchy()) ActiveCar_ = car;
}

void VehicleManager::Acc_Input(float val) {
  if (ActiveCar_) ActiveCar_->inputs.yAxis = val;
}

void VehicleManager::Steer_Input(float val) {
  if (ActiveCar_) ActiveCar_->inputs.xAxis = val;
}

void VehicleManager::ChangeCam() {
  InnerCam_ = !InnerCam_;
  if (cam1) cam1->set_active(!InnerCam_);
  if (cam2) cam2->set_active(InnerCam_);
}
