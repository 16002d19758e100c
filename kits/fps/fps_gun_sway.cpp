/*
 * Pushes a weapon offset against this frame's look movement, eases it back towards zero, caps its
 * length and derives a roll from it, taking the look from the scene's player when first needed.
 */
#include "kits/fps/fps_gun_sway.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/math/math.h"
#include "kits/fps/fps_look.h"
#include "kits/player/first_person_player.h"

namespace kit {

void FpsGunSway::update() {
  float dt = engine().time().delta_time();
  if (!(dt > 0.0f)) return;
  if (!look_) {
    auto* player = engine().find_object_of_type<FirstPersonPlayer>();
    if (player) look_ = player->look;
    if (!look_) return;
  }
  float a = std::isfinite(amount) ? amount : 0.0f;
  float limit = std::isfinite(maxAmount) ? std::max(0.0f, maxAmount) : 0.0f;
  // Turning pushes the weapon the other way; it springs back to rest.
  glm::vec2 push{-look_->horizontalDelta * a, -look_->inputY * a};
  float back = std::min(1.0f, std::max(0.0f, std::isfinite(smoothSpeed) ? smoothSpeed : 8.0f) * dt);
  swayOffset += push;
  swayOffset -= swayOffset * back;
  float len = glm::length(swayOffset);
  if (!std::isfinite(len))
    swayOffset = glm::vec2(0.0f);
  else if (len > limit && len > 0.0f)
    swayOffset *= limit / len;
  // The roll is the sideways share of the limit times 4: 0.015 of 0.03 gives 2. A zero limit would
  // divide by zero.
  swayRoll = limit > 0.0f ? swayOffset.x / limit * 4.0f : 0.0f;
}

}  // namespace kit
