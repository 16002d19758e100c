// One shot of an opening sequence: which figures it shows, how long it
// lasts in real time, whether the screen goes black before it, and where
// the sequence's camera travels while it runs.
#pragma once

#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

class PlayerStartAnimatorHandler;

struct CameraPosition {
  // The figures of every earlier shot go when this one starts.
  bool hidePreviousAnimationObjects = false;
  // Seconds of real time: a slowed or paused game does not stretch a shot.
  float timeForNextCameraAnimation = 3.0f;
  // Progress added per frame; 0 takes the controller's general factor.
  float interpolarValueFactor = 0.0f;
  bool showBlackOut = false;
  std::vector<eng::Ref<PlayerStartAnimatorHandler>> VisiblePlayerAnimators;
  // Raised as the shot begins (behind the black, when there is one).
  eng::Event<> callBackDuringBlackOut;
  std::string descriptionText;
  // The camera's pose as the shot begins and as its progress reaches 1 (the
  // controller eases between them); a shot without both leaves the camera
  // to its content.
  eng::Ref<eng::GameObject> cameraStartPosition;
  eng::Ref<eng::GameObject> cameraTargetPosition;
  float timeScale = 1.0f;  // declared by the scene data; nothing reads it
};
