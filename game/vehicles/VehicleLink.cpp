/*
 * Wraps access to a vehicle's controller and sounds so that callers need only the game object. The
 * control and fuel functions go through one lookup and cope with a vehicle that has no controller:
 * setters do nothing, getters give false or -1.
 */
#include "game/vehicles/VehicleLink.h"

#include <algorithm>

#include "engine/audio/audio_clip.h"
#include "engine/core/game_object.h"
#include "game/vehicles/VehicleSounds.h"
#include "kits/vehicle/vehicle_controller.h"

namespace vehicle_link {

namespace {
kit::VehicleController* Controller(const eng::GameObject& vehicle) {
  return vehicle.get_component<kit::VehicleController>();
}
}  // namespace

void SetControlled(eng::GameObject& vehicle, bool on) {
  if (auto* c = Controller(vehicle)) c->controlEnabled = on;
}

bool Controlled(const eng::GameObject& vehicle) {
  auto* c = Controller(vehicle);
  return c && c->controlEnabled;
}

float Fuel(const eng::GameObject& vehicle) {
  auto* c = Controller(vehicle);
  return c ? c->fuel : -1.0f;
}

// The level is absolute but the controller takes a difference: at 40, a request for 120 is held to
// 100 and adds 60.
void SetFuel(eng::GameObject& vehicle, float level) {
  // Through the package's own refuelling, so a stopped engine may start again.
  if (auto* c = Controller(vehicle)) c->AddFuel(std::clamp(level, 0.0f, 100.0f) - c->fuel);
}

// The sounds component may sit on a child of the vehicle, whereas the controller is looked up on
// the vehicle itself.
std::shared_ptr<const eng::AudioClip> DoorSound(const eng::GameObject& vehicle, bool opening) {
  auto* sounds = vehicle.get_component_in_children<VehicleSounds>(true);
  if (!sounds) return nullptr;
  return opening ? sounds->doorOpenSound : sounds->doorCloseSound;
}

}  // namespace vehicle_link
