/*
 * Places the object afresh each frame from its stored start instead of adding to the last
 * position, so errors cannot build up and other movement is overwritten.
 */
#include "game/weapons/CameraShake.h"

#include "engine/core/engine.h"
#include "engine/core/transform.h"

void CameraShake::start() {
  start_ = transform().position();
  eng::Random& random = engine().random();
  // Draw order decides which seed each generator gets.
  bigX_.emplace(bigSpeed, random);
  bigY_.emplace(bigSpeed, random);
  smallX_.emplace(smallSpeed, random);
  smallY_.emplace(smallSpeed, random);
}

void CameraShake::update() {
  const float dt = engine().time().delta_time();
  const float bx = bigX_->Sample(dt), by = bigY_->Sample(dt);
  const float sx = smallX_->Sample(dt), sy = smallY_->Sample(dt);
  transform().set_position(start_ + glm::vec3(bx * bigRadius + sx * smallRadius,
                                              by * bigRadius + sy * smallRadius, 0.0f));
}
