// The game's records on the vehicle kit's car controller: the input record
// (keys or the touch buttons into throttle and steering, the Q/E toggles of
// all-wheel drive and ABS, Space as the brake) and the rear lights (bright
// while reversing or braking). The car runs both every physics step once
// UseCarRecords has hooked them in.
#pragma once

#include "kits/vehicle/car_controller.h"

using Inputs = kit::Inputs;
using Lighting = kit::Lighting;
using WheelInfo = kit::WheelInfo;

// Main of Inputs: in keyboard mode yAxis and xAxis come from the "Vertical"
// and "Horizontal" axes (touch mode keeps what the buttons set); both are
// clamped to -1..1, Steer_Val takes xAxis and direction the sign of yAxis.
// Q held flips awd and E held flips abs, every step they are held; Space
// held sets brake with brakeTorque = maxBrakeTorque, else both are cleared.
void InputsMain(kit::CarController& car);
// Main of Lighting: with both rear lights set, 8 while the gear is reverse
// (0) or below or the brake is on, else 4.
void LightingMain(kit::CarController& car);
inline constexpr float kRearLightBright = 8.0f;
inline constexpr float kRearLightDim = 4.0f;

// Hooks both records into the car.
void UseCarRecords(kit::CarController& car);
