// What a bullet of the action camera can hit: a receiver on an object (an
// animal's root) marks its colliders, and those of its children, as a
// target the bullet camera follows a bullet to. A hit sprays blood where
// the bullet goes in (unless `bleed` is off) and is counted.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/game_object.h"

namespace kit {

class BulletHitReceiver : public eng::Component {
 public:
  bool bleed = true;

  int hits() const { return hits_; }
  glm::vec3 lastHitPoint() const { return last_point_; }

  // A bullet flying along `direction` strikes at `point`.
  void OnBulletHit(glm::vec3 point, glm::vec3 direction);

 private:
  int hits_ = 0;
  glm::vec3 last_point_{0.0f};
};

// The receiver of the object a collider sits on, or of the nearest parent
// that has one; null for anything else.
BulletHitReceiver* find_receiver(const eng::GameObject* object);

}  // namespace kit
