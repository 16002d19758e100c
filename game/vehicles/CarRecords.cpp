/*
 * Fills the car's input and light state from the player's devices, through two free functions that
 * UseCarRecords installs on the controller. InputsMain writes the brake flag that LightingMain
 * reads, so the rear lamps follow the brake as well as the gear.
 */
#include "game/vehicles/CarRecords.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/input/input.h"

void InputsMain(kit::CarController& car) {
  Inputs& in = car.inputs;
  const eng::Input& keys = car.eng::Component::engine().input();
  if (car.InputMode_val == kit::InputMode::keyboard) {
    // The pad's triggers are its pedals.
    in.yAxis = keys.axis("Vertical") + keys.pad_axis(eng::PadAxis::RightTrigger) -
               keys.pad_axis(eng::PadAxis::LeftTrigger);
    in.xAxis = keys.axis("Horizontal");
  }
  // Key and trigger add up: full throttle on both gives 2.0, cut here to 1.0. Steer_Val and
  // direction are taken afterwards, from the clamped values.
  in.xAxis = std::clamp(in.xAxis, -1.0f, 1.0f);
  in.yAxis = std::clamp(in.yAxis, -1.0f, 1.0f);
  car.Steer_Val = in.xAxis;
  in.direction = in.yAxis > 0.0f ? 1.0f : in.yAxis < 0.0f ? -1.0f : 0.0f;
  if (keys.key(eng::Key::Q)) car.awd = !car.awd;
  if (keys.key(eng::Key::E)) car.abs = !car.abs;
  // Touch mode: the hand brake button counts as Space.
  const bool touchBrake = car.InputMode_val == kit::InputMode::mobile && car.brake;
  if (keys.key(eng::Key::Space) || keys.pad_button(eng::PadButton::B) || touchBrake) {
    car.brake = true;
    car.brakeTorque = car.maxBrakeTorque;
  } else {
    car.brake = false;
    car.brakeTorque = 0.0f;
  }
}

void LightingMain(kit::CarController& car) {
  Lighting& l = car.lights;
  // Both lamps are needed; with one missing, neither is changed.
  if (!l.rearLeft || !l.rearRight) return;
  const float intensity =
      car.transmission.gear <= 0 || car.brake ? kRearLightBright : kRearLightDim;
  l.rearLeft->intensity = intensity;
  l.rearRight->intensity = intensity;
}

void UseCarRecords(kit::CarController& car) {
  car.inputsMain = InputsMain;
  car.lightingMain = LightingMain;
}
