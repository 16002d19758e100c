// The hub of the hunt's on-screen driving buttons. Its statics are the
// vehicle kit's touch inputs (kit::VehicleTouchInputs): GameControl::accelFwd
// and the others name the same values the kit's car and bike controllers
// read in touch mode.
#pragma once

#include "engine/core/component.h"
#include "kits/vehicle/vehicle_touch.h"

class GameControl : public eng::Component, public kit::VehicleTouchInputs {
 public:
  static inline GameControl* manager = nullptr;
  // The player has asked to drive (touch mode).
  static inline bool driving = false;
};
