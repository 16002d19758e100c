#include "kits/vehicle/vehicle_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/physics/rigidbody.h"

namespace kit {

namespace {

constexpr float kGravity = 9.81f;
// Below this forward speed (m/s) the vehicle counts as standing: the
// gearbox may change direction and `direction` reads 0.
constexpr float kStandstill = 0.6f;
// The chassis' up axis below this (about 70 degrees of tilt) is "on its roof or side".
constexpr float kOverturnedUp = 0.35f;

float finite_or(float v, float fallback) {
  return std::isfinite(v) ? v : fallback;
}

}  // namespace

const eng::MethodTable* VehicleController::methods() const {
  static const eng::MethodTable table{
      {"StartEngine", &VehicleController::StartEngine},
      {"StopEngine", &VehicleController::StopEngine},
  };
  return &table;
}

void VehicleController::awake() {
  body_ = game_object().get_component<eng::Rigidbody>();
  fuel = std::clamp(finite_or(tuning.fuel, 0.0f), 0.0f, 100.0f);
  ApplyTuning();
}

void VehicleController::start() {
  // Again: a vehicle added to a running scene wakes before its axles are set.
  ApplyTuning();
}

void VehicleController::ApplyTuning() {
  awd = tuning.awd;
  abs = tuning.abs;
  maxBrakeTorque = tuning.maxBrakeTorque;
  if (!body_) body_ = game_object().get_component<eng::Rigidbody>();
  if (body_) {
    body_->set_mass(tuning.mass);
    body_->set_center_of_mass(tuning.centerOfMass);
    body_->set_drag(tuning.drag);
    body_->set_angular_drag(tuning.angularDrag);
  }
  for (const AxleInfo& axle : axleInfos)
    for (eng::WheelCollider* w : {axle.leftWheel.get(), axle.rightWheel.get()}) {
      if (!w) continue;
      w->radius = tuning.wheelRadius;
      w->suspension_distance = tuning.suspensionDistance;
      w->suspension_stiffness = tuning.suspensionStiffness;
      w->damping_compression = tuning.dampingCompression;
      w->damping_relaxation = tuning.dampingRelaxation;
      w->friction_slip = tuning.grip;
      w->roll_influence = tuning.rollInfluence;
    }
  if (auto* v = game_object().get_component<eng::VehicleBody>()) v->rebuild();
}

void VehicleController::StartEngine() {
  if (fuel <= 0.0f) {
    engine.running = false;
    return;
  }
  engine.running = true;
  warned_empty_ = false;
  if (engine.currentRpm < tuning.idleRpm) engine.currentRpm = tuning.idleRpm;
}

void VehicleController::StopEngine() {
  engine.running = false;
}

void VehicleController::AddFuel(float amount) {
  if (!std::isfinite(amount)) return;
  fuel = std::clamp(fuel + amount, 0.0f, 100.0f);
}

bool VehicleController::EnterExitPressed() const {
  return eng::Component::engine().input().key_down(enterExitKey);
}

bool VehicleController::ChangeCameraPressed() const {
  return eng::Component::engine().input().key_down(changeCameraKey);
}

float VehicleController::ForwardSpeed() const {
  return body_ ? glm::dot(body_->velocity(), transform().forward()) : 0.0f;
}

VehicleController::DriverInput VehicleController::ReadKeysAndPedals() const {
  const eng::Input& in = eng::Component::engine().input();
  DriverInput d;
  d.throttle = in.axis("Vertical") + in.pad_axis(eng::PadAxis::RightTrigger) -
               in.pad_axis(eng::PadAxis::LeftTrigger) + touchThrottle;
  d.steer = in.axis("Horizontal") + touchSteer;
  d.handBrake = in.key(eng::Key::Space) || in.pad_button(eng::PadButton::B) || touchBrake;
  return d;
}

VehicleController::DriverInput VehicleController::ReadInput() {
  return ReadKeysAndPedals();
}

float VehicleController::EngineTorque(float rpm) const {
  const auto& c = tuning.torqueCurve;
  if (c.empty()) return 0.0f;
  if (rpm <= c.front().x) return c.front().y;
  for (size_t i = 1; i < c.size(); ++i)
    if (rpm <= c[i].x) {
      float t = (rpm - c[i - 1].x) / std::max(c[i].x - c[i - 1].x, 1.0f);
      return c[i - 1].y + (c[i].y - c[i - 1].y) * t;
    }
  return c.back().y;
}

void VehicleController::Shift(float forward_speed, float throttle) {
  int& gear = transmission.gear;
  const int top = kFirst + static_cast<int>(tuning.gearRatios.size()) - 1;
  const bool standing = std::fabs(forward_speed) < kStandstill;
  // Drive goes in from neutral at once (its torque holds a roll back), and
  // from reverse once the car stands or already rolls forward; reverse goes
  // in the same way from the other side.
  if (throttle > 0.05f &&
      (gear == kNeutral || (gear == kReverse && (standing || forward_speed > 0.0f)))) {
    gear = kFirst;
  } else if (throttle < -0.05f && gear != kReverse && (standing || forward_speed < 0.0f)) {
    gear = kReverse;
  } else if (gear >= kFirst && shift_timer_ <= 0.0f) {
    if (engine.currentRpm > tuning.shiftUpRpm && gear < top) {
      ++gear;
      shift_timer_ = tuning.shiftSeconds;
    } else if (engine.currentRpm < tuning.shiftDownRpm && gear > kFirst) {
      --gear;
      shift_timer_ = tuning.shiftSeconds;
    }
  }
  gear = std::clamp(gear, kReverse, std::max(top, kFirst));
}

void VehicleController::fixed_update() {
  if (!body_) body_ = game_object().get_component<eng::Rigidbody>();
  const float dt = eng::Component::engine().time().delta_time();
  if (!(dt > 0.0f)) return;
  const float v = ForwardSpeed();
  speed = std::fabs(v) * kKitSpeedPerMetre;
  direction = v > kStandstill ? 1 : v < -kStandstill ? -1 : 0;

  DriverInput in;
  if (controlEnabled) {
    in = ReadInput();
    in.throttle = std::clamp(finite_or(in.throttle, 0.0f), -1.0f, 1.0f);
    in.steer = std::clamp(finite_or(in.steer, 0.0f), -1.0f, 1.0f);
    if (in.throttle > 0.05f && !engine.running) StartEngine();  // turning the key by the pedal
  } else {
    in.handBrake = true;  // parked
  }
  throttleInput = in.throttle;
  steerInput = in.steer;
  brake = in.handBrake;

  shift_timer_ = std::max(0.0f, shift_timer_ - dt);
  Shift(v, in.throttle);
  const int gear = transmission.gear;
  const bool reverse = gear == kReverse;

  // Pedal toward the way the gear drives: power. The other way while rolling: brake.
  const float drive_pedal = reverse ? std::max(0.0f, -in.throttle) : std::max(0.0f, in.throttle);
  const bool against = reverse ? (in.throttle > 0.05f) : (in.throttle < -0.05f && v > kStandstill);
  // With no pedal at a standstill the brakes hold it, so it waits on a slope.
  const bool hold = controlEnabled && std::fabs(in.throttle) <= 0.05f && std::fabs(v) < kStandstill;
  const float service_brake = against ? std::fabs(in.throttle) : hold ? 1.0f : 0.0f;

  // Engine revs follow the driven wheels through the gear; in neutral or
  // while slipping the clutch near a standstill they follow the pedal.
  const float ratio =
      reverse ? tuning.reverseRatio
      : gear >= kFirst && static_cast<size_t>(gear - kFirst) < tuning.gearRatios.size()
          ? tuning.gearRatios[static_cast<size_t>(gear - kFirst)]
          : 0.0f;
  const float wheel_rpm =
      std::fabs(v) / std::max(tuning.wheelRadius, 0.05f) * 60.0f / (2.0f * eng::kPi);
  float target_rpm = wheel_rpm * ratio * tuning.finalDrive;
  const float free_rev = tuning.idleRpm + drive_pedal * (tuning.maxRpm - tuning.idleRpm) * 0.45f;
  if (gear == kNeutral || target_rpm < free_rev * 0.8f)
    target_rpm = std::max(target_rpm, free_rev * 0.8f);
  if (!engine.running) target_rpm = 0.0f;
  target_rpm = std::clamp(target_rpm, 0.0f, tuning.maxRpm);
  engine.currentRpm += (target_rpm - engine.currentRpm) * std::min(1.0f, dt * 8.0f);

  // Torque at the driven wheels.
  float wheel_torque = 0.0f;
  const bool governed = reverse ? -v > tuning.maxReverseSpeed : v > tuning.maxSpeed;
  if (engine.running && drive_pedal > 0.0f && shift_timer_ <= 0.0f && !governed &&
      engine.currentRpm < tuning.maxRpm * 0.995f && ratio > 0.0f)
    wheel_torque = EngineTorque(std::max(engine.currentRpm, tuning.idleRpm)) * drive_pedal * ratio *
                   tuning.finalDrive * 0.9f * (reverse ? -1.0f : 1.0f);

  int driven = 0;
  for (const AxleInfo& a : axleInfos)
    if (a.motor || awd) driven += (a.leftWheel ? 1 : 0) + (a.rightWheel ? 1 : 0);
  const float per_wheel = driven > 0 ? wheel_torque / static_cast<float>(driven) : 0.0f;

  // Steering: less lock the faster it goes, turned toward at steerSpeed.
  const float speed_share = std::clamp(std::fabs(v) / std::max(tuning.maxSpeed, 1.0f), 0.0f, 1.0f);
  const float lock = tuning.maxSteerAngle * (1.0f + (tuning.highSpeedSteer - 1.0f) * speed_share);
  const float want = in.steer * lock;
  const float step = tuning.steerSpeed * dt;
  steer_angle_ += std::clamp(want - steer_angle_, -step, step);

  // Brakes: the hand brake and the service brake at full torque (less with
  // ABS, which keeps the car steerable), engine braking on the driven wheels
  // when the pedal is up.
  brakeTorque = brake ? maxBrakeTorque : 0.0f;
  float wheel_brake = std::max(brakeTorque, service_brake * maxBrakeTorque);
  if (abs && wheel_brake > 0.0f && std::fabs(v) > 3.0f) {
    // ABS keeps each wheel just short of locking: past what its share of
    // the weight lets the tyre hold, it would slide and the vehicle could
    // spin (a light quad did).
    const float wheels = std::max(1.0f, static_cast<float>(2 * axleInfos.size()));
    const float grip_torque = tuning.grip * tuning.mass * kGravity / wheels * tuning.wheelRadius;
    wheel_brake = std::min(wheel_brake * 0.85f, 0.85f * grip_torque);
  }
  const float coast = engine.running && drive_pedal == 0.0f && !brake ? tuning.engineBraking : 0.0f;

  for (const AxleInfo& a : axleInfos)
    for (eng::WheelCollider* w : {a.leftWheel.get(), a.rightWheel.get()}) {
      if (!w) continue;
      const bool motor = a.motor || awd;
      w->motor_torque = motor ? per_wheel : 0.0f;
      w->steer_angle = a.steering ? steer_angle_ : 0.0f;
      w->brake_torque = std::max(wheel_brake, motor ? coast : 0.0f);
    }

  // Downforce while on the wheels keeps it from hopping off every bump.
  if (body_ && !body_->is_kinematic()) {
    bool grounded = false;
    for (const AxleInfo& a : axleInfos)
      for (eng::WheelCollider* w : {a.leftWheel.get(), a.rightWheel.get()})
        grounded = grounded || (w && w->is_grounded());
    if (grounded && tuning.downforce > 0.0f)
      body_->add_force(-transform().up() * (tuning.downforce * v * v));
  }

  // Fuel.
  if (engine.running) {
    fuel -= (tuning.fuelPerSecondIdle + tuning.fuelPerSecondFullThrottle * drive_pedal) * dt;
    if (fuel <= 0.0f) {
      fuel = 0.0f;
      engine.running = false;
      if (!warned_empty_) eng::log::info("{}: out of fuel, the engine stops", game_object().name());
      warned_empty_ = true;
    }
  }

  ResetIfOverturned(dt);
  AfterDrive();
}

void VehicleController::ResetIfOverturned(float dt) {
  if (!body_ || body_->is_kinematic()) {
    upside_down_ = 0.0f;
    return;
  }
  eng::Transform& t = transform();
  const bool over = t.up().y < kOverturnedUp && body_->speed() < 3.0f;
  upside_down_ = over ? upside_down_ + dt : 0.0f;
  if (upside_down_ < std::max(tuning.flipResetSeconds, 0.1f)) return;
  // Back on its wheels, facing the way it faced, a little above where it lay.
  glm::vec3 fwd = t.forward();
  fwd.y = 0.0f;
  if (glm::length(fwd) < 1e-3f) fwd = glm::vec3(0.0f, 0.0f, 1.0f);
  const float yaw = std::atan2(fwd.x, fwd.z) / eng::kDeg2Rad;
  t.set_pose(t.position() + glm::vec3(0.0f, 1.5f, 0.0f), eng::quat_from_euler({0.0f, yaw, 0.0f}));
  body_->set_velocity(glm::vec3(0.0f));
  body_->set_angular_velocity(glm::vec3(0.0f));
  upside_down_ = 0.0f;
  eng::log::info("{}: was on its roof, put back on its wheels", game_object().name());
}

}  // namespace kit
