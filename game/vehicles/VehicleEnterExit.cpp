/*
 * Puts the player in control of a vehicle and watches its surroundings while he drives. GetIn()
 * sets isPlayerIn, and update() then renews the control flag and the dynamic body every frame.
 * Each physics step casts one ray down for the road and one up for tunnel markers, while trigger
 * contacts go to the route map or the fuel tank. The tunnel logic spans several steps through
 * EnterToTunnel, the camera button's state and the saved view, which changeCamera() puts back
 * after a delay.
 */
#include "game/vehicles/VehicleEnterExit.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/math/random.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/button.h"
#include "game/vehicles/DrivingCamera.h"
#include "game/vehicles/Map.h"
#include "game/vehicles/VehicleLink.h"

// --- FuelPickUp -----------------------------------------------------------------

void FuelPickUp::start() {
  // Drawn from a source of its own, seeded by where the can stands: a can
  // must not take a draw from the game's random source, or every animal
  // of the hunt would move differently with the cans of a level.
  const glm::vec3 p = transform().position();
  // The raw bits of the position form the seed, so a can at the same spot is worth the same on
  // every run.
  uint32_t bits[3];
  std::memcpy(bits, &p, sizeof bits);
  eng::Random draw(0xf0e1u ^ bits[0] * 73856093u ^ bits[1] * 19349663u ^ bits[2] * 83492791u);
  fuel = draw.range(10, 50);
}

// --- VehicleEnterExit -------------------------------------------------------------

const eng::MethodTable* VehicleEnterExit::methods() const {
  static const eng::MethodTable table{
      {"GetIn", &VehicleEnterExit::GetIn},
      {"Act", &VehicleEnterExit::Act},
      {"changeCamera", &VehicleEnterExit::changeCamera},
  };
  return &table;
}

void VehicleEnterExit::awake() {
  if (!carController) carController = &game_object();
  rb = game_object().get_component<eng::Rigidbody>();
}

void VehicleEnterExit::start() {
  started_ = true;
  GetIn();
}

// Each time the player takes the wheel again (the first time start() does it).
void VehicleEnterExit::on_enable() {
  // An enable that comes before start() finds started_ still false, so GetIn() does not run twice
  // at the beginning.
  if (started_) GetIn();
}

// isPlayerIn is left set, so after a later enable update() makes the body dynamic again.
void VehicleEnterExit::on_disable() {
  if (rb) rb->set_is_kinematic(true);
}

void VehicleEnterExit::GetIn() {
  if (!game_object().active_in_hierarchy()) return;
  isPlayerIn = true;
  if (carCamera) {
    carCamera->cameraSwitchCount = 10;
    carCamera->ChangeCamera();  // wraps to the chase view
    carCamera->SetPlayerCar(&game_object());
  }
  if (carController) vehicle_link::SetControlled(*carController, true);
  game_object().send_message("StartEngine", {}, eng::MessageOptions::DontRequireReceiver);
  eng::log::info("I am in Car");
}

void VehicleEnterExit::update() {
  // F clears opened only once the wait in Act() is over. With waitTime 1, a press at 0.5 s does
  // nothing and one at 1.2 s lets Act() run again.
  if (engine().input().key_down(eng::Key::F) && opened && !temp) opened = temp = false;
  if (!carController) return;
  if (isPlayerIn) {
    // Written every frame, so a change made to the flag elsewhere does not last; to take control
    // away, clear isPlayerIn.
    vehicle_link::SetControlled(*carController, true);
    if (rb) rb->set_is_kinematic(false);
  } else {
    vehicle_link::SetControlled(*carController, false);
  }
}

void VehicleEnterExit::fixed_update() {
  auto* world = engine().find_service<eng::PhysicsWorld>();
  if (!world) return;
  const glm::vec3 from = transform().position();
  eng::GameObject& me = game_object().root();
  // Gives the first hit that does not belong to this vehicle's own root, since both rays start
  // inside the vehicle and can meet its own colliders. Triggers are ignored.
  auto first_other = [&](glm::vec3 dir) -> eng::GameObject* {
    for (const eng::RaycastHit& hit :
         world->raycast_all(from, dir, eng::kInfinity, eng::kAllLayers, eng::QueryTriggers::Ignore))
      if (hit.root != &me) return hit.game_object;
    return nullptr;
  };
  // With nothing below, onTrack and the map's copy keep their last values.
  if (eng::GameObject* below = first_other(eng::kVecDown)) {
    onTrack = below->compare_tag("Road");
    if (map) map->onTrack = onTrack;
  }
  eng::GameObject* above = first_other(eng::kVecUp);
  if (!above || !carCamera) return;
  const bool button = !cameraButton || cameraButton->interactable;
  // The vehicle is under the roof for many steps. Clearing EnterToTunnel makes only the first one
  // save the view; a later one would save the inside view over it.
  if (above->compare_tag("Tunnel") && EnterToTunnel && button) {
    privousCamera = carCamera->cameraSwitchCount;
    carCamera->cameraSwitchCount = 2;  // the inside view
    if (cameraButton) cameraButton->interactable = false;
    EnterToTunnel = false;
  } else if (above->compare_tag("TunnelEnd") && !EnterToTunnel && !button) {
    // EnterToTunnel is set at once, so the next step under the same marker does not start a second
    // routine. The button stays locked until the routine ends, which also holds off a new tunnel
    // entry before the view is restored.
    start_routine(changeCamera());
    EnterToTunnel = true;
  }
}

eng::Routine VehicleEnterExit::changeCamera() {
  co_await eng::wait_seconds(2.0);
  if (cameraButton) cameraButton->interactable = true;
  eng::log::info("{}", privousCamera);
  if (carCamera) carCamera->cameraSwitchCount = privousCamera;
}

void VehicleEnterExit::on_trigger_enter(eng::Collider& other) {
  eng::GameObject& o = other.game_object();
  if (o.compare_tag("Point") && map) map->UpdatePoint(other);
  if (o.compare_tag("Fuel")) TakeFuel(o);
}

void VehicleEnterExit::TakeFuel(eng::GameObject& can) {
  auto* pickup = can.get_component<FuelPickUp>();
  if (!pickup || !carController) return;
  const float before = vehicle_link::Fuel(*carController);
  // Fuel() gives -1 for a vehicle without a controller; the can is then left where it is.
  if (before < 0.0f) return;  // no tank to fill
  // A can of 49 on a level of 80 gives 129, held to 100; the rest is lost with the can.
  const float after = std::clamp(before + static_cast<float>(pickup->fuel), 0.0f, kFullTank);
  vehicle_link::SetFuel(*carController, after);
  if (fuelSound)
    if (auto* source = game_object().get_component<eng::AudioSource>())
      source->play_one_shot(fuelSound);
  eng::log::info("fuel: {:.0f} -> {:.0f}", before, after);
  engine().destroy(can);
}

// Gets the player in at most once until F clears opened; temp marks the waitTime seconds during
// which F is ignored.
eng::Routine VehicleEnterExit::Act(eng::GameObject*) {
  if (opened || temp) co_return;
  GetIn();
  opened = temp = true;
  co_await eng::wait_seconds(waitTime);
  temp = false;
}
