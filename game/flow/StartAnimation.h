// One opening sequence: its shots in order and the scene object that holds
// its cameras and figures (active only while it is the one playing).
#pragma once

#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "game/flow/CameraPosition.h"

namespace eng {
class Camera;
}

struct StartAnimation {
  std::vector<CameraPosition> startCameraPositionQueue;
  eng::Ref<eng::GameObject> animationsParent;
  // The camera the shots move from their start pose to their target pose;
  // none leaves every camera to the animated content.
  eng::Ref<eng::Camera> animationCamera;
};
