/*
 * Copies one reference's rotation to the objects of its group, leaving out a group without a
 * reference and empty entries.
 */
#include "game/animals/Move.h"

#include "engine/core/transform.h"

void Move::update() {
  if (getback) {
    const glm::quat r = getback->transform().rotation();
    for (const auto& o : back)
      if (o) o->transform().set_rotation(r);
  }
  if (getfront) {
    const glm::quat r = getfront->transform().rotation();
    for (const auto& o : front)
      if (o) o->transform().set_rotation(r);
  }
}
