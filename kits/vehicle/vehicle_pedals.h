// The car-controller package's own on-screen driving controls: a steering
// wheel under the left thumb (drag across it to steer), and under the right
// thumb a gas pedal, a brake pedal (which backs the vehicle up once it
// stands, as throttle back does) and a hand brake. They drive `vehicle`
// through its touch inputs, or, unset, whichever vehicle of the scene the
// player is driving (its control enabled).
//
//   auto& pedals = kit::VehiclePedals::create(canvas);  // hidden
//   pedals.game_object().set_active(true);             // while driving
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "kits/player/touch_controls.h"
#include "kits/vehicle/vehicle_controller.h"

namespace kit {

class VehiclePedals : public eng::Component {
 public:
  eng::Ref<VehicleController> vehicle;
  eng::Ref<TouchJoystick> steering;
  eng::Ref<TouchButton> gas, brake, handBrake;

  // Builds the set under `canvas` (a screen canvas), hidden.
  static VehiclePedals& create(eng::GameObject& canvas);
  // The vehicle driven now (null when none).
  VehicleController* Driven();

 protected:
  void update() override;
  void on_disable() override;

 private:
  eng::Ref<VehicleController> driven_;
};

}  // namespace kit
