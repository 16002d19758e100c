// The vehicle kit's car and quad-bike controllers, on the car-controller
// package's drive (VehicleController: engine, gears, brakes, fuel). What the
// kit adds is its input records and read-outs under the kit's own names:
//
//   InputMode_val  mobile (0): the on-screen buttons' statics
//                  (VehicleTouchInputs, which the game's GameControl owns)
//                  feed `inputs`; keyboard (1): the keys do, through
//                  inputsMain
//   inputs         xAxis steering -1..1, yAxis throttle -1..1, direction
//   Steer_Val      the steering the car uses (inputs.xAxis after clamping)
//   lights         the rear lights; lightingMain sets them each step
//   wheels         one WheelInfo per wheel: collider, visual, torque, slip
//
// Every physics step the car runs inputsMain(*this) and lightingMain(*this)
// (the game's Inputs and Lighting records set them; without them the car
// reads the keys itself and leaves its lights alone), drives, then fills the
// WheelInfo records. Every frame the wheel visuals take their colliders'
// pose.
//
// The bike is the same with a body that leans into turns (`leanBody` rolls
// by up to tuning.leanAngle, more the faster it goes) and no lights.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/object.h"
#include "engine/render/light.h"
#include "kits/vehicle/vehicle_controller.h"

namespace kit {

enum class InputMode { mobile = 0, keyboard = 1 };

struct Inputs {
  float xAxis = 0.0f;      // steering, -1..1
  float yAxis = 0.0f;      // throttle, -1..1
  float direction = 0.0f;  // 1 forward, -1 backward, 0 idle
};

struct Lighting {
  eng::Ref<eng::Light> rearLeft, rearRight;
};

struct WheelInfo {
  eng::Ref<eng::WheelCollider> collider;
  eng::Ref<eng::GameObject> visual;  // the wheel's model
  float torque = 0.0f;
  float brakeTorque = 0.0f;
  bool slip = false;  // skidding or spinning: the tyre squeals
};

class CarController : public VehicleController {
 public:
  InputMode InputMode_val = InputMode::keyboard;
  float Steer_Val = 0.0f;
  Inputs inputs;
  Lighting lights;
  std::vector<WheelInfo> wheels;
  std::function<void(CarController&)> inputsMain;
  std::function<void(CarController&)> lightingMain;

  // The steering wheel (or handlebar) turns about `steeringAxis` (its local
  // frame) by Steer_Val x steeringWheelLock degrees, right turns clockwise.
  eng::Ref<eng::GameObject> steeringWheel;
  glm::vec3 steeringAxis{0.0f, 1.0f, 0.0f};
  float steeringWheelLock = 540.0f;

  // A wheel slips when its tread and the ground differ by more than this (m/s).
  float slipSpeed = 2.5f;
  // How many wheels slipped in the last step.
  int SlippingWheels() const;

 protected:
  DriverInput ReadInput() override;
  void AfterDrive() override;
  void update() override;

  // The statics the on-screen driving buttons write, taken in mobile mode.
  void ReadTouchStatics();
};

class BikeController : public CarController {
 public:
  eng::Ref<eng::GameObject> leanBody;  // the visible body that leans
  float LeanAngle() const { return lean_; }

 protected:
  void update() override;

 private:
  float lean_ = 0.0f;
};

}  // namespace kit
