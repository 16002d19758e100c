// The car-controller package's vehicle controller: engine, gears, brakes,
// steering and fuel on top of the engine's ray-cast vehicle (a Rigidbody, a
// VehicleBody and WheelColliders on the same object and below it).
//
//   auto& car = jeep.add_component<kit::VehicleController>();
//   car.tuning = record.tuning;        // numbers from content/vehicles
//   car.axleInfos = {{&fl, &fr, false, true}, {&rl, &rr, true, false}};
//   car.controlEnabled = true;         // the player sits in it
//   jeep.send_message("StartEngine");
//
// While `controlEnabled` is clear the vehicle takes no input at all: the
// throttle is shut and the hand brake is on, so a parked jeep stays where it
// was left, even on a slope. While it is set, the controller reads the
// keyboard and pad through the engine's "Vertical" and "Horizontal" axes
// (W/S/A/D, the arrows, the left stick), the pad's right and left triggers
// as gas and brake, Space or the pad's B as the hand brake, and its
// own on-screen pedals and steering wheel (touchThrottle, touchSteer,
// touchBrake). Derived controllers (the vehicle kit's car and bike) read
// their own inputs instead.
//
// The gearbox is automatic: from a stop, throttle back engages reverse and
// throttle forward the first gear; while rolling, the other pedal brakes.
// The engine runs after "StartEngine" (or the first touch of the throttle
// with fuel in the tank) and burns fuel while it runs; an empty tank stops it
// and it stays stopped until there is fuel again. A vehicle left on its roof
// or side for tuning.flipResetSeconds is put back on its wheels.
#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/input/input_frame.h"
#include "engine/physics/vehicle.h"

namespace eng {
class Rigidbody;
}

namespace kit {

// The numbers that make a vehicle feel the way it does. content/vehicles
// loads them from vehicles.json; the defaults are a plain small car.
struct VehicleTuning {
  // Chassis.
  float mass = 1200.0f;                       // kg
  glm::vec3 centerOfMass{0.0f, -0.3f, 0.0f};  // metres from the object's origin
  float drag = 0.02f;                         // per second
  float angularDrag = 0.6f;                   // per second
  float downforce = 1.5f;                     // newtons per (m/s)^2 while on its wheels
  // Engine: torque in N·m at engine revs, read between the points.
  float idleRpm = 900.0f;
  float maxRpm = 6000.0f;
  std::vector<glm::vec2> torqueCurve{{1000.0f, 180.0f}, {3500.0f, 220.0f}, {6000.0f, 170.0f}};
  // Gearbox: forward ratios from first gear up, reverse, the final drive.
  std::vector<float> gearRatios{3.5f, 2.1f, 1.4f, 1.0f, 0.8f};
  float reverseRatio = 3.3f;
  float finalDrive = 4.0f;
  float shiftUpRpm = 5200.0f;
  float shiftDownRpm = 2000.0f;
  float shiftSeconds = 0.3f;     // no drive while a gear changes
  float maxSpeed = 30.0f;        // m/s forward, the governor
  float maxReverseSpeed = 6.0f;  // m/s
  // Wheels and suspension (the WheelColliders get these).
  float wheelRadius = 0.4f;
  float suspensionDistance = 0.3f;
  float suspensionStiffness = 30.0f;  // per kg of chassis
  float dampingCompression = 4.4f;
  float dampingRelaxation = 2.3f;
  float grip = 1.8f;  // friction slip
  float rollInfluence = 0.1f;
  // Steering: lock at a standstill, how much of it is left at top speed,
  // and how fast the wheels turn toward it.
  float maxSteerAngle = 32.0f;
  float highSpeedSteer = 0.35f;
  float steerSpeed = 140.0f;  // degrees per second
  // Brakes, per wheel.
  float maxBrakeTorque = 2500.0f;  // N·m, the service and hand brake
  float engineBraking = 60.0f;     // N·m per driven wheel with the throttle shut
  bool awd = false;
  bool abs = true;
  // Fuel: the tank's level at the start (0..100) and what the engine burns.
  float fuel = 100.0f;
  float fuelPerSecondIdle = 0.05f;
  float fuelPerSecondFullThrottle = 0.5f;
  float flipResetSeconds = 3.0f;
  // How far a bike's body leans into a turn at speed (degrees); 0 for cars.
  float leanAngle = 0.0f;
};

// One axle: its two wheels, whether the engine drives it and whether it steers.
struct AxleInfo {
  eng::Ref<eng::WheelCollider> leftWheel, rightWheel;
  bool motor = false;
  bool steering = false;
};

class VehicleController : public eng::Component {
 public:
  // The transmission's gears: 0 reverse, 1 neutral, 2 and up the forward
  // gears 1, 2, ...
  static constexpr int kReverse = 0, kNeutral = 1, kFirst = 2;

