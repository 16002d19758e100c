/*
 * Moves control of the player between driving, third person and first person. characterChanged
 * first brings the scene to a neutral state, then applies what the requested mode needs and raises
 * the event with the new body. It also records the mode and whether a jeep is driven, and
 * playerDied relies on both to decide what to undo.
 */
#include "game/vehicles/CharacterSwitcher.h"

#include "engine/audio/audio_listener.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "game/flow/SafariController.h"
#include "game/vehicles/DrivingCamera.h"
#include "game/vehicles/GameControl.h"
#include "game/vehicles/VehicleEnterExit.h"
#include "game/vehicles/VehicleLink.h"

CharacterSwitcher* CharacterSwitcher::Instance = nullptr;
eng::Event<eng::GameObject*> CharacterSwitcher::characterSwitcherEvent;

void CharacterSwitcher::awake() {
  Instance = this;
}

void CharacterSwitcher::on_destroy() {
  // Cleared only by the instance that holds it, so destroying an older switcher does not wipe out
  // a newer one.
  if (Instance == this) Instance = nullptr;
}

void CharacterSwitcher::objectsHandler(const std::vector<eng::Ref<eng::GameObject>>& objects,
                                       bool active) {
  for (const auto& o : objects)
    if (o) o->set_active(active);
}

// Only the renderers are switched, so the character's object stays active while its body is
// hidden.
void CharacterSwitcher::thirdPersonHandler(bool isDriving) {
  if (!thirdPerson) return;
  for (auto* r : thirdPerson->get_components_in_children<eng::MeshRenderer>(true))
    r->set_enabled(!isDriving);
}

void CharacterSwitcher::SetFirstPersonListener(bool on) {
  if (!firstPersonCamera) return;
  if (auto* ears = firstPersonCamera->game_object().get_component<eng::AudioListener>())
    ears->set_enabled(on);
}

void CharacterSwitcher::characterChanged(PlayerControl playerControl, bool jeepDriving) {
  // Both modes' lists are undone before the new mode is applied, so the previous mode need not be
  // known. Going from driving to first person, for example, first switches the driving objects off
  // here, and the FPS case then turns its own on.
  objectsHandler(objectsToEnableWhenDriving, false);
  objectsHandler(objectsToEnableWhenFirstPerson, false);
  objectsHandler(objectsToDisableWhenDriving, true);
  objectsHandler(objectsToDisableWhenFirstPerson, true);
  thirdPersonHandler(false);
  SetFirstPersonListener(false);
  isJeepDriving = jeepDriving;
  current = playerControl;
  // Comes before the switch, so no driving camera from the last mode stays on.
  if (drivingCamera) drivingCamera->turnOffAllCameras();
  switch (playerControl) {
    case PlayerControl::Driving:
      if (thirdPersonCamera) thirdPersonCamera->set_enabled(false);
      objectsHandler(objectsToEnableWhenDriving, true);
      objectsHandler(objectsToDisableWhenDriving, false);
      // The body is the selected vehicle, or null when there is no controller; listeners have to
      // cope with null.
      characterSwitcherEvent.raise(SafariController::Instance
                                       ? SafariController::Instance->currentSelectedVehicle.get()
                                       : nullptr);
      // Only the jeep hides the walking body; for another vehicle it stays visible, as set above.
      if (isJeepDriving) thirdPersonHandler(true);
      if (drivingCamera && thirdPersonCamera) {
        const eng::Transform& from = thirdPersonCamera->transform();
        // The driving camera takes over the pose of the third-person camera, so the view starts
        // from where the player was looking instead of jumping.
        drivingCamera->transform().set_pose(from.position(), from.rotation());
      }
      break;
    case PlayerControl::TPS:
      if (thirdPersonCamera) thirdPersonCamera->set_enabled(true);
      characterSwitcherEvent.raise(thirdPerson.get());
      break;
    case PlayerControl::FPS:
      characterSwitcherEvent.raise(firstPerson.get());
      objectsHandler(objectsToEnableWhenFirstPerson, true);
      objectsHandler(objectsToDisableWhenFirstPerson, false);
      if (GameControl::manager) GameControl::manager->hideDrivingButton();
      // The reset above turned this listener off, and first person is the only mode that turns it
      // on again.
      SetFirstPersonListener(true);
      break;
  }
}

void CharacterSwitcher::playerDied() {
  // Nobody drives a vehicle whose driver has died (the jeep or the bike).
  if (current == PlayerControl::Driving && SafariController::Instance &&
      SafariController::Instance->currentSelectedVehicle) {
    eng::GameObject& vehicle = *SafariController::Instance->currentSelectedVehicle;
    // The enter and exit component is optional, but control is taken from the vehicle either way.
    if (auto* jeep = vehicle.get_component<VehicleEnterExit>()) jeep->isPlayerIn = false;
    vehicle_link::SetControlled(vehicle, false);
  }
  // The rest undoes what only jeep driving sets up: its camera, the seated figure and the hidden
  // body.
  if (!isJeepDriving) return;
  if (drivingCamera) drivingCamera->playerDied();
  if (ikDriver) ikDriver->set_active(false);
  thirdPersonHandler(false);
}
