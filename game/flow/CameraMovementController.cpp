#include "game/flow/CameraMovementController.h"

#include "game/flow/SafariController.h"

CameraMovementController* CameraMovementController::Instance = nullptr;

void CameraMovementController::awake() { Instance = this; }

void CameraMovementController::on_destroy() {
  if (Instance == this) Instance = nullptr;
}

void CameraMovementController::showCameraAnimation(CameraAnimationStates state, bool) {
  current = state;
  // No shots are laid out yet: the sequence is over as soon as it starts.
  skipCurrentAnimation();
}

void CameraMovementController::skipCurrentAnimation() {
  if (AnimController::Instance) AnimController::Instance->AnimationFinished(current);
}
