#include "engine/math/random.h"

#include <cmath>

namespace eng {

namespace {

constexpr uint64_t kMultiplier = 6364136223846793005ull;

}  // namespace

void Random::seed(uint64_t seed, uint64_t stream) {
  // Seeding as PCG defines it, so the known reference sequences apply.
  state_.state = 0;
  state_.increment = (stream << 1u) | 1u;
  next_u32();
  state_.state += seed;
  next_u32();
}

void Random::set_state(State s) {
  s.increment |= 1u;  // an even increment would wreck the period
  state_ = s;
}

uint32_t Random::next_u32() {
  uint64_t old = state_.state;
  state_.state = old * kMultiplier + state_.increment;
  auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
  auto rot = static_cast<uint32_t>(old >> 59u);
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

float Random::value() {
  // The top 24 bits fit a float exactly; dividing by 2^24 - 1 reaches 1.0
  // exactly and rounds monotonically, so nothing lands outside [0, 1].
  return static_cast<float>(next_u32() >> 8) / 16777215.0f;
}

float Random::range(float min, float max) {
  float t = value();
  if (t >= 1.0f) return max;
  // Weighted form: no overflow for far-apart bounds, exact min at t == 0.
  float r = min * (1.0f - t) + max * t;
  float lo = min < max ? min : max;
  float hi = min < max ? max : min;
  return clamp(r, lo, hi);
}

int Random::range(int min, int max) {
  if (max <= min) return min;
  auto span = static_cast<uint32_t>(static_cast<int64_t>(max) - static_cast<int64_t>(min));
  // Reject the low values that would make some results one draw more likely
  // than others under the modulo: 2^32 mod span of them.
  uint32_t threshold = (0u - span) % span;
  uint32_t r;
  do {
    r = next_u32();
  } while (r < threshold);
  return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(r % span));
}

Vec3 Random::inside_unit_sphere() {
  for (;;) {
    Vec3 p{signed_unit(), signed_unit(), signed_unit()};
    if (glm::dot(p, p) <= 1.0f) return p;
  }
}

Vec2 Random::inside_unit_circle() {
  for (;;) {
    Vec2 p{signed_unit(), signed_unit()};
    if (glm::dot(p, p) <= 1.0f) return p;
  }
}

Vec3 Random::unit_vector() {
  // Points in the ball are uniform in direction; the ones very near the
  // centre are skipped so normalizing them stays accurate.
  for (;;) {
    Vec3 p{signed_unit(), signed_unit(), signed_unit()};
    float sq = glm::dot(p, p);
    if (sq <= 1.0f && sq > 1e-4f) return p / std::sqrt(sq);
  }
}

Quat Random::rotation() {
  // A uniform direction in 4D is a uniform rotation.
  for (;;) {
    Vec4 p{signed_unit(), signed_unit(), signed_unit(), signed_unit()};
    float sq = glm::dot(p, p);
    if (sq <= 1.0f && sq > 1e-4f) {
      p /= std::sqrt(sq);
      return Quat(p.w, p.x, p.y, p.z);
    }
  }
}

}  // namespace eng
