// The player's health across the bodies he controls. For now it keeps track
// of which body that is; the health rules of the hunt come with the animals'
// attacks.
#pragma once

#include "engine/core/component.h"
#include "game/common/GameTypes.h"

class PlayerHealthManager : public eng::Component {
 public:
  static PlayerHealthManager* Instance;

  void Update_Player_Info(PlayerControl control) { currentControl = control; }
  PlayerControl currentControl = PlayerControl::TPS;

 protected:
  void awake() override { Instance = this; }
  void start() override { Update_Player_Info(PlayerControl::TPS); }
  void on_destroy() override {
    if (Instance == this) Instance = nullptr;
  }
};
