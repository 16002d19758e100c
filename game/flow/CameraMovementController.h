// The opening camera sequence of a level: a few shots over the hunting
// ground before the objective. Levels without shots finish it at once.
#pragma once

#include "engine/core/component.h"
#include "game/common/GameTypes.h"

class CameraMovementController : public eng::Component {
 public:
  static CameraMovementController* Instance;

  // Starts the sequence for `state`, from its first shot when `fromStart`.
  void showCameraAnimation(CameraAnimationStates state, bool fromStart);
  void skipCurrentAnimation();

 protected:
  void awake() override;
  void on_destroy() override;

 private:
  CameraAnimationStates current = CameraAnimationStates::START_ANIMATION;
};
