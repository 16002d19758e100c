#include "game/vehicles/HandAnimatorControl.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/vehicle.h"
#include "kits/vehicle/vehicle_controller.h"

void HandAnimatorControl::start() {
  // The wheel's own turn at rest, taken before the first step (the scene
  // sets the wheel after adding this): the steering turns it from there.
  // Its local turn: the vehicle may stand anywhere by then.
  if (steerWheel) rot = steerWheel->transform().local_rotation();
}

eng::Rigidbody* HandAnimatorControl::body() const {
  for (eng::GameObject* o = &game_object(); o; o = o->parent())
    if (auto* b = o->get_component<eng::Rigidbody>()) return b;
  return nullptr;
}

void HandAnimatorControl::fixed_update() {
  const float dt = engine().time().delta_time();
  eng::Rigidbody* rb = body();
  speed = rb ? rb->speed() * 3.6f : 0.0f;
  if (!std::isfinite(speed)) speed = 0.0f;

  if (angleChangeTimer < 0.0f) {
    eng::Random& random = engine().random();
    steerwheelOffset = random.range(-0.4f, 0.4f) * speed;
    angleChangeTimer += random.range(0.2f, 1.0f);
  }

  if (car_controller) steerInput = car_controller->steerInput;
  const float input = std::isfinite(steerInput) ? eng::clamp(steerInput, -1.0f, 1.0f) : 0.0f;
  const float share = lowestSpeedAtSteer > 0.0f ? (speed / 3.6f) / lowestSpeedAtSteer : 1.0f;
  steerAngle_ = eng::lerp(lowSpeedSteerAngle, highSpeedSteerAngle, share) * input;
  if (tyre) tyre->steer_angle = steerAngle_;

  timer += dt * steerWheelRotateFactor;
  const float wheel = eng::lerp(oldAngle, steerAngle_ * 10.0f + steerwheelOffset, timer);
  steerWheelAngle = newAngle = oldAngle = wheel;
  timer = 0.0f;

  if (steerWheel)
    steerWheel->transform().set_local_rotation(rot * eng::angle_axis(steerWheelAngle, steerAxis));
  angleChangeTimer -= dt;
}
