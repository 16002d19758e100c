#include "game/weapons/Noise.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/noise.hpp>

#include "engine/math/random.h"

Noise::Noise(float speed, eng::Random& random) : speed(speed) {
  seed.x = random.value();
  seed.y = random.value();
}

float Noise::Sample(float dt) {
  if (std::isfinite(dt) && dt > 0.0f && std::isfinite(speed)) seed += glm::vec2(speed * dt);
  // glm's Perlin noise already spans about −1..1 (it is 2 × the 0..1 kind − 1);
  // the clamp only trims its rare overshoots.
  return std::clamp(glm::perlin(seed), -1.0f, 1.0f);
}
