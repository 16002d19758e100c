// The garage "Garage" (build index 6): the vehicles the player can hunt
// in, one at a time on a lit showroom floor, each with its driver walking
// up to it and getting in, its name, and its store item (the jeep is free,
// the quad bike sold for coins; prices in vehicles.json): a lock and the
// price on a vehicle not yet owned, play on one that is. Arrows page
// through them (next wraps round), play goes on to the weapons
// ("CarChooseScene") with the choice stored, back returns to the level
// selection, and the free and career buttons open "Levels". The dressing
// (paint, skins, the colour help) is garage_dressing's.
#pragma once

#include <string>
#include <vector>

#include "content/scenes/vehicle_build.h"
#include "content/vehicles/vehicle_table.h"

namespace eng {
class PrefsStore;
class Scene;
}  // namespace eng

namespace content {

// The vehicles a hunt can be driven in, in the order "SelectedVehicle"
// counts them: the garage shows them and "GamePlay" builds them in it.
const std::vector<VehicleKind>& player_vehicle_kinds();

// The object name of a vehicle's store item: "Vehicle_" and its name
// ("Vehicle_Jeep", "Vehicle_QuadBike"), so its stored unlock never changes.
std::string vehicle_item_name(VehicleKind kind);

// How the shipped vehicles.json sells `kind` (free when it says nothing).
struct VehicleShop {
  vehicles::Unlock unlock = vehicles::Unlock::Free;
  float price = 0.0f;
};
VehicleShop shipped_shop(VehicleKind kind);

// Whether the store says the player owns the vehicle.
bool vehicle_unlocked(VehicleKind kind, const eng::PrefsStore& prefs);

void build_garage(eng::Scene& scene);

}  // namespace content
