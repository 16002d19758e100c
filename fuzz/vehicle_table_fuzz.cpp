// vehicles.json as any bytes: the loader may refuse them, never crash or
// hang, and every vehicle it accepts can be driven: a body with weight,
// wheels with a size, an engine that revs between idle and the limit, gears
// that drive and a tank between empty and full.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "content/vehicles/vehicle_table.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/json_mutator.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::quiet_log();
  using namespace content::vehicles;
  LoadResult out = parse(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const VehicleRecord& record : out.vehicles) {
    if (record.name.empty()) fuzz::fail("a vehicle without a name");
    if (out.find(record.name) == nullptr) fuzz::fail("a loaded vehicle cannot be found by name");
    const kit::VehicleTuning& t = record.tuning;
    for (float f : {t.mass,
                    t.drag,
                    t.angularDrag,
                    t.downforce,
                    t.idleRpm,
                    t.maxRpm,
                    t.reverseRatio,
                    t.finalDrive,
                    t.shiftUpRpm,
                    t.shiftDownRpm,
                    t.shiftSeconds,
                    t.maxSpeed,
                    t.maxReverseSpeed,
                    t.wheelRadius,
                    t.suspensionDistance,
                    t.suspensionStiffness,
                    t.dampingCompression,
                    t.dampingRelaxation,
                    t.grip,
                    t.rollInfluence,
                    t.maxSteerAngle,
                    t.highSpeedSteer,
                    t.steerSpeed,
                    t.maxBrakeTorque,
                    t.engineBraking,
                    t.fuel,
                    t.fuelPerSecondIdle,
                    t.fuelPerSecondFullThrottle,
                    t.flipResetSeconds,
                    t.leanAngle,
                    t.centerOfMass.x,
                    t.centerOfMass.y,
                    t.centerOfMass.z})
      if (!std::isfinite(f)) fuzz::fail("a tuning number that is not a number");
    if (!(t.mass > 0.0f) || !(t.wheelRadius > 0.0f))
      fuzz::fail("a vehicle without weight or wheels");
    if (!(t.idleRpm < t.maxRpm)) fuzz::fail("an engine that idles at its rev limit");
    if (t.gearRatios.empty() || t.torqueCurve.empty()) fuzz::fail("an engine that cannot drive");
    for (float r : t.gearRatios)
      if (!(r > 0.0f) || !std::isfinite(r)) fuzz::fail("a gear that does not drive");
    for (size_t i = 1; i < t.torqueCurve.size(); ++i)
      if (!(t.torqueCurve[i].x > t.torqueCurve[i - 1].x)) fuzz::fail("a torque curve out of order");
    if (!(t.fuel >= 0.0f && t.fuel <= 100.0f)) fuzz::fail("a tank past empty or full");
    // What the garage sells it for: a price only on a coin vehicle, one a
    // wallet can hold.
    if (!(record.price >= 0.0f && record.price <= 1e6f) ||
        (record.unlock == content::vehicles::Unlock::Coins) != (record.price > 0.0f))
      fuzz::fail("a price the garage cannot show");
  }
  for (const auto& error : out.errors)
    if (error.empty()) fuzz::fail("an empty error");
  return 0;
}
