/*
 * Keeps a seated driver figure on its seat while the vehicle's driving flag is set, and throws it
 * out on the first update that finds the flag clear. The car and the bike share the helpers; the
 * car also swaps a driver model with the player's character.
 */
#include "game/vehicles/VehicleParts.h"

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/flow/SafariController.h"

namespace {

// The figure falls where the handle is, as a loose body, crying out.
void ThrowOut(eng::Component& vehicle, eng::Ref<eng::GameObject>& driver,
              const eng::Ref<eng::GameObject>& handle,
              const std::vector<std::shared_ptr<const eng::AudioClip>>& cries) {
  eng::GameObject& figure = *driver;
  if (handle)
    figure.transform().set_pose(handle->transform().position(), handle->transform().rotation());
  // The body parts become dynamic and solid only after the figure has been placed at the handle,
  // so the fall starts there.
  for (auto* body : figure.get_components_in_children<eng::Rigidbody>(true))
    body->set_is_kinematic(false);
  for (auto* c : figure.get_components_in_children<eng::Collider>(true)) c->set_enabled(true);
  if (!cries.empty())
    if (auto* voice = figure.get_component<eng::AudioSource>()) {
      // The upper bound is excluded: three cries give 0 to 2. An empty list never gets here.
      int i = vehicle.engine().random().range(0, static_cast<int>(cries.size()));
      voice->play_one_shot(cries[static_cast<size_t>(i)]);
    }
  vehicle.engine().destroy(figure, 10.0);
  // Detached so that the vehicle does not carry the figure along. Clearing driver then makes
  // update() return early, so this happens once.
  figure.set_parent(nullptr);
  driver = nullptr;
}

void KeepSeated(eng::GameObject& figure, const eng::Ref<eng::GameObject>& seat) {
  if (seat) figure.transform().set_pose(seat->transform().position(), seat->transform().rotation());
}

}  // namespace

void CarComponents::start() {
  if (originalDriver) originalDriver->set_active(false);
  if (!thirdPersonPlayer && SafariController::Instance)
    thirdPersonPlayer = SafariController::Instance->player;
}

// driving must be set before the first update if the driver is to stay seated, since it starts out
// false.
void CarComponents::update() {
  if (!driver) return;
  if (driving)
    KeepSeated(*driver, sitPoint);
  else
    ThrowOutDriver();
}

void CarComponents::ThrowOutDriver() {
  ThrowOut(*this, driver, handleTrigger, deathSoundClips);
}

// Without a driver model the player's character is not hidden either, so somebody stays visible.
void CarComponents::switchPlayer(bool isDriving) {
  if (!originalDriver) return;
  originalDriver->set_active(isDriving);
  if (thirdPersonPlayer) thirdPersonPlayer->set_active(!isDriving);
}

void BikeComponents::update() {
  if (!driver) return;
  if (driving)
    KeepSeated(*driver, sitPoint);
  else
    ThrowOut(*this, driver, handleTrigger, deathSoundClips);
}
