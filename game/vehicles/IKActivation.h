// The zone round a character that offers its reach: the player walking in
// hides the zone's marker (its first child) and shows the button; walking
// out tells the player to stop reaching and puts the marker back.
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

class IKActivation : public eng::Component {
 public:
  eng::Ref<eng::GameObject> ikButton;
  eng::Ref<eng::GameObject> player;
  bool activation = false;

  void on_collision_enter(const eng::Collision& collision) override;
  void on_collision_exit(const eng::Collision& collision) override;
};
