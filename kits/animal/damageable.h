// What an animal's attack hurts. Anything that can take a blow (the
// player's body, a vehicle) carries a component that also derives from
// kit::Damageable; an attacking kit::Animal finds it on its victim or the
// victim's parents and calls getDamaged once per strike.
//
//   class PlayerBody : public eng::Component, public kit::Damageable {
//     void getDamaged(const kit::DamageValues& dv) override { ... }
//   };
#pragma once

#include <glm/glm.hpp>

namespace kit {

struct DamageValues {
  // From the attacker toward the victim (unit length, or zero).
  glm::vec3 direction{0.0f};
  float amount = 0.0f;
};

class Damageable {
 public:
  virtual ~Damageable() = default;
  virtual void getDamaged(const DamageValues& values) = 0;
};

}  // namespace kit
