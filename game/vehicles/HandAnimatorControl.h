// Turns the steering wheel with the driver's steering, and the front wheel
// with it: full lock at a standstill narrows to almost nothing at speed,
// and the wheel in the driver's hands follows the steering smoothly, ten
// degrees of wheel to one of the tyre, with a small wobble that grows with
// speed (a rough road in the hands).
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/math/math.h"

namespace eng {
class GameObject;
class Rigidbody;
class WheelCollider;
}  // namespace eng

namespace kit {
class VehicleController;
}

class HandAnimatorControl : public eng::Component {
 public:
  // The front wheel steered here (a quad has one steering axle: either
  // front wheel does, the other follows the kit's own steering).
  eng::Ref<eng::WheelCollider> tyre;
  // The source of the steering input, -1 (full left) .. 1 (full right);
  // without one, steerInput is used as set.
  eng::Ref<kit::VehicleController> car_controller;
  float steerInput = 0.0f;
  // The steering-wheel model, turned about `steerAxis` (its own column).
  eng::Ref<eng::GameObject> steerWheel;
  eng::Vec3 steerAxis{0.0f, 1.0f, 0.0f};
  // Degrees the wheel model is turned by now (read by the hands).
  float steerWheelAngle = 0.0f;
  float steerWheelRotateFactor = 1.0f;
  // Units per second at which the tyre's lock reaches its high-speed value.
  float lowestSpeedAtSteer = 45.0f;
  float lowSpeedSteerAngle = 32.0f;
  float highSpeedSteerAngle = 1.0f;

  // The tyre's steer angle of the last step, degrees.
  float steer_angle() const { return steerAngle_; }
  float speed_kmh() const { return speed; }

 protected:
  void start() override;
  void fixed_update() override;

 private:
  eng::Rigidbody* body() const;

  float speed = 0.0f;  // km/h
  float oldAngle = 0.0f, newAngle = 0.0f, timer = 0.0f;
  float angleChangeTimer = 0.0f;
  float steerwheelOffset = 0.0f;
  float steerAngle_ = 0.0f;
  eng::Quat rot = eng::kQuatIdentity;
};
