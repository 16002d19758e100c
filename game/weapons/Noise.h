// A smooth random wobble in −1..1: Perlin noise sampled along a path that
// moves at `speed` per second of game time from a random starting point.
// Two generators with different seeds wobble independently.
#pragma once

#include <glm/glm.hpp>

namespace eng {
class Random;
}

class Noise {
 public:
  // The starting point is drawn from `random` (0..1 in each part), so a run
  // with the same seed replays the same wobble.
  Noise(float speed, eng::Random& random);
  Noise(float speed, glm::vec2 seed) : seed(seed), speed(speed) {}

  glm::vec2 seed{0.0f};
  float speed = 1.0f;

  // Moves along by speed × dt in both parts and returns the noise there:
  // 2 × perlin − 1 squeezed into −1..1. A dt that is not finite or is
  // negative does not move it.
  float Sample(float dt);
};
