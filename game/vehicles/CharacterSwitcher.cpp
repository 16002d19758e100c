/*
 * Moves the player between driving, third person and first person by first undoing what the modes
 * changed and then turning on what the new one needs. Each change raises the static event with the
 * body now controlled, which can be null. Whether the last change was to a jeep is kept, so that a
 * later death knows if the body must be shown again.
 */
#include "game/vehicles/CharacterSwitcher.h"

#include "engine/audio/audio_listener.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "game/flow/SafariController.h"

CharacterSwitcher* CharacterSwitcher::Instance = nullptr;
eng::Event<eng::GameObject*> CharacterSwitcher::characterSwitcherEvent;

void CharacterSwitcher::awake() { Instance = this; }

void CharacterSwitcher::on_destroy() {
  if (Instance == this) Instance = nullptr;
}

void CharacterSwitcher::objectsHandler(const std::vector<eng::Ref<eng::GameObject>>& objects, bool active) {
  for (const auto& o : objects)
    if (o) o->set_active(active);
}

void CharacterSwitcher::thirdPersonHandler(bool isDriving) {
  if (!thirdPerson) return;
  // Only the renderers are switched; the object stays active, so its other components are not
  // turned off with it.
  for (auto* r : thirdPerson->get_components_in_children<eng::MeshRenderer>(true)) r->set_enabled(!isDriving);
}

void CharacterSwitcher::SetFirstPersonListener(bool on) {
  if (!firstPersonCamera) return;
  if (auto* ears = firstPersonCamera->game_object().get_component<eng::AudioListener>()) ears->set_enabled(on);
}

void CharacterSwitcher::characterChanged(PlayerControl playerControl, bool jeepDriving) {
  // Every list is reset first, so the outcome does not depend on the mode being left. The objects
  // a mode hides come back on here, and the chosen case then hides its own.
  objectsHandler(objectsToEnableWhenDriving, false);
  objectsHandler(objectsToEnableWhenFirstPerson, false);
  objectsHandler(objectsToDisableWhenDriving, true);
  objectsHandler(objectsToDisableWhenFirstPerson, true);
  thirdPersonHandler(false);
  SetFirstPersonListener(false);
  // Set before the event is raised, so a handler that reads it sees the new value.
  isJeepDriving = jeepDriving;
  switch (playerControl) {
    case PlayerControl::Driving:
      if (thirdPersonCamera) thirdPersonCamera->set_enabled(false);
      objectsHandler(objectsToEnableWhenDriving, true);
      objectsHandler(objectsToDisableWhenDriving, false);
      characterSwitcherEvent.raise(SafariController::Instance
                                       ? SafariController::Instance->currentSelectedVehicle.get()
                                       : nullptr);
      if (isJeepDriving) thirdPersonHandler(true);
      break;
    case PlayerControl::TPS:
      if (thirdPersonCamera) thirdPersonCamera->set_enabled(true);
      characterSwitcherEvent.raise(thirdPerson.get());
      break;
    case PlayerControl::FPS:
      // The event goes out before the first-person objects are switched, unlike in Driving, so
      // handlers here still find those objects in their reset state.
      characterSwitcherEvent.raise(firstPerson.get());
      objectsHandler(objectsToEnableWhenFirstPerson, true);
      objectsHandler(objectsToDisableWhenFirstPerson, false);
      SetFirstPersonListener(true);
      break;
  }
}

void CharacterSwitcher::playerDied() {
  // Only a jeep hides the third-person renderers, so only then is ikDriver hidden and the body
  // shown in its place.
  if (!isJeepDriving) return;
  if (ikDriver) ikDriver->set_active(false);
  thirdPersonHandler(false);
}
