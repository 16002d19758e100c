// A marker on an empty scene object: the safari level places an animal of
// `animalName` at its position and rotation (or a random animal under the
// level's traffic object).
#pragma once

#include "engine/core/component.h"
#include "game/common/GameTypes.h"

class AnimalSpawnTransformPoint : public eng::Component {
 public:
  AnimalName animalName = AnimalName::Gazelle;
  bool debug = false;
  int layerMask = -1;  // all layers
};
