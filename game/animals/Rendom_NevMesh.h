// The patrol-and-chase walker of a "Flesh" animal. Its area trigger tells it
// whether the player is inside (`movement`); its patrol, chase and attack
// rules come with the animals' natures.
#pragma once

#include "engine/core/component.h"

class Rendom_NevMesh : public eng::Component {
 public:
  // The player (on foot or driving) is inside this animal's area.
  bool movement = false;
};
