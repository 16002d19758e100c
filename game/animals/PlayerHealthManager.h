// The player's health across the bodies he controls. It keeps track of
// which body that is, and it is where the animals' blows on the player
// arrive: the kit animals' strikes (through the player's Damageable, or
// straight from the animal when the struck body has none) and the "Flesh"
// animals' attacks.
//
// A blow is counted, logged and raised on onPlayerHit; while the
// first-person form is the active one it lands on his controller's hit
// points (ApplyDamage, from the manager, as a melee hit). The character
// form's bar, and the limit of one blow a second from all animals
// together, belong to the player's health components, which are not in the
// hunt yet: until they are, a blow on the character is only counted.
#pragma once

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "game/common/GameTypes.h"
#include "kits/animal/damageable.h"

class PlayerHealthManager : public eng::Component {
 public:
  static PlayerHealthManager* Instance;

  void Update_Player_Info(PlayerControl control) { currentControl = control; }
  PlayerControl currentControl = PlayerControl::TPS;

  // The first-person form; the scene's first-person player when not set.
  eng::Ref<eng::GameObject> Fps_Player;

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
