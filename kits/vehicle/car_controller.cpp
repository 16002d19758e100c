/*
 * Turns driver input into throttle, steering and hand brake, then reads the wheels back for slip
 * and visuals. ReadInput() gathers the commands, AfterDrive() refreshes each wheel's torque and
 * slip record, and SlippingWheels() counts from that record. The update() methods only pose
 * things: steering wheel, wheel meshes and, for a bike, the leaning body.
 */
#include "kits/vehicle/car_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/rigidbody.h"
#include "kits/vehicle/vehicle_touch.h"

namespace kit {

void CarController::ReadTouchStatics() {
  inputs.yAxis = VehicleTouchInputs::accelFwd - VehicleTouchInputs::accelBack;
  inputs.xAxis = VehicleTouchInputs::steerAmount;
  brake = VehicleTouchInputs::brake;
}

// Order matters: touch values are stored first so that inputsMain can see or replace them. Without
// that callback, keys overwrite the axes in keyboard mode only, and steering is clamped here.
VehicleController::DriverInput CarController::ReadInput() {
  if (InputMode_val == InputMode::mobile) ReadTouchStatics();
  if (inputsMain) {
    inputsMain(*this);
  } else {
    // No input record: the keys, the pad and the pedals, as the package reads them.
    DriverInput keys = ReadKeysAndPedals();
    if (InputMode_val == InputMode::keyboard) {
      inputs.yAxis = keys.throttle;
      inputs.xAxis = keys.steer;
      brake = keys.handBrake;
    }
    Steer_Val = std::clamp(inputs.xAxis, -1.0f, 1.0f);
  }
  if (lightingMain) lightingMain(*this);
  DriverInput d;
  d.throttle = inputs.yAxis + touchThrottle;
  d.steer = Steer_Val + touchSteer;
  d.handBrake = brake || touchBrake;
  return d;
}

void CarController::AfterDrive() {
  auto* body = game_object().get_component<eng::Rigidbody>();
  const glm::vec3 vel = body ? body->velocity() : glm::vec3(0.0f);
  const float forward = glm::dot(vel, transform().forward());
  const float sideways = std::fabs(glm::dot(vel, transform().right()));
  for (WheelInfo& info : wheels) {
    eng::WheelCollider* w = info.collider.get();
    // A wheel without a collider keeps its earlier record.
    if (!w) continue;
    info.torque = w->motor_torque;
    info.brakeTorque = w->brake_torque;
    // Turns revs per minute into tread speed along the ground: 600 rpm on a 0.35 m radius is about
    // 62.8 rad/s, or 22 m/s.
    const float tread = w->rpm() * 2.0f * eng::kPi / 60.0f * w->radius;
    // Sliding sideways, spinning, or braked hard at speed: the hand brake,
    // or the pedal without ABS (the wheels' spin follows the ground here,
    // so a locked wheel does not show in its revs).
    const bool locked = std::fabs(forward) > slipSpeed &&
                        (brake || (!abs && w->brake_torque >= maxBrakeTorque * 0.99f));
    // A wheel in the air never counts as slipping, however fast it spins.
    info.slip = w->is_grounded() &&
                (std::fabs(tread - forward) > slipSpeed || sideways > slipSpeed || locked);
  }
}

int CarController::SlippingWheels() const {
  return static_cast<int>(
      std::count_if(wheels.begin(), wheels.end(), [](const WheelInfo& w) { return w.slip; }));
}

void CarController::update() {
  // The length check avoids normalizing a zero axis, which would give NaN.
  if (steeringWheel && glm::length(steeringAxis) > 1e-4f)
    steeringWheel->transform().set_local_rotation(
        eng::angle_axis(-steerInput * steeringWheelLock, glm::normalize(steeringAxis)));
  for (WheelInfo& info : wheels)
    if (info.collider && info.visual)
      info.visual->transform().set_pose(info.collider->world_position(),
                                        info.collider->world_rotation());
}

// Lean grows with speed up to 8, so at 4 a full steer leans half of tuning.leanAngle, with the
// sign opposite to the steering.
void BikeController::update() {
  CarController::update();
  const float dt = eng::Component::engine().time().delta_time();
  const float speed_share = std::clamp(std::fabs(ForwardSpeed()) / 8.0f, 0.0f, 1.0f);
  const float target = -steerInput * tuning.leanAngle * speed_share;
  // Closes part of the gap each frame, 10% at 0.02 s. The cap at 1 stops a long frame from
  // overshooting the target.
  lean_ += (target - lean_) * std::min(1.0f, dt * 5.0f);
  if (leanBody) leanBody->transform().set_local_euler_angles({0.0f, 0.0f, lean_});
}

}  // namespace kit
