// The player's health across the bodies he controls. It keeps track of
// which body that is, and it is where the animals' blows on the player
// arrive: the kit animals' strikes (through the player's Damageable, or
// straight from the animal when the struck body has none) and the "Flesh"
// animals' attacks.
//
// The player's hit points and bar are kept by his health components, which
// are not in the hunt yet: until they are, a blow that arrives here is
// counted, logged and raised on onPlayerHit, and nothing else happens.
#pragma once

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "game/common/GameTypes.h"
#include "kits/animal/damageable.h"

class PlayerHealthManager : public eng::Component {
 public:
  static PlayerHealthManager* Instance;

  void Update_Player_Info(PlayerControl control) { currentControl = control; }
  PlayerControl currentControl = PlayerControl::TPS;

  // One blow from an animal.
  void getDamaged(const kit::DamageValues& values);
  // Blows arrived so far, and each as it arrives (its amount).
  int blowsTaken = 0;
  eng::Event<float> onPlayerHit;

 protected:
  void awake() override { Instance = this; }
  void start() override { Update_Player_Info(PlayerControl::TPS); }
  void on_destroy() override {
    if (Instance == this) Instance = nullptr;
  }
};
