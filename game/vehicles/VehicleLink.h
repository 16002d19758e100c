// What the game's driving components need of the car-controller package's
// controller on a vehicle, in one place: its control flag (the vehicle
// ignores input while clear), its fuel level and its door sounds.
#pragma once

#include <memory>

namespace eng {
class AudioClip;
class GameObject;
}  // namespace eng

namespace vehicle_link {

void SetControlled(eng::GameObject& vehicle, bool on);
bool Controlled(const eng::GameObject& vehicle);
// 0..100; -1 for a vehicle without a controller.
float Fuel(const eng::GameObject& vehicle);
void SetFuel(eng::GameObject& vehicle, float level);
// The vehicle's door sounds (none when it has none).
std::shared_ptr<const eng::AudioClip> DoorSound(const eng::GameObject& vehicle, bool opening);

}  // namespace vehicle_link