  struct EngineState {
    float currentRpm = 0.0f;
    bool running = false;
  };
  struct Transmission {
    int gear = kNeutral;
  };

  VehicleTuning tuning;
  std::vector<AxleInfo> axleInfos;

  // The player drives it: input is read and the hand brake comes off.
  bool controlEnabled = false;
  // 0..100; refuelling is capped at 100 by whoever adds it.
  float fuel = 100.0f;
  // 1 while moving forward, -1 while moving backward, 0 standing.
  int direction = 0;
  // Steering asked for this step, -1 (left) .. 1 (right).
  float steerInput = 0.0f;
  // Throttle asked for this step, -1 (back) .. 1.
  float throttleInput = 0.0f;

  // Settings: the keys that get in and out and that change the camera.
  eng::Key enterExitKey = eng::Key::F;
  eng::Key changeCameraKey = eng::Key::C;
  bool EnterExitPressed() const;
  bool ChangeCameraPressed() const;

  // Its own on-screen pedals and steering wheel (VehiclePedals) write these.
  float touchThrottle = 0.0f;  // -1..1
  float touchSteer = 0.0f;     // -1..1
  bool touchBrake = false;

  // Read-outs, in the vehicle kit's names (the dashboard reads them).
  EngineState engine;  // hides Component::engine(); use eng::Component::engine() here
  Transmission transmission;
  // Speed in the kit's units: m/s x 1.2, so that the dashboard's x3 reads km/h.
  float speed = 0.0f;
  bool awd = false;
  bool abs = true;
  bool brake = false;  // the hand brake is on
  float brakeTorque = 0.0f;
  float maxBrakeTorque = 2500.0f;
  // Seconds it has lain on its roof or side.
  float upsideDownTime() const { return upside_down_; }
  static constexpr float kKitSpeedPerMetre = 1.2f;

  // The "StartEngine" message: the engine runs if there is fuel.
  void StartEngine();
  void StopEngine();
  // Adds fuel (a can), capped at 100; a stopped engine may start again.
  void AddFuel(float amount);

  // Applies `tuning` to the body, the wheels and the read-outs (done when the
  // vehicle wakes and again before its first frame; call it after changing
  // the tuning in play). The tank is filled from the tuning only on waking.
  void ApplyTuning();
  // Forward speed in m/s, negative when reversing.
  float ForwardSpeed() const;

  const eng::MethodTable* methods() const override;

 protected:
  // What the driver asks this step; the base reads the keys, the pad and
  // the on-screen pedals. Only called while controlEnabled.
  struct DriverInput {
    float throttle = 0.0f;  // -1..1
    float steer = 0.0f;     // -1..1
    bool handBrake = false;
  };
  virtual DriverInput ReadInput();
  DriverInput ReadKeysAndPedals() const;
  // Runs after the drive of each physics step.
  virtual void AfterDrive() {}

  void awake() override;
  void start() override;
  void fixed_update() override;

 private:
  void Shift(float forward_speed, float throttle);
  float EngineTorque(float rpm) const;
  void ResetIfOverturned(float dt);

  eng::Rigidbody* body_ = nullptr;
  float steer_angle_ = 0.0f;
  float shift_timer_ = 0.0f;
  float upside_down_ = 0.0f;
  bool warned_empty_ = false;
};

}  // namespace kit
