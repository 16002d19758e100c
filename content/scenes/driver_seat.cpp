#include "content/scenes/driver_seat.h"

#include <cmath>

#include "content/art/driver.h"
#include "engine/anim/two_bone_ik.h"
#include "engine/core/scene.h"
#include "game/vehicles/HandAnimatorControl.h"
#include "game/vehicles/hands.h"

namespace content {

namespace {

using eng::GameObject;
using eng::Vec3;

// The figure sits this far forward of the seat's point: his back against
// the seat's back, his shoulders a forearm and a half from the wheel.
const Vec3 kDriverOnSeat{0.0f, 0.0f, 0.08f};
// Out, down and a little forward of the elbows, from the seat.
const Vec3 kElbowHint{0.6f, 0.15f, 0.2f};

// Clock angles (degrees, as the driver sees the wheel, 0 at the top,
// clockwise) of each hand's rest grip and grip points 2..5; the left hand's
// are the mirror image. Right: at ten past, letting go at four o'clock on a
// right turn to take hold again near the top (grips 2, 3); on a left turn
// it lets go over the top and takes hold again on the right (grips 4, 5).
constexpr float kRightClock[5] = {60.0f, -60.0f, -145.0f, 170.0f, 260.0f};

GameObject& Make(eng::Scene& s, const char* name, GameObject& parent, Vec3 at) {
  GameObject& o = s.create(name, &parent);
  o.transform().set_local_position(at);
  return o;
}

}  // namespace

DriverSeat seat_driver(eng::Scene& s, const BuiltVehicle& vehicle, uint32_t seed) {
  DriverSeat out;
  if (!vehicle.root) return out;
  GameObject* seat = vehicle.root->find_child("Seat");
  GameObject* wheel = vehicle.root->find_child("SteeringWheel");
  if (!seat || !wheel) return out;

  // The wheel's plane, in its own frame: the column toward the driver,
  // twelve o'clock up it, three o'clock to his right.
  Vec3 column{0.0f, 1.0f, 0.0f};
  if (vehicle.controller) {
    if (glm::length(vehicle.controller->steeringAxis) > 1e-4f)
      column = glm::normalize(vehicle.controller->steeringAxis);
    vehicle.controller->steeringWheel = nullptr;  // the hands' wheel control turns it
  }
  const Vec3 down = glm::normalize(glm::cross(column, Vec3(1, 0, 0)));
  const Vec3 right = glm::cross(down, column);
  auto rim = [&](float clock) {
    const float a = clock * eng::kDeg2Rad;
    return (-down * std::cos(a) + right * std::sin(a)) * kSteeringRimRadius;
  };

  auto& control = wheel->add_component<HandAnimatorControl>();
  control.steerWheel = wheel;
  control.steerAxis = column;
  control.car_controller = vehicle.controller;
  out.wheel = &control;

  GameObject& driver = Make(s, "Driver", *seat, kDriverOnSeat);
  driver.add_component<eng::IkGoals>();
  out.figure = &driver.add_component<art::DriverFigure>(seed);
  auto& grip = driver.add_component<hands>();
  grip.Tyre_ = &control;
  out.grip = &grip;
  out.driver = &driver;

  const char* right_names[5] = {"RightHandTarget", "RightGrip2", "RightGrip3", "RightGrip4",
                                "RightGrip5"};
  const char* left_names[5] = {"LeftHandTarget", "LeftGrip2", "LeftGrip3", "LeftGrip4",
                               "LeftGrip5"};
  eng::Ref<GameObject>* right_refs[5] = {&grip.rightIkTarget, &grip.rightIkTarget2,
                                         &grip.rightIkTarget3, &grip.rightIkTarget4,
                                         &grip.rightIkTarget5};
  eng::Ref<GameObject>* left_refs[5] = {&grip.leftIkTarget, &grip.leftIkTarget2,
                                        &grip.leftIkTarget3, &grip.leftIkTarget4,
                                        &grip.leftIkTarget5};
  for (int i = 0; i < 5; ++i) {
    *right_refs[i] = &Make(s, right_names[i], *wheel, rim(kRightClock[i]));
    *left_refs[i] = &Make(s, left_names[i], *wheel, rim(-kRightClock[i]));
  }
  grip.hintRight = &Make(s, "RightElbowHint", *seat, kDriverOnSeat + kElbowHint);
  grip.hintLeft = &Make(s, "LeftElbowHint", *seat,
                        kDriverOnSeat + Vec3(-kElbowHint.x, kElbowHint.y, kElbowHint.z));
  return out;
}

}  // namespace content
