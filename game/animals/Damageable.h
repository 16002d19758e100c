// The player's side of the kit animals' attacks: put on each body the
// player controls (the first-person player, the character), it takes the
// strikes an attacking animal finds on its victim and hands them to the
// scene's PlayerHealthManager, which turns them into blows.
#pragma once

#include "engine/core/component.h"
#include "kits/animal/damageable.h"

class Damageable : public eng::Component, public kit::Damageable {
 public:
  void getDamaged(const kit::DamageValues& values) override;
};
