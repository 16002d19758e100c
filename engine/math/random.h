// The game's random source: PCG32 (XSH-RR output over a 64-bit LCG), written
// out here so a seed gives the same sequence on every platform and compiler.
// Nothing in here goes through <random>'s distributions, whose output differs
// between standard libraries, and the geometric samplers use rejection with
// plain arithmetic and sqrt only (no trig), so they are bit-reproducible too.
#pragma once

#include <cstdint>

#include "engine/math/math.h"

namespace eng {

class Random {
 public:
  // Everything needed to resume a sequence exactly (save games, replays).
  struct State {
    uint64_t state = 0;
    uint64_t increment = 1;  // always odd
    bool operator==(const State&) const = default;
  };

  explicit Random(uint64_t seed = 0x5eed) { this->seed(seed); }
  // Different streams give independent sequences from the same seed.
  Random(uint64_t seed, uint64_t stream) { this->seed(seed, stream); }

  void seed(uint64_t seed) { this->seed(seed, kDefaultStream); }
  void seed(uint64_t seed, uint64_t stream);

  uint32_t next_u32();

  // Uniform in [0, 1], both ends included (2^24 evenly spaced values).
  float value();
  // Uniform between the two bounds, both included; either order works.
  float range(float min, float max);
  // Uniform in [min, max); returns min when max <= min. Unbiased.
  int range(int min, int max);

  // Uniform direction, length 1.
  Vec3 unit_vector();
  // Uniform in the solid unit ball / disc.
  Vec3 inside_unit_sphere();
  Vec2 inside_unit_circle();
  // Uniform over all orientations.
  Quat rotation();

  State state() const { return state_; }
  void set_state(State s);

 private:
  static constexpr uint64_t kDefaultStream = 0x4c6f6e6773686f74ull;  // "Longshot"

  // Uniform in [-1, 1] for the rejection samplers.
  float signed_unit() { return value() * 2.0f - 1.0f; }

  State state_;
};

}  // namespace eng
