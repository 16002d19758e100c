// How the vehicles drive, as data: vehicles.json lists each vehicle by name
// ("Jeep", "QuadBike") with the numbers of kit::VehicleTuning that differ
// from its defaults, under the tuning's own field names:
//
//   {"vehicles": [
//     {"name": "Jeep", "mass": 1600, "centerOfMass": [0, -0.25, 0.1],
//      "torqueCurve": [[1000, 300], [3000, 380], [5500, 300]],
//      "gearRatios": [3.8, 2.2, 1.5, 1.1, 0.85], "fuel": 100}
//   ]}
//
// A vehicle with an unknown field, a value of the wrong kind or a number
// outside its field's range (field_ranges()) is refused with an error naming
// the file, the vehicle and the field; the others load. One exception: a
// hand-edited "fuel" below 0 or above 100 is clamped into the tank, with a
// warning in the log, since a full or an empty tank is what was meant. A file
// that cannot be read or parsed gives one error and no vehicles.
//
// What the garage sells rides along, as for the weapons: "unlock" ("free",
// "coins" or "video"; free when left out) and, for one sold for coins, its
// "price" (a whole number of coins, 1 to 1000000). A price on a vehicle not
// sold for coins, or a coin vehicle without one, is refused.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "content/data/unlock.h"
#include "kits/vehicle/vehicle_controller.h"

namespace content::vehicles {

using Unlock = content::Unlock;

struct VehicleRecord {
  std::string name;
  kit::VehicleTuning tuning;
  Unlock unlock = Unlock::Free;
  float price = 0.0f;  // coins, for Unlock::Coins
};

struct LoadResult {
  std::vector<VehicleRecord> vehicles;  // in file order, refused ones left out
  std::vector<std::string> errors;
  bool ok() const { return errors.empty(); }
  const VehicleRecord* find(std::string_view name) const;
};

LoadResult load(const std::filesystem::path& file);
// The same from a file's text; `source` names it in errors.
LoadResult parse(std::string_view text, std::string_view source = "vehicles.json");

// Where the shipped tuning is: $LONGSHOT_DATA_DIR/vehicles/vehicles.json,
// then <executable dir>/../share/longshot/vehicles/vehicles.json, then the
// source tree; the first that exists.
std::filesystem::path default_vehicles_file();

// The fields a vehicle may set and the values each takes (bounds included).
struct FieldRange {
  std::string_view name;
  double min;
  double max;
  std::string_view meaning;
};
std::vector<FieldRange> field_ranges();

}  // namespace content::vehicles
