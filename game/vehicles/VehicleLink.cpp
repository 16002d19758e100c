#include "game/vehicles/VehicleLink.h"

#include "engine/audio/audio_clip.h"
#include "engine/core/game_object.h"

namespace vehicle_link {

void SetControlled(eng::GameObject&, bool) {}
bool Controlled(const eng::GameObject&) {
  return false;
}
float Fuel(const eng::GameObject&) {
  return -1.0f;
}
void SetFuel(eng::GameObject&, float) {}
std::shared_ptr<const eng::AudioClip> DoorSound(const eng::GameObject&, bool) {
  return nullptr;
}

}  // namespace vehicle_link
