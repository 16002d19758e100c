// What a first-person shot damages besides the animals: the rig's combat
// creatures (layer 13) and its props (breakable on layer 1; breakable,
// explosive, mine and falling fruit on layer 0). A component that is one of
// them also derives from ShotTarget; the shot finds it on the hit collider's
// object by its kind.
#pragma once

#include <glm/glm.hpp>

namespace eng {
class Transform;
}

class ShotTarget {
 public:
  enum class Kind {
    CharacterDamage,  // a creature's body (layer 13)
    LocationDamage,   // a creature's hit zone (layer 13)
    BreakableProp,
    ExplosiveProp,
    Mine,
    FallingFruit,
  };

  virtual ~ShotTarget() = default;
  virtual Kind shot_kind() const = 0;
  // Creatures take damage only while their AI runs.
  virtual bool ai_enabled() const { return true; }
  // `direction` is the shot's, `attackerPosition` the camera's; props use
  // only the amount.
  virtual void ApplyDamage(float amount, glm::vec3 direction, glm::vec3 attackerPosition,
                           eng::Transform* attacker, bool fromPlayer, bool explosion) = 0;
};
