// The driver at the jeep's wheel: the seated figure on the "Seat", his hands
// on the "SteeringWheel" through IK, and the wheel turned with the steering.
//
// Under the wheel (so they turn with it): "RightHandTarget" and
// "LeftHandTarget", where the hands hold now, and the grip points
// "RightGrip2".."RightGrip5", "LeftGrip2".."LeftGrip5" round the rim that a
// hand goes to when a big turn makes it let go and take hold again. Under
// the seat: "RightElbowHint", "LeftElbowHint", out and down from the elbows.
//
// From then on the wheel's turn is the hands' wheel control's
// (HandAnimatorControl, on the wheel), not the car controller's: ten
// degrees of wheel to one of steer, smoothed, as the hands expect. The
// front wheels stay the car controller's, steered by its tuning.
#pragma once

#include <cstdint>

#include "content/scenes/vehicle_build.h"

class HandAnimatorControl;
class hands;

namespace content {

namespace art {
class DriverFigure;
}

struct DriverSeat {
  eng::GameObject* driver = nullptr;  // "Driver", under "Seat"
  art::DriverFigure* figure = nullptr;
  hands* grip = nullptr;
  HandAnimatorControl* wheel = nullptr;
};

// Seats a driver in a jeep from build_vehicle. Returns an empty record for
// a vehicle without a "Seat" and a "SteeringWheel" (the quad's rider is the
// character himself).
DriverSeat seat_driver(eng::Scene& scene, const BuiltVehicle& vehicle, uint32_t seed = 1);

// The rim's radius of the jeep's wheel, metres.
inline constexpr float kSteeringRimRadius = 0.19f;

}  // namespace content
