// The weapon holder trailing the view: turning the view pushes the weapon a
// little the other way and it springs back. Disabled in third person; the
// camera clears its offsets when it returns to first person.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace kit {

class FpsLook;

class FpsGunSway : public eng::Component {
 public:
  FpsGunSway() = default;
  FpsGunSway(const FpsGunSway& other)
      : Component(other),
        amount(other.amount),
        maxAmount(other.maxAmount),
        smoothSpeed(other.smoothSpeed) {}

  float amount = 0.0015f;    // metres per degree of turn
  float maxAmount = 0.03f;   // metres
  float smoothSpeed = 8.0f;  // back to rest per second

  // The holder's offset from its pose now (x right, y up) and its sway roll.
  glm::vec2 swayOffset{0.0f};
  float swayRoll = 0.0f;

  void clear_offsets() {
    swayOffset = glm::vec2(0.0f);
    swayRoll = 0.0f;
  }

 protected:
  void update() override;

 private:
  eng::Ref<FpsLook> look_;
};

}  // namespace kit
