// A zone that hurts the first-person player: whenever a collider tagged
// "Flesh" (an animal's) enters its trigger, the player takes
// Player_Health_Dec_Val of damage from the zone, as a melee hit, and the
// zone's sound plays.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace eng {
class AudioSource;
class Collider;
}  // namespace eng
namespace kit {
class FirstPersonPlayer;
}

class Cage_Player_Health : public eng::Component {
 public:
  float Player_Health_Dec_Val = 10.0f;
  // The scene's first first-person player when not set.
  eng::Ref<kit::FirstPersonPlayer> player_;
  // Its own audio source when not set.
  eng::Ref<eng::AudioSource> _audio;

  void on_trigger_enter(eng::Collider& other) override;

 protected:
  void start() override;
};
